#pragma once
// A control tag: one attachment character of the text that changes how the text
// after it (global scope) or the text it encloses (a local pair) is read aloud.
//
// A tag has a scope, a tag id (both tags of a local pair share it), a value box
// (TagValueContainer; both tags of a pair hold the same box object) and a weak
// link to the tag state of the owner it lives in (TagsStateDirector).
//
// Value changes made through the classes' setters are undoable and announced
// only while the tag is bound to a director that has an undo manager: the undo
// step is registered with that manager under a localized action name, the
// director's delegate is told and "ControlTagDidChangeValueNotification" is
// posted with the box as object. An unbound tag changes silently.
//
// Tags are held by std::shared_ptr (the text shares them). Main thread only,
// except that readers may read values from other threads while nothing changes.
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextAttachment.h"
#include "tags/ControlTagClass.h"
#include "tags/ControlTagScope.h"
#include "tags/TagValueContainer.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <type_traits>

namespace orvane {

namespace platform {
class UndoManager;
}

class ControlTagCell;
class TagEditingViewController;
class TagsStateDirector;

class ControlTag : public platform::TextAttachment, public std::enable_shared_from_this<ControlTag> {
public:
    static inline const QString DidChangeValueNotification = QStringLiteral("ControlTagDidChangeValueNotification");
    static inline const QString ShouldBeOpenNotification = QStringLiteral("ControlTagShouldBeOpenNotification");
    static inline const QString ScopeTypeKey = QStringLiteral("ScopeType");
    static inline const QString TagUUIDStringKey = QStringLiteral("TagUUIDString");
    static inline const QString ValueContainerKey = QStringLiteral("ValueContainer");
    static inline const QString ScopeUndoActionNameKey = QStringLiteral("ControlTagScopeUndoRedoActionName");
    /// Rates and volumes of equal tags differ by less than this (single-precision epsilon).
    static constexpr double ValueEpsilon = 1.1920928955078125e-7;

    /// A bare tag: a new cell, a new tag id, scope 0, no box, no director.
    ControlTag();
    /// While one exists on this thread, new tags get no tag id: they are made to
    /// be decoded, and decoding sets the id (making one to throw away cost more
    /// than the rest of the tag).
    class MadeForDecoding
    {
    public:
        MadeForDecoding();
        ~MadeForDecoding();
        MadeForDecoding(const MadeForDecoding &) = delete;
        MadeForDecoding &operator=(const MadeForDecoding &) = delete;
    };
    ~ControlTag() override;

    /// The class object of the base ("ControlTag").
    static const ControlTagClass &staticTagClass();
    /// The class object of this tag's class; subclasses override.
    virtual const ControlTagClass &tagClass() const;

    // Scope.
    ControlTagScope scopeType() const { return m_scope; }
    /// Without undo; refreshes the image when the scope changes.
    void setScopeType(ControlTagScope scope);
    /// Undoable scope change ("ControlTagScopeUndoRedoActionName"); no delegate call, no notification.
    void setScopeTypeWithUndoInvocation(ControlTagScope scope);

    // Tag id.
    const QString &tagId() const { return m_tagId; }
    void setTagId(const QString &tagId) { m_tagId = tagId; }

    // Value box.
    /// The box, created empty on first request.
    std::shared_ptr<TagValueContainer> tagValueContainer();
    /// The box or null; never creates one.
    std::shared_ptr<TagValueContainer> existingTagValueContainer() const { return m_box; }
    void setTagValueContainer(std::shared_ptr<TagValueContainer> box) { m_box = std::move(box); }
    /// The value in the box; null when there is no box yet (does not create one).
    TagValue controlTagValue() const;
    /// Stores the value into the box (creating it): no undo, no delegate call, no notification.
    void setControlTagValue(const TagValue &value);

    // Director.
    std::shared_ptr<TagsStateDirector> tagsStateDirector() const { return m_director.lock(); }
    /// Weak link; refreshes the image when the director changes.
    void setTagsStateDirector(const std::shared_ptr<TagsStateDirector> &director);

    /// Makes this tag share the partner's box. The partner must be of exactly this
    /// class with the opposite local scope (this opening and it closing, or the
    /// reverse); otherwise logs "Invalid parameter not satisfying: …" and returns
    /// false without changing anything. The tag id is not touched.
    bool reuseValueFromTag(const std::shared_ptr<ControlTag> &partner);

    /// Posts "ControlTagDidChangeValueNotification" with the box (created if missing) as object.
    void notifyObserversOfValueChanges();
    /// Observes "ControlTagDidChangeValueNotification" of this tag's box, so both
    /// tags of a pair report the same changes. `observer` groups the registration.
    platform::NotificationCenter::ObserverId
    addControlTagValueObserver(const void *observer, platform::NotificationCenter::Handler handler);
    /// Removes every registration of `observer` for this tag's box; harmless when none.
    void removeControlTagValueObserver(const void *observer);

    // Image.
    /// Sets the cell's image to tagImage().
    void updateImage();
    /// The image to show: none without a director or while tags are hidden; the
    /// disabled look while tags are disabled.
    QImage tagImage() const;
    ControlTagCell *controlTagCell() const;

    /// A new tag of the same class (its plain initialiser) with the same scope, the
    /// same tag id and a copy of the box; no director.
    std::shared_ptr<ControlTag> copy() const;

    // Hooks of the tag classes.
    /// Accessibility text; the base logs that it is not overridden and returns a null text.
    virtual QString axDescription() const;
    /// The shared popover editor of the class; the base logs and returns null.
    virtual TagEditingViewController *editingViewController() const;
    /// Whether a value fits the class (null fits every class); the base logs and returns false.
    virtual bool canUseTagValue(const TagValue &value) const;
    /// Base: equal scopes. Subclasses then compare class and value.
    virtual bool isEqualToControlTag(const ControlTag &other) const;
    /// Gives the tag its class default; the base logs and does nothing.
    virtual void setupDefaultValue();
    /// "Class = '%@', id = '%@', ScopeType = '%@'"; subclasses append their value.
    virtual QString description() const;

    /// Class names whose new tags open no editor right after insertion from the palette.
    static QStringList controlTagsNotEditableAfterInsertion();

    /// Makes, caches (storage 1, 3 or 5 by scope) and returns the disabled look of an enabled image.
    static QImage controlTagImageForBaseImage(const QImage &image, const QString &imageKey, uint64_t scope,
                                              TagImageStorages *imageStorages);

    // Keyed archiving: "ScopeType", "TagUUIDString" and, unless the coder is a
    // TextArchiver, "ValueContainer". Decoding reads a scope outside 1 to 3 (or a
    // local scope of a global-only class) as global, and checks the value with
    // canUseTagValue (a refused value gives the class default; under a
    // StrictTagUnarchiver it makes the tag no object).
    QString className() const override;
    QStringList classChain() const override;
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

    /// A frozen copy of what the document text archive holds of this tag (class,
    /// scope, tag id), for archiving the text on another thread while this tag
    /// goes on changing on the main thread.
    std::shared_ptr<platform::TextAttachment> textArchiveSnapshot() const;

protected:
    /// The undo manager of the bound director, or null.
    platform::UndoManager *undoManager() const;
    /// Registers `revert` (run on this tag while it is alive) with the director's
    /// undo manager and names the step with the localized text of `actionNameKey`.
    /// Does nothing without a director or an undo manager.
    void registerUndo(const QString &actionNameKey, std::function<void(ControlTag &)> revert);
    /// After a value change, only when the director has an undo manager: tells the
    /// delegate of the value change (when `value`) and of the visual change (when
    /// `visual`), then posts "ControlTagDidChangeValueNotification".
    void announceValueChange(bool value, bool visual);
    /// The common value change of the tag classes, once the new value differs:
    /// registers the undo step (the same setter with the old value), stores the
    /// new value in the box, then announces it (announceValueChange).
    template <class Tag, class Value>
    void commitValueChange(const QString &actionNameKey, void (Tag::*setter)(Value), std::decay_t<Value> old,
                           const TagValue &stored, bool value, bool visual)
    {
        registerUndo(actionNameKey, [setter, old](ControlTag &tag) { (static_cast<Tag &>(tag).*setter)(old); });
        setControlTagValue(stored);
        announceValueChange(value, visual);
    }
    /// The one editor named `editorClassName` (see TagEditingViewController::sharedEditor).
    static TagEditingViewController *sharedEditor(const QString &editorClassName);
    /// A value truncated toward zero as an unsigned number (0 for negative or not-a-number values).
    static uint64_t truncatedToUnsigned(double value);
    /// The localized text of the scope's key (global / opening / closing) used as a
    /// format with one argument; a null text for a scope outside 1 to 3.
    QString axText(const QString &globalKey, const QString &openingKey, const QString &closingKey,
                   const platform::FormatArg &argument) const;

private:
    ControlTagScope m_scope = ControlTagScopeNone;
    QString m_tagId;
    std::shared_ptr<TagValueContainer> m_box;
    std::weak_ptr<TagsStateDirector> m_director;
};

/// A new tag id: the upper-case, hyphenated 36-character text of a new random UUID.
QString generateNewTagID();

/// The disabled look of an image: the same size and pixel density, drawn at 30 % opacity.
QImage applyDisableMaskForImage(const QImage &image);

} // namespace orvane
