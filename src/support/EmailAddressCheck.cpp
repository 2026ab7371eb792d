/*
 * Checks an address's form in passes: it rejects any non-ASCII character, finds the single "@",
 * checks the local part's characters, then the domain's characters and dots.
 */
#include "EmailAddressCheck.h"

namespace orvane {

namespace {

bool isAsciiAlphanumeric(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

bool isValidEmailAddress(const QString &address)
{
    for (QChar c : address) {
        if (c.unicode() > 0x7F)
            return false;
    }
    const qsizetype at = address.indexOf(u'@');
    // Rejects a missing "@", a second one, or an "@" in last place; an empty local part such as
    // "@a.b" still passes, as the next loop runs zero times.
    if (at < 0 || at != address.lastIndexOf(u'@') || at == address.size() - 1)
        return false;
    static const QString localExtras = QStringLiteral("!#$%'*+-./=?^_`~&");
    for (qsizetype i = 0; i < at; ++i) {
        if (!isAsciiAlphanumeric(address[i].unicode()) && !localExtras.contains(address[i]))
            return false;
    }
    const QStringView domain = QStringView(address).mid(at + 1);
    for (QChar c : domain) {
        if (!isAsciiAlphanumeric(c.unicode()) && c != u'.' && c != u'-')
            return false;
    }
    // "a@b" fails for lacking a dot, "a@.b" and "a@b." for a dot at an end, and "a@b..c" for two
    // in a row.
    return !domain.startsWith(u'.') && !domain.endsWith(u'.') && !domain.contains(u"..") && domain.contains(u'.');
}

} // namespace orvane
