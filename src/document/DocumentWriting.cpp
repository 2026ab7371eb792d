// Document: writing the package and the exports, and saving.
#include "document/Document.h"

#include "document/DocumentPackage.h"
#include "document/DocumentPackageWriter.h"
#include "document/DocumentTextFormats.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextAttributeCoding.h"
#include "tags/TagsStateDirector.h"

#include <QDateTime>

namespace orvane {

using platform::ArchiveValue;
using platform::DocumentTypeIds::RtfNoTags;
using platform::DocumentTypeIds::TxtNoTags;
using platform::Error;
using platform::SaveOperation;

bool Document::canAsynchronouslyWriteToUrl(const QUrl &url, const QString &type, SaveOperation operation) const
{
    // Package types are always written asynchronously, whatever the base class would decide; every
    // other type is left to it.
    return isPackageType(type) || DocumentBase::canAsynchronouslyWriteToUrl(url, type, operation);
}

QStringList Document::writableTypesForSaveOperation(SaveOperation operation) const
{
    // Save To, the export, offers just the two tag-free formats.
    if (operation == SaveOperation::SaveTo)
        return {RtfNoTags, TxtNoTags};
    return DocumentBase::writableTypesForSaveOperation(operation);
}

bool Document::writeToUrl(const QUrl &url, const QString &type, Error *error)
{
    if (!isPackageType(type))
        return DocumentBase::writeToUrl(url, type, error);
    // The synchronous path builds the same writer as an asynchronous save, always as a plain Save,
    // and runs it at once; an empty writer makes the write fail.
    const Writer writer = prepareWriter(type, SaveOperation::Save, error);
    return writer && writer(url, error);
}

platform::DocumentBase::Writer Document::prepareWriter(const QString &type, SaveOperation operation, Error *error)
{
    if (!isPackageType(type))
        return DocumentBase::prepareWriter(type, operation, error);
    // The capture takes what the package needs from the document before the writer runs; when it
    // yields none, the empty Writer returned below fails the save.
    std::optional<DocumentPackageWriter::Capture> capture = DocumentPackageWriter::capture(*this, error);
    if (!capture)
        return {};
    // Everything the package needs of the document is taken: the user may go on
    // while the text is archived and the package written.
    return DocumentPackageWriter::makeWriter(std::move(*capture), DocumentPackage::ApplicationInfo::current());
}

std::optional<QByteArray> Document::dataOfType(const QString &type, Error *error)
{
    // Both exports start from the real text with its tags; DocumentTextFormats drops the tag runs.
    if (type == RtfNoTags)
        return DocumentTextFormats::rtfWithoutTags(m_textStorage.realStorage());
    if (type == TxtNoTags)
        return DocumentTextFormats::plainTextWithoutTags(m_textStorage.realStorage());
    // Not a type this document writes: the framework's error, so the save cannot pass for a success.
    return DocumentBase::dataOfType(type, error);
}

void Document::saveToUrl(const QUrl &url, const QString &type, SaveOperation operation, SaveCompletion completion)
{
    // The guard turns null if the document is destroyed before the save completes, and the
    // notification is then skipped.
    QPointer<Document> guard(this);
    DocumentBase::saveToUrl(url, type, operation, [guard, completion = std::move(completion)](const Error &error) {
        // The caller's completion runs first, with whatever error came back; DidSaveNotification
        // follows only when that error is null.
        if (completion)
            completion(error);
        if (error.isNull() && guard)
            platform::NotificationCenter::defaultCenter().post(DidSaveNotification, guard.data());
    });
}

platform::PropertyList Document::metadataDictionary() const
{
    // The metadata carry the running application's info and the current time in UTC, taken afresh
    // at each call.
    return DocumentPackage::metadataDictionary(DocumentPackage::ApplicationInfo::current(),
                                               QDateTime::currentDateTimeUtc());
}

ArchiveValue::Dictionary Document::settingsDictionary() const
{
    // Zoom and tag state come from the tags state director; the other settings come from the
    // document's own fields.
    const auto director = tagsStateDirector();
    ArchiveValue::Dictionary settings;
    settings.insert(DocumentPackage::EditModeKey, ArchiveValue::fromBool(m_editing));
    settings.insert(DocumentPackage::TagsSidebarKey, ArchiveValue::fromBool(m_tagsPanelVisible));
    settings.insert(DocumentPackage::IgnoreTagsKey, ArchiveValue::fromBool(director->isTagsEnabled()));
    // The zoom is stored as the integer value of its scale-factor enum.
    settings.insert(DocumentPackage::ZoomKey, ArchiveValue::fromInteger(qint64(director->scaleFactorType())));
    settings.insert(DocumentPackage::WindowSizeKey,
                    platform::TextAttributeCoding::toArchiveValue(platform::AttributeValue(m_windowSize)));
    // The cursor location is stored under LastTTSPositionKey.
    settings.insert(DocumentPackage::LastTTSPositionKey, ArchiveValue::fromInteger(qint64(m_cursorLocation)));
    // Without a window, the orientation last stored stands for the text view's.
    settings.insert(DocumentPackage::LayoutOrientationKey, ArchiveValue::fromInteger(m_textLayoutOrientation));
    // The background colour key is left out altogether when no colour was set.
    if (m_backgroundColor)
        settings.insert(DocumentPackage::WindowBackgroundColorKey,
                        platform::TextAttributeCoding::toArchiveValue(platform::AttributeValue(*m_backgroundColor)));
    return settings;
}

} // namespace orvane
