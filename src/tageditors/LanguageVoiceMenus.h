#pragma once
// The language and voice pop-up menus of the tag editors, built from the
// installed voices and the active languages, and the rule that keeps a chosen
// voice in the chosen language.
//
// Language menu: the codes of the active languages in the user's order (plus the
// subject's own code when it is not among them), each titled with its display
// name, with the flag of its default voice's locale, sorted by title.
// Voice menu: the voices of one language or of all, grouped under a bold language
// heading (when several languages are listed or the language has several
// countries), country headings (when the language has several countries or only
// one language is listed) and, from 6 voices of one country on, gender headings.
// A subject's voice that is not installed can be shown as a disabled top item.
// Main thread only.
#include "tageditors/SpeechMenuItem.h"
#include "tags/OVVoiceIdentifier.h"

#include <QStringList>

#include <optional>

class QComboBox;

namespace orvane {

class VoicesManager;

class LanguageVoiceMenus {
public:
    /// From this many voices of one country on, the voices are grouped by gender.
    static constexpr size_t GenderGroupingThreshold = 6;

    explicit LanguageVoiceMenus(VoicesManager &voices) : m_voices(voices) {}

    /// The codes the language menu lists, in list order: the active languages'
    /// codes, then `subjectCode` when it is set and not among them.
    QStringList availableLanguageCodes(const QString &subjectCode) const;
    /// The menu of `codes`, sorted by title, selecting `subjectCode`'s item.
    SpeechMenu languageMenu(const QStringList &codes, const QString &subjectCode) const;
    /// The voice menu of one language, or of every available language without a
    /// code, selecting `subjectVoice`; with `showMissingVoice`, a subject voice that
    /// is listed nowhere but has a name becomes a disabled first item above a
    /// separator, and is selected.
    SpeechMenu voiceMenu(const std::optional<QString> &languageCode, const OVVoiceIdentifierPtr &subjectVoice,
                         bool showMissingVoice) const;
    /// The voice that keeps `voice` in the language `selectedCode`: `voice` itself
    /// when its installed voice speaks that language, else the language's voice
    /// (null when no installed voice speaks it).
    OVVoiceIdentifierPtr alignedVoice(const OVVoiceIdentifierPtr &voice, const QString &selectedCode) const;

    /// Replaces the items of `box` with `menu`'s and selects its item (none: -1).
    static void fill(QComboBox *box, const SpeechMenu &menu);
    /// The represented object of the item at `index` of a box filled by fill.
    static QVariant representedObject(const QComboBox *box, int index);

private:
    VoicesManager &m_voices;
};

} // namespace orvane
