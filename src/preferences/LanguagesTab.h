#pragma once
// The Languages tab: the languages of the installed voices in two groups, the
// active ones in the user's order (the first is the default language of reading)
// and the inactive ones by name, with the settings box of the selected language.
// Including, excluding and dragging rows store the ordered active codes at once.
//
// A second layout puts a single language pop-up in the table's place: choosing a
// language there makes it the only active one.
#include "speech/TTSLanguage.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace orvane {

struct PreferencesServices;
class LanguageListModel;
class LanguageSpeechSettingsBox;
class LanguagesTableView;

class LanguagesTab : public QWidget {
    Q_OBJECT
public:
    enum class Layout { Table, PopUp };

    LanguagesTab(const PreferencesServices &services, Layout layout = Layout::Table, QWidget *parent = nullptr);

    /// Rebuilds both groups from the voices manager, fills the pop-up, reloads
    /// the table and refreshes the settings box.
    void updateLanguageTabView();
    /// The language of a table row; null for a group row.
    TTSLanguagePtr languageFromTableViewByRowIndex(int row) const;
    /// The language the settings box shows: the selected row's (table layout),
    /// or the first stored active language's (pop-up layout).
    TTSLanguagePtr currentLanguage() const;
    void fillLanguagePopUpButton();
    void speechLanguagePopUpButtonAction();
    void includeLanguageCheckBoxAction();

    LanguageListModel *model() const { return m_model; }
    /// Null in the pop-up layout.
    LanguagesTableView *languagesTableView() const { return m_table; }
    /// Null in the table layout.
    QComboBox *languagePopUpButton() const { return m_languagePopUp; }
    LanguageSpeechSettingsBox *settingsBox() const { return m_box; }

private:
    void activeLanguagesChanged(int row);
    void refreshSettingsBox();

    const PreferencesServices &m_services;
    LanguageListModel *m_model;
    LanguagesTableView *m_table = nullptr;
    QComboBox *m_languagePopUp = nullptr;
    QLabel *m_activeLanguagesDescriptionLabel;
    LanguageSpeechSettingsBox *m_box;
};

} // namespace orvane
