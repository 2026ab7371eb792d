/*
 * Runs the dialog that edits the custom pronunciations of one speech language. A
 * PronunciationTableModel reads a lazily built copy of the language's list from the pronunciation
 * store, and each row gets two cell widgets: a voice pop-up and a play/stop button. Edits change
 * that copy, and saveEditedPronunciations writes it back to the store. The dialog is the store's
 * delegate while it lives, and the delegate of the TTSChannel that plays a demonstration. The
 * constructor builds the widgets and then configures them in windowDidLoad; setLanguage drops both
 * caches and reloads the table.
 */
#include "EditPronunciationsWindowController.h"

#include "EditPronunciationsWindowControllerDelegate.h"
#include "PronunciationDemoCellView.h"
#include "PronunciationFilePanels.h"
#include "PronunciationItemDelegate.h"
#include "PronunciationTableHeaderView.h"
#include "PronunciationTableModel.h"
#include "PronunciationTextField.h"
#include "PronunciationVoiceCellView.h"
#include "app/SettingsController.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "speech/PronunciationsManager.h"
#include "speech/VoicesManager.h"
#include "support/widgets/AlertRunner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace orvane {

using platform::localized;
using Column = PronunciationTableModel::Column;

namespace {

/// The flag of menu items whose voice belongs to no known locale.
const QString UndefinedLanguageFlag = QStringLiteral("_UndefinedLanguage_");

// Only a QStandardItemModel behind the pop-up can disable an item; with any other model, or an
// index out of range, nothing changes.
void disableItem(QComboBox *popUp, int index)
{
    if (auto *model = qobject_cast<QStandardItemModel *>(popUp->model())) {
        if (QStandardItem *item = model->item(index))
            item->setEnabled(false);
    }
}

/// Opens an editor as a sheet and takes it down when the user is done.
class SheetOpener final : public QObject, public EditPronunciationsWindowControllerDelegate {
public:
    // Parented to the editor, so the opener is deleted together with it.
    SheetOpener(EditPronunciationsWindowController *editor, std::function<void()> didFinish)
        : QObject(editor), m_didFinish(std::move(didFinish))
    {
    }
    // The editor is hidden, then deleted later. didFinish is swapped out for null first, so it
    // runs at most once even if finishing is reported twice.
    void editPronunciationsWindowControllerDidFinishEditing(EditPronunciationsWindowController *editor) override
    {
        editor->hide();
        editor->setDelegate(nullptr);
        editor->deleteLater();
        if (std::function<void()> didFinish = std::exchange(m_didFinish, nullptr))
            didFinish();
    }

private:
    std::function<void()> m_didFinish;
};

} // namespace

// buildLayout must come first: windowDidLoad replaces the table's header and calls updateUI, which
// uses the table and the buttons.
EditPronunciationsWindowController::EditPronunciationsWindowController(EditPronunciationsServices services,
                                                                       QWidget *parent)
    : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("EditPronunciationsWindow"));
    buildLayout();
    windowDidLoad();
}

EditPronunciationsWindowController::~EditPronunciationsWindowController()
{
    // Speech stops first, so the channel no longer reports to this object.
    stopSpeech();
    // The store's delegate is cleared only if it is still this editor; another editor may have
    // taken that place since.
    if (m_isStoreDelegate && m_services.pronunciations && m_services.pronunciations->delegate() == this)
        m_services.pronunciations->setDelegate(nullptr);
    // The table, its open editor and its model call back into this controller:
    // they go while it is still whole, not later among the dialog's children. An
    // edit still open when the window goes is dropped with it.
    if (m_itemDelegate)
        m_itemDelegate->blockSignals(true);
    delete m_table;
    m_table = nullptr;
    delete m_itemDelegate;
    m_itemDelegate = nullptr;
    delete m_model;
    m_model = nullptr;
}

// The editor owns its SheetOpener as a child and deletes itself once done. It is window-modal on a
// parent and application-modal without one, and the returned pointer is valid only until then.
EditPronunciationsWindowController *
EditPronunciationsWindowController::beginSheet(EditPronunciationsServices services, QWidget *parent,
                                               const TTSLanguagePtr &language, std::function<void()> didFinish)
{
    auto *editor = new EditPronunciationsWindowController(std::move(services), parent);
    editor->setDelegate(new SheetOpener(editor, std::move(didFinish)));
    // The language is set before open, so the table is filled when the sheet first shows.
    editor->setLanguage(language);
    editor->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    editor->open();
    return editor;
}

void EditPronunciationsWindowController::buildLayout()
{
    setWindowTitle(localized(QStringLiteral("EditPronunciationsWindowTitle")));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setWordWrap(true);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    // The model reads the list through this callback, so it always sees the current cache, which
    // is rebuilt after setLanguage resets it.
    m_model = new PronunciationTableModel(
        [this]() -> const PronunciationList & { return languagePronunciations(); }, this);
    // Each finished cell edit comes back with its row, column and text to
    // controlTextDidEndEditing.
    m_itemDelegate = new PronunciationItemDelegate(
        this, [this](int row, int column, const QString &text) { controlTextDidEndEditing(row, column, text); },
        this);
    m_table->setModel(m_model);
    m_table->setItemDelegate(m_itemDelegate);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::DoubleClicked);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->setMinimumSize(640, 280);

    m_addButton = new QPushButton(QStringLiteral("+"), this);
    m_addButton->setObjectName(QStringLiteral("addNewPronunciationButton"));
    m_addButton->setToolTip(localized(QStringLiteral("AddPronunciationToolTip")));
    // The label is U+2212, the minus sign.
    m_removeButton = new QPushButton(QStringLiteral("\u2212"), this);
    m_removeButton->setObjectName(QStringLiteral("removePronunciationsButton"));
    m_removeButton->setToolTip(localized(QStringLiteral("RemovePronunciationsToolTip")));
    for (QPushButton *button : {m_addButton, m_removeButton})
        button->setFixedWidth(32);
    m_importButton = new QPushButton(localized(QStringLiteral("ImportPronunciationsButton")), this);
    m_exportButton = new QPushButton(localized(QStringLiteral("ExportPronunciationsButton")), this);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_doneButton = new QPushButton(localized(QStringLiteral("DonePronunciationsButton")), this);
    // Return ends an edit in the table; it must not also press a button.
    for (QPushButton *button : {m_addButton, m_removeButton, m_importButton, m_exportButton, m_doneButton})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_removeButton);
    buttons->addSpacing(12);
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_exportButton);
    buttons->addStretch(1);
    buttons->addWidget(m_doneButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    connect(m_addButton, &QPushButton::clicked, this, &EditPronunciationsWindowController::addNewPronunciation);
    connect(m_removeButton, &QPushButton::clicked, this, &EditPronunciationsWindowController::removePronunciations);
    connect(m_importButton, &QPushButton::clicked, this, &EditPronunciationsWindowController::importPronunciations);
    connect(m_exportButton, &QPushButton::clicked, this, &EditPronunciationsWindowController::exportPronunciations);
    connect(m_doneButton, &QPushButton::clicked, this, &EditPronunciationsWindowController::doneAction);
    // Selection changes keep the remove button in step.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EditPronunciationsWindowController::updateUI);
    // Rows that come or go (adding, removing, reloading) get their cell widgets.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // rowsInserted gives an inclusive range: first 2 and last 4 fill rows 2, 3 and 4.
        for (int row = first; row <= last; ++row)
            fillCellViews(row);
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset, every row gets its widgets again.
        for (int row = 0; row < m_model->rowCount(); ++row)
            fillCellViews(row);
    });
}

void EditPronunciationsWindowController::windowDidLoad()
{
    // m_isStoreDelegate remembers the registration, so the destructor can undo it.
    if (m_services.pronunciations) {
        m_services.pronunciations->setDelegate(this);
        m_isStoreDelegate = true;
    }
    // The header is replaced here, so the column widths are set on the new header; the demo column
    // then stretches to take up what is left.
    auto *header = new PronunciationTableHeaderView(m_table);
    m_table->setHorizontalHeader(header);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->resizeSection(Column::OriginalTextColumn, 170);
    header->resizeSection(Column::CustomPronunciationColumn, 190);
    header->resizeSection(Column::VoiceIdColumn, 190);
    header->setSectionResizeMode(Column::DemoColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have the fixed height RowHeight, so the cell widgets placed in them keep one size.
    m_table->verticalHeader()->setDefaultSectionSize(RowHeight);
    // -1 means no row is playing a demonstration.
    m_currentlyPlayedRow = -1;
    updateUI();
}

AlertRunner &EditPronunciationsWindowController::alerts() const
{
    return m_services.alerts ? *m_services.alerts : AlertRunner::standard();
}

PronunciationFilePanels &EditPronunciationsWindowController::filePanels() const
{
    return m_services.filePanels ? *m_services.filePanels : PronunciationFilePanels::standard();
}

void EditPronunciationsWindowController::setLanguage(const TTSLanguagePtr &language)
{
    // The same language pointer keeps both caches and skips the reload.
    if (language == m_language)
        return;
    m_language = language;
    // Both caches are dropped, so the next access reads the new language's voices and
    // pronunciations.
    m_languageVoicesMenu.reset();
    m_languagePronunciations.reset();
    // Without a language, the title is empty.
    m_titleLabel->setText(language ? platform::formatString(localized(QStringLiteral("EditPronunciationsTitleFormat")),
                                                            {language->displayName()})
                                   : QString());
    reloadTable();
    updateUI();
}

const PronunciationList &EditPronunciationsWindowController::languagePronunciations()
{
    // The list is a copy: edits stay in the editor until saveEditedPronunciations. Without a
    // language code or a store, the copy is empty.
    if (!m_languagePronunciations) {
        PronunciationList list;
        const QString code = m_language ? m_language->languageCode() : QString();
        if (!code.isEmpty() && m_services.pronunciations)
            list = *m_services.pronunciations->pronunciationsForLanguageCode(code);
        m_languagePronunciations = list;
    }
    return *m_languagePronunciations;
}

const MenuModel &EditPronunciationsWindowController::languageVoicesMenu()
{
    // The voices menu gets an extra item in front that applies the entry to all voices of the
    // language. fillVoicePopUp falls back to that first item when an entry has no voice.
    if (!m_languageVoicesMenu) {
        MenuModel menu;
        if (m_language && m_services.voices)
            menu = m_services.voices->menuWithVoicesForTTSLanguage(m_language);
        MenuModel::Item all;
        all.title = platform::formatString(localized(QStringLiteral("ApplyToAllLanguageVoices")),
                                           {m_language ? m_language->displayName() : QString()});
        menu.items.insert(menu.items.begin(), all);
        m_languageVoicesMenu = std::move(menu);
    }
    return *m_languageVoicesMenu;
}

QString EditPronunciationsWindowController::originalTextPlaceholderString() const
{
    // The text is localized once and reused on every call.
    static const QString text = localized(QStringLiteral("OriginalText"));
    return text;
}

QString EditPronunciationsWindowController::customPronunciationPlaceholderString() const
{
    static const QString text = localized(QStringLiteral("CustomPronunciationText"));
    return text;
}

void EditPronunciationsWindowController::reloadTable()
{
    m_model->reloadData();
}

void EditPronunciationsWindowController::reloadRow(int row)
{
    m_model->reloadRow(row);
    // Cell widgets are not model data, so they are refilled after the model row.
    fillCellViews(row);
}

PronunciationVoiceCellView *EditPronunciationsWindowController::voiceCellView(int row) const
{
    return qobject_cast<PronunciationVoiceCellView *>(m_table->indexWidget(m_model->index(row, Column::VoiceIdColumn)));
}

PronunciationDemoCellView *EditPronunciationsWindowController::demoCellView(int row) const
{
    return qobject_cast<PronunciationDemoCellView *>(m_table->indexWidget(m_model->index(row, Column::DemoColumn)));
}

int EditPronunciationsWindowController::rowOfCellWidget(const QWidget *cell, int column) const
{
    // Rows shift when others are removed, so a widget's row is looked up when it is clicked rather
    // than captured when it is made. -1 means the widget is in no row or is null.
    for (int row = 0; cell && row < m_model->rowCount(); ++row) {
        if (m_table->indexWidget(m_model->index(row, column)) == cell)
            return row;
    }
    return -1;
}

void EditPronunciationsWindowController::fillCellViews(int row)
{
    const PronunciationList &list = languagePronunciations();
    // A row out of range, or one with a null entry, gets no widgets.
    if (row < 0 || row >= list.size() || !list[row])
        return;
    PronunciationVoiceCellView *voiceCell = voiceCellView(row);
    // Widgets are made once per row and only refilled afterwards, so the connections below are
    // made once for each widget.
    if (!voiceCell) {
        voiceCell = new PronunciationVoiceCellView;
        connect(voiceCell, &PronunciationVoiceCellView::voiceChosen, this, [this, voiceCell] {
            choosePronunciationVoice(rowOfCellWidget(voiceCell, Column::VoiceIdColumn),
                                     voiceCell->popUpButton()->currentIndex());
        });
        m_table->setIndexWidget(m_model->index(row, Column::VoiceIdColumn), voiceCell);
    }
    fillVoicePopUp(voiceCell, *list[row]);
    PronunciationDemoCellView *demoCell = demoCellView(row);
    if (!demoCell) {
        demoCell = new PronunciationDemoCellView;
        connect(demoCell, &PronunciationDemoCellView::clicked, this,
                [this, demoCell] { playPronunciationDemoText(rowOfCellWidget(demoCell, Column::DemoColumn)); });
        m_table->setIndexWidget(m_model->index(row, Column::DemoColumn), demoCell);
    }
    // A refill keeps the stop label on the row that is playing.
    demoCell->playStopButton()->setText(localized(row == m_currentlyPlayedRow
                                                      ? QStringLiteral("StopPronunciationSample")
                                                      : QStringLiteral("PlayPronunciationSample")));
}

void EditPronunciationsWindowController::fillVoicePopUp(PronunciationVoiceCellView *cell, const Pronunciation &entry)
{
    QComboBox *popUp = cell->popUpButton();
    // The pop-up's signals are blocked while it is cleared and refilled, so the rebuild is not
    // taken for a choice of the user.
    const QSignalBlocker blocker(popUp);
    popUp->clear();
    // Without a language, the pop-up stays empty.
    if (!m_language)
        return;
    for (const MenuModel::Item &item : languageVoicesMenu().items) {
        if (item.isSeparator()) {
            popUp->insertSeparator(popUp->count());
            continue;
        }
        QIcon flag;
        if (m_services.flagForLocale && !item.imageLocale.isEmpty())
            flag = m_services.flagForLocale(item.imageLocale);
        // The item's represented object is stored as item data; choosePronunciationVoice receives
        // only the index.
        popUp->addItem(flag, item.title, item.representedObject);
        if (!item.enabled)
            disableItem(popUp, popUp->count() - 1);
    }
    const OVVoiceIdentifierPtr &voice = entry.voiceIdentifier();
    // An entry without a voice shows the first item, the all-voices choice.
    if (!voice) {
        popUp->setCurrentIndex(0);
        return;
    }
    for (int i = 0; i < popUp->count(); ++i) {
        // Only items carrying data are matched, by voice name.
        if (popUp->itemData(i).isValid() && popUp->itemText(i) == voice->voiceName()) {
            popUp->setCurrentIndex(i);
            return;
        }
    }
    // A voice the language's menu does not offer (no longer installed): shown
    // disabled on top, so the entry keeps it until the user chooses another.
    popUp->insertSeparator(0);
    const QIcon flag = m_services.flagForLocale ? m_services.flagForLocale(UndefinedLanguageFlag) : QIcon();
    // Example: a menu [All, separator, A, B] and an entry voice C become [C (disabled), separator,
    // All, separator, A, B], with C selected.
    popUp->insertItem(0, flag, voice->voiceName(), QVariant::fromValue(voice));
    disableItem(popUp, 0);
    popUp->setCurrentIndex(0);
}

void EditPronunciationsWindowController::updateUI()
{
    // Remove needs a selection, and export needs at least one pronunciation.
    m_removeButton->setEnabled(m_table->selectionModel()->hasSelection());
    m_exportButton->setEnabled(!languagePronunciations().isEmpty());
}

void EditPronunciationsWindowController::saveEditedPronunciations()
{
    // Nothing is written while the cache has never been built, as no edit can have happened then.
    if (!m_languagePronunciations || !m_language || m_language->languageCode().isEmpty() ||
        !m_services.pronunciations)
        return;
    m_services.pronunciations->setPronunciations(*m_languagePronunciations, m_language->languageCode());
}

bool EditPronunciationsWindowController::pronunciationTextFieldShouldSelectAllTextOnActivating(
    PronunciationTextField *field)
{
    // Select-all on activation happens only while the field still holds its placeholder text, so
    // the first keystroke replaces it.
    const QModelIndex index = field ? QModelIndex(field->cellIndex()) : QModelIndex();
    if (!index.isValid() || index.row() >= numberOfRows())
        return false;
    if (index.column() == Column::OriginalTextColumn)
        return field->text().contains(originalTextPlaceholderString());
    if (index.column() == Column::CustomPronunciationColumn)
        return field->text().contains(customPronunciationPlaceholderString());
    return false;
}

// Demonstration ---------------------------------------------------------------

TTSVoicePtr EditPronunciationsWindowController::demoVoice(const Pronunciation &entry) const
{
    // The demonstration voice is the entry's own voice, then the language's stored default voice,
    // then the voice the language speaks with; it is null without a voices manager. settings is
    // dereferenced here, as the services require it.
    VoicesManager *voices = m_services.voices;
    if (!voices)
        return nullptr;
    if (const TTSVoicePtr voice = voices->voiceWithIdentifier(entry.voiceIdentifier()))
        return voice;
    const QString code = m_language ? m_language->languageCode() : QString();
    if (const TTSVoicePtr voice = voices->voiceWithIdentifier(m_services.settings->defaultVoiceIDForLanguageCode(code)))
        return voice;
    // No default stored for the language yet: the voice it speaks with.
    return m_language ? m_language->voice() : nullptr;
}

void EditPronunciationsWindowController::playPronunciationDemoText(int row)
{
    const PronunciationList &list = languagePronunciations();
    if (row < 0 || row >= list.size() || !list[row])
        return;
    // Example: row 2 is playing and is clicked again: speech stops, its label goes back to play
    // and nothing new starts. A click on row 3 instead stops row 2, resets row 2's label and plays
    // row 3. A channel that is no longer busy just starts again.
    if (m_ttsChannel) {
        const bool busy = m_ttsChannel->isBusy();
        const int64_t playing = m_currentlyPlayedRow;
        stopSpeech();
        if (busy && playing == row) { // the button toggles playback off
            m_currentlyPlayedRow = -1;
            if (PronunciationDemoCellView *cell = demoCellView(row))
                cell->playStopButton()->setText(localized(QStringLiteral("PlayPronunciationSample")));
            return;
        }
        // The label of the row that played before goes back to play.
        stopCurrentlyPlayedPronunciationButton();
    }
    const PronunciationPtr entry = list[row];
    // The row is marked as playing before the voice is checked; every failure below undoes this
    // through stopCurrentlyPlayedPronunciationButton.
    m_currentlyPlayedRow = row;
    if (PronunciationDemoCellView *cell = demoCellView(row))
        cell->playStopButton()->setText(localized(QStringLiteral("StopPronunciationSample")));

    const TTSVoicePtr voice = demoVoice(*entry);
    if (!voice) {
        OV_LOG(QStringLiteral("Cannot play a pronunciation: precondition failed: voice != nil"));
        stopCurrentlyPlayedPronunciationButton();
        return;
    }
    // Each demonstration gets a new channel.
    m_ttsChannel = TTSChannel::create(voice, m_services.synthesizer);
    if (!m_ttsChannel || !m_ttsChannel->hasSpeechChannel()) {
        OV_LOG(QStringLiteral("Cannot play a pronunciation: precondition failed: _ttsChannel != nil"));
        m_ttsChannel.reset();
        stopCurrentlyPlayedPronunciationButton();
        return;
    }
    const QString code = m_language ? m_language->languageCode() : QString();
    // As the delegate, this editor learns the end of the speech in speechDidFinishForChannel,
    // which restores the label.
    m_ttsChannel->setDelegate(this);
    // Volume and rate are the language's defaults from the settings.
    m_ttsChannel->setVolume(m_services.settings->defaultVolumeForLanguageCode(code));
    m_ttsChannel->setRate(m_services.settings->defaultRateForLanguageCode(code));
    // The text is spoken as a whole, not letter by letter or digit by digit.
    m_ttsChannel->setCharacterByCharacterMode(false);
    m_ttsChannel->setDigitByDigitMode(false);
    // The custom pronunciation is spoken, not the original text; a nonzero status counts as a
    // failure.
    const int status = m_ttsChannel->speakString(entry->customPronunciation());
    if (status != 0) {
        OV_LOG(QStringLiteral("Failed to play a pronunciation. speakString returned: Error #%1.").arg(status));
        stopSpeech();
        stopCurrentlyPlayedPronunciationButton();
    }
}

void EditPronunciationsWindowController::speechDidFinishForChannel(TTSChannel *channel)
{
    // A report from any channel but the current one is ignored.
    if (!m_ttsChannel || channel != m_ttsChannel.get())
        return;
    m_ttsChannel->setDelegate(nullptr);
    m_ttsChannel.reset();
    stopCurrentlyPlayedPronunciationButton();
}

void EditPronunciationsWindowController::stopSpeech()
{
    if (!m_ttsChannel)
        return;
    // The delegate is cleared before stopping, so no finish report from this channel reaches the
    // editor.
    m_ttsChannel->setDelegate(nullptr);
    m_ttsChannel->stopSpeech();
    m_ttsChannel.reset();
}

void EditPronunciationsWindowController::stopCurrentlyPlayedPronunciationButton()
{
    // The row may have been removed while it played, so the label is reset only for a row that
    // still exists.
    if (m_currentlyPlayedRow >= 0 && m_currentlyPlayedRow < m_model->rowCount()) {
        if (PronunciationDemoCellView *cell = demoCellView(int(m_currentlyPlayedRow)))
            cell->playStopButton()->setText(localized(QStringLiteral("PlayPronunciationSample")));
    }
    m_currentlyPlayedRow = -1;
}

} // namespace orvane
