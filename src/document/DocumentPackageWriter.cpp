/*
 * Turns a document into the entries of a package archive in two phases. capture runs against the
 * live document: it archives the templates and settings entries at once and walks the text a
 * single time. That walk collects one tag-value box per tag id and builds a copy of the text whose
 * attachments are frozen copies. archiveEntries later archives that frozen text and the boxes into
 * the remaining entries, and writePackage adds fresh metadata and zips everything; makeWriter
 * bundles those two steps for a later save. Custom tags store their template as an index into the
 * same template list that is written.
 */
#include "document/DocumentPackageWriter.h"

#include "document/Document.h"
#include "document/ZipWrapper.h"
#include "platform/documents/DocumentError.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextAttributeCoding.h"
#include "tags/ControlTag.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/TextArchiver.h"

#include <QHash>
#include <QSet>

namespace orvane {

using platform::ArchiveValue;
using platform::AttributedString;
using platform::DocumentError;
using platform::DocumentErrorCode;
using platform::Error;
using platform::FileWrapper;
using platform::FileWrapperMap;
using platform::Range;

namespace {

// Logs which entry failed and returns a generic write error that names only the document.
Error entryError(const QString &entry, const QString &documentName)
{
    OV_LOG(QStringLiteral("Failed to make the package entry %1 of %2.").arg(entry, documentName));
    return DocumentError::writing(DocumentErrorCode::WriteUnknown, documentName);
}

/// The value written for a tag: a custom tag's dictionary with its template as a position.
TagValue packagedValue(const ControlTag &tag, const QList<std::shared_ptr<CustomTagTemplate>> &templates)
{
    // Values of tags other than custom tags, and values that are not dictionaries, are returned
    // unchanged.
    const TagValue value = tag.controlTagValue();
    if (!dynamic_cast<const CustomTag *>(&tag) || !value.isDictionary())
        return value;
    ArchiveValue::Dictionary dictionary = value.toDictionary();
    const auto tagTemplate = dictionary.value(CustomTag::TagTemplateKey).objectAs<CustomTagTemplate>();
    // The template object is always removed. If it is found by pointer in `templates`, it is
    // replaced by its index, so the second template becomes 1; a template not in the list is left
    // out rather than archived.
    dictionary.remove(CustomTag::TagTemplateKey);
    if (tagTemplate) {
        const qsizetype position = templates.indexOf(tagTemplate);
        if (position >= 0)
            dictionary.insert(CustomTag::TagTemplateKey, ArchiveValue::fromInteger(position));
    }
    return ArchiveValue::fromDictionary(dictionary, value.className());
}

} // namespace

namespace {

/// Adds the box of the tag an attachment is, once per tag id; an attachment that
/// is not a tag has no value (said once).
void addTagValue(TagValuesDictionary &boxes, const std::shared_ptr<platform::TextAttachment> &attachment,
                 const QList<std::shared_ptr<CustomTagTemplate>> &templates, bool &loggedForeign)
{
    // loggedForeign is shared across the whole walk, so only the first attachment that is not a
    // tag is logged.
    const auto tag = std::dynamic_pointer_cast<ControlTag>(attachment);
    if (!tag) {
        if (!loggedForeign)
            OV_LOG(QStringLiteral("The text holds an attachment that is not a tag; it has no value to store."));
        loggedForeign = true;
        return;
    }
    // Tags with a null id are skipped. For a repeated id the first occurrence in text order wins,
    // because later ones return here.
    if (tag->tagId().isNull() || boxes.contains(tag->tagId()))
        return;
    boxes.insert(tag->tagId(), std::make_shared<TagValueContainer>(packagedValue(*tag, templates)));
}

} // namespace

TagValuesDictionary DocumentPackageWriter::tagValuesForPackage(const AttributedString &text,
                                                               const QList<std::shared_ptr<CustomTagTemplate>> &templates)
{
    TagValuesDictionary boxes;
    bool loggedForeign = false;
    // Only the attachment attribute is enumerated, over the whole text; runs without an attachment
    // have no value and add nothing.
    text.enumerateAttribute(platform::AttributeName::Attachment, Range{0, text.length()},
                            AttributedString::LongestEffectiveRangeNotRequired,
                            [&](const platform::AttributeValue &value, Range, bool &) {
                                if (const auto attachment = value.attachment())
                                    addTagValue(boxes, attachment, templates, loggedForeign);
                            });
    return boxes;
}

namespace {

bool addEntry(FileWrapperMap &entries, const QString &entry, const QByteArray &data, const QString &documentName,
              Error *error)
{
    // An empty archive result is taken as a failed entry, so no entry is ever written empty. The
    // first failure sets `error` and makes the caller stop.
    if (data.isEmpty()) {
        setError(error, entryError(entry, documentName));
        return false;
    }
    entries[entry] = FileWrapper::regularFileWithContents(data);
    return true;
}

/// A copy of an attachment that no later edit reaches: a tag's snapshot, or a
/// plain attachment with the contents of any other.
std::shared_ptr<platform::TextAttachment> frozenAttachment(const std::shared_ptr<platform::TextAttachment> &attachment)
{
    // Tags give their own snapshot. Other attachments are copied with only their contents and file
    // type.
    if (const auto tag = std::dynamic_pointer_cast<ControlTag>(attachment))
        return tag->textArchiveSnapshot();
    auto copy = std::make_shared<platform::TextAttachment>();
    copy->setContents(attachment->contents());
    copy->setFileType(attachment->fileType());
    return copy;
}

/// The boxes of tagValuesForPackage and the text with every attachment replaced
/// by its frozen copy, from one walk over the attachments.
void captureText(const AttributedString &text, const QList<std::shared_ptr<CustomTagTemplate>> &templates,
                 DocumentPackageWriter::Capture &capture)
{
    // The frozen text is built run by run at once: changing a copy of the text
    // run by run cost more than the rest of the capture.
    std::vector<std::pair<uint64_t, platform::Attributes>> runs;
    // Keyed by the attachment's address, so an attachment that spans several runs or appears more
    // than once gets a single frozen copy.
    QHash<const platform::TextAttachment *, std::shared_ptr<platform::TextAttachment>> copies;
    bool loggedForeign = false;
    text.enumerateAttributes(Range{0, text.length()}, AttributedString::LongestEffectiveRangeNotRequired,
                             [&](const platform::Attributes &attributes, Range range, bool &) {
                                 const auto found = attributes.constFind(platform::AttributeName::Attachment);
                                 const auto attachment =
                                     found == attributes.constEnd() ? nullptr : found->attachment();
                                 if (!attachment) {
                                     // Runs without an attachment keep their attributes as they
                                     // are. Each run records only its length, because fromRuns
                                     // rebuilds the text from the original string and these
                                     // lengths.
                                     runs.emplace_back(range.length, attributes);
                                     return;
                                 }
                                 // Both the tag boxes and the frozen copies come from this same
                                 // visit, so the text is walked only once.
                                 addTagValue(capture.tagValues, attachment, templates, loggedForeign);
                                 std::shared_ptr<platform::TextAttachment> &copy = copies[attachment.get()];
                                 if (!copy)
                                     copy = frozenAttachment(attachment);
                                 platform::Attributes frozen = attributes;
                                 frozen.insert(platform::AttributeName::Attachment, platform::AttributeValue(copy));
                                 runs.emplace_back(range.length, std::move(frozen));
                             });
    // If fromRuns cannot rebuild the text, a copy of the original is used instead, and that copy
    // still holds the live attachments.
    capture.text = AttributedString::fromRuns(text.string(), runs).value_or(text);
}

} // namespace

std::optional<DocumentPackageWriter::Capture> DocumentPackageWriter::capture(const Document &document, Error *error)
{
    // The coding classes are registered before anything is archived, since templates, settings and
    // tags are archived as objects.
    ControlTagClass::registerBuiltInClasses();
    CustomTagTemplate::registerCodingClass();
    platform::TextAttributeCoding::registerClasses();
    Capture capture;
    capture.documentName = document.displayName();

    // This one list feeds both the templates entry and the positions written into tag values, so
    // the indices match what the reader resolves.
    const QList<std::shared_ptr<CustomTagTemplate>> templates = document.customTagTemplates();
    if (!templates.isEmpty()) {
        ArchiveValue::Array array;
        for (const auto &tagTemplate : templates)
            array.append(ArchiveValue::fromObject(tagTemplate));
        if (!addEntry(capture.entries, DocumentPackage::TemplatesEntry,
                      platform::KeyedArchiver::archivedData(ArchiveValue::fromArray(array)), capture.documentName,
                      error))
            return std::nullopt;
    }

    // The settings entry is always written, whether or not there are templates.
    const QByteArray settings =
        platform::KeyedArchiver::archivedData(ArchiveValue::fromDictionary(document.settingsDictionary()));
    if (!addEntry(capture.entries, DocumentPackage::SettingsEntry, settings, capture.documentName, error))
        return std::nullopt;

    const AttributedString &text = document.textStorage().realStorage();
    captureText(text, templates, capture);
    return capture;
}

std::optional<FileWrapperMap> DocumentPackageWriter::archiveEntries(const Capture &capture, Error *error)
{
    // Works on a copy of the captured entries, so the capture itself stays unchanged.
    FileWrapperMap entries = capture.entries;
    // The tag-instances entry is added only when some tag was found; the text entry is always
    // added.
    if (!capture.tagValues.isEmpty()
        && !addEntry(entries, DocumentPackage::TagInstancesEntry, TextArchiver::archivedTagValues(capture.tagValues),
                     capture.documentName, error))
        return std::nullopt;
    if (!addEntry(entries, DocumentPackage::TextEntry, TextArchiver::archivedText(capture.text), capture.documentName,
                  error))
        return std::nullopt;
    return entries;
}

std::optional<FileWrapperMap> DocumentPackageWriter::captureEntries(const Document &document, Error *error)
{
    const std::optional<Capture> taken = capture(document, error);
    if (!taken)
        return std::nullopt;
    return archiveEntries(*taken, error);
}

bool DocumentPackageWriter::writePackage(const FileWrapperMap &entries,
                                         const DocumentPackage::ApplicationInfo &application, const QString &path,
                                         Error *error)
{
    // The metadata are built at write time, so "created" is the UTC time of this write and not of
    // the capture.
    Error metadataError;
    const std::optional<QByteArray> metadata =
        DocumentPackage::metadataDictionary(application, QDateTime::currentDateTimeUtc())
            .toBytes(platform::PropertyList::Format::Xml, &metadataError);
    if (!metadata) {
        OV_LOG(QStringLiteral("Failed to create document's metadata. Error = %1.").arg(metadataError.description));
        setError(error, DocumentError::writing(DocumentErrorCode::WriteUnknown, path));
        return false;
    }
    FileWrapperMap children = entries;
    // contents.plist is set last, so it replaces any entry of that name in `entries`.
    children[DocumentPackage::ContentsEntry] = FileWrapper::regularFileWithContents(*metadata);

    // No delegate: every entry is stored.
    ZipWrapper archive(children);
    if (!archive.writeToFile(path, false, false)) {
        setError(error, DocumentError::writing(DocumentErrorCode::WriteUnknown, path));
        return false;
    }
    return true;
}

platform::DocumentBase::Writer DocumentPackageWriter::makeWriter(Capture capture,
                                                                 DocumentPackage::ApplicationInfo application)
{
    // The writer owns its capture and application info by move, so it uses nothing of the document
    // when it runs; the URL is turned into a local path.
    return [capture = std::move(capture), application = std::move(application)](const QUrl &url, Error *error) {
        const std::optional<FileWrapperMap> entries = archiveEntries(capture, error);
        // The archive is written only if every entry was archived; the first failure leaves
        // `error` set and returns false.
        return entries && writePackage(*entries, application, url.toLocalFile(), error);
    };
}

} // namespace orvane
