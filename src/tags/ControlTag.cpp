/*
 * Base of all control tags. Each tag holds a scope, an id and a value box that the two tags of a
 * local pair may share. Its image comes from its class object: a cached or drawn enabled image,
 * and for disabled tags a masked copy stored in the scope's disabled storage. Tags encode into
 * keyed archives; the document text archive leaves boxes out and matches them to tags again by id
 * on decoding. Undo steps, delegate calls and value notifications all need a tags state director
 * with an undo manager; without one they are skipped.
 */
#include "tags/ControlTag.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/Uuid.h"
#include "tags/ControlTagCell.h"
#include "tags/StrictTagUnarchiver.h"
#include "tags/TagEditingViewController.h"
#include "tags/TagImageStorages.h"
#include "tags/TagsStateDirector.h"
#include "tags/TagsStateDirectorDelegate.h"
#include "tags/TextArchiver.h"
#include "tags/TextUnarchiver.h"

#include <cmath>

namespace orvane {

using platform::NotificationCenter;

namespace {

// The class object of the plain ControlTag; its factory makes base tags.
class BaseTagClass final : public ControlTagClass {
public:
    BaseTagClass() : ControlTagClass(QStringLiteral("ControlTag")) {}
    std::shared_ptr<ControlTag> create() const override { return std::make_shared<ControlTag>(); }
};

// Used by the base versions of hooks that subclasses are expected to override.
void logNotOverridden(const char *hook, const ControlTag &tag)
{
    OV_LOG(QStringLiteral("%1 is not overriden for class = '%2'!").arg(QLatin1String(hook), tag.className()));
}

void logPrecondition(const char *condition)
{
    OV_LOG(QStringLiteral("Invalid parameter not satisfying: %1").arg(QLatin1String(condition)));
}

} // namespace

QString generateNewTagID() { return platform::uuidString(); }

// Returns a premultiplied copy with every component scaled by 0.3f and rounded. For example, 200
// becomes 60, and 255 becomes 77, because 0.3f is slightly above 0.3, making 76.5000030 round up.
QImage applyDisableMaskForImage(const QImage &image)
{
    if (image.isNull())
        return {};
    // Source-over onto a transparent image at the single-precision 0.3 opacity is
    // every premultiplied component scaled by that factor; done per pixel so the
    // result is exact rather than the painter's 8-bit approximation of the opacity.
    constexpr float opacity = 0.3f;
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(image.devicePixelRatio());
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = line[x];
            const auto scaled = [opacity](int c) { return int(std::lround(double(c) * double(opacity))); };
            line[x] = qRgba(scaled(qRed(p)), scaled(qGreen(p)), scaled(qBlue(p)), scaled(qAlpha(p)));
        }
    }
    return result;
}

namespace {
// While any MadeForDecoding object is alive on this thread, new tags get a null id, because
// decoding sets the id from the archive.
thread_local int tagsMadeForDecoding = 0;
} // namespace

ControlTag::MadeForDecoding::MadeForDecoding() { ++tagsMadeForDecoding; }
ControlTag::MadeForDecoding::~MadeForDecoding() { --tagsMadeForDecoding; }

ControlTag::ControlTag() : m_tagId(tagsMadeForDecoding > 0 ? QString() : generateNewTagID())
{
    // Text holding tags can be decoded wherever tags exist.
    ControlTagClass::registerBuiltInClasses();
    // updateImage sends each new image to this cell; controlTagCell finds it again by cast.
    setAttachmentCell(std::make_unique<ControlTagCell>());
}

ControlTag::~ControlTag()
{
    // Undo steps of a tag that no longer exists can never run.
    if (platform::UndoManager *manager = undoManager())
        manager->removeAllActionsWithTarget(this);
}

const ControlTagClass &ControlTag::staticTagClass()
{
    static const BaseTagClass instance;
    return instance;
}

const ControlTagClass &ControlTag::tagClass() const { return staticTagClass(); }

void ControlTag::setScopeType(ControlTagScope scope)
{
    // A changed scope picks a different storage and artwork, so the image is refreshed.
    if (scope == m_scope)
        return;
    m_scope = scope;
    updateImage();
}

void ControlTag::setScopeTypeWithUndoInvocation(ControlTagScope scope)
{
    if (scope == m_scope)
        return;
    const ControlTagScope old = m_scope;
    // The closure captures the old scope; undoing runs this same method, which registers its own
    // reversal in turn.
    registerUndo(ScopeUndoActionNameKey, [old](ControlTag &tag) { tag.setScopeTypeWithUndoInvocation(old); });
    setScopeType(scope);
}

std::shared_ptr<TagValueContainer> ControlTag::tagValueContainer()
{
    // The box is made on first use; after reuseValueFromTag it is shared, so a value set through
    // either tag of a pair shows in both.
    if (!m_box)
        m_box = std::make_shared<TagValueContainer>();
    return m_box;
}

// Reading never creates a box: a tag without one reads as a null value.
TagValue ControlTag::controlTagValue() const { return m_box ? m_box->tagValue() : TagValue(); }

void ControlTag::setControlTagValue(const TagValue &value) { tagValueContainer()->setTagValue(value); }

// Binding the same live director again is a no-op; a null director always proceeds.
void ControlTag::setTagsStateDirector(const std::shared_ptr<TagsStateDirector> &director)
{
    // Unbinding always refreshes: the old director may be gone already.
    if (director && director == m_director.lock())
        return;
    m_director = director;
    updateImage();
}

bool ControlTag::reuseValueFromTag(const std::shared_ptr<ControlTag> &partner)
{
    if (!partner) {
        logPrecondition("tag");
        return false;
    }
    if (&partner->tagClass() != &tagClass()) {
        logPrecondition("self.class == tag.class");
        return false;
    }
    // Only a begin/end pair qualifies; two begins, two ends or a global tag are refused and
    // logged.
    const bool opposite = (m_scope == ControlTagScopeLocalBegin && partner->m_scope == ControlTagScopeLocalEnd)
        || (m_scope == ControlTagScopeLocalEnd && partner->m_scope == ControlTagScopeLocalBegin);
    if (!opposite) {
        logPrecondition("((_scopeType == ControlTagScopeLocalBegin) && (tag.scopeType == ControlTagScopeLocalEnd)) "
                        "|| ((_scopeType == ControlTagScopeLocalEnd) && (tag.scopeType == "
                        "ControlTagScopeLocalBegin))");
        return false;
    }
    // This tag drops its own box and shares the partner's, which is created first if the partner
    // had none.
    m_box = partner->tagValueContainer();
    return true;
}

void ControlTag::notifyObserversOfValueChanges()
{
    // The box is the sender, so observers registered through either tag of a pair receive the
    // notification.
    NotificationCenter::defaultCenter().post(DidChangeValueNotification, tagValueContainer().get());
}

NotificationCenter::ObserverId ControlTag::addControlTagValueObserver(const void *observer,
                                                                     NotificationCenter::Handler handler)
{
    // Registration is tied to the current box; after the box is replaced, earlier observers stay
    // on the old box, and removal only reaches the current one.
    return NotificationCenter::defaultCenter().addObserver(observer, DidChangeValueNotification,
                                                           tagValueContainer().get(), std::move(handler));
}

void ControlTag::removeControlTagValueObserver(const void *observer)
{
    if (m_box)
        NotificationCenter::defaultCenter().removeObserver(observer, DidChangeValueNotification, m_box.get());
}

ControlTagCell *ControlTag::controlTagCell() const { return dynamic_cast<ControlTagCell *>(attachmentCell()); }

void ControlTag::updateImage()
{
    if (auto *cell = attachmentCell())
        cell->setImage(tagImage());
}

QImage ControlTag::tagImage() const
{
    // No director or hidden tags give a null image, and the cell is cleared.
    const auto director = tagsStateDirector();
    if (!director || !director->isTagsVisible())
        return {};
    const ControlTagClass &cls = tagClass();
    const uint64_t scale = director->scaleFactorType();
    const TagValue value = controlTagValue();
    const bool enabled = director->isTagsEnabled();
    QImage image = cls.controlTagImageForScaleFactor(scale, m_scope, value, false, enabled);
    // On a disabled miss, the enabled image is fetched (drawn if needed) and masked, and the
    // result is stored under the disabled key.
    if (!enabled && image.isNull()) {
        const QString key = cls.stringKeyOfImageForScaleFactor(scale, m_scope, value, false, false);
        const QImage enabledImage = cls.controlTagImageForScaleFactor(scale, m_scope, value, false, true);
        image = controlTagImageForBaseImage(enabledImage, key, m_scope, cls.imageStorages());
    }
    return image;
}

QImage ControlTag::controlTagImageForBaseImage(const QImage &image, const QString &imageKey, uint64_t scope,
                                               TagImageStorages *imageStorages)
{
    const QImage disabled = applyDisableMaskForImage(image);
    const int index = TagImageStorages::storageIndex(scope, false);
    // A null masked image or a scope without a disabled storage returns the result uncached.
    if (imageStorages && index >= 0 && !disabled.isNull())
        imageStorages->store(index, imageKey, disabled);
    return disabled;
}

std::shared_ptr<ControlTag> ControlTag::copy() const
{
    // The new tag comes from the class factory, then gets this tag's scope and id; no director is
    // set on it.
    std::shared_ptr<ControlTag> tag = tagClass().create();
    tag->m_scope = m_scope;
    tag->m_tagId = m_tagId;
    tag->m_box = m_box ? m_box->copy() : nullptr;
    return tag;
}

QString ControlTag::axDescription() const
{
    logNotOverridden("axDescription", *this);
    return {};
}

TagEditingViewController *ControlTag::editingViewController() const
{
    logNotOverridden("editingViewController", *this);
    return nullptr;
}

bool ControlTag::canUseTagValue(const TagValue &) const
{
    logNotOverridden("-canUseTagValue", *this);
    return false;
}

// Only the scope is compared here; subclasses add their own value checks.
bool ControlTag::isEqualToControlTag(const ControlTag &other) const { return m_scope == other.m_scope; }

void ControlTag::setupDefaultValue() { logNotOverridden("setupDefaultValue", *this); }

QString ControlTag::description() const
{
    return QStringLiteral("Class = '%1', id = '%2', ScopeType = '%3'")
        .arg(className(), m_tagId, controlTagScopeName(m_scope));
}

QStringList ControlTag::controlTagsNotEditableAfterInsertion()
{
    static const QStringList names{QStringLiteral("ChapterTag"), QStringLiteral("LanguageTag"),
                                   QStringLiteral("VoiceTag"), QStringLiteral("CustomTag")};
    return names;
}

QString ControlTag::className() const { return tagClass().name(); }

QStringList ControlTag::classChain() const { return tagClass().classChain(); }

namespace {

// Shared by the tag and its text snapshot, so both write the same two keys.
void encodeScopeAndId(platform::KeyedArchiver &coder, ControlTagScope scope, const QString &tagId)
{
    coder.encodeInteger(qint64(scope), ControlTag::ScopeTypeKey);
    coder.encodeString(tagId, ControlTag::TagUUIDStringKey);
}

/// What the document text archive writes of a tag, taken once.
class TextArchiveTagSnapshot : public platform::TextAttachment {
public:
    // Values are taken at snapshot time, so later changes to the tag do not alter what the text
    // archive writes.
    TextArchiveTagSnapshot(QString className, QStringList classChain, ControlTagScope scope, QString tagId)
        : m_className(std::move(className)), m_classChain(std::move(classChain)), m_scope(scope),
          m_tagId(std::move(tagId))
    {
    }
    QString className() const override { return m_className; }
    QStringList classChain() const override { return m_classChain; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        encodeScopeAndId(coder, m_scope, m_tagId);
    }
    // A snapshot is only written, never decoded, so decoding into it always fails.
    bool initWithCoder(platform::KeyedUnarchiver &) override { return false; }

private:
    QString m_className;
    QStringList m_classChain;
    ControlTagScope m_scope;
    QString m_tagId;
};

} // namespace

void ControlTag::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    // The box is written only for coders other than TextArchiver.
    encodeScopeAndId(coder, m_scope, m_tagId);
    // The document text leaves the boxes out: they are written beside it by tag id.
    if (!dynamic_cast<TextArchiver *>(&coder) && m_box)
        coder.encodeObject(std::static_pointer_cast<platform::Coding>(m_box), ValueContainerKey);
}

std::shared_ptr<platform::TextAttachment> ControlTag::textArchiveSnapshot() const
{
    return std::make_shared<TextArchiveTagSnapshot>(className(), classChain(), m_scope, m_tagId);
}

bool ControlTag::initWithCoder(platform::KeyedUnarchiver &coder)
{
    // A scope outside 1 to 3, or a local scope of a class that cannot form pairs,
    // reads as global: rejecting the tag would make the whole text unreadable.
    const qint64 scope = coder.decodeInteger(ScopeTypeKey);
    // Example: scope 5 is logged and read as global; scope 2 on a global-only class becomes global
    // without a log.
    const bool known = scope >= qint64(ControlTagScopeGlobal) && scope <= qint64(ControlTagScopeLocalEnd);
    if (!known)
        OV_LOG(QStringLiteral("A %1 with the unknown scope %2 reads as global.").arg(className()).arg(scope));
    m_scope = known && tagClass().canBeLocal() ? ControlTagScope(scope) : ControlTagScopeGlobal;
    m_tagId = coder.decodeString(TagUUIDStringKey);
    // The old box is dropped first so no stale value survives a failed lookup.
    m_box.reset();

    if (auto *text = dynamic_cast<TextUnarchiver *>(&coder)) {
        std::shared_ptr<TagValueContainer> box;
        if (!m_tagId.isNull()) {
            const TagValuesDictionary &boxes = text->tagValuesDictionary();
            if (const auto it = boxes.constFind(m_tagId); it != boxes.constEnd()) {
                box = it.value();
                // Taking the dictionary's key keeps one shared string for both.
                m_tagId = it.key(); // one copy of the id for the tag and its box's entry
            }
        }
        // A box from the dictionary is used only when its value fits this class; otherwise a box
        // made for this id by a partner is used.
        if (box && canUseTagValue(box->tagValue())) {
            m_box = box;
        } else if (auto replacement = text->replacementBox(m_tagId)) {
            // A partner decoded earlier already made the box of this id.
            m_box = replacement;
        } else {
            // No usable box: the tags of this id share one, empty when the
            // dictionary had none, else holding the class default.
            if (box)
                setupDefaultValue();
            else
                tagValueContainer();
            // A null id is never recorded, so tags without an id never share a box.
            if (!m_tagId.isNull())
                text->setReplacementBox(m_tagId, m_box);
        }
        return true;
    }

    TagValueContainer::registerCodingClass();
    m_box = coder.decodeObjectOfClass<TagValueContainer>(ValueContainerKey, TagValueContainer::ClassName);
    // A value that does not fit: strict coders reject the tag, and others put the class default
    // into the box.
    if (m_box && !canUseTagValue(m_box->tagValue())) {
        // Data from outside refuses the tag rather than change what it says.
        if (dynamic_cast<StrictTagUnarchiver *>(&coder)) {
            OV_LOG(QStringLiteral("Dropped %1 '%2': its value does not fit the class.").arg(className(), m_tagId));
            m_box.reset();
            return false;
        }
        // The box decodes once for both tags of a pair: the default put into it is shared.
        setupDefaultValue();
    }
    return true;
}

platform::UndoManager *ControlTag::undoManager() const
{
    const auto director = tagsStateDirector();
    // No director means no undo manager, and then registerUndo and announceValueChange do nothing.
    return director ? director->undoManager() : nullptr;
}

void ControlTag::registerUndo(const QString &actionNameKey, std::function<void(ControlTag &)> revert)
{
    platform::UndoManager *manager = undoManager();
    if (!manager)
        return;
    // The step holds the tag weakly: if the tag is gone, or was never owned by a shared_ptr,
    // undoing does nothing.
    std::weak_ptr<ControlTag> weak = weak_from_this();
    manager->registerUndo(this, [weak, revert = std::move(revert)] {
        if (auto tag = weak.lock())
            revert(*tag);
    });
    manager->setActionName(platform::localized(actionNameKey));
}

void ControlTag::announceValueChange(bool value, bool visual)
{
    const auto director = tagsStateDirector();
    // Without a director or an undo manager, neither the delegate calls nor the notification
    // happen.
    if (!director || !director->undoManager())
        return;
    if (TagsStateDirectorDelegate *delegate = director->delegate()) {
        // Each delegate call is optional, by flag; the notification is posted whenever a delegate
        // check was reached.
        if (value)
            delegate->tagsStateDirectorValueDidChangeForTagWithId(*director, m_tagId);
        if (visual)
            delegate->tagsStateDirectorVisualPropertyDidChangeForTagWithId(*director, m_tagId);
    }
    notifyObserversOfValueChanges();
}

TagEditingViewController *ControlTag::sharedEditor(const QString &editorClassName)
{
    return TagEditingViewController::sharedEditor(editorClassName);
}

uint64_t ControlTag::truncatedToUnsigned(double value)
{
    // Zero, negatives and NaN (which fails > 0) give 0; 3.9 gives 3; values of 2^64 or more give
    // UINT64_MAX.
    if (!(value > 0))
        return 0;
    if (value >= 18446744073709551615.0)
        return UINT64_MAX;
    return uint64_t(value);
}

QString ControlTag::axText(const QString &globalKey, const QString &openingKey, const QString &closingKey,
                           const platform::FormatArg &argument) const
{
    QString key;
    // The key follows the scope; any other scope value gives empty text.
    switch (m_scope) {
    case ControlTagScopeGlobal: key = globalKey; break;
    case ControlTagScopeLocalBegin: key = openingKey; break;
    case ControlTagScopeLocalEnd: key = closingKey; break;
    default: return {};
    }
    return platform::formatString(platform::localized(key), {argument});
}

} // namespace orvane
