#pragma once
// The document as the plug-ins build it: the reading path of the application's
// document without the application around it. It holds a plain text storage and
// no tag state; a package is read from "contents.plist" and "text.plist" only,
// and tags whose class the build lacks are read as the text without them (the
// build's PlugInTextDecoder). Other types are imported as the application
// imports them. Nothing is ever written but the two tagless exports.
//
// One document is made, read and dropped within one call of a plug-in.
#include "document/ZipWrapper.h"
#include "model/PlugInTextDecoder.h"
#include "platform/documents/DocumentBase.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Color.h"
#include "platform/foundation/TextStorage.h"

#include <memory>
#include <optional>

namespace orvane::plugins {

class Document : public platform::DocumentBase, public ZipWrapperDelegate {
    Q_OBJECT
public:
    /// An empty document whose package text is decoded by `decoder`.
    explicit Document(std::shared_ptr<const PlugInTextDecoder> decoder, QObject *parent = nullptr);
    ~Document() override;

    /// True for the native and the second package type and the types conforming to them.
    bool isPackageType(const QString &type) const;

    /// A package type: the package (its metadata and text). Anything else: the
    /// inherited reading, which counts as a change.
    bool readFromUrl(const QUrl &url, const QString &type, platform::Error *error) override;
    /// RTFD folders are imported without attachments; anything else goes to the framework.
    bool readFromFileWrapper(const platform::FileWrapperPtr &wrapper, const QString &type,
                             platform::Error *error) override;
    /// PDF through the PDF importer; anything else through the attributed-string
    /// reader (format detected), without attachments and NUL characters.
    bool readFromData(const QByteArray &data, const QString &type, platform::Error *error) override;
    /// Reads the entries of a package already opened: its metadata and text.
    bool readPackageContents(const platform::FileWrapper &package, platform::Error *error);
    /// A new plain text storage holding `text` becomes the document's.
    void replaceRealStorageWithAttributedString(const platform::AttributedString &text);

    /// The RTF or UTF-8 plain text of the text without tags, for the two export types.
    std::optional<QByteArray> dataOfType(const QString &type, platform::Error *error) override;

    platform::TextStorage &textStorage() { return *m_textStorage; }
    const platform::TextStorage &textStorage() const { return *m_textStorage; }

    /// The document's own background colour (none by default); set without undo.
    std::shared_ptr<const platform::Color> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::shared_ptr<const platform::Color> color) { m_backgroundColor = std::move(color); }
    /// The plug-ins keep no editor state: none.
    std::optional<platform::ArchiveValue::Dictionary> settingsDictionary() const { return std::nullopt; }

private:
    bool readPackage(const QString &path, platform::Error *error);
    void adoptImportedText(const platform::AttributedString &text);

    std::shared_ptr<const PlugInTextDecoder> m_decoder;
    std::unique_ptr<platform::TextStorage> m_textStorage;
    std::shared_ptr<const platform::Color> m_backgroundColor;
};

} // namespace orvane::plugins
