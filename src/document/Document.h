#pragma once
// One open document: its text storage with the tagged text, its custom tag
// templates, its tag state (TagsStateDirector), its editor state and its window.
//
// Package types (the native type and the second firm's type, and what conforms
// to them) are read and written as the document package (DocumentPackageReader,
// DocumentPackageWriter), asynchronously when saving. Every other readable type
// is imported: read, cleaned of NUL characters and attachments, and opened as an
// untitled native document in reading mode. Saving a copy offers RTF and plain
// text without tags.
//
// Main thread, except reading, which may run on a worker; the reader then does
// everything that touches the document on the main thread.
#include "document/TextStorage.h"
#include "document/ZipWrapper.h"
#include "platform/documents/DocumentBase.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/documents/PrintInfo.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Color.h"
#include "platform/foundation/IndexSet.h"
#include "platform/foundation/PropertyList.h"
#include "tags/TagsContainer.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace orvane {

class CustomTagTemplate;
class TagsStateDirector;

using CustomTagTemplateList = QList<std::shared_ptr<CustomTagTemplate>>;
using ColorPtr = std::shared_ptr<const platform::Color>;

class Document : public platform::DocumentBase, public TagsContainer, public ZipWrapperDelegate {
    Q_OBJECT
public:
    static inline const QString DidSaveNotification = QStringLiteral("DocumentDidSaveNotification");
    static inline const QString CustomTagTemplatesDidChangeNotification =
        QStringLiteral("DocumentCustomTagTemplatesDidChangeNotification");
    static inline const QString NewCustomTagTemplatesKey = QStringLiteral("kDocumentNewCustomTagTemplatesKey");
    static inline const QString IndexSetKey = QStringLiteral("kDocumentIndexSetKey");
    static inline const QString OldIndexOfCustomTagTemplateKey =
        QStringLiteral("kDocumentOldIndexOfCustomTagTemplateKey");
    static inline const QString NewIndexOfCustomTagTemplateKey =
        QStringLiteral("kDocumentNewIndexOfCustomTagTemplateKey");
    static inline const QString BackgroundColorActionNameKey = QStringLiteral("DocumentBackgroundColorActionName");

    /// Makes the document's window controller; set by the window side at start-up.
    /// Until then makeWindowControllers makes no window.
    using WindowControllerFactory = std::function<QObject *(Document &document)>;
    static void setWindowControllerFactory(WindowControllerFactory factory);

    /// A new document of the native type: empty text, edit mode, tags panel shown.
    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    /// True for the native and the second package type and the types conforming to them.
    bool isPackageType(const QString &type) const;

    // ---- Framework answers

    bool autosavesInPlace() const override { return true; }
    bool canConcurrentlyReadDocumentsOfType(const QString &) const override { return true; }
    bool canAsynchronouslyWriteToUrl(const QUrl &url, const QString &type,
                                     platform::SaveOperation operation) const override;
    /// SaveTo: the RTF and plain-text exports without tags; otherwise the framework's list.
    QStringList writableTypesForSaveOperation(platform::SaveOperation operation) const override;

    // ---- Reading

    /// A package type: the package. Anything else: an import, which counts as a change.
    bool readFromUrl(const QUrl &url, const QString &type, platform::Error *error) override;
    /// RTFD folders are imported; anything else goes to the framework.
    bool readFromFileWrapper(const platform::FileWrapperPtr &wrapper, const QString &type,
                             platform::Error *error) override;
    /// PDF through PDFImporter, anything else through the attributed-string reader
    /// (format detected), cleaned. Never sets an error.
    bool readFromData(const QByteArray &data, const QString &type, platform::Error *error) override;
    /// Replaces the whole text (one edit report).
    void replaceRealStorageWithAttributedString(const platform::AttributedString &text);

    // ---- Writing

    bool writeToUrl(const QUrl &url, const QString &type, platform::Error *error) override;
    /// Package types: captures every entry now and writes the archive later.
    Writer prepareWriter(const QString &type, platform::SaveOperation operation, platform::Error *error) override;
    /// The RTF or UTF-8 plain text of the text without tags, for the two export types.
    std::optional<QByteArray> dataOfType(const QString &type, platform::Error *error) override;
    /// The framework's save; when it ends without error, after the caller's
    /// completion ran, posts "DocumentDidSaveNotification" (object: the document).
    void saveToUrl(const QUrl &url, const QString &type, platform::SaveOperation operation,
                   SaveCompletion completion) override;
    /// 1 for every node (the package itself is written without a delegate: stored).
    std::optional<uint32_t> compressLevelForFileWrapper(const platform::FileWrapper &, ZipWrapper &) override
    {
        return 1;
    }

    /// The package's "contents.plist" dictionary, made afresh.
    platform::PropertyList metadataDictionary() const;
    /// The package's editor-state dictionary from the current state.
    platform::ArchiveValue::Dictionary settingsDictionary() const;

    // ---- Window

    void makeWindowControllers() override;
    /// Shows the window of the main window controller (its "showWindow").
    void showWindows() override;
    /// Forgets the main window controller when it is `controller`.
    void removeWindowController(QObject *controller);
    QObject *mainWindowController() const { return m_mainWindowController.data(); }

    // ---- Tag state and templates (TagsContainer)

    /// Made on first use with the document's undo manager, tags enabled, scale 125.
    std::shared_ptr<TagsStateDirector> tagsStateDirector() const override;
    platform::UndoManager *undoManager() const override { return DocumentBase::undoManager(); }
    CustomTagTemplateList customTagTemplates() const override { return m_customTagTemplates; }
    /// Undoable; binds the templates to the director; posts the templates notification
    /// with the new templates and the indexes.
    void insertCustomTagTemplates(const CustomTagTemplateList &templates, const platform::IndexSet &indexes,
                                  const QString &undoActionNameKey) override;
    /// Undoable; posts the templates notification with the indexes only.
    void removeCustomTagTemplatesAtIndexes(const platform::IndexSet &indexes, const QString &undoActionNameKey);
    /// Undoable; `to` counts in the list without the moved template.
    void moveCustomTagTemplateAtIndex(uint64_t from, uint64_t to, const QString &undoActionNameKey);

    // ---- Editor state (kept for the window and stored in the package)

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    bool tagsPanelVisible() const { return m_tagsPanelVisible; }
    void setTagsPanelVisible(bool visible) { m_tagsPanelVisible = visible; }
    QSizeF windowSize() const { return m_windowSize; }
    void setWindowSize(const QSizeF &size) { m_windowSize = size; }
    uint64_t cursorLocation() const { return m_cursorLocation; }
    void setCursorLocation(uint64_t location) { m_cursorLocation = location; }
    int64_t textLayoutOrientation() const { return m_textLayoutOrientation; }
    void setTextLayoutOrientation(int64_t orientation) { m_textLayoutOrientation = orientation; }
    /// The document's own background colour; none: the window uses the settings' colour.
    ColorPtr backgroundColor() const { return m_backgroundColor; }
    /// Undoable ("DocumentBackgroundColorActionName") unless `color` is the very object already set.
    void setBackgroundColor(const ColorPtr &color);
    bool setUpPrintInfoDefaults() const { return m_setUpPrintInfoDefaults; }
    void setSetUpPrintInfoDefaults(bool done) { m_setUpPrintInfoDefaults = done; }

    // ---- Printing (the print operation itself is made by the window side)

    /// The document's print information. The first time it is asked for, it gets
    /// the print defaults: a wide view scaled down to the page width, not centred,
    /// margins of 72 points all round. Page setup changes it for the document's life.
    platform::PrintInfo &printInfo();
    void setPrintInfo(const platform::PrintInfo &info);

    // ---- Text

    TextStorage &textStorage() { return m_textStorage; }
    const TextStorage &textStorage() const { return m_textStorage; }
    /// Replaces the whole text undoably (attributes kept).
    void setTextStorage(const platform::AttributedString &text);
    /// Replaces the whole text undoably with plain characters.
    void setTextStorage(const QString &text);

    // ---- For the package reader (main thread)

    /// Replaces the template list without undo or notification, binding each to the director.
    void adoptCustomTagTemplates(const CustomTagTemplateList &templates);
    /// Gives every control tag of the text the document's director.
    void bindTagsToDirector();

signals:
    /// The edit mode changed ("editing").
    void editingChanged(bool editing);
    /// The background colour changed ("backgroundColor").
    void backgroundColorChanged();

private:
    /// Replaces the text with imported text, cleaned, in reading mode (main thread).
    void adoptImportedText(const platform::AttributedString &text);
    void postTemplatesDidChange(const QVariantMap &userInfo);

    static WindowControllerFactory &windowControllerFactory();

    QPointer<QObject> m_mainWindowController;
    mutable std::shared_ptr<TagsStateDirector> m_tagsStateDirector;
    TextStorage m_textStorage;
    bool m_setUpPrintInfoDefaults = false;
    platform::PrintInfo m_printInfo;
    bool m_editing = true;
    bool m_tagsPanelVisible = true;
    CustomTagTemplateList m_customTagTemplates;
    uint64_t m_cursorLocation = 0;
    int64_t m_textLayoutOrientation = 0;
    ColorPtr m_backgroundColor;
    QSizeF m_windowSize{0, 0};
};

} // namespace orvane

Q_DECLARE_METATYPE(orvane::CustomTagTemplateList)
