/*
 * A clickable control that records one key combination, stored as a map of key code and modifier
 * flags. A click, Space or Return starts recording, or asks the delegate to. While recording, key
 * presses bypass window shortcuts and modifier keys only update the held-modifier display.
 * recordKey then accepts the combination, resets it to the delegate's default, cancels on Escape,
 * or refuses with a beep and a timed message. Every ending passes through finishRecording, and
 * each delegate or signal call is followed by a QPointer check in case the control was deleted.
 */
#include "ShortcutRecorder.h"

#include "KeyCodeTable.h"
#include "ShortcutRecorderDelegate.h"
#include "platform/foundation/Localization.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QTimer>

#include <limits>

namespace orvane::platform {

namespace {

// A refusal message stays visible for 1.6 seconds before the normal text returns.
constexpr int MessageDurationMs = 1600;

// Lock keys count as modifiers here too, so pressing them alone never records a combination.
bool isModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

/// An integer property-list number (not a string, bool or real).
bool readInteger(const QVariant &value, qint64 *out)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        *out = value.toLongLong();
        return true;
    case QMetaType::ULongLong:
        // An unsigned value above the largest qint64 is rejected instead of wrapping to a negative
        // number.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return false;
        *out = value.toLongLong();
        return true;
    default:
        return false;
    }
}

} // namespace

ShortcutRecorder::ShortcutRecorder(QWidget *parent) : QWidget(parent), m_messageTimer(new QTimer(this))
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_messageTimer->setSingleShot(true);
    m_messageTimer->setInterval(MessageDurationMs);
    connect(m_messageTimer, &QTimer::timeout, this, [this] {
        m_message.clear();
        update();
    });
}

ShortcutRecorder::~ShortcutRecorder() = default;

// Both outputs are written even on failure, as NoKeyCode and 0. For example, a map with key code
// 70000 fails the range check, and so does a value stored as a string.
bool ShortcutRecorder::keyComboFromHotKey(const QVariant &hotKey, int *keyCode, quint64 *modifierFlags)
{
    int code = KeyCodeTable::NoKeyCode;
    quint64 flags = 0;
    bool ok = false;
    if (hotKey.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = hotKey.toMap();
        qint64 rawCode = 0;
        qint64 rawFlags = 0;
        if (readInteger(map.value(KeyCodeKey), &rawCode) && readInteger(map.value(ModifierFlagsKey), &rawFlags)
            && rawCode >= 0 && rawCode <= 0xFFFF && rawFlags >= 0) {
            code = int(rawCode);
            flags = quint64(rawFlags);
            ok = true;
        }
    }
    if (keyCode)
        *keyCode = code;
    if (modifierFlags)
        *modifierFlags = flags;
    return ok;
}

QVariant ShortcutRecorder::hotKeyFromKeyCombo(int keyCode, quint64 modifierFlags)
{
    // A negative code gives a null QVariant, which stands for no shortcut at all.
    if (keyCode < 0)
        return {};
    return QVariantMap{{KeyCodeKey, qint64(keyCode)}, {ModifierFlagsKey, qint64(modifierFlags)}};
}

void ShortcutRecorder::setValue(const QVariant &hotKey)
{
    // Anything but a map clears the value, so keyCode() then reports NoKeyCode.
    m_value = hotKey.metaType().id() == QMetaType::QVariantMap ? hotKey : QVariant();
    update();
}

int ShortcutRecorder::keyCode() const
{
    int code = KeyCodeTable::NoKeyCode;
    keyComboFromHotKey(m_value, &code, nullptr);
    return code;
}

quint64 ShortcutRecorder::modifierFlags() const
{
    quint64 flags = 0;
    keyComboFromHotKey(m_value, nullptr, &flags);
    return flags;
}

void ShortcutRecorder::beginRecording()
{
    // A second begin while already recording does nothing and emits no signal.
    if (m_recording)
        return;
    m_recording = true;
    m_heldFlags = 0;
    m_message.clear();
    setFocus(Qt::OtherFocusReason);
    update();
    emit recordingChanged(true);
}

void ShortcutRecorder::endRecording()
{
    if (m_recording)
        finishRecording(KeyCodeTable::NoKeyCode);
}

void ShortcutRecorder::finishRecording(int endingKeyCode)
{
    m_recording = false;
    m_heldFlags = 0;
    update();
    // Handlers of recordingChanged may delete the control, so the delegate is reached only if it
    // still exists.
    QPointer<ShortcutRecorder> self(this);
    emit recordingChanged(false);
    if (self && m_delegate)
        m_delegate->shortcutRecorderDidEndRecording(this, endingKeyCode);
}

QString ShortcutRecorder::displayText() const
{
    if (!m_message.isEmpty())
        return m_message;
    if (m_recording) {
        // Held modifiers are shown with an ellipsis, telling the user that a key is still
        // expected.
        if (m_heldFlags)
            return KeyCodeTable::modifiersDisplayString(m_heldFlags) + QStringLiteral("…");
        return localized(QStringLiteral("ShortcutRecorderPrompt"));
    }
    int code = KeyCodeTable::NoKeyCode;
    quint64 flags = 0;
    keyComboFromHotKey(m_value, &code, &flags);
    return KeyCodeTable::displayString(code, flags);
}

QSize ShortcutRecorder::sizeHint() const
{
    const QFontMetrics metrics(font());
    // At least 150 pixels wide, with 24 pixels of padding around the text.
    return {qMax(150, metrics.horizontalAdvance(displayText()) + 24), metrics.height() + 10};
}

QSize ShortcutRecorder::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {80, metrics.height() + 6};
}

bool ShortcutRecorder::event(QEvent *event)
{
    if (m_recording) {
        // While recording, every key press is the shortcut, not a command of the
        // window or a move of the focus.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress here instead of
            // firing a window shortcut.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
    }
    return QWidget::event(event);
}

void ShortcutRecorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.state |= QStyle::State_Sunken;
    if (m_recording)
        frame.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
    // The text area is inset 3 pixels at the sides and 1 pixel at the top and bottom inside the
    // frame.
    const QRect inner = rect().adjusted(3, 1, -3, -1);
    if (m_recording) {
        QColor highlight = palette().color(QPalette::Highlight);
        painter.setPen(QPen(highlight, 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
    QColor textColor = palette().color(isEnabled() ? QPalette::Text : QPalette::PlaceholderText);
    // A refusal message is drawn in red; the bare prompt uses the placeholder colour.
    if (!m_message.isEmpty())
        textColor = QColor(0xC0, 0x20, 0x20);
    else if (m_recording && !m_heldFlags)
        textColor = palette().color(QPalette::PlaceholderText);
    painter.setPen(textColor);
    const QString text = painter.fontMetrics().elidedText(displayText(), Qt::ElideRight, inner.width());
    painter.drawText(inner, Qt::AlignCenter, text);
}

void ShortcutRecorder::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // With a delegate, the delegate decides whether recording starts; without one, recording
    // starts directly.
    if (m_delegate)
        m_delegate->shortcutRecorderDidClick(this);
    else
        beginRecording();
}

void ShortcutRecorder::keyPressEvent(QKeyEvent *event)
{
    if (!m_recording) {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
            event->accept();
            if (m_delegate)
                m_delegate->shortcutRecorderDidClick(this);
            else
                beginRecording();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Auto-repeats are ignored so that holding a key cannot record or refuse it twice.
    if (event->isAutoRepeat())
        return;
    const quint64 flags = KeyCodeTable::modifierFlagsFromQt(event->modifiers());
    if (isModifierKey(event->key())) {
        m_heldFlags = flags;
        update();
        return;
    }
    int code = KeyCodeTable::keyCodeForQtKey(event->key(), event->modifiers());
    // When Qt's key has no entry, the native keysym is tried next; if both fail, recordKey refuses
    // the key as unknown.
    if (code == KeyCodeTable::NoKeyCode)
        code = KeyCodeTable::keyCodeForKeysym(event->nativeVirtualKey());
    recordKey(code, flags);
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent *event)
{
    if (m_recording && isModifierKey(event->key())) {
        // Released modifiers are recomputed from the event's modifier state, so the display shows
        // only those still held.
        m_heldFlags = KeyCodeTable::modifierFlagsFromQt(event->modifiers());
        update();
    }
    QWidget::keyReleaseEvent(event);
}

void ShortcutRecorder::recordKey(int keyCode, quint64 flags)
{
    QPointer<ShortcutRecorder> self(this);
    // Only a plain Escape cancels and leaves the value unchanged; Escape with modifiers goes on to
    // the checks below.
    if (keyCode == KeyCodeTable::EscapeKeyCode && flags == 0) {
        finishRecording(keyCode);
        return;
    }
    // Delete or Forward Delete resets to the delegate's default. With no delegate, or a negative
    // default, the value becomes null and the delegate hears -1 with no flags.
    if (keyCode == KeyCodeTable::DeleteKeyCode || keyCode == KeyCodeTable::ForwardDeleteKeyCode) {
        std::pair<int, quint64> fallback{KeyCodeTable::NoKeyCode, 0};
        if (m_delegate)
            fallback = m_delegate->shortcutRecorderDefaultKeyCombo(this);
        if (!self)
            return;
        m_value = hotKeyFromKeyCombo(fallback.first, fallback.first < 0 ? 0 : fallback.second);
        update();
        if (m_delegate)
            m_delegate->shortcutRecorderKeyComboDidChange(this, fallback.first < 0 ? -1 : fallback.first,
                                                          fallback.first < 0 ? 0 : fallback.second);
        if (self)
            finishRecording(keyCode);
        return;
    }
    if (keyCode == KeyCodeTable::NoKeyCode) {
        refuse(localized(QStringLiteral("ShortcutRecorderUnknownKey")));
        return;
    }
    // Bits outside ShortcutModifiersMask are dropped, both before checking and in the stored
    // value.
    const quint64 shortcutFlags = flags & KeyCodeTable::ShortcutModifiersMask;
    const bool hasCommandModifier =
        shortcutFlags & (KeyCodeTable::CommandMask | KeyCodeTable::ControlMask | KeyCodeTable::OptionMask);
    // Needs Command, Control or Option, or a key that isFunctionKey accepts together with some
    // shortcut modifier. So Shift+F5 passes, while plain F5 or Shift+A is refused.
    if (!hasCommandModifier && !(KeyCodeTable::isFunctionKey(keyCode) && shortcutFlags)) {
        refuse(localized(QStringLiteral("ShortcutRecorderNeedsModifier")));
        return;
    }
    if (m_delegate) {
        QString reason;
        // The delegate may give its own reason; an empty one falls back to the generic "taken"
        // message.
        const bool taken = m_delegate->shortcutRecorderIsKeyCodeTaken(this, keyCode, shortcutFlags, &reason);
        if (!self)
            return;
        if (taken) {
            refuse(reason.isEmpty() ? localized(QStringLiteral("ShortcutRecorderTaken")) : reason);
            return;
        }
    }
    m_value = hotKeyFromKeyCombo(keyCode, shortcutFlags);
    update();
    if (m_delegate)
        m_delegate->shortcutRecorderKeyComboDidChange(this, keyCode, shortcutFlags);
    if (self)
        finishRecording(keyCode);
}

void ShortcutRecorder::refuse(const QString &message)
{
    // Recording stays on after a refusal, so the user can try another key; starting the timer
    // again restarts the message's duration.
    QApplication::beep();
    m_message = message;
    m_heldFlags = 0;
    m_messageTimer->start();
    update();
}

void ShortcutRecorder::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // A menu or another window popping up over the control keeps recording.
    if (m_recording && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        finishRecording(KeyCodeTable::NoKeyCode);
}

} // namespace orvane::platform
