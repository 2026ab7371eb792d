// Document: reading packages and importing other formats.
#include "document/Document.h"

#include "document/DocumentPackageReader.h"
#include "document/ImportUtils.h"
#include "document/PDFImporter.h"
#include "document/DocumentTextFormats.h"

namespace orvane {

using platform::AttributedString;
using platform::DocumentTypeIds::Pdf;
using platform::DocumentTypeIds::Rtfd;
using platform::Error;

// Package types are read only from local files, and a non-local URL fails without setting an
// error. Other types go through the base reader and are then counted as a change.
bool Document::readFromUrl(const QUrl &url, const QString &type, Error *error)
{
    if (isPackageType(type)) {
        if (!url.isLocalFile())
            return false;
        return DocumentPackageReader::read(*this, url.toLocalFile(), error);
    }
    if (!DocumentBase::readFromUrl(url, type, error))
        return false;
    performOnMainThread([this] { updateChangeCount(platform::ChangeKind::Done); });
    return true;
}

bool Document::readFromFileWrapper(const platform::FileWrapperPtr &wrapper, const QString &type, Error *error)
{
    // Only a directory wrapper of a type conforming to RTFD is read here; anything else, including
    // a null wrapper, goes to the base class.
    if (!wrapper || !typeRegistry()->conformsTo(type, Rtfd) || !wrapper->isDirectory())
        return DocumentBase::readFromFileWrapper(wrapper, type, error);
    const std::optional<AttributedString> text = DocumentTextFormats::readRtfd(*wrapper);
    if (!text)
        return false;
    adoptImportedText(*text);
    return true;
}

bool Document::readFromData(const QByteArray &data, const QString &type, Error *)
{
    // PDF data is converted by the PDF importer; any other data is read as attributed text.
    if (typeRegistry()->conformsTo(type, Pdf)) {
        const std::optional<AttributedString> text = PDFImporter::createStringFromPDFData(data);
        if (!text)
            return false;
        adoptImportedText(*text);
        return true;
    }
    const std::optional<AttributedString> text = DocumentTextFormats::readAttributedText(data);
    if (!text)
        return false;
    adoptImportedText(*text);
    return true;
}

void Document::adoptImportedText(const AttributedString &text)
{
    // Cleaning may run on the reading thread; the document changes on the main thread.
    const AttributedString clean = ImportUtils::createCleanCopy(ImportUtils::createCopyWithoutAttachments(text));
    performOnMainThread([this, &clean] {
        replaceRealStorageWithAttributedString(clean);
        bindTagsToDirector();
        // The imported document ends up with editing switched off.
        setEditing(false);
    });
}

} // namespace orvane
