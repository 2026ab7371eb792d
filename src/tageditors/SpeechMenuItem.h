#pragma once
// One entry of the language and voice pop-up menus of the tag editors.
#include <QString>
#include <QVariant>

#include <vector>

namespace orvane {

struct SpeechMenuItem {
    bool separator = false;
    QString title;
    /// A language heading: bold.
    bool bold = false;
    bool enabled = true;
    /// Whether the item shows a flag; `imageLocale` names it (the
    /// undefined-language flag when it names none).
    bool hasImage = false;
    QString imageLocale;
    /// The language code (QString) or the voice (OVVoiceIdentifierPtr); none for
    /// headings and separators.
    QVariant representedObject;

    static SpeechMenuItem makeSeparator()
    {
        SpeechMenuItem item;
        item.separator = true;
        item.enabled = false;
        return item;
    }
    static SpeechMenuItem heading(const QString &title, bool bold = false)
    {
        SpeechMenuItem item;
        item.title = title;
        item.enabled = false;
        item.bold = bold;
        return item;
    }
};

/// A built menu and the index of the item to select (-1: none).
struct SpeechMenu {
    std::vector<SpeechMenuItem> items;
    int selectedIndex = -1;
};

} // namespace orvane
