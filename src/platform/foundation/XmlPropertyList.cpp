/*
 * Converts PropertyList values to and from the XML property-list text. Writing runs a Writer over
 * the value tree depth first, appending tab-indented elements to one string and stopping at the
 * first value it cannot write, whose reason goes to the caller. Reading runs a Reader, a
 * hand-written tokenizer over the raw bytes (next and tag) that feeds a stack of frames for plist,
 * array and dict. Each finished value is placed in the frame below it or becomes the root.
 * Node-count and depth limits set the over-limits flag, and parseDate and formatDate give the date
 * text that both directions share.
 */
#include "XmlPropertyList.h"

#include "PropertyListKeys.h"

#include <QStringDecoder>
#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace orvane::platform {

namespace {

// ---------------------------------------------------------------- writing

constexpr char header[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\">\n";

// Used for one write: run appends to m_out, and a refusal leaves its reason in *m_why.
class Writer
{
public:
    explicit Writer(QString *why) : m_why(why) {}

    // Header, the root at depth 0, then the closing tag; on a refusal the partial text is dropped
    // and nullopt returned, the reason already stored.
    std::optional<QByteArray> run(const PropertyList &root)
    {
        m_out.append(header);
        if (!value(root, 0))
            return std::nullopt;
        m_out.append("</plist>\n");
        return QByteArray(m_out.data(), qsizetype(m_out.size()));
    }

private:
    // Stores the reason and returns false, so callers can end with return refuse(...).
    bool refuse(const QString &why)
    {
        *m_why = why;
        return false;
    }

    void indent(int depth) { m_out.append(size_t(depth), '\t'); }

    void line(int depth, const char *text)
    {
        indent(depth);
        m_out.append(text);
        m_out.push_back('\n');
    }

    // & < > as entities; a carriage return as a character reference, since XML
    // readers turn a raw one into a line feed.
    bool escaped(const QString &text, const char *what)
    {
        // A NUL cannot stand in XML text, and this file's Reader rejects one, so the write fails
        // instead.
        if (text.contains(QChar(0)))
            return refuse(QStringLiteral("%1 contains a NUL character").arg(QLatin1String(what)));
        // A lone surrogate as U+FFFD, as the binary form writes it.
        const QByteArray utf8 = withoutLoneSurrogates(text).toUtf8();
        // Escaping byte by byte works because bytes of a multi-byte UTF-8 sequence never equal
        // these ASCII characters.
        for (char c : utf8) {
            switch (c) {
            case '&': m_out.append("&amp;"); break;
            case '<': m_out.append("&lt;"); break;
            case '>': m_out.append("&gt;"); break;
            case '\r': m_out.append("&#13;"); break;
            default: m_out.push_back(c);
            }
        }
        return true;
    }

    bool element(int depth, const char *name, const QString &text, const char *what)
    {
        indent(depth);
        m_out.append("<").append(name).append(">");
        if (!escaped(text, what))
            return false;
        m_out.append("</").append(name).append(">\n");
        return true;
    }

    void scalar(int depth, const char *name, const std::string &text)
    {
        indent(depth);
        m_out.append("<").append(name).append(">").append(text).append("</").append(name).append(">\n");
    }

    // Seventeen significant digits in general form, so the text reads back to the same double; for
    // example 0.1 is written as "0.10000000000000001".
    static std::string real(double value)
    {
        if (std::isnan(value))
            return "nan";
        if (std::isinf(value))
            return value > 0 ? "+infinity" : "-infinity";
        // Zero as libplist wrote it; the sign of a negative zero is kept.
        if (value == 0)
            return std::signbit(value) ? "-0.0" : "0.0";
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
        return std::string(buffer, result.ptr);
    }

    // Base64 in lines that narrow with the depth, as libplist lays them out.
    void data(int depth, const QByteArray &bytes)
    {
        line(depth, "<data>");
        // Example: at depth 2 each line is indented by two tabs and holds 76 - 16 = 60 base64
        // characters; from depth 8 on the indent stays 8 tabs and the width 12.
        const int lineIndent = std::min(depth, 8);
        const qsizetype width = 76 - 8 * lineIndent;
        const QByteArray encoded = bytes.toBase64();
        for (qsizetype at = 0; at < encoded.size(); at += width) {
            indent(lineIndent);
            m_out.append(encoded.constData() + at, size_t(std::min(width, encoded.size() - at)));
            m_out.push_back('\n');
        }
        line(depth, "</data>");
    }

    // depth counts the enclosing arrays and dictionaries, the root being 0; past
    // PropertyList::maxDepth the write is refused before any text for this value is added.
    bool value(const PropertyList &value, int depth)
    {
        if (depth > PropertyList::maxDepth)
            return refuse(QStringLiteral("nesting too deep"));
        switch (value.type()) {
        case PropertyList::Type::None:
            return refuse(QStringLiteral("a none value cannot be written"));
        case PropertyList::Type::Boolean:
            line(depth, value.toBool() ? "<true/>" : "<false/>");
            return true;
        case PropertyList::Type::Integer:
            // An unsigned value is printed through toUnsigned, so one above 2^63-1 does not come
            // out negative.
            scalar(depth, "integer", value.isUnsigned() ? std::to_string(value.toUnsigned())
                                                        : std::to_string(value.toInteger()));
            return true;
        case PropertyList::Type::Real:
            scalar(depth, "real", real(value.toReal()));
            return true;
        case PropertyList::Type::String:
            return element(depth, "string", value.toString(), "a string");
        case PropertyList::Type::Data:
            data(depth, value.toData());
            return true;
        case PropertyList::Type::Date: {
            const QByteArray text = XmlPropertyList::formatDate(value.toDate());
            // formatDate gives empty text for an invalid date too, not only for a year out of
            // range.
            if (text.isEmpty())
                return refuse(QStringLiteral("a date is outside the years 1 to 9999 that the XML form holds"));
            scalar(depth, "date", text.toStdString());
            return true;
        }
        // The Reader's close turns a dictionary with the one integer key CF$UID back into a UID.
        case PropertyList::Type::Uid:
            line(depth, "<dict>");
            line(depth + 1, "<key>CF$UID</key>");
            scalar(depth + 1, "integer", std::to_string(value.toUid()));
            line(depth, "</dict>");
            return true;
        case PropertyList::Type::Array: {
            const PropertyList::Array &items = *value.asArray();
            // An empty array is written self-closing; the Reader takes an empty tag as an empty
            // container.
            if (items.isEmpty()) {
                line(depth, "<array/>");
                return true;
            }
            line(depth, "<array>");
            for (const PropertyList &item : items)
                if (!this->value(item, depth + 1))
                    return false;
            line(depth, "</array>");
            return true;
        }
        case PropertyList::Type::Dictionary: {
            const PropertyList::Dictionary &entries = *value.asDictionary();
            if (entries.isEmpty()) {
                line(depth, "<dict/>");
                return true;
            }
            line(depth, "<dict>");
            std::deque<QString> changedKeys;
            // Each key is escaped like a string and followed by its value at the same depth; the
            // first failure ends the whole write.
            for (const auto &[key, entry] : entriesAsWritten(entries, changedKeys))
                if (!element(depth + 1, "key", *key, "a dictionary key") || !this->value(*entry, depth + 1))
                    return false;
            line(depth, "</dict>");
            return true;
        }
        }
        // Reached only for a type the switch does not handle.
        return refuse(QStringLiteral("an unknown value"));
    }

    QString *m_why;
    std::string m_out;
};

// The four white-space characters XML allows.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

// tag() takes a run of these as the element name; the first other character starts the attributes
// or ends the tag.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == ':' || c == '.';
}

// Example: U+00E9 becomes 0xC3 0xA9. Callers pass only code points up to 0x10FFFF that are not
// surrogates, as reference() checks.
void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6))).append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12))).append(char(0x80 | ((c >> 6) & 0x3F))).append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)))
            .append(char(0x80 | ((c >> 12) & 0x3F)))
            .append(char(0x80 | ((c >> 6) & 0x3F)))
            .append(char(0x80 | (c & 0x3F)));
    }
}

// Decimal with an optional sign, or hexadecimal after "0x": from -2^63 to 2^64-1.
std::optional<PropertyList> parseInteger(QByteArrayView text)
{
    text = trimmed(text);
    bool negative = false;
    if (!text.isEmpty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    int base = 10;
    // A bare "0x" is not taken as a prefix: it stays base 10, and from_chars stops at the 'x',
    // failing the end check below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text = text.sliced(2);
    }
    quint64 magnitude = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // from_chars takes no sign of its own for an unsigned type and reports result_out_of_range
    // above 2^64-1; stray characters leave ptr short of the end.
    if (text.isEmpty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    if (negative) {
        // Example: "-9223372036854775808" has magnitude 2^63, the one allowed above the signed
        // maximum, and 0 - magnitude cast to qint64 gives the minimum value; "-0" gives 0.
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
        return PropertyList::fromInteger(qint64(0 - magnitude));
    }
    // Only magnitudes above 2^63-1 are kept as unsigned; smaller ones become ordinary integers.
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return PropertyList::fromUnsigned(magnitude);
    return PropertyList::fromInteger(qint64(magnitude));
}

std::optional<PropertyList> parseReal(QByteArrayView text)
{
    text = trimmed(text);
    const QByteArray lower = text.toByteArray().toLower();
    if (lower == "nan")
        return PropertyList::fromReal(std::numeric_limits<double>::quiet_NaN());
    // Compared after lower-casing, so "NaN" and "+Infinity" match as well; the Writer emits "nan",
    // "+infinity" and "-infinity".
    for (const char *form : {"inf", "infinity", "+inf", "+infinity", "-inf", "-infinity"})
        if (lower == form)
            return PropertyList::fromReal(form[0] == '-' ? -HUGE_VAL : HUGE_VAL);
    // from_chars accepts a leading minus but not a plus, so the plus is dropped here.
    if (!text.isEmpty() && text.front() == '+')
        text = text.sliced(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.isEmpty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return PropertyList::fromReal(value);
}

} // namespace

// ---------------------------------------------------------------- dates

QDateTime XmlPropertyList::parseDate(QByteArrayView text)
{
    text = trimmed(text);
    // Only UTC times ending in 'Z' are accepted; an offset such as "+01:00" fails.
    if (text.isEmpty() || text.back() != 'Z')
        return {};
    text.chop(1);
    // Year, then "-month", "-day", "Thour", ":minute", ":second", each optional
    // once the one before it is present.
    int fields[6] = {0, 1, 1, 0, 0, 0};
    const char separators[6] = {0, '-', '-', 'T', ':', ':'};
    qsizetype at = 0;
    // The loop stops once the text runs out, which makes the later fields optional; a separator
    // with too few digits after it fails the length check. Text giving only year and month gets
    // day 1 at midnight.
    for (int field = 0; field < 6 && at < text.size(); ++field) {
        if (field > 0) {
            if (text[at] != separators[field])
                return {};
            ++at;
        }
        const qsizetype digits = field == 0 ? 4 : 2;
        if (text.size() - at < digits)
            return {};
        int value = 0;
        for (qsizetype i = 0; i < digits; ++i) {
            const char c = text[at + i];
            if (c < '0' || c > '9')
                return {};
            value = value * 10 + (c - '0');
        }
        fields[field] = value;
        at += digits;
    }
    // Anything after the seconds, such as a fraction, fails.
    if (at != text.size())
        return {};
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    // QDate rejects month 13 or a day past the month's end, QTime hour 24 or second 60.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

QByteArray XmlPropertyList::formatDate(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    const qint64 ms = date.toMSecsSinceEpoch();
    // Division rounded down, not toward zero: ms = -1500 gives -1 - 1 = -2 seconds, so a time
    // before 1970 drops its milliseconds toward the earlier second, as positive times do.
    const qint64 seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    const QDateTime whole = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    const QDate day = whole.date();
    const QTime time = whole.time();
    // The XML form has exactly four year digits, so years outside 1 to 9999 give empty text, which
    // the Writer refuses.
    if (day.year() < 1 || day.year() > 9999)
        return {};
    // Twenty characters and the terminating NUL fit in 24 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", day.year(), day.month(), day.day(),
                  time.hour(), time.minute(), time.second());
    return QByteArray(text);
}

// ---------------------------------------------------------------- reading

class XmlPropertyList::Reader
{
public:
    // The Reader keeps a pointer into `bytes`, not a copy; read() builds it as a temporary, so the
    // array outlives it.
    explicit Reader(const QByteArray &bytes) : m_p(bytes.constData()), m_n(bytes.size()) {}

    // The reason is handed out only on failure; the over-limits flag is reported either way.
    std::optional<PropertyList> run(QString *why, bool *overLimits)
    {
        auto value = parse();
        if (!value && why)
            *why = m_why;
        if (overLimits)
            *overLimits = m_overLimits;
        return value;
    }

private:
    enum class Token { Start, Empty, End, Text, Eof, Error };

    // One open element: a plist frame holds its single value, an array frame its items, a
    // dictionary frame its entries and the key that waits for a value.
    struct Frame {
        enum Kind { Plist, Array, Dictionary };
        explicit Frame(Kind kind) : kind(kind) {}
        Kind kind;
        PropertyList::Array items;
        PropertyList::Dictionary entries;
        QString key;
        bool hasKey = false;
        std::optional<PropertyList> value; // the one value of a plist element
    };

    // The first reason is kept, so a later error() does not hide the cause; places that assign
    // m_why directly do replace it.
    Token error(const char *why)
    {
        if (m_why.isEmpty())
            m_why = QString::fromLatin1(why);
        return Token::Error;
    }

    bool startsWith(const char *text) const
    {
        const qsizetype length = qsizetype(std::strlen(text));
        // The length check keeps memcmp from reading past the input.
        return m_n - m_i >= length && std::memcmp(m_p + m_i, text, size_t(length)) == 0;
    }

    // Moves past `end`; false when the input ends first.
    bool skipPast(const char *end)
    {
        // When the end text is not found, m_i stays where it was and the caller reports the
        // unterminated construct.
        const char *found = static_cast<const char *>(
            memmem(m_p + m_i, size_t(m_n - m_i), end, std::strlen(end)));
        if (!found)
            return false;
        m_i = (found - m_p) + qsizetype(std::strlen(end));
        return true;
    }

    // "<!DOCTYPE …>" with an optional internal subset in brackets (skipped, never expanded).
    bool skipDoctype()
    {
        char quote = 0;
        int brackets = 0;
        // Quoted text is passed over whole, and '>' ends the type only outside brackets; in
        // <!DOCTYPE x [<!ENTITY a "b">]> the '>' after the entity is skipped, since brackets is
        // then 1.
        for (; m_i < m_n; ++m_i) {
            const char c = m_p[m_i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++m_i;
                return true;
            }
        }
        return false;
    }

    // "&…;" at m_i, appended to m_text as UTF-8.
    bool reference()
    {
        // Only the next 16 bytes are searched for ';', which bounds the name; a longer reference
        // fails. end is at least 1, since the byte at m_i is '&'.
        const qsizetype end = QByteArrayView(m_p + m_i, std::min<qsizetype>(m_n - m_i, 16)).indexOf(';');
        if (end < 0)
            return false;
        // The name lies between '&' and ';'; an empty one falls to the last branch and fails.
        const QByteArrayView name(m_p + m_i + 1, end - 1);
        m_i += end + 1;
        if (name == "lt")
            m_text.append('<');
        else if (name == "gt")
            m_text.append('>');
        else if (name == "amp")
            m_text.append('&');
        else if (name == "quot")
            m_text.append('"');
        else if (name == "apos")
            m_text.append('\'');
        else if (name.size() > 1 && name.front() == '#') {
            // Example: "&#x41;" has hex digits "41", code 0x41, appended as 'A'; "&#65;" gives the
            // same. Code 0, codes above 0x10FFFF, surrogates and an empty "&#x;" fail.
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const QByteArrayView digits = name.sliced(hex ? 2 : 1);
            quint32 code = 0;
            const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (digits.isEmpty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size()
                || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            appendUtf8(m_text, char32_t(code));
        } else {
            return false;
        }
        return true;
    }

    // The next tag or run of text; comments and processing instructions are
    // skipped, CDATA sections and references join the text around them.
    Token next()
    {
        // Text, references and CDATA collect in m_text until a tag: "a&amp;b<![CDATA[<c>]]>" gives
        // one Text token "a&b<c>".
        m_text.clear();
        bool haveText = false;
        while (m_i < m_n) {
            const char c = m_p[m_i];
            if (c == 0)
                return error("a NUL character");
            if (c == '&') {
                if (!reference())
                    return error("an unknown or invalid character reference");
                haveText = true;
                continue;
            }
            if (c != '<') {
                const qsizetype start = m_i;
                while (m_i < m_n && m_p[m_i] != '<' && m_p[m_i] != '&' && m_p[m_i] != 0)
                    ++m_i;
                m_text.append(m_p + start, m_i - start);
                haveText = true;
                continue;
            }
            if (startsWith("<!--")) {
                m_i += 4;
                if (!skipPast("-->"))
                    return error("an unterminated comment");
                continue;
            }
            if (startsWith("<![CDATA[")) {
                m_i += 9;
                const qsizetype start = m_i;
                if (!skipPast("]]>"))
                    return error("an unterminated CDATA section");
                const QByteArrayView section(m_p + start, m_i - 3 - start);
                if (section.contains('\0'))
                    return error("a NUL character");
                m_text.append(section);
                haveText = true;
                continue;
            }
            if (startsWith("<?")) {
                m_i += 2;
                if (!skipPast("?>"))
                    return error("an unterminated processing instruction");
                continue;
            }
            if (startsWith("<!DOCTYPE")) {
                if (!skipDoctype())
                    return error("an unterminated document type");
                continue;
            }
            // Text before a tag returns first without consuming the '<', so the next call reads
            // that tag.
            if (haveText)
                return Token::Text;
            return tag();
        }
        return haveText ? Token::Text : Token::Eof;
    }

    Token tag()
    {
        ++m_i; // '<'
        // A closing tag may not carry quoted attributes; one that does fails below.
        const bool closing = m_i < m_n && m_p[m_i] == '/';
        if (closing)
            ++m_i;
        const qsizetype start = m_i;
        while (m_i < m_n && isNameChar(m_p[m_i]))
            ++m_i;
        if (m_i == start)
            return error("a malformed tag");
        m_name = QByteArrayView(m_p + start, m_i - start);
        // Attributes are skipped (quoted values may hold '>').
        char quote = 0;
        for (; m_i < m_n; ++m_i) {
            const char c = m_p[m_i];
            if (c == 0)
                return error("a NUL character");
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                if (closing)
                    return error("a malformed closing tag");
                quote = c;
            } else if (c == '>') {
                // A '/' just before '>' outside quotes marks an empty element such as <true/>; on
                // a closing tag it is ignored.
                const bool empty = m_p[m_i - 1] == '/' && m_i - 1 >= start + m_name.size();
                ++m_i;
                if (closing)
                    return Token::End;
                return empty ? Token::Empty : Token::Start;
            }
        }
        return error("an unterminated tag");
    }

    // The text of a value element up to its closing tag; other elements inside are an error.
    bool content(QByteArray &text)
    {
        text.clear();
        for (;;) {
            switch (next()) {
            case Token::Text:
                text.append(m_text);
                continue;
            case Token::End:
                return true;
            case Token::Error:
                return false;
            default:
                m_why = QStringLiteral("an element inside a value");
                return false;
            }
        }
    }

    // An element's characters exactly: QString::fromUtf8 would drop a leading
    // U+FEFF, which in a string or key is a character of the value.
    static QString elementText(const QByteArray &text)
    {
        // The ConvertInitialBom flag keeps a leading U+FEFF as a character of the text, and
        // Stateless decodes each call on its own.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder(text);
    }

    std::optional<PropertyList> scalar(QByteArrayView name, const QByteArray &text)
    {
        if (name == "string")
            return PropertyList::fromString(elementText(text));
        if (name == "integer")
            return parseInteger(text);
        if (name == "real")
            return parseReal(text);
        if (name == "true" || name == "false")
            return PropertyList::fromBool(name == "true");
        if (name == "date") {
            const QDateTime date = parseDate(text);
            return date.isValid() ? std::optional(PropertyList::fromDate(date)) : std::nullopt;
        }
        if (name == "data") {
            // White space is removed first, since the Writer spreads base64 over indented lines.
            QByteArray compact = text;
            compact.removeIf([](char c) { return isSpace(c); });
            return PropertyList::fromData(QByteArray::fromBase64(compact));
        }
        // An unknown element name gives nullopt, which open reports with the name.
        return std::nullopt;
    }

    // Hands a finished value to the element around it.
    bool place(PropertyList value)
    {
        // With no frame open the value becomes the root, so a document with no plist element still
        // reads; a second root is refused.
        if (m_stack.empty()) {
            if (m_root) {
                m_why = QStringLiteral("more than one top-level value");
                return false;
            }
            m_root = std::move(value);
            return true;
        }
        Frame &top = m_stack.back();
        switch (top.kind) {
        case Frame::Array:
            top.items.append(std::move(value));
            return true;
        case Frame::Dictionary:
            // Each dictionary value must follow a key; placing it clears hasKey for the next pair.
            if (!top.hasKey) {
                m_why = QStringLiteral("a dictionary value without a key");
                return false;
            }
            top.entries.insert(top.key, std::move(value));
            top.hasKey = false;
            return true;
        case Frame::Plist:
            if (top.value) {
                m_why = QStringLiteral("more than one top-level value");
                return false;
            }
            top.value = std::move(value);
            return true;
        }
        return false;
    }

    bool open(QByteArrayView name, bool empty)
    {
        // plist is accepted once only, as the outermost element and before any value; <plist/>
        // opens and closes at once and fails as an empty plist element.
        if (name == "plist") {
            if (!m_stack.empty() || m_root || m_sawPlist) {
                m_why = QStringLiteral("a misplaced plist element");
                return false;
            }
            m_sawPlist = true;
            m_stack.emplace_back(Frame::Plist);
            return !empty || close(name);
        }
        // Every other element, key included, counts toward maxNodes, and exceeding it also sets
        // the over-limits flag.
        if (++m_nodes > PropertyList::maxNodes) {
            m_why = QStringLiteral("too many values");
            m_overLimits = true;
            return false;
        }
        if (name == "array" || name == "dict") {
            const Frame::Kind kind = name == "array" ? Frame::Array : Frame::Dictionary;
            if (empty)
                return place(kind == Frame::Array ? PropertyList::fromArray({}) : PropertyList::fromDictionary({}));
            // Only non-empty arrays and dictionaries count toward depth, the outermost being 1;
            // empty ones are placed at once and never open a frame.
            if (++m_depth > PropertyList::maxDepth + 1) {
                m_why = QStringLiteral("nesting too deep");
                m_overLimits = true;
                return false;
            }
            m_stack.emplace_back(kind);
            return true;
        }
        QByteArray text;
        // content reads through to the closing tag, which must carry this element's own name; an
        // empty element reads as empty text.
        if (!empty) {
            if (!content(text))
                return false;
            if (m_name != name) {
                m_why = QStringLiteral("mismatched closing tag");
                return false;
            }
        }
        // A key needs an open dictionary with no key already waiting; <key/> gives an empty key.
        if (name == "key") {
            if (m_stack.empty() || m_stack.back().kind != Frame::Dictionary || m_stack.back().hasKey) {
                m_why = QStringLiteral("a misplaced key");
                return false;
            }
            m_stack.back().key = elementText(text);
            m_stack.back().hasKey = true;
            return true;
        }
        auto value = scalar(name, text);
        if (!value) {
            m_why = QStringLiteral("an unknown element or malformed %1").arg(QString::fromLatin1(name));
            return false;
        }
        return place(std::move(*value));
    }

    bool close(QByteArrayView name)
    {
        if (m_stack.empty()) {
            m_why = QStringLiteral("a closing tag without an opening one");
            return false;
        }
        // The frame is taken from the top but popped only once the closing name matches.
        Frame top = std::move(m_stack.back());
        const char *expected = top.kind == Frame::Plist ? "plist" : top.kind == Frame::Array ? "array" : "dict";
        if (name != expected) {
            m_why = QStringLiteral("mismatched closing tag");
            return false;
        }
        m_stack.pop_back();
        switch (top.kind) {
        case Frame::Plist:
            // A plist element with no value inside is refused.
            if (!top.value) {
                m_why = QStringLiteral("an empty plist element");
                return false;
            }
            return place(std::move(*top.value));
        case Frame::Array:
            --m_depth;
            return place(PropertyList::fromArray(top.items));
        case Frame::Dictionary:
            --m_depth;
            if (top.hasKey) {
                m_why = QStringLiteral("a dictionary key without a value");
                return false;
            }
            // A UID is written as a dictionary with the one key "CF$UID".
            if (top.entries.size() == 1 && top.entries.cbegin().key() == u"CF$UID"
                && top.entries.cbegin().value().isInteger())
                return place(PropertyList::fromUid(top.entries.cbegin().value().toUnsigned()));
            return place(PropertyList::fromDictionary(top.entries));
        }
        return false;
    }

    std::optional<PropertyList> parse()
    {
        // A UTF-8 byte-order mark is skipped only at the very start.
        if (startsWith("\xEF\xBB\xBF"))
            m_i += 3;
        for (;;) {
            const Token token = next();
            switch (token) {
            case Token::Error:
                return std::nullopt;
            case Token::Text:
                // Stray text between elements is ignored, as other readers do;
                // outside every element only white space may stand.
                if (m_stack.empty() && !trimmed(m_text).isEmpty()) {
                    m_why = QStringLiteral("text outside the plist element");
                    return std::nullopt;
                }
                continue;
            case Token::Start:
            case Token::Empty: {
                const QByteArray name = m_name.toByteArray();
                if (!open(name, token == Token::Empty))
                    return std::nullopt;
                continue;
            }
            case Token::End:
                if (!close(m_name))
                    return std::nullopt;
                continue;
            case Token::Eof:
                // At the end every frame must be closed and a root present.
                if (!m_stack.empty() || !m_root) {
                    m_why = QStringLiteral("the property list ends early");
                    return std::nullopt;
                }
                return m_root;
            }
        }
    }

    // m_p and m_n describe the caller's bytes; m_name is a view into them, valid until the next
    // tag is read.
    const char *m_p;
    qsizetype m_n;
    qsizetype m_i = 0;
    QByteArrayView m_name;
    QByteArray m_text;
    QString m_why;
    std::vector<Frame> m_stack;
    std::optional<PropertyList> m_root;
    bool m_sawPlist = false;
    bool m_overLimits = false;
    // m_depth counts open non-empty containers and m_nodes every element except plist, for the
    // limits in open.
    int m_depth = 0;
    qint64 m_nodes = 0;
};

std::optional<QByteArray> XmlPropertyList::write(const PropertyList &value, QString *why)
{
    // A local string receives the reason when the caller passes no `why`, so the Writer can always
    // store one.
    QString reason;
    return Writer(why ? why : &reason).run(value);
}

// Parses the whole input; on failure gives nullopt, with the reason in *why and the over-limits
// flag in *overLimits when they are given.
std::optional<PropertyList> XmlPropertyList::read(const QByteArray &bytes, QString *why, bool *overLimits)
{
    return Reader(bytes).run(why, overLimits);
}

} // namespace orvane::platform
