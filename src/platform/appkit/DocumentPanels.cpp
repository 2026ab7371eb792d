/*
 * Builds the open and save panels on QFileDialog and the type-based name filters they show. Each
 * run function makes a self-deleting panel through makePanel, fills its filters from the document
 * type registry, connects the dialog's finished signal to the caller's callback and opens it
 * without blocking, so the answer always arrives later. The save panel keeps filter texts and type
 * identifiers in two parallel lists, so the filter the user selects maps back to a type, and the
 * chosen path is run through fileNameWithExtension before it is handed on.
 */
#include "DocumentPanels.h"

#include "platform/foundation/Localization.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvane::platform {

namespace {

// The parent is the top-level window of `window`, so the sheet belongs to the document window even
// when a child widget is passed; with no window the panel has no parent and blocks the whole
// application instead.
QFileDialog *makePanel(QWidget *window, QFileDialog::AcceptMode mode)
{
    auto *panel = new QFileDialog(window ? window->window() : nullptr);
    panel->setAcceptMode(mode);
    // The panel deletes itself once closed, so the pointer the run functions return must not be
    // used after the callback has run.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    return panel;
}

// The user's Documents folder when it exists as a folder, otherwise the home folder.
QString defaultDirectory()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

QString DocumentPanels::typeName(const QString &identifier)
{
    return localized(QStringLiteral("DocumentTypeName:") + identifier);
}

// One "*.ext" pattern per extension, separated by spaces, behind the type's shown name; a type
// with no extensions gets empty parentheses.
QString DocumentPanels::nameFilter(const DocumentType &type)
{
    QStringList patterns;
    for (const QString &extension : type.extensions)
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("%1 (%2)").arg(typeName(type.identifier), patterns.join(QLatin1Char(' ')));
}

// QFileInfo::suffix is the text after the last dot, compared without case: for a type whose
// extensions are txt and text and whose preferred one is txt, "Notes.TXT" stays, "Notes" becomes
// "Notes.txt" and "Notes.md" becomes "Notes.md.txt". A type with no preferred extension leaves the
// name alone.
QString DocumentPanels::fileNameWithExtension(const QString &fileName, const DocumentType &type)
{
    const QString suffix = QFileInfo(fileName).suffix();
    for (const QString &extension : type.extensions) {
        if (suffix.compare(extension, Qt::CaseInsensitive) == 0)
            return fileName;
    }
    const QString extension = type.preferredExtension();
    return extension.isEmpty() ? fileName : fileName + QLatin1Char('.') + extension;
}

QFileDialog *DocumentPanels::runOpenPanel(QWidget *window, const DocumentTypeRegistry &registry,
                                          std::function<void(const QList<QUrl> &)> done)
{
    QFileDialog *panel = makePanel(window, QFileDialog::AcceptOpen);
    panel->setObjectName(QStringLiteral("openPanel"));
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setDirectory(defaultDirectory());
    // Folder documents (RTFD) cannot be chosen beside files in this panel; they
    // open from the file manager or the command line.
    QStringList filters;
    QStringList allPatterns;
    // Types unknown to the registry, folder types and types without extensions get no filter and
    // add nothing to the combined pattern list.
    for (const QString &identifier : registry.readableTypes()) {
        const DocumentType *type = registry.type(identifier);
        if (!type || type->isFolder || type->extensions.isEmpty())
            continue;
        filters << nameFilter(*type);
        for (const QString &extension : type->extensions)
            allPatterns << QStringLiteral("*.") + extension;
    }
    // The combined filter of every readable extension goes first, so the panel starts on it; the
    // per-type filters follow and one matching every file comes last.
    filters.prepend(QStringLiteral("%1 (%2)").arg(localized(QStringLiteral("OpenPanelAllDocumentsFilter")),
                                                  allPatterns.join(QLatin1Char(' '))));
    filters << QStringLiteral("%1 (*)").arg(localized(QStringLiteral("OpenPanelAllFilesFilter")));
    panel->setNameFilters(filters);
    // The connection lives in the panel's context, so it goes away when the panel deletes itself;
    // a cancel hands `done` an empty list.
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, done = std::move(done)](int result) {
        if (done)
            done(result == QDialog::Accepted ? panel->selectedUrls() : QList<QUrl>());
    });
    panel->open();
    return panel;
}

QFileDialog *DocumentPanels::runSavePanel(QWidget *window, std::shared_ptr<const DocumentTypeRegistry> registry,
                                          const QStringList &types, const QString &preferredType,
                                          const QString &suggestedName, const QString &directory,
                                          std::function<void(const QUrl &, const QString &)> done)
{
    QFileDialog *panel = makePanel(window, QFileDialog::AcceptSave);
    panel->setObjectName(QStringLiteral("savePanel"));
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setDirectory(directory.isEmpty() ? defaultDirectory() : directory);

    QStringList filters;
    QStringList filterTypes;
    // Identifiers the registry does not know are dropped from both lists together, keeping filters
    // and filterTypes the same length and matched index for index.
    for (const QString &identifier : types) {
        if (const DocumentType *type = registry->type(identifier)) {
            filters << nameFilter(*type);
            filterTypes << identifier;
        }
    }
    panel->setNameFilters(filters);
    // indexOf gives -1 when preferredType is not among the offered types; the max turns that into
    // 0, the first offered type.
    const qsizetype preferred = std::max<qsizetype>(0, filterTypes.indexOf(preferredType));
    // Maps a filter text back to its type identifier; an unknown text gives the first type, and
    // with no types at all a null string.
    auto typeForFilter = [filters, filterTypes](const QString &filter) {
        const qsizetype index = filters.indexOf(filter);
        return index >= 0 ? filterTypes[index] : filterTypes.value(0);
    };
    // QFileDialog appends the default suffix to a name typed without any suffix; it follows the
    // filter the user picks through the filterSelected connection below. The registry is captured
    // by shared pointer, so these lambdas keep it alive as long as the panel.
    auto setSuffix = [panel, registry, typeForFilter](const QString &filter) {
        const DocumentType *type = registry->type(typeForFilter(filter));
        panel->setDefaultSuffix(type ? type->preferredExtension() : QString());
    };
    if (!filters.isEmpty()) {
        panel->selectNameFilter(filters[preferred]);
        setSuffix(filters[preferred]);
    }
    QObject::connect(panel, &QFileDialog::filterSelected, panel, setSuffix);
    if (!suggestedName.isEmpty()) {
        const DocumentType *type = registry->type(filterTypes.value(preferred));
        panel->selectFile(type ? fileNameWithExtension(suggestedName, *type) : suggestedName);
    }
    QObject::connect(panel, &QFileDialog::finished, panel,
                     [panel, registry, typeForFilter, done = std::move(done)](int result) {
                         if (!done)
                             return;
                         const QStringList files = panel->selectedFiles();
                         // A cancel, or an accept with no file, gives an empty URL and an empty
                         // type.
                         if (result != QDialog::Accepted || files.isEmpty()) {
                             done(QUrl(), QString());
                             return;
                         }
                         const QString type = typeForFilter(panel->selectedNameFilter());
                         const DocumentType *declared = registry->type(type);
                         // The extension is checked again because QFileDialog adds its default
                         // suffix only to names with no suffix at all, so "Notes.md" under a txt
                         // filter arrives here unchanged.
                         const QString path = declared ? fileNameWithExtension(files.first(), *declared) : files.first();
                         done(QUrl::fromLocalFile(path), type);
                     });
    panel->open();
    return panel;
}

} // namespace orvane::platform
