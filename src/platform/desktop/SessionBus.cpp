/*
 * Publishes this object on the session bus and serves two methods that other programs call with
 * text. Each call checks that the caller runs as this user, cleans and cuts the text with
 * cleanedText, answers how many characters it took, and emits the matching signal later from the
 * event loop. Registration must succeed for any call to arrive; the destructor gives back only
 * what registration took.
 */
#include "SessionBus.h"

#include "platform/foundation/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QMetaObject>

#include <unistd.h>

namespace orvane::platform {

// Nothing is published until registerOnBus() succeeds.
SessionBus::SessionBus(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus) {}

SessionBus::~SessionBus()
{
    if (!m_registered)
        return;
    m_bus.unregisterObject(ObjectPath);
    m_bus.unregisterService(ServiceName);
}

bool SessionBus::registerOnBus()
{
    if (!m_bus.isConnected()) {
        OV_LOG(QStringLiteral("No session bus: other programs cannot hand text to Orvane."));
        return false;
    }
    // Only the Q_SCRIPTABLE slots are exported, so the static helper and private methods are not
    // callable over the bus.
    if (!m_bus.registerObject(ObjectPath, this, QDBusConnection::ExportScriptableSlots)) {
        OV_LOG(QStringLiteral("The session-bus object cannot be published: %1").arg(m_bus.lastError().message()));
        return false;
    }
    if (!m_bus.registerService(ServiceName)) {
        OV_LOG(QStringLiteral("The session-bus name %1 is taken by another program.").arg(ServiceName));
        // The object is withdrawn again so a failed registration leaves nothing published;
        // m_registered stays false and the destructor does nothing.
        m_bus.unregisterObject(ObjectPath);
        return false;
    }
    m_registered = true;
    return true;
}

QString SessionBus::cleanedText(const QString &text, qsizetype *taken, qsizetype maximumLength)
{
    qsizetype length = text.size();
    if (length > maximumLength) {
        // A negative maximum takes nothing. Example: "ab" followed by a surrogate pair with
        // maximum 3 gives length 3, text[2] high and text[3] low, so length becomes 2.
        length = std::max<qsizetype>(maximumLength, 0);
        // A pair is kept whole or dropped whole.
        if (length > 0 && text[length - 1].isHighSurrogate() && text[length].isLowSurrogate())
            --length;
    }
    // Counts characters of the input, not of the result: a CR LF pair is two taken but one
    // written.
    if (taken)
        *taken = length;
    QString cleaned;
    cleaned.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // A lone CR and a CR LF pair each become one "\n"; "a\r\nb" gives "a\nb" with 4 taken.
        if (u == u'\r') {
            cleaned += u'\n';
            // The lookahead stops at the cut, so an LF just past it is neither read nor counted.
            if (i + 1 < length && text[i + 1] == u'\n')
                ++i;
        } else if (u == u'\t' || u == u'\n') {
            cleaned += c;
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            cleaned += u' ';
        } else if (u == 0xFFFC) {
            // In a document this character stands for a tag or an image.
            cleaned += QChar::ReplacementCharacter;
        } else if (c.isHighSurrogate() && i + 1 < length && text[i + 1].isLowSurrogate()) {
            cleaned += c;
            // The index advances past the low half, so the pair is copied whole.
            cleaned += text[++i];
        } else if (c.isSurrogate()) {
            cleaned += QChar::ReplacementCharacter;
        } else {
            cleaned += c;
        }
    }
    return cleaned;
}

bool SessionBus::callerIsThisUser()
{
    // A direct call from inside the program has no bus message and is served.
    if (!calledFromDBus())
        return true;
    // The bus daemon is asked for the user id of the sender's name; a failed lookup counts as
    // another user.
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    if (uid.isValid() && uid.value() == uint(::getuid()))
        return true;
    OV_LOG(QStringLiteral("A session-bus call of another user was refused."));
    // The bus then returns this error to the caller instead of the slot's return value.
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the user running Orvane may call it."));
    return false;
}

uint SessionBus::hand(const QString &text, void (SessionBus::*signal)(const QString &))
{
    // A refused call emits nothing.
    if (!callerIsThisUser())
        return 0;
    qsizetype taken = 0;
    const QString cleaned = cleanedText(text, &taken);
    if (taken < text.size())
        OV_LOG(QStringLiteral("A text of %1 characters was cut to %2.").arg(text.size()).arg(taken));
    // The caller has its answer before the windows open and the reading starts.
    QMetaObject::invokeMethod(this, [this, cleaned, signal] { emit(this->*signal)(cleaned); }, Qt::QueuedConnection);
    // The answer counts input characters used: a text of 1048581 characters answers 1048576.
    return uint(taken);
}

uint SessionBus::SpeakSelectedText(const QString &text)
{
    return hand(text, &SessionBus::speakSelectedTextRequested);
}

uint SessionBus::MakeUntitledDocumentWithText(const QString &text)
{
    return hand(text, &SessionBus::makeUntitledDocumentRequested);
}

} // namespace orvane::platform
