/*
 * Shows the Languages tab: either a table of active and inactive language groups or a pop-up of
 * all languages, next to a LanguageSpeechSettingsBox. The layout choice sets only one of m_table
 * and m_languagePopUp, so every method checks which one exists. updateLanguageTabView rebuilds the
 * model's groups from the voices manager and restores the selection. The model's
 * activeLanguagesChanged writes the active codes to settings and refreshes the box. The box's
 * signals feed back: inclusion clicks toggle the model, a playing sample locks the selection or
 * pop-up, and a voice change updates the language's flag.
 */
#include "LanguagesTab.h"

#include "LanguageListModel.h"
#include "LanguageSpeechSettingsBox.h"
#include "LanguageTableDelegate.h"
#include "LanguagesTableView.h"
#include "PreferencesServices.h"
#include "app/SettingsController.h"
#include "platform/foundation/Localization.h"
#include "platform/speech/LocaleInfo.h"
#include "speech/VoicesManager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

using platform::localized;

LanguagesTab::LanguagesTab(const PreferencesServices &services, Layout layout, QWidget *parent)
    : QWidget(parent),
      m_services(services),
      m_model(new LanguageListModel(this)),
      m_activeLanguagesDescriptionLabel(new QLabel(localized(QStringLiteral("ActiveLanguagesDescription")), this)),
      m_box(new LanguageSpeechSettingsBox(services, this))
{
    m_model->setFlagProvider([this](const QString &locale) { return m_services.flag(locale); });
    m_activeLanguagesDescriptionLabel->setWordWrap(true);
    QFont small = m_activeLanguagesDescriptionLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_activeLanguagesDescriptionLabel->setFont(small);

    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(14, 10, 14, 4);
    auto *left = new QVBoxLayout;
    if (layout == Layout::Table) {
        m_table = new LanguagesTableView(this);
        m_table->setModel(m_model);
        m_table->setItemDelegate(new LanguageTableDelegate(m_table));
        m_table->setFixedWidth(220);
        // While a sample plays, the table refuses selection changes, so the box's language cannot
        // change under a playing sample.
        m_table->setSelectionLocked([this] { return m_box->isSamplePlaying(); });
        left->addWidget(m_table, 1);
        connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &LanguagesTab::refreshSettingsBox);
    } else {
        m_languagePopUp = new QComboBox(this);
        m_languagePopUp->setObjectName(QStringLiteral("languagePopUpButton"));
        m_languagePopUp->setMinimumWidth(200);
        left->addWidget(m_languagePopUp);
        left->addStretch(1);
        connect(m_languagePopUp, &QComboBox::activated, this, &LanguagesTab::speechLanguagePopUpButtonAction);
    }
    left->addWidget(m_activeLanguagesDescriptionLabel);
    columns->addLayout(left);
    columns->addWidget(m_box, 1);

    connect(m_model, &LanguageListModel::activeLanguagesChanged, this, &LanguagesTab::activeLanguagesChanged);
    connect(m_box, &LanguageSpeechSettingsBox::includeLanguageClicked, this,
            &LanguagesTab::includeLanguageCheckBoxAction);
    // In pop-up layout the pop-up is disabled during a sample; the table is handled by the
    // selection lock instead.
    connect(m_box, &LanguageSpeechSettingsBox::sampleStateChanged, this, [this](bool playing) {
        if (m_languagePopUp)
            m_languagePopUp->setEnabled(!playing);
    });
    connect(m_box, &LanguageSpeechSettingsBox::languageVoiceChanged, this, [this](const TTSLanguagePtr &language) {
        // The flag follows the language's new voice.
        if (m_table) {
            const int row = m_model->rowOfLanguage(language);
            // Signalling dataChanged for the decoration role only makes the view repaint that
            // row's flag.
            if (row >= 0)
                emit m_model->dataChanged(m_model->index(row), m_model->index(row), {Qt::DecorationRole});
        } else if (m_languagePopUp) {
            const int item = m_languagePopUp->findData(language->languageCode());
            const TTSVoicePtr voice = language->voice();
            if (item >= 0)
                m_languagePopUp->setItemIcon(item, m_services.flag(voice ? voice->locale() : QString()));
        }
    });
}

void LanguagesTab::updateLanguageTabView()
{
    // The previous language is read before setGroups, because currentLanguage depends on the table
    // row and the model is about to be replaced.
    const TTSLanguagePtr previous = currentLanguage();
    std::vector<TTSLanguagePtr> active = m_services.voices->activeLanguages();
    std::vector<TTSLanguagePtr> inactive;
    for (const TTSLanguagePtr &language : m_services.voices->availableLanguages()) {
        // Membership is tested by pointer equality, so the active list and the available list must
        // hand out the same shared objects.
        const bool isActive = std::find(active.begin(), active.end(), language) != active.end();
        // The shared objects' flags follow the stored list.
        language->setActive(isActive);
        if (!isActive)
            inactive.push_back(language);
    }
    m_model->setGroups(std::move(active), std::move(inactive));
    fillLanguagePopUpButton();
    if (m_table) {
        int row = m_model->rowOfLanguage(previous);
        // If the previous language has no row and some language is active, row 1 is selected
        // instead.
        if (row < 0 && !m_model->activeLanguages().empty())
            row = 1;
        m_table->selectRow(row);
    }
    refreshSettingsBox();
}

TTSLanguagePtr LanguagesTab::languageFromTableViewByRowIndex(int row) const
{
    return m_model->languageAtRow(row);
}

TTSLanguagePtr LanguagesTab::currentLanguage() const
{
    if (m_table)
        return m_model->languageAtRow(m_table->selectedRow());
    // In pop-up layout the current language is the first active code's language, or null when no
    // code is stored.
    const QStringList codes = m_services.settings->activeLanguageCodes();
    return codes.isEmpty() ? nullptr : m_services.voices->languageForLanguageCode(codes.first());
}

void LanguagesTab::refreshSettingsBox()
{
    m_box->setCurrentLanguage(currentLanguage());
}

void LanguagesTab::fillLanguagePopUpButton()
{
    if (!m_languagePopUp)
        return;
    m_languagePopUp->clear();
    const QString locale = platform::LocaleInfo::currentLocaleIdentifier();
    for (const QString &code : m_services.voices->availableLanguageCodes()) {
        const TTSLanguagePtr language = m_services.voices->languageForLanguageCode(code);
        const TTSVoicePtr voice = language ? language->voice() : nullptr;
        m_languagePopUp->addItem(m_services.flag(voice ? voice->locale() : QString()),
                                 platform::LocaleInfo::displayNameForLanguageCode(code, locale), code);
    }
    const QStringList codes = m_services.settings->activeLanguageCodes();
    // If no code is stored, or the first code has no item, findData gives −1 and the pop-up shows
    // no selection.
    m_languagePopUp->setCurrentIndex(codes.isEmpty() ? -1 : m_languagePopUp->findData(codes.first()));
}

void LanguagesTab::speechLanguagePopUpButtonAction()
{
    if (!m_languagePopUp)
        return;
    const QString code = m_languagePopUp->currentData().toString();
    TTSLanguagePtr chosen;
    // Both groups are searched. A code found in neither changes nothing, and the model's
    // makeOnlyActive is called only with a found language.
    for (const auto *group : {&m_model->inactiveLanguages(), &m_model->activeLanguages()}) {
        const auto it = std::find_if(group->begin(), group->end(),
                                     [&](const TTSLanguagePtr &language) { return language->languageCode() == code; });
        if (it != group->end()) {
            chosen = *it;
            break;
        }
    }
    if (chosen)
        m_model->makeOnlyActive(chosen);
}

void LanguagesTab::includeLanguageCheckBoxAction()
{
    // Only the table has a selected row to toggle; the pop-up layout ignores inclusion clicks.
    if (!m_table)
        return;
    m_model->toggleInclusion(m_table->selectedRow());
}

void LanguagesTab::activeLanguagesChanged(int row)
{
    // The codes are stored before the box refreshes, because the box's applyEnableStates counts
    // active languages from settings.
    m_services.settings->setActiveLanguageCodes(m_model->activeLanguageCodes());
    // A negative row means there is no row to select, so the current selection is kept.
    if (m_table && row >= 0)
        m_table->selectRow(row);
    refreshSettingsBox();
}

} // namespace orvane
