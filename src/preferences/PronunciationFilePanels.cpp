/*
 * Builds a QFileDialog for import or export, applies the shared setup in beginPanel, and opens it
 * window-modally without blocking. The handler is called later, from the dialog's finished signal,
 * with the chosen path or an empty string. standard() returns one shared instance made on first
 * use.
 */
#include "PronunciationFilePanels.h"

#include "platform/foundation/Localization.h"

#include <QDir>
#include <QFileDialog>

namespace orvane {

namespace {

QString nameFilter()
{
    // For example, the localized type name followed by " (*.ovdic)".
    return platform::localized(QStringLiteral("PronunciationDictionaryFileType")) + QStringLiteral(" (*.") +
           PronunciationFilePanels::FileExtension + u')';
}

void beginPanel(QFileDialog *panel, PronunciationFilePanels::Handler handler)
{
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setNameFilter(nameFilter());
    // A typed name without a suffix gets ".ovdic" appended.
    panel->setDefaultSuffix(PronunciationFilePanels::FileExtension);
    panel->setWindowModality(Qt::WindowModal);
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, handler = std::move(handler)](int result) {
        // The selection is read before hiding. The last file is passed only when the dialog was
        // accepted with at least one file selected.
        const QStringList files = panel->selectedFiles();
        panel->hide(); // ordered out before the file is read
        if (handler)
            handler(result == QDialog::Accepted && !files.isEmpty() ? files.last() : QString());
    });
    panel->open();
}

} // namespace

void PronunciationFilePanels::beginOpenPanel(QWidget *parent, Handler handler)
{
    auto *panel = new QFileDialog(parent);
    panel->setObjectName(QStringLiteral("PronunciationsImportPanel"));
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    beginPanel(panel, std::move(handler));
}

void PronunciationFilePanels::beginSavePanel(QWidget *parent, const QString &suggestedName, Handler handler)
{
    auto *panel = new QFileDialog(parent);
    panel->setObjectName(QStringLiteral("PronunciationsExportPanel"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->selectFile(suggestedName);
    beginPanel(panel, std::move(handler));
}

PronunciationFilePanels &PronunciationFilePanels::standard()
{
    static PronunciationFilePanels panels;
    return panels;
}

} // namespace orvane
