/*
 * Reads a document into a fresh plain text storage by one of three paths. Package types go through
 * a zip archive whose metadata is checked before its text entry is decoded by the injected
 * decoder. RTFD folders go through the file-wrapper reader, and other data go through the PDF
 * importer or the attributed-text reader, then lose attachments and are cleaned. Each successful
 * read swaps in a new storage object rather than editing the old one. dataOfType answers the two
 * tagless export types itself and leaves every other type to the base class.
 */
#include "model/Document.h"

#include "document/DocumentPackage.h"
#include "document/DocumentTextFormats.h"
#include "document/ImportUtils.h"
#include "document/PDFImporter.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/foundation/Log.h"

namespace orvane::plugins {

using platform::AttributedString;
using platform::Error;
namespace TypeIds = platform::DocumentTypeIds;

Document::Document(std::shared_ptr<const PlugInTextDecoder> decoder, QObject *parent)
    : DocumentBase(parent), m_decoder(std::move(decoder)), m_textStorage(std::make_unique<platform::TextStorage>())
{
}

Document::~Document() = default;

bool Document::isPackageType(const QString &type) const
{
    // Conformance, not equality, so subtypes of either package type also take the package path.
    return typeRegistry()->conformsTo(type, TypeIds::Native) || typeRegistry()->conformsTo(type, TypeIds::Penlark);
}

bool Document::readFromUrl(const QUrl &url, const QString &type, Error *error)
{
    // A package is read only from a local file; any other URL fails here without setting error and
    // never falls back to the inherited reading.
    if (isPackageType(type))
        return url.isLocalFile() && readPackage(url.toLocalFile(), error);
    if (!DocumentBase::readFromUrl(url, type, error))
        return false;
    // Only the inherited reading marks a change; a package read leaves the change count as it was.
    updateChangeCount(platform::ChangeKind::Done);
    return true;
}

bool Document::readPackage(const QString &path, Error *error)
{
    // The document answers the archive's questions; it outlives the read.
    const std::shared_ptr<ZipWrapperDelegate> delegate(std::shared_ptr<void>(), this);
    const std::shared_ptr<ZipWrapper> package = ZipWrapper::fromPath(path, delegate);
    // A null package fails without setting error.
    return package && readPackageContents(*package, error);
}

bool Document::readPackageContents(const platform::FileWrapper &package, Error *error)
{
    switch (DocumentPackage::checkMetadata(package)) {
    // Broken metadata fails without an error; only a newer format reports one.
    case DocumentPackage::Compatibility::Broken:
        return false;
    case DocumentPackage::Compatibility::Newer:
        setError(error, DocumentPackage::newerVersionError());
        return false;
    case DocumentPackage::Compatibility::Readable:
        break;
    }
    const std::optional<QByteArray> data = DocumentPackage::entryContents(package, DocumentPackage::TextEntry);
    if (!data)
        return true; // no text: the document stays empty
    const std::optional<AttributedString> text = m_decoder->decodeText(*data);
    if (!text) {
        // A damaged text is not an empty one: nothing is shown or indexed for it.
        OV_LOG(QStringLiteral("The document's text cannot be read."));
        return false;
    }
    replaceRealStorageWithAttributedString(*text);
    return true;
}

bool Document::readFromFileWrapper(const platform::FileWrapperPtr &wrapper, const QString &type, Error *error)
{
    // The RTFD path needs all three: a wrapper, a type conforming to RTFD, and a folder; a null
    // wrapper or a flat file goes to the base class.
    if (!wrapper || !typeRegistry()->conformsTo(type, TypeIds::Rtfd) || !wrapper->isDirectory())
        return DocumentBase::readFromFileWrapper(wrapper, type, error);
    const std::optional<AttributedString> text = DocumentTextFormats::readRtfd(*wrapper);
    if (!text)
        return false;
    adoptImportedText(*text);
    return true;
}

bool Document::readFromData(const QByteArray &data, const QString &type, Error *)
{
    // PDF is chosen by conformance; every other type goes to the attributed-text reader, and no
    // error is set on either path.
    const std::optional<AttributedString> text = typeRegistry()->conformsTo(type, TypeIds::Pdf)
                                                     ? PDFImporter::createStringFromPDFData(data)
                                                     : DocumentTextFormats::readAttributedText(data);
    if (!text)
        return false;
    adoptImportedText(*text);
    return true;
}

void Document::adoptImportedText(const AttributedString &text)
{
    // Attachments are removed first, then the clean copy is made of what remains; package text
    // does not pass through here.
    replaceRealStorageWithAttributedString(
        ImportUtils::createCleanCopy(ImportUtils::createCopyWithoutAttachments(text)));
}

void Document::replaceRealStorageWithAttributedString(const AttributedString &text)
{
    // The storage is replaced, not edited, so a reference taken earlier from textStorage() refers
    // to a destroyed object afterwards.
    auto storage = std::make_unique<platform::TextStorage>();
    storage->setAttributedString(text);
    m_textStorage = std::move(storage);
}

std::optional<QByteArray> Document::dataOfType(const QString &type, Error *error)
{
    // Exact comparison, not conformance: only the two export identifiers themselves take the
    // tagless writers.
    const AttributedString &text = m_textStorage->attributedString();
    if (type == TypeIds::RtfNoTags)
        return DocumentTextFormats::rtfWithoutTags(text);
    if (type == TypeIds::TxtNoTags)
        return DocumentTextFormats::plainTextWithoutTags(text);
    return DocumentBase::dataOfType(type, error);
}

} // namespace orvane::plugins
