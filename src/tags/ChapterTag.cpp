/*
 * Keeps a chapter's title as the string value of a global-only tag drawn from one artwork. Every
 * path that stores a title goes through storedTitle, so empty text becomes none and long text is
 * cut. Title changes are undoable and skip the delegate.
 */
#include "tags/ChapterTag.h"

#include "tags/ArtworkTagClass.h"

namespace orvane {

ChapterTag::ChapterTag() : ChapterTag(QString()) {}

ChapterTag::ChapterTag(const QString &title)
{
    setScopeType(ControlTagScopeGlobal);
    // The constructor applies the same storedTitle cut and null-for-empty rule that setTitle uses.
    setControlTagValue(TagValue::fromString(storedTitle(title)));
}

const ControlTagClass &ChapterTag::staticTagClass()
{
    // A single artwork name makes the class global-only (canBeLocal is false) with two storages;
    // the static is built on the first call.
    static const ArtworkTagClass instance(ClassName, {QStringLiteral("Tag_Chapter_Global")},
                                          [] { return std::make_shared<ChapterTag>(); });
    return instance;
}

const ControlTagClass &ChapterTag::tagClass() const { return staticTagClass(); }

QString ChapterTag::storedTitle(const QString &title)
{
    // Empty and null both give a null QString, so no title and an empty title store the same.
    if (title.isEmpty())
        return {};
    if (uint64_t(title.size()) <= kMaxLengthOfBookmarkTitle)
        return title;
    qsizetype length = qsizetype(kMaxLengthOfBookmarkTitle);
    // Never keep half of a surrogate pair.
    if (title.at(length - 1).isHighSurrogate() && title.at(length).isLowSurrogate())
        --length;
    return title.left(length);
}

QString ChapterTag::title() const { return controlTagValue().toString(); }

void ChapterTag::setTitle(const QString &title)
{
    const QString old = this->title();
    // Traces: with old none and new "", both sizes are 0, so nothing happens; with old none and
    // new "a", the sizes differ and the change is committed.
    if (old.isNull() && title.isNull())
        return;
    // None and the empty text count as the same title.
    if ((old.isNull() || title.isNull()) && old.size() == title.size())
        return;
    if (!old.isNull() && !title.isNull() && old == title)
        return;
    // Chapters tell the delegate nothing; the value notification is still posted.
    commitValueChange(UndoActionNameKey, &ChapterTag::setTitle, old, TagValue::fromString(storedTitle(title)), false,
                      false);
}

QString ChapterTag::axDescription() const
{
    const QString key = QStringLiteral("ChapterTagAXDescription");
    const QString text = title();
    // A missing title is formatted with an empty literal argument; a chapter is always global, but
    // all three keys are the same anyway.
    return axText(key, key, key, text.isEmpty() ? QStringLiteral("") : text);
}

TagEditingViewController *ChapterTag::editingViewController() const
{
    return sharedEditor(QStringLiteral("ChapterTagEditingViewController"));
}

// A null value (no title) or a string is accepted; any other kind of value is refused.
bool ChapterTag::canUseTagValue(const TagValue &value) const { return value.isNull() || value.isString(); }

bool ChapterTag::isEqualToControlTag(const ControlTag &other) const
{
    const auto *tag = dynamic_cast<const ChapterTag *>(&other);
    if (!ControlTag::isEqualToControlTag(other) || !tag)
        return false;
    const QString mine = title();
    const QString theirs = tag->title();
    // A null title and a length-0 title both count as empty, so they compare equal here even
    // though == would also hold for them.
    return (mine.isEmpty() && theirs.isEmpty()) || mine == theirs;
}

// The default value is null, which reads as no title.
void ChapterTag::setupDefaultValue() { setControlTagValue(TagValue()); }

QString ChapterTag::description() const
{
    return ControlTag::description() + QStringLiteral(", Title = '%1'").arg(title());
}

} // namespace orvane
