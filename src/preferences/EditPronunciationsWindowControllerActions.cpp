// The pronunciation editor's commands: adding, removing and editing entries,
// choosing their voices, importing, exporting and done.
#include "EditPronunciationsWindowController.h"

#include "EditPronunciationsWindowControllerDelegate.h"
#include "PronunciationFilePanels.h"
#include "PronunciationItemDelegate.h"
#include "PronunciationTableModel.h"
#include "PronunciationVoiceCellView.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "speech/PronunciationsManager.h"
#include "support/widgets/AlertRunner.h"

#include <QComboBox>
#include <QPointer>
#include <QTableView>

#include <algorithm>

namespace orvane {

using platform::localized;
using Column = PronunciationTableModel::Column;

namespace {

/// Space and tab at both ends; line ends stay.
QString trimmedOfSpaces(const QString &text)
{
    // The two indices close in from both ends, and the second loop stops at start. An all-blank
    // text therefore gives an empty result. For example, " \tab c\t" gives "ab c", and " ab\n "
    // gives " ab\n" trimmed to "ab\n".
    qsizetype start = 0, end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// Button 0 is OK and also the Escape answer. The contact-support button is added only when that
// service is set, so a result of 1 opens the form only in that case.
void EditPronunciationsWindowController::runAlertOfferingSupport(const QString &identifier, const QString &messageKey,
                                                                 const QString &informativeKey)
{
    Alert alert;
    alert.identifier = identifier;
    alert.message = localized(messageKey);
    alert.informativeText = localized(informativeKey);
    alert.buttons << localized(QStringLiteral("OK"));
    if (m_services.showContactSupport)
        alert.buttons << localized(QStringLiteral("ContactSupport"));
    alert.escapeButton = 0;
    if (alerts().run(this, alert) == 1 && m_services.showContactSupport)
        m_services.showContactSupport();
}

void EditPronunciationsWindowController::showInvalidPronunciationAlertLater(const QString &informativeKey)
{
    // The refused edit's field is still closing; the alert follows once it has.
    QMetaObject::invokeMethod(
        this,
        [this, informativeKey] {
            runAlertOfferingSupport(QStringLiteral("InvalidPronunciation"), QStringLiteral("Invalid pronunciation"),
                                    informativeKey);
        },
        Qt::QueuedConnection);
}

// Skips the row itself and empty slots. Original texts are compared exactly, so case matters.
// Voices match when both are none or isEqual holds. For example, a row with "Qt" and no voice
// conflicts with another "Qt" with no voice, but not with "qt" or with "Qt" limited to a voice.
bool EditPronunciationsWindowController::conflictsWithOtherEntry(int row, const QString &originalText,
                                                                 const OVVoiceIdentifierPtr &voice)
{
    const PronunciationList &list = languagePronunciations();
    for (int i = 0; i < list.size(); ++i) {
        if (i == row || !list[i] || list[i]->originalText() != originalText)
            continue;
        const OVVoiceIdentifierPtr &other = list[i]->voiceIdentifier();
        if ((!voice && !other) || (voice && other && voice->isEqual(other.get())))
            return true;
    }
    return false;
}

void EditPronunciationsWindowController::replaceEntry(int row, const PronunciationPtr &entry)
{
    // Makes m_languagePronunciations if it is not there yet, so the dereference below is valid. A
    // null entry or a row out of range is dropped without saving. Edits replace the whole
    // Pronunciation rather than changing the stored one.
    languagePronunciations(); // made if needed
    if (!entry || row < 0 || row >= m_languagePronunciations->size())
        return;
    (*m_languagePronunciations)[row] = entry;
    saveEditedPronunciations();
}

void EditPronunciationsWindowController::addNewPronunciation()
{
    stopSpeech();
    stopCurrentlyPlayedPronunciationButton();
    const PronunciationList &list = languagePronunciations();
    const std::optional<QSet<QString>> texts = Pronunciation::uniqueOriginalTextFromPronunciationsArray(list);
    // The placeholder is used unless an entry already has it. Otherwise the numbered format is
    // tried from 1 upward until unused: with the placeholder and number 1 taken, the new entry
    // gets number 2. When no text set comes back, the placeholder is used as is.
    QString candidate = originalTextPlaceholderString();
    for (quint64 n = 1; texts && texts->contains(candidate); ++n)
        candidate = platform::formatString(localized(QStringLiteral("OriginalTextFormat")), {n});
    const PronunciationPtr entry = Pronunciation::create(candidate, customPronunciationPlaceholderString(), nullptr);
    // Taken before the append, so it is the new entry's index. The begin/end calls around the
    // append let the view insert exactly that one row.
    const int row = int(list.size());
    m_model->beginInsertRow(row);
    m_languagePronunciations->append(entry);
    m_model->endInsertRow();
    saveEditedPronunciations();
    m_table->selectRow(row);
    m_table->scrollTo(m_model->index(row, Column::OriginalTextColumn));
    updateUI();
}

void EditPronunciationsWindowController::removePronunciations()
{
    stopSpeech();
    stopCurrentlyPlayedPronunciationButton();
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    // Removing from the highest row down keeps the lower indices valid. With rows 1 and 3
    // selected, 3 goes first; in ascending order, removing 1 would shift the old row 3 to index 2.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    languagePronunciations();
    for (int row : rows) {
        if (row < 0 || row >= m_languagePronunciations->size())
            continue;
        m_model->beginRemoveRow(row);
        m_languagePronunciations->removeAt(row);
        m_model->endRemoveRow();
    }
    saveEditedPronunciations();
    updateUI();
}

void EditPronunciationsWindowController::controlTextDidEndEditing(int row, int column, const QString &text)
{
    stopSpeech();
    stopCurrentlyPlayedPronunciationButton();
    const PronunciationList &list = languagePronunciations();
    // A row the list no longer has, or an empty slot, ends the edit with nothing stored.
    if (row < 0 || row >= list.size() || !list[row])
        return;
    const PronunciationPtr entry = list[row];
    if (column == Column::OriginalTextColumn) {
        const QString trimmed = trimmedOfSpaces(text);
        QString refusal;
        // The refusal key doubles as the alert's informative text. The duplicate check keeps the
        // entry's current voice.
        if (trimmed.isEmpty())
            refusal = QStringLiteral("PronunciationOriginalTextEmpty");
        else if (conflictsWithOtherEntry(row, trimmed, entry->voiceIdentifier()))
            refusal = QStringLiteral("PronunciationOriginalTextAlreadyExists");
        if (refusal.isEmpty()) {
            replaceEntry(row, Pronunciation::create(trimmed, entry->customPronunciation(), entry->voiceIdentifier()));
        } else {
            // validateAndResignCurrentFieldEditor reads this flag after ending the edit, so a
            // refused edit blocks import, export and Done.
            m_isCurrentFieldEditorTextValid = false;
            showInvalidPronunciationAlertLater(refusal);
        }
        // Also a refused edit: the row shows the stored text again.
        reloadRow(row);
    } else if (column == Column::CustomPronunciationColumn) {
        // Stored as typed: not trimmed, and empty rather than none.
        replaceEntry(row, Pronunciation::create(entry->originalText(), text.isNull() ? QStringLiteral("") : text,
                                                entry->voiceIdentifier()));
    }
}

void EditPronunciationsWindowController::choosePronunciationVoice(int row, int itemIndex)
{
    stopSpeech();
    stopCurrentlyPlayedPronunciationButton();
    const PronunciationList &list = languagePronunciations();
    PronunciationVoiceCellView *cell = voiceCellView(row);
    if (row < 0 || row >= list.size() || !list[row] || !cell)
        return;
    const PronunciationPtr entry = list[row];
    // The chosen pop-up item's data is the voice identifier; an item that holds none gives null,
    // which is stored as no voice limit.
    const OVVoiceIdentifierPtr voice = cell->popUpButton()->itemData(itemIndex).value<OVVoiceIdentifierPtr>();
    if (conflictsWithOtherEntry(row, entry->originalText(), voice)) {
        reloadRow(row); // shows the old voice again
        // Unlike a refused text edit, this alert runs at once rather than being queued.
        runAlertOfferingSupport(QStringLiteral("InvalidPronunciation"), QStringLiteral("Invalid pronunciation"),
                                QStringLiteral("PronunciationOriginalTextAlreadyExists"));
        return;
    }
    replaceEntry(row, Pronunciation::create(entry->originalText(), entry->customPronunciation(), voice));
}

bool EditPronunciationsWindowController::validateAndResignCurrentFieldEditor()
{
    // Reset first, so only a refusal reported while the editor ends here can make the result
    // false.
    m_isCurrentFieldEditorTextValid = true;
    if (m_itemDelegate->currentEditor())
        m_itemDelegate->endEditing();
    if (!m_isCurrentFieldEditorTextValid)
        m_table->setFocus(Qt::OtherFocusReason);
    return m_isCurrentFieldEditorTextValid;
}

PronunciationsImportConflictAction
EditPronunciationsWindowController::resolveActionOnImportConflictsFromURL(PronunciationsManager &, const QUrl &)
{
    Alert alert;
    alert.identifier = QStringLiteral("ImportConflicts");
    alert.message = localized(QStringLiteral("Import conflicts"));
    alert.informativeText = localized(QStringLiteral("ResolvePronunciationsImportConflicts"));
    alert.buttons = {localized(QStringLiteral("Replace")), localized(QStringLiteral("Skip")),
                     localized(QStringLiteral("Cancel Import"))};
    alert.icon = QMessageBox::Question;
    // Button 0 replaces and button 2 cancels the import. Any other result, including Skip, falls
    // back to skipping the conflicting entries.
    switch (alerts().run(this, alert)) {
    case 0:
        return PronunciationsImportConflictActionReplace;
    case 2:
        return PronunciationsImportConflictActionCancel;
    default:
        return PronunciationsImportConflictActionSkip;
    }
}

void EditPronunciationsWindowController::importPronunciations()
{
    stopSpeech();
    stopCurrentlyPlayedPronunciationButton();
    if (!validateAndResignCurrentFieldEditor())
        return;
    // The panel answers later; the guarded pointer drops the answer if the editor has gone by
    // then. An empty path means no file was chosen.
    QPointer<EditPronunciationsWindowController> self(this);
    filePanels().beginOpenPanel(this, [self](const QString &path) {
        if (self && !path.isEmpty())
            self->importFile(path);
    });
}

void EditPronunciationsWindowController::importFile(const QString &path)
{
    if (!m_language || !m_services.pronunciations)
        return;
    platform::Error error;
    if (m_services.pronunciations->importPronunciationsForLanguageCode(m_language->languageCode(),
                                                                       QUrl::fromLocalFile(path), &error)) {
        // Dropping the working list makes languagePronunciations build it again from the store, so
        // the imported entries appear after the reload.
        m_languagePronunciations.reset(); // made again from the store
        reloadTable();
        updateUI();
        return;
    }
    QString informative;
    // Only these two error codes get an alert. Any other failure, such as a cancel in the conflict
    // question, ends silently.
    if (error.code == PronunciationsErrorIncorrectLanguage)
        informative = QStringLiteral("PronunciationsImportIncorrectLanguage");
    else if (error.code == PronunciationsErrorCannotReadFile)
        informative = QStringLiteral("Can't open import file");
    if (informative.isEmpty()) // cancelled in the conflict question
        return;
    runAlertOfferingSupport(QStringLiteral("ImportFailed"), QStringLiteral("Import Failed"), informative);
}

void EditPronunciationsWindowController::exportPronunciations()
{
    stopSpeech();
    stopCurrentlyPlayedPronunciationButton();
    if (!validateAndResignCurrentFieldEditor())
        return;
    const QString name = m_language ? m_language->displayName() : QString();
    QPointer<EditPronunciationsWindowController> self(this);
    // The suggested name is the language's display name plus the dictionary extension. With no
    // language it is just the dot and extension.
    filePanels().beginSavePanel(this, name + u'.' + PronunciationFilePanels::FileExtension,
                                [self](const QString &path) {
                                    if (self && !path.isEmpty())
                                        self->exportFile(path);
                                });
}

void EditPronunciationsWindowController::exportFile(const QString &path)
{
    if (!m_language || !m_services.pronunciations)
        return;
    if (m_services.pronunciations->exportPronunciationsForLanguageCode(m_language->languageCode(),
                                                                       QUrl::fromLocalFile(path)))
        return;
    // A dictionary the user believes saved but that is not there is lost work: say so.
    runAlertOfferingSupport(QStringLiteral("ExportFailed"), QStringLiteral("Export Failed"),
                            QStringLiteral("PronunciationsExportFailed"));
}

void EditPronunciationsWindowController::doneAction()
{
    stopSpeech();
    // A refused edit keeps the sheet open, with the field editor still showing the refused text.
    if (!validateAndResignCurrentFieldEditor())
        return;
    if (m_services.pronunciations) {
        // Writes the store to disk, then stops answering its import question. The delegate is
        // cleared only if it still points at this editor.
        m_services.pronunciations->synchronize();
        if (m_services.pronunciations->delegate() == this)
            m_services.pronunciations->setDelegate(nullptr);
        m_isStoreDelegate = false;
    }
    // Tells the opener the editing is finished.
    if (m_delegate)
        m_delegate->editPronunciationsWindowControllerDidFinishEditing(this);
}

void EditPronunciationsWindowController::reject()
{
    // Escape and the close button take the same path as Done, so a refused edit also keeps the
    // sheet open here. QDialog::reject itself is not called.
    doneAction();
}

} // namespace orvane
