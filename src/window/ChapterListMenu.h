#pragma once
// The chapter list of the document window's toolbar: one entry per chapter tag of
// the text, in text order, rebuilt each time the list opens. An entry shows the
// chapter's title, or, for an untitled chapter, the first characters after its
// tag (at most kMaxLengthOfBookmarkTitle of them, other tags among them counted
// and then removed); choosing it jumps there.
#include "platform/foundation/AttributedString.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QMenu;

namespace orvane {

class ChapterListMenu {
public:
    struct Entry {
        QString title;
        /// The chapter tag's location.
        uint64_t location = 0;
    };

    /// The entries of `text`.
    static QList<Entry> entries(const platform::AttributedString &text);

    /// Empties `menu` and fills it with the entries of `text`, each with `image`;
    /// choosing one calls `chosen` with the chapter's location.
    static void rebuild(QMenu &menu, const platform::AttributedString &text, const QIcon &image,
                        const std::function<void(uint64_t location)> &chosen);
};

} // namespace orvane
