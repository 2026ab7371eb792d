#pragma once
// A control that records a keyboard shortcut. Its value is a hot-key dictionary
// {"keyCode": integer, "modifierFlags": unsigned integer} in the settings'
// numbering (KeyCodeTable), or none. A click (or beginRecording) starts
// recording; the next key press with a modifier ends it with that combination,
// unless the delegate says the combination is taken. Delete and Forward Delete
// restore the delegate's default combination; Escape ends recording without a
// change; losing the focus ends it too.
//
// A combination needs Ctrl, Alt or Super; Shift alone only goes with F1 to F20.
// Refused combinations beep and show why, and recording goes on.
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class QTimer;

namespace orvane::platform {

class ShortcutRecorderDelegate;

class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    static inline const QString KeyCodeKey = QStringLiteral("keyCode");
    static inline const QString ModifierFlagsKey = QStringLiteral("modifierFlags");

    explicit ShortcutRecorder(QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    /// The hot-key dictionary, or an invalid QVariant for no shortcut.
    QVariant value() const { return m_value; }
    /// Sets the value without telling the delegate.
    void setValue(const QVariant &hotKey);
    int keyCode() const;
    quint64 modifierFlags() const;

    /// Key code and modifier flags of a hot-key dictionary: -1 and 0 for a
    /// missing or malformed one (non-numbers, a negative key code, flags that are
    /// not an unsigned number). True when both were read.
    static bool keyComboFromHotKey(const QVariant &hotKey, int *keyCode, quint64 *modifierFlags);
    /// The dictionary of a combination; invalid for key code -1.
    static QVariant hotKeyFromKeyCombo(int keyCode, quint64 modifierFlags);

    bool isRecording() const { return m_recording; }
    /// Starts recording and takes the keyboard focus.
    void beginRecording();
    /// Ends recording without a change; the delegate hears of it with -1.
    void endRecording();

    /// Not owned: it must outlive the recorder or be cleared first.
    void setDelegate(ShortcutRecorderDelegate *delegate) { m_delegate = delegate; }
    ShortcutRecorderDelegate *delegate() const { return m_delegate; }

    /// What the control shows: the combination, the prompt while recording, or
    /// the message of a refusal.
    QString displayText() const;
    /// The message of the last refusal while it shows; empty otherwise.
    QString refusalMessage() const { return m_message; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void recordingChanged(bool recording);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    /// Handles one key press while recording (the key code and the stored flags).
    void recordKey(int keyCode, quint64 flags);
    void refuse(const QString &message);
    void finishRecording(int endingKeyCode);

    QVariant m_value;
    bool m_recording = false;
    quint64 m_heldFlags = 0; // modifiers held while recording, for the prompt
    QString m_message;
    QTimer *m_messageTimer;
    ShortcutRecorderDelegate *m_delegate = nullptr;
};

} // namespace orvane::platform
