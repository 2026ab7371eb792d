/*
 * Wraps an attributed string so that each successful change reaches observers as an Edit. The
 * mutators forward to m_text and, on success, call edited, which merges the change into one
 * pending Edit. While beginEditing calls outnumber endEditing calls, edits only accumulate. Once
 * the depth is back at zero, flush hands the merged Edit to processEditing, which fixes attachment
 * attributes and calls each observer that is still registered.
 */
#include "TextStorage.h"

#include "Log.h"

#include <algorithm>

namespace orvane::platform {

TextStorage::~TextStorage() = default;

bool TextStorage::replaceCharacters(Range range, const QString &string)
{
    if (!m_text.replaceCharacters(range, string))
        return false;
    // The change in length is the new length minus the replaced length, so replacing 3 characters
    // with 5 gives +2.
    edited(EditedCharacters, range, int64_t(string.size()) - int64_t(range.length));
    return true;
}

bool TextStorage::replaceCharacters(Range range, const AttributedString &string)
{
    const int64_t change = int64_t(string.length()) - int64_t(range.length);
    if (!m_text.replaceCharacters(range, string))
        return false;
    edited(EditedCharacters | EditedAttributes, range, change);
    return true;
}

bool TextStorage::setAttributes(const Attributes &attributes, Range range)
{
    if (!m_text.setAttributes(attributes, range))
        return false;
    edited(EditedAttributes, range, 0);
    return true;
}

bool TextStorage::addAttribute(const QString &name, const AttributeValue &value, Range range)
{
    if (!m_text.addAttribute(name, value, range))
        return false;
    edited(EditedAttributes, range, 0);
    return true;
}

bool TextStorage::addAttributes(const Attributes &attributes, Range range)
{
    if (!m_text.addAttributes(attributes, range))
        return false;
    edited(EditedAttributes, range, 0);
    return true;
}

bool TextStorage::removeAttribute(const QString &name, Range range)
{
    if (!m_text.removeAttribute(name, range))
        return false;
    edited(EditedAttributes, range, 0);
    return true;
}

bool TextStorage::insert(const AttributedString &string, uint64_t location)
{
    return replaceCharacters(Range{location, 0}, string);
}

void TextStorage::append(const AttributedString &string) { replaceCharacters(Range{length(), 0}, string); }

bool TextStorage::deleteCharacters(Range range) { return replaceCharacters(range, QString()); }

void TextStorage::setAttributedString(const AttributedString &string)
{
    // The bracket delays the report until endEditing, so observers see the whole replacement as
    // one batch.
    beginEditing();
    replaceCharacters(Range{0, length()}, string);
    endEditing();
}

void TextStorage::beginEditing() { ++m_depth; }

void TextStorage::endEditing()
{
    // An unmatched endEditing is logged and ignored, so the depth never wraps below zero.
    if (m_depth == 0) {
        OV_LOG(QStringLiteral("TextStorage: endEditing without beginEditing."));
        return;
    }
    if (--m_depth == 0)
        flush();
}

void TextStorage::edited(unsigned mask, Range range, int64_t changeInLength)
{
    if (mask == 0)
        return;
    // The edit replaced `range` (old coordinates) by range.length + changeInLength characters.
    const Range now{range.location, uint64_t(std::max<int64_t>(0, int64_t(range.length) + changeInLength))};
    if (m_pending.mask == 0) {
        m_pending = Edit{mask, now, changeInLength};
    } else {
        // Move the edited range of the batch so far through this edit, then join.
        Range &e = m_pending.range;
        // Positions before the edit stay put and positions after it shift by the change. Positions
        // inside the edit snap to its start, or to its new end when the position is an end.
        auto map = [&](uint64_t position, bool isEnd) -> uint64_t {
            if (position < range.location || (!isEnd && position == range.location))
                return position;
            if (position >= range.end())
                return uint64_t(int64_t(position) + changeInLength);
            return isEnd ? now.end() : range.location;
        };
        // For example, with pending {10,5} and an edit replacing {2,3} by 5 characters (change
        // +2), 10 and 15 lie after the edit and become 12 and 17. Joining {12,5} with now {2,5}
        // gives {2,15}.
        const uint64_t start = map(e.location, false);
        const uint64_t end = std::max(start, map(e.end(), true));
        m_pending.range = unionRange(Range{start, end - start}, now);
        m_pending.mask |= mask;
        // The batch's change in length is the sum of the changes of its edits.
        m_pending.changeInLength += changeInLength;
    }
    if (m_depth == 0)
        flush();
}

void TextStorage::flush()
{
    if (m_flushing)
        return; // the loop below reports edits made during a report
    m_flushing = true;
    // Edits made by observers during processEditing land in m_pending and are reported in the next
    // pass, unless an observer left an editing batch open.
    while (m_pending.mask != 0 && m_depth == 0) {
        Edit edit = m_pending;
        m_pending = Edit();
        // Keep the range inside the text whatever a subclass reported.
        const uint64_t location = std::min(edit.range.location, length());
        edit.range = Range{location, std::min(edit.range.length, length() - location)};
        processEditing(edit);
    }
    m_flushing = false;
}

void TextStorage::processEditing(Edit &edit)
{
    // If fixing attachment attributes over the changed characters alters any attributes, the mask
    // tells observers that attributes changed as well.
    if ((edit.mask & EditedCharacters) && m_text.fixAttachmentAttribute(edit.range))
        edit.mask |= EditedAttributes;
    // A snapshot, so that observers may add and remove observers while they are called.
    const auto observers = m_observers;
    for (const auto &[id, observer] : observers) {
        // An observer removed by an earlier observer during this pass is skipped, even though the
        // snapshot still holds it.
        const bool stillThere = std::any_of(m_observers.begin(), m_observers.end(),
                                            [id = id](const auto &entry) { return entry.first == id; });
        if (stillThere)
            (*observer)(*this, edit);
    }
}

TextStorage::ObserverId TextStorage::addObserver(Observer observer)
{
    // Ids only increase, so a removed id is not handed out again while the counter does not wrap.
    const ObserverId id = m_nextObserverId++;
    m_observers.emplace_back(id, std::make_shared<Observer>(std::move(observer)));
    return id;
}

void TextStorage::removeObserver(ObserverId id)
{
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [id](const auto &entry) { return entry.first == id; }),
                      m_observers.end());
}

} // namespace orvane::platform
