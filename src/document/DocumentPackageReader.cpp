/*
 * Decodes a document package into templates, text and editor settings, then applies them to a
 * document. read opens the archive through decode and hands its entries to decodeEntries.
 * decodeEntries checks the metadata and registers the coding classes. It then decodes the
 * templates first, because tag values refer to them by position, and the tag values before the
 * text, because the text unarchiver is given those boxes. apply puts the result into the document
 * on the main thread with undo registration switched off. Templates or settings that fail to
 * decode are left out, but a text entry that is present and unreadable fails the whole read.
 */
#include "document/DocumentPackageReader.h"

#include "document/Document.h"
#include "document/ZipWrapper.h"
#include "platform/documents/DocumentError.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/TextAttributeCoding.h"
#include "platform/foundation/UndoManager.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/TagsStateDirector.h"
#include "tags/TextUnarchiver.h"

namespace orvane {

using platform::ArchiveValue;
using platform::AttributedString;
using platform::Error;
using platform::FileWrapper;
using platform::PropertyList;

namespace {

using Templates = QList<std::shared_ptr<CustomTagTemplate>>;

// Accepts only an array whose every element decodes as a CustomTagTemplate. One foreign element
// makes the whole list none rather than being skipped, since skipping it would shift the positions
// that later templates are referred to by.
std::optional<Templates> decodeTemplates(const QByteArray &data)
{
    const ArchiveValue root = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
        {QStringLiteral("NSArray"), QStringLiteral("NSMutableArray"), CustomTagTemplate::ClassName}, data);
    if (!root.isArray())
        return std::nullopt;
    Templates templates;
    for (const ArchiveValue &element : root.toArray()) {
        auto tagTemplate = element.objectAs<CustomTagTemplate>();
        if (!tagTemplate)
            return std::nullopt;
        templates.append(tagTemplate);
    }
    return templates;
}

/// Turns the stored template positions back into templates of `templates`;
/// positions outside the list are dropped.
void resolveTemplatePositions(TagValuesDictionary &boxes, const std::optional<Templates> &templates)
{
    // Works on the shared boxes in place and runs before the text is decoded, because
    // unarchiveText receives these same boxes.
    for (const auto &box : boxes) {
        const TagValue value = box->tagValue();
        if (!value.isDictionary())
            continue;
        ArchiveValue::Dictionary dictionary = value.toDictionary();
        if (!dictionary.contains(CustomTag::TagTemplateKey))
            continue;
        const ArchiveValue position = dictionary.take(CustomTag::TagTemplateKey);
        // A position that is not an integer becomes -1, so the range check below drops it. With 3
        // templates, position 2 resolves to the third template; positions 3 or -1, or any position
        // when there is no template list, just remove the key.
        const qint64 index = position.type() == ArchiveValue::Type::Integer ? position.toInteger() : -1;
        if (templates && index >= 0 && index < templates->size())
            dictionary.insert(CustomTag::TagTemplateKey, ArchiveValue::fromObject(templates->at(index)));
        // The dictionary is rebuilt under the value's original class name, so the box keeps its
        // archived class with only the template entry changed.
        box->setTagValue(ArchiveValue::fromDictionary(dictionary, value.className()));
    }
}

std::optional<ArchiveValue::Dictionary> decodeSettings(const QByteArray &data)
{
    // Registered here as well, so decodeSettings does not depend on an earlier caller. Only the
    // plain property-list classes plus NSValue and NSColor are accepted in the settings archive.
    platform::TextAttributeCoding::registerClasses();
    const ArchiveValue root = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
        {QStringLiteral("NSDictionary"), QStringLiteral("NSMutableDictionary"), QStringLiteral("NSNumber"),
         QStringLiteral("NSString"), QStringLiteral("NSValue"), QStringLiteral("NSColor")},
        data);
    if (!root.isDictionary())
        return std::nullopt;
    return root.toDictionary();
}

} // namespace

std::optional<DocumentPackageReader::Contents>
DocumentPackageReader::decodeEntries(const FileWrapper &package, const QString &name, Error *error)
{
    // Broken metadata fail without setting an error; only a package from a newer format reports
    // one.
    switch (DocumentPackage::checkMetadata(package)) {
    case DocumentPackage::Compatibility::Broken:
        return std::nullopt;
    case DocumentPackage::Compatibility::Newer:
        setError(error, DocumentPackage::newerVersionError());
        return std::nullopt;
    case DocumentPackage::Compatibility::Readable:
        break;
    }
    // Registered before any entry is unarchived, since the templates, tag values and text all hold
    // objects of these classes.
    ControlTagClass::registerBuiltInClasses();
    CustomTagTemplate::registerCodingClass();
    platform::TextAttributeCoding::registerClasses();

    Contents contents;
    if (const auto data = DocumentPackage::entryContents(package, DocumentPackage::TemplatesEntry))
        contents.templates = decodeTemplates(*data);

    TagValuesDictionary boxes;
    // Tag values that fail to decode leave the boxes empty rather than failing the read, and the
    // resolution below then runs over nothing.
    if (const auto data = DocumentPackage::entryContents(package, DocumentPackage::TagInstancesEntry)) {
        if (std::optional<TagValuesDictionary> decoded = TextUnarchiver::unarchiveTagValues(*data))
            boxes = std::move(*decoded);
        resolveTemplatePositions(boxes, contents.templates);
    }

    // A missing text entry leaves contents.text as none and the read still succeeds; only a
    // present but unreadable text is fatal.
    if (const auto data = DocumentPackage::entryContents(package, DocumentPackage::TextEntry)) {
        contents.text = TextUnarchiver::unarchiveText(boxes, *data);
        if (!contents.text) {
            // Opening it empty would let the next autosave overwrite the user's text.
            OV_LOG(QStringLiteral("The document's text cannot be read."));
            setError(error, platform::DocumentError::reading(platform::DocumentErrorCode::ReadCorruptFile,
                                                             name));
            return std::nullopt;
        }
    }

    // Settings that fail to decode are left out without an error.
    if (const auto data = DocumentPackage::entryContents(package, DocumentPackage::SettingsEntry))
        contents.settings = decodeSettings(*data);
    return contents;
}

namespace {

// Each numeric key is applied only when it is present and a number; a missing or non-numeric value
// leaves that part of the document as it is. The window size and the background colour are applied
// only when they decode to a size and to a colour respectively.
void applySettings(Document &document, const ArchiveValue::Dictionary &settings)
{
    auto number = [&](const QString &key) -> std::optional<ArchiveValue> {
        const ArchiveValue value = settings.value(key);
        if (!value.isNumber())
            return std::nullopt;
        return value;
    };
    if (const auto value = number(DocumentPackage::EditModeKey))
        document.setEditing(value->toBool());
    if (const auto value = number(DocumentPackage::TagsSidebarKey))
        document.setTagsPanelVisible(value->toBool());
    if (const auto value = number(DocumentPackage::IgnoreTagsKey))
        document.tagsStateDirector()->setIsTagsEnabled(value->toBool());
    if (const auto value = number(DocumentPackage::ZoomKey))
        document.tagsStateDirector()->setScaleFactorType(uint64_t(value->toInteger()));
    if (const auto value = number(DocumentPackage::LastTTSPositionKey))
        document.setCursorLocation(uint64_t(value->toInteger()));
    if (const auto value = number(DocumentPackage::LayoutOrientationKey))
        document.setTextLayoutOrientation(value->toInteger());
    if (settings.contains(DocumentPackage::WindowSizeKey)) {
        const auto size = platform::TextAttributeCoding::fromArchiveValue(settings.value(DocumentPackage::WindowSizeKey));
        if (size && size->get<QSizeF>())
            document.setWindowSize(*size->get<QSizeF>());
    }
    if (settings.contains(DocumentPackage::WindowBackgroundColorKey)) {
        const auto color =
            platform::TextAttributeCoding::fromArchiveValue(settings.value(DocumentPackage::WindowBackgroundColorKey));
        if (color && color->color())
            document.setBackgroundColor(std::make_shared<const platform::Color>(*color->color()));
    }
}

} // namespace

// `path` doubles as the name that decodeEntries reports in its read errors.
std::optional<DocumentPackageReader::Contents>
DocumentPackageReader::decode(const QString &path, const std::shared_ptr<ZipWrapperDelegate> &delegate, Error *error)
{
    // An archive past the read's budget is refused with its own error; an
    // unreadable one gives none.
    const std::shared_ptr<ZipWrapper> package = ZipWrapper::fromPath(path, delegate, error);
    if (!package)
        return std::nullopt;
    return decodeEntries(*package, path, error);
}

void DocumentPackageReader::apply(Document &document, const Contents &contents)
{
    // Setting up a document from its file is no change the user made.
    platform::UndoManager *undo = document.undoManager();
    // Each part of `contents` that is none leaves the document's existing state for that part
    // untouched.
    undo->disableUndoRegistration();
    if (contents.templates)
        document.adoptCustomTagTemplates(*contents.templates);
    if (contents.text)
        document.replaceRealStorageWithAttributedString(*contents.text);
    if (contents.settings)
        applySettings(document, *contents.settings);
    document.bindTagsToDirector();
    undo->enableUndoRegistration();
}

bool DocumentPackageReader::read(Document &document, const QString &path, Error *error)
{
    // The document answers the archive's questions; it outlives the read.
    const std::shared_ptr<ZipWrapperDelegate> delegate(std::shared_ptr<void>(), &document);
    const std::optional<Contents> contents = decode(path, delegate, error);
    if (!contents)
        return false;
    // Decoding runs on the calling thread; only apply is sent to the main thread.
    platform::DocumentBase::performOnMainThread([&] { apply(document, *contents); });
    return true;
}

} // namespace orvane
