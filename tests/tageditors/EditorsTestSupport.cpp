/*
 * Sets up the editors' test environment. A voices manager is built over a test speech backend with
 * chosen voices and active languages, and is registered for the editors while the fixture lives.
 * It also provides an undoable tag director and a text picture of a combo box's items. The fixture
 * must be built before any editor reads voices, and its destructor unregisters the manager.
 */
#include "EditorsTestSupport.h"

#include "app/SettingsController.h"
#include "tageditors/EditorVoices.h"
#include "speech/TTSVoice.h"

#include <QComboBox>
#include <QStandardItemModel>

namespace orvane::test {

EditorVoicesFixture::EditorVoicesFixture(std::vector<platform::BackendVoice> voices, const QStringList &activeCodes)
    : m_backend(std::make_shared<TestBackend>(std::move(voices)))
{
    // The active languages are stored before the manager is created from the settings,
    // notification center and synthesizer. Only then is the manager handed to the editors.
    m_synthesizer = makeSynthesizer(m_backend);
    m_settings.settings->setActiveLanguageCodes(activeCodes);
    m_manager = VoicesManager::create(m_settings.settings.get(), m_settings.center.get(), m_synthesizer.get());
    EditorVoices::setVoicesManager(m_manager.get());
}

// Unregistering keeps editors of later tests from reaching this fixture's manager after it is
// destroyed.
EditorVoicesFixture::~EditorVoicesFixture() { EditorVoices::setVoicesManager(nullptr); }

OVVoiceIdentifierPtr EditorVoicesFixture::voiceNamed(const QString &name)
{
    for (const TTSVoicePtr &voice : m_manager->availableVoices()) {
        if (voice->name() == name)
            return voice->voiceIdentifier();
    }
    // The first voice whose name matches is returned. Null means no installed voice has that name.
    return nullptr;
}

std::vector<platform::BackendVoice> EditorVoicesFixture::standardVoices()
{
    return {engineVoice(QStringLiteral("Amy"), QStringLiteral("en-US")),
            engineVoice(QStringLiteral("Bob"), QStringLiteral("en-US"), 1),
            engineVoice(QStringLiteral("Gil"), QStringLiteral("en-GB"), 1),
            engineVoice(QStringLiteral("Hans"), QStringLiteral("de-DE"), 1),
            engineVoice(QStringLiteral("Fleur"), QStringLiteral("fr-FR"))};
}

UndoableTags::UndoableTags()
{
    // Each registration is its own undo step, so tests can undo changes one at a time.
    undo.setGroupsByEvent(false);
    director->setUndoManager(&undo);
}

QStringList comboShape(const QComboBox *box)
{
    QStringList shape;
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    for (int i = 0; i < box->count(); ++i) {
        // Separators are recognised by the "separator" accessible description that QComboBox gives
        // them. Disabled items are marked only when the model is a QStandardItemModel. A result
        // might be ["English*", "---", "[German]"].
        QString entry = box->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")
                            ? QStringLiteral("---")
                            : box->itemText(i);
        const QStandardItem *item = model ? model->item(i) : nullptr;
        if (entry != QLatin1String("---") && item && !(item->flags() & Qt::ItemIsEnabled))
            entry = QLatin1Char('[') + entry + QLatin1Char(']');
        if (i == box->currentIndex())
            entry += QLatin1Char('*');
        shape << entry;
    }
    return shape;
}

} // namespace orvane::test
