#pragma once
// What the editor tests share: installed voices of our choosing behind a voices
// manager the editors use, and tags bound to a director with an undo manager
// that makes one step per registration unless grouped.
#include "platform/foundation/UndoManager.h"
#include "speech/VoicesManager.h"
#include "tags/TagsStateDirector.h"

#include "VoicesTestSupport.h"

#include <QComboBox>
#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

/// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace orvane::test {

/// Voices of a test engine, the active languages and the editors' voices manager.
class EditorVoicesFixture {
public:
    /// `voices`: engine voices; `activeCodes`: the active languages in order.
    EditorVoicesFixture(std::vector<platform::BackendVoice> voices, const QStringList &activeCodes);
    ~EditorVoicesFixture();

    VoicesManager &voices() { return *m_manager; }
    /// The identifier of the installed voice with that display name (null when none).
    OVVoiceIdentifierPtr voiceNamed(const QString &name);

    /// English (US and GB), German and French voices.
    static std::vector<platform::BackendVoice> standardVoices();

private:
    MemorySettings m_settings;
    std::shared_ptr<TestBackend> m_backend;
    std::unique_ptr<platform::SpeechSynthesizer> m_synthesizer;
    std::unique_ptr<VoicesManager> m_manager;
};

/// A director with an undo manager whose registrations are steps of their own.
struct UndoableTags {
    UndoableTags();
    platform::UndoManager undo;
    std::shared_ptr<TagsStateDirector> director = std::make_shared<TagsStateDirector>();
    /// Binds `tag` to the director and returns it.
    template <class Tag> std::shared_ptr<Tag> bind(std::shared_ptr<Tag> tag)
    {
        tag->setTagsStateDirector(director);
        return tag;
    }
};

/// The titles of a combo box's items; separators as "---", disabled items in
/// brackets, the current item marked with "*".
QStringList comboShape(const QComboBox *box);

} // namespace orvane::test
