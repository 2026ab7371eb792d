/*
 * Switches one table cell between a shortcut recorder, a disabled placeholder label and an add
 * button. updateVisibility makes the choice from the recorder's value, whether it is recording,
 * and the selected flag. It runs at construction, on each recordingChanged signal and after
 * setBackgroundStyle. The add button skips that check, showing the recorder and starting to record
 * directly.
 */
#include "HotKeyTableHotKeyCellView.h"

#include "platform/appkit/ShortcutRecorder.h"
#include "platform/foundation/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvane {

using platform::localized;

HotKeyTableHotKeyCellView::HotKeyTableHotKeyCellView(QWidget *parent)
    : QWidget(parent),
      m_recorder(new platform::ShortcutRecorder(this)),
      m_text(new QLabel(localized(QStringLiteral("HotKeyNoShortcutPlaceholder")), this)),
      m_addShortcut(new QPushButton(localized(QStringLiteral("HotKeyAddShortcutButton")), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->addWidget(m_recorder);
    layout->addWidget(m_text);
    layout->addWidget(m_addShortcut);
    m_text->setEnabled(false);
    m_addShortcut->setAutoDefault(false);
    connect(m_addShortcut, &QPushButton::clicked, this, &HotKeyTableHotKeyCellView::onAddShortcut);
    connect(m_recorder, &platform::ShortcutRecorder::recordingChanged, this,
            &HotKeyTableHotKeyCellView::updateVisibility);
    updateVisibility();
}

void HotKeyTableHotKeyCellView::setBackgroundStyle(bool selected)
{
    m_selected = selected;
    updateVisibility();
}

void HotKeyTableHotKeyCellView::updateVisibility()
{
    // The cell counts as empty with no valid shortcut and no recording in progress. Empty and
    // selected shows only the add button, empty and unselected shows only the placeholder, and
    // anything else shows only the recorder.
    const bool empty = !m_recorder->value().isValid() && !m_recorder->isRecording();
    m_recorder->setVisible(!empty);
    m_text->setVisible(empty && !m_selected);
    m_addShortcut->setVisible(empty && m_selected);
}

void HotKeyTableHotKeyCellView::onAddShortcut()
{
    m_text->hide();
    m_addShortcut->hide();
    m_recorder->show();
    // The delegate is detached around beginRecording so that starting a recording from the button
    // reaches no delegate; it is restored right after.
    platform::ShortcutRecorderDelegate *delegate = m_recorder->delegate();
    m_recorder->setDelegate(nullptr);
    m_recorder->beginRecording();
    m_recorder->setDelegate(delegate);
}

} // namespace orvane
