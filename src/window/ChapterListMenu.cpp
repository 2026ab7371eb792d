/*
 * Collects chapter entries by stepping from one chapter tag to the next through TagsAnalysis. Each
 * entry then becomes a menu action, and triggering the action hands its stored location to the
 * caller's callback.
 */
#include "window/ChapterListMenu.h"

#include "tags/ChapterTag.h"
#include "tags/TagsAnalysis.h"

#include <QAction>
#include <QMenu>

namespace orvane {

QList<ChapterListMenu::Entry> ChapterListMenu::entries(const platform::AttributedString &text)
{
    QList<Entry> list;
    const QString &string = text.string();
    const uint64_t length = text.length();
    uint64_t location = TagsAnalysis::locationOfNextChapterTagFromLocation(text, 0, false);
    // The walk stops when no tag is found or the reported location is at or past the text's end.
    // Each next search starts one past the current tag, so the same tag is not found twice.
    while (location != platform::NotFound && location < length) {
        Entry entry;
        entry.location = location;
        const auto chapter = std::dynamic_pointer_cast<ChapterTag>(TagsAnalysis::controlTagAt(text, location));
        const QString title = chapter ? chapter->title() : QString();
        if (!title.isEmpty()) {
            entry.title = title;
        } else if (location + 1 < length) {
            // The fallback text starts after the tag's own character and takes at most
            // kMaxLengthOfBookmarkTitle characters or whatever remains; a tag that is the last
            // character gets an empty title.
            const uint64_t count = std::min<uint64_t>(kMaxLengthOfBookmarkTitle, length - location - 1);
            entry.title = string.mid(qsizetype(location + 1), qsizetype(count)).remove(QChar(0xFFFC));
        }
        list << entry;
        location = TagsAnalysis::locationOfNextChapterTagFromLocation(text, location + 1, false);
    }
    return list;
}

void ChapterListMenu::rebuild(QMenu &menu, const platform::AttributedString &text, const QIcon &image,
                              const std::function<void(uint64_t)> &chosen)
{
    menu.clear();
    for (const Entry &entry : entries(text)) {
        QAction *item = menu.addAction(image, entry.title);
        item->setData(QVariant::fromValue<quint64>(entry.location));
        const uint64_t location = entry.location;
        QObject::connect(item, &QAction::triggered, &menu, [chosen, location] {
            if (chosen)
                chosen(location);
        });
    }
}

} // namespace orvane
