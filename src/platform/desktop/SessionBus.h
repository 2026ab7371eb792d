#pragma once
// The program's entry points on the user's D-Bus session bus, under the name
// "com.quillfen.orvane" at "/com/quillfen/orvane":
//
//   SpeakSelectedText(s text) -> u   the text another program had selected goes
//                                    to the selection reader, which reads it aloud
//   MakeUntitledDocumentWithText(s text) -> u   a new untitled document holding text
//
// Each answers the number of the text's UTF-16 characters it took. Text from the bus is
// outside input: only callers of this user are served; the text is cut at
// MaximumTextLength characters (the answer then says fewer than were sent) and
// cleaned of characters the text system gives a meaning of its own (see
// cleanedText). The requests reach the program through the signals, after the
// caller has had its answer. Nothing handed in is ever run.
//
// Main thread only.
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

namespace orvane::platform {

class SessionBus final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quillfen.orvane.Application")
public:
    static inline const QString ServiceName = QStringLiteral("com.quillfen.orvane");
    static inline const QString ObjectPath = QStringLiteral("/com/quillfen/orvane");
    static inline const QString InterfaceName = QStringLiteral("com.quillfen.orvane.Application");
    /// The most characters one request hands in (1 Mi UTF-16 units).
    static constexpr qsizetype MaximumTextLength = qsizetype(1) << 20;

    explicit SessionBus(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~SessionBus() override;

    /// Publishes the object and takes the name; false when there is no bus or
    /// another program has the name.
    bool registerOnBus();

    /// `text` made safe for a document: cut at `maximumLength` (never inside a
    /// surrogate pair), line ends made "\n", other control characters (C0 but
    /// tab and line feed, DEL, C1) made spaces, the attachment character U+FFFC
    /// and lone surrogates made U+FFFD. `taken` gets how many of the text's
    /// characters were used (fewer than its length when it was cut).
    static QString cleanedText(const QString &text, qsizetype *taken = nullptr,
                               qsizetype maximumLength = MaximumTextLength);

public Q_SLOTS:
    Q_SCRIPTABLE uint SpeakSelectedText(const QString &text);
    Q_SCRIPTABLE uint MakeUntitledDocumentWithText(const QString &text);

signals:
    void speakSelectedTextRequested(const QString &text);
    void makeUntitledDocumentRequested(const QString &text);

private:
    /// False (and the caller told "access denied") for another user's caller.
    bool callerIsThisUser();
    /// Cleans `text`, logs a cut, and emits `signal` with it once the call is answered.
    uint hand(const QString &text, void (SessionBus::*signal)(const QString &));

    QDBusConnection m_bus;
    bool m_registered = false;
};

} // namespace orvane::platform
