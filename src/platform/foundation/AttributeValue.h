#pragma once
// The value of one text attribute, and the attribute dictionary of a text run.
// Attribute names are the platform's public names ("NSFont", "NSColor", …); the
// application adds its own names with plain values (bool, integer, double, string).
#include "Color.h"
#include "FontDescriptor.h"
#include "ParagraphStyle.h"
#include "Shadow.h"

#include <QByteArray>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace orvane::platform {

class TextAttachment;

/// The platform's public attribute names.
namespace AttributeName {
inline const QString Font = QStringLiteral("NSFont");
inline const QString ForegroundColor = QStringLiteral("NSColor");
inline const QString BackgroundColor = QStringLiteral("NSBackgroundColor");
inline const QString ParagraphStyle = QStringLiteral("NSParagraphStyle");
inline const QString Underline = QStringLiteral("NSUnderline");
inline const QString Strikethrough = QStringLiteral("NSStrikethrough");
inline const QString Shadow = QStringLiteral("NSShadow");
inline const QString Attachment = QStringLiteral("NSAttachment");
inline const QString Link = QStringLiteral("NSLink");
inline const QString UnderlineColor = QStringLiteral("NSUnderlineColor");
inline const QString StrikethroughColor = QStringLiteral("NSStrikethroughColor");
inline const QString BaselineOffset = QStringLiteral("NSBaselineOffset");
inline const QString Kern = QStringLiteral("NSKern");
inline const QString Superscript = QStringLiteral("NSSuperScript");
inline const QString Obliqueness = QStringLiteral("NSObliqueness");
inline const QString Expansion = QStringLiteral("NSExpansion");
inline const QString StrokeWidth = QStringLiteral("NSStrokeWidth");
inline const QString StrokeColor = QStringLiteral("NSStrokeColor");
} // namespace AttributeName

/// Underline and strikethrough styles (the attribute holds an integer).
enum UnderlineStyle : int64_t { UnderlineStyleNone = 0, UnderlineStyleSingle = 1, UnderlineStyleThick = 2,
                                UnderlineStyleDouble = 9 };

class AttributeValue {
public:
    using Variant = std::variant<std::monostate, bool, int64_t, double, QString, QUrl, QByteArray, QSizeF,
                                 Color, FontDescriptor, ParagraphStyle, Shadow,
                                 std::shared_ptr<TextAttachment>>;

    /// No value (what a query answers for an absent attribute).
    AttributeValue() = default;
    AttributeValue(bool v) : m_value(v) {}
    AttributeValue(int v) : m_value(int64_t(v)) {}
    AttributeValue(int64_t v) : m_value(v) {}
    AttributeValue(double v) : m_value(v) {}
    AttributeValue(const char *v) : m_value(QString::fromUtf8(v)) {}
    AttributeValue(QString v) : m_value(std::move(v)) {}
    AttributeValue(QUrl v) : m_value(std::move(v)) {}
    AttributeValue(QByteArray v) : m_value(std::move(v)) {}
    AttributeValue(QSizeF v) : m_value(v) {}
    AttributeValue(Color v) : m_value(std::move(v)) {}
    AttributeValue(FontDescriptor v) : m_value(std::move(v)) {}
    AttributeValue(orvane::platform::ParagraphStyle v) : m_value(std::move(v)) {}
    AttributeValue(orvane::platform::Shadow v) : m_value(std::move(v)) {}
    AttributeValue(std::shared_ptr<TextAttachment> v);
    template <class T, class = std::enable_if_t<std::is_base_of_v<TextAttachment, T>>>
    AttributeValue(std::shared_ptr<T> v) : AttributeValue(std::shared_ptr<TextAttachment>(std::move(v)))
    {
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    /// True for booleans, integers and doubles (the platform's numbers).
    bool isNumber() const;

    /// The value as T, or null when it holds another type. The pointer points into
    /// this object; on a temporary (an attribute just looked up) the value comes
    /// back as a copy instead, so no pointer can outlive the object it points into.
    template <class T> const T *get() const & { return std::get_if<T>(&m_value); }
    template <class T> std::optional<T> get() const &&
    {
        if (const T *value = std::get_if<T>(&m_value))
            return *value;
        return std::nullopt;
    }

    /// Numbers as integer (doubles truncated, booleans 0/1); `fallback` otherwise.
    int64_t toInt(int64_t fallback = 0) const;
    double toDouble(double fallback = 0.0) const;
    bool toBool(bool fallback = false) const;
    /// A string, or a link's text; empty otherwise.
    QString toString() const;
    /// The typed getters, as get<T>(): a pointer into an object that stays, a copy from a temporary.
    const Color *color() const & { return get<Color>(); }
    std::optional<Color> color() const && { return std::move(*this).get<Color>(); }
    const FontDescriptor *font() const & { return get<FontDescriptor>(); }
    std::optional<FontDescriptor> font() const && { return std::move(*this).get<FontDescriptor>(); }
    const orvane::platform::ParagraphStyle *paragraphStyle() const & { return get<orvane::platform::ParagraphStyle>(); }
    std::optional<orvane::platform::ParagraphStyle> paragraphStyle() const &&
    {
        return std::move(*this).get<orvane::platform::ParagraphStyle>();
    }
    const orvane::platform::Shadow *shadow() const & { return get<orvane::platform::Shadow>(); }
    std::optional<orvane::platform::Shadow> shadow() const && { return std::move(*this).get<orvane::platform::Shadow>(); }
    /// The attachment object, or null.
    std::shared_ptr<TextAttachment> attachment() const;

    const Variant &variant() const & { return m_value; }
    Variant variant() const && { return m_value; }

    /// Numbers compare by value across bool/integer/double, attachments by identity,
    /// everything else by value.
    friend bool operator==(const AttributeValue &a, const AttributeValue &b);

private:
    Variant m_value;
};

/// The attributes of a run, by name. Copies are cheap (implicitly shared).
using Attributes = QMap<QString, AttributeValue>;

/// One line describing a dictionary, for logs and test failures.
QString describeAttributes(const Attributes &attributes);

} // namespace orvane::platform
