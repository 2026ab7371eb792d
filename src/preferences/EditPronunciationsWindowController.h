#pragma once
// The pronunciation editor: a sheet over the preferences window that lists the
// custom pronunciations of one language (the text to replace, the replacement
// handed to the synthesizer, the voice the entry is limited to, and a button
// that plays the replacement), lets the user add, edit and remove entries, and
// imports and exports pronunciation dictionary files. Every change goes to the
// pronunciation store at once (which tells the document windows); Done writes
// the store to disk.
//
// Rules of the list: an original text is stored trimmed of spaces and tabs and
// is never empty; two entries with equal original texts (exact comparison) and
// the same voice (both none, or equal identifiers) may not exist. A refused
// edit shows an alert and the stored entry again.
//
// From its creation until Done, the editor answers the store's import question.
#include "EditPronunciationsServices.h"
#include "PronunciationTextFieldDelegate.h"
#include "speech/MenuModel.h"
#include "speech/Pronunciation.h"
#include "speech/PronunciationsManagerDelegate.h"
#include "speech/TTSChannel.h"
#include "speech/TTSLanguage.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTableView;

namespace orvane {

class AlertRunner;
class EditPronunciationsWindowControllerDelegate;
class PronunciationDemoCellView;
class PronunciationFilePanels;
class PronunciationItemDelegate;
class PronunciationTableModel;
class PronunciationVoiceCellView;
struct Alert;

class EditPronunciationsWindowController : public QDialog,
                                           public PronunciationsManagerDelegate,
                                           public TTSChannelDelegate,
                                           public PronunciationTextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 32;

    explicit EditPronunciationsWindowController(EditPronunciationsServices services, QWidget *parent = nullptr);
    ~EditPronunciationsWindowController() override;

    /// Opens an editor for `language` as a sheet of `parent`. When the user is
    /// done, the sheet ends, the editor goes away and `didFinish` runs.
    static EditPronunciationsWindowController *beginSheet(EditPronunciationsServices services, QWidget *parent,
                                                          const TTSLanguagePtr &language,
                                                          std::function<void()> didFinish);

    const TTSLanguagePtr &language() const { return m_language; }
    /// A different language drops the working list and the voice menu and reloads the table.
    void setLanguage(const TTSLanguagePtr &language);
    EditPronunciationsWindowControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(EditPronunciationsWindowControllerDelegate *delegate) { m_delegate = delegate; }

    /// The working list, made on first use from the store's list of the language.
    const PronunciationList &languagePronunciations();
    /// The language's voice menu headed by the item for all its voices.
    const MenuModel &languageVoicesMenu();
    int numberOfRows() { return int(languagePronunciations().size()); }

    // Actions ------------------------------------------------------------------
    void addNewPronunciation();
    void removePronunciations();
    void importPronunciations();
    void exportPronunciations();
    void doneAction();
    /// The demo button of `row`: plays the entry's replacement, or stops it.
    void playPronunciationDemoText(int row);
    /// The voice pop-up of `row` chose its item `itemIndex`.
    void choosePronunciationVoice(int row, int itemIndex);
    /// An edit of a text cell ended with `text` (the end of a field editor).
    void controlTextDidEndEditing(int row, int column, const QString &text);

    /// Ends the edit in progress, if any; false when it was refused (the table
    /// then takes the focus).
    bool validateAndResignCurrentFieldEditor();
    void stopSpeech();
    void stopCurrentlyPlayedPronunciationButton();
    void updateUI();

    PronunciationsImportConflictAction resolveActionOnImportConflictsFromURL(PronunciationsManager &manager,
                                                                             const QUrl &url) override;
    void speechDidFinishForChannel(TTSChannel *channel) override;
    bool pronunciationTextFieldShouldSelectAllTextOnActivating(PronunciationTextField *field) override;

    QString originalTextPlaceholderString() const;
    QString customPronunciationPlaceholderString() const;

    // Views --------------------------------------------------------------------
    QTableView *tableView() const { return m_table; }
    PronunciationTableModel *tableModel() const { return m_model; }
    PronunciationItemDelegate *itemDelegate() const { return m_itemDelegate; }
    QPushButton *addNewPronunciationButton() const { return m_addButton; }
    QPushButton *removePronunciationsButton() const { return m_removeButton; }
    QPushButton *importButton() const { return m_importButton; }
    QPushButton *exportButton() const { return m_exportButton; }
    QPushButton *doneButton() const { return m_doneButton; }
    PronunciationVoiceCellView *voiceCellView(int row) const;
    PronunciationDemoCellView *demoCellView(int row) const;
    int64_t currentlyPlayedPronunciationRowIndex() const { return m_currentlyPlayedRow; }
    TTSChannel *ttsChannel() const { return m_ttsChannel.get(); }
    bool isCurrentFieldEditorTextValid() const { return m_isCurrentFieldEditorTextValid; }

public slots:
    /// Escape and the window's close button count as Done.
    void reject() override;

private:
    void buildLayout();
    void windowDidLoad();
    void reloadTable();
    void reloadRow(int row);
    void fillCellViews(int row);
    void fillVoicePopUp(PronunciationVoiceCellView *cell, const Pronunciation &entry);
    void saveEditedPronunciations();
    /// Whether the entry at `row` with this original text and voice would equal
    /// another entry's original text and voice.
    bool conflictsWithOtherEntry(int row, const QString &originalText, const OVVoiceIdentifierPtr &voice);
    void replaceEntry(int row, const PronunciationPtr &entry);
    int rowOfCellWidget(const QWidget *cell, int column) const;
    void importFile(const QString &path);
    void exportFile(const QString &path);
    TTSVoicePtr demoVoice(const Pronunciation &entry) const;
    /// Runs an alert whose second button (when offered) opens the contact-support form.
    void runAlertOfferingSupport(const QString &identifier, const QString &messageKey, const QString &informativeKey);
    void showInvalidPronunciationAlertLater(const QString &informativeKey);
    AlertRunner &alerts() const;
    PronunciationFilePanels &filePanels() const;

    EditPronunciationsServices m_services;
    TTSLanguagePtr m_language;
    EditPronunciationsWindowControllerDelegate *m_delegate = nullptr;
    std::optional<PronunciationList> m_languagePronunciations;
    std::optional<MenuModel> m_languageVoicesMenu;
    std::unique_ptr<TTSChannel> m_ttsChannel;
    int64_t m_currentlyPlayedRow = -1;
    bool m_isCurrentFieldEditorTextValid = true;
    bool m_isStoreDelegate = false;

    QLabel *m_titleLabel = nullptr;
    QTableView *m_table = nullptr;
    PronunciationTableModel *m_model = nullptr;
    PronunciationItemDelegate *m_itemDelegate = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_doneButton = nullptr;
};

} // namespace orvane
