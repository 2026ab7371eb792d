#pragma once
// printf-style formatting for log lines, descriptions and small texts:
//   formatString(u"Failed to open %@. Error #%d."_s, {path, status})
// Conversions: %@ (any argument's description), %d %i %u %o %x %X %c %C %s %p %%,
// %f %F %e %E %g %G, with flags (- + space # 0 '), width, precision, the length
// modifiers hh h l ll q z j t L, and positions ("%2$@"). Numbers always use the C
// locale. A missing argument prints nothing; an unknown conversion is copied as is.
#include "platform/foundation/Range.h"

#include <QString>
#include <QVariant>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <variant>
#include <vector>

namespace orvane::platform {

class IndexSet;

/// One argument of formatString: a number, a text, a pointer or any QVariant.
class FormatArg {
public:
    FormatArg() = default;
    template <std::integral T>
    FormatArg(T value)
    {
        if constexpr (std::is_signed_v<T> || std::is_same_v<T, bool>)
            m_value.emplace<int64_t>(static_cast<int64_t>(value));
        else
            m_value.emplace<uint64_t>(static_cast<uint64_t>(value));
    }
    template <typename T>
        requires std::is_enum_v<T>
    FormatArg(T value) : FormatArg(static_cast<std::underlying_type_t<T>>(value))
    {
    }
    FormatArg(double value) : m_value(std::in_place_type<double>, value) {}
    FormatArg(float value) : m_value(std::in_place_type<double>, value), m_isFloat(true) {}
    FormatArg(QChar value) : m_value(std::in_place_type<uint64_t>, value.unicode()) {}
    FormatArg(const QString &value) : m_value(std::in_place_type<QString>, value) {}
    FormatArg(QLatin1String value) : m_value(std::in_place_type<QString>, value) {}
    FormatArg(QStringView value) : m_value(std::in_place_type<QString>, value.toString()) {}
    /// UTF-8 text; a null pointer prints "(null)".
    FormatArg(const char *value)
        : m_value(std::in_place_type<QString>, value ? QString::fromUtf8(value) : QString())
    {
    }
    FormatArg(const void *value) : m_value(std::in_place_type<const void *>, value) {}
    FormatArg(std::nullptr_t) : m_value(std::in_place_type<const void *>, nullptr) {}
    FormatArg(const QVariant &value) : m_value(std::in_place_type<QVariant>, value) {}
    FormatArg(const QByteArray &value) : m_value(std::in_place_type<QVariant>, value) {}
    FormatArg(const QStringList &value) : m_value(std::in_place_type<QVariant>, value) {}
    FormatArg(const QVariantList &value) : m_value(std::in_place_type<QVariant>, value) {}
    FormatArg(const QVariantMap &value) : m_value(std::in_place_type<QVariant>, value) {}
    FormatArg(Range value) : m_value(std::in_place_type<QString>, rangeDescription(value)) {}
    FormatArg(const IndexSet &value);

    /// The text %@ prints: strings as they are ("(null)" for a null string),
    /// numbers in their shortest form, collections in the platform's old-style
    /// description, ranges as "{location, length}".
    QString description() const;

    static QString rangeDescription(Range range);

private:
    friend class Formatter;
    // monostate: absent; int64/uint64/double: numbers; QString: text;
    // const void*: a pointer; QVariant: any other object.
    std::variant<std::monostate, int64_t, uint64_t, double, QString, const void *, QVariant> m_value;
    bool m_isFloat = false;
};

/// Formats `format` with `args`; see the top of this file.
QString formatString(const QString &format, std::initializer_list<FormatArg> args);
QString formatString(const QString &format, const std::vector<FormatArg> &args);

/// The description of any QVariant, as %@ prints it.
QString variantDescription(const QVariant &value);

} // namespace orvane::platform
