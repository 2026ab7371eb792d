/*
 * Implements AttributeValue's numeric conversions, text access and equality, and
 * describeAttributes for logging. Numbers are stored as bool, int64_t or double and convert among
 * each other; other alternatives are only returned as themselves.
 */
#include "AttributeValue.h"

#include "TextAttachment.h"

#include <QStringList>

namespace orvane::platform {

// A null attachment pointer leaves the value empty, so isNull() is true rather than holding a null
// shared_ptr.
AttributeValue::AttributeValue(std::shared_ptr<TextAttachment> v)
{
    if (v)
        m_value = std::move(v);
}

bool AttributeValue::isNumber() const
{
    return std::holds_alternative<bool>(m_value) || std::holds_alternative<int64_t>(m_value)
        || std::holds_alternative<double>(m_value);
}

int64_t AttributeValue::toInt(int64_t fallback) const
{
    if (const bool *b = get<bool>())
        return *b ? 1 : 0;
    if (const int64_t *i = get<int64_t>())
        return *i;
    // The bounds sit just inside the int64_t range (about ±9.22e18), and NaN fails both
    // comparisons; 3.9 gives 3 and -3.9 gives -3.
    if (const double *d = get<double>()) {
        // Out-of-range doubles (and NaN) have no integer value.
        if (*d >= -9.2e18 && *d <= 9.2e18)
            return int64_t(*d);
    }
    return fallback;
}

double AttributeValue::toDouble(double fallback) const
{
    if (const bool *b = get<bool>())
        return *b ? 1.0 : 0.0;
    if (const int64_t *i = get<int64_t>())
        return double(*i);
    if (const double *d = get<double>())
        return *d;
    return fallback;
}

bool AttributeValue::toBool(bool fallback) const
{
    if (!isNumber())
        return fallback;
    // Doubles are tested directly so 0.5 counts as true; going through toInt() would truncate it
    // to 0 and give false.
    if (const double *d = get<double>())
        return *d != 0.0;
    return toInt() != 0;
}

QString AttributeValue::toString() const
{
    if (const QString *s = get<QString>())
        return *s;
    if (const QUrl *u = get<QUrl>())
        return u->toString();
    return QString();
}

std::shared_ptr<TextAttachment> AttributeValue::attachment() const
{
    const auto *a = get<std::shared_ptr<TextAttachment>>();
    return a ? *a : nullptr;
}

bool operator==(const AttributeValue &a, const AttributeValue &b)
{
    // Mixed numbers compare as doubles when either side is a double, so the integer 1 equals 1.0;
    // otherwise as integers, so true equals the integer 1.
    if (a.isNumber() && b.isNumber()) {
        if (std::holds_alternative<double>(a.m_value) || std::holds_alternative<double>(b.m_value))
            return a.toDouble() == b.toDouble();
        return a.toInt() == b.toInt();
    }
    // Variant equality needs the same alternative and equal contents; for attachments this
    // compares the shared_ptr, which is pointer identity.
    return a.m_value == b.m_value;
}

QString describeAttributes(const Attributes &attributes)
{
    QStringList parts;
    // QMap iterates in key order, so the same dictionary always gives the same line.
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const AttributeValue &v = it.value();
        QString text;
        if (v.isNumber())
            text = QString::number(v.toDouble());
        else if (v.get<QString>() || v.get<QUrl>())
            text = QLatin1Char('"') + v.toString() + QLatin1Char('"');
        else if (const Color *c = v.color())
            text = c->description();
        else if (const FontDescriptor *f = v.font())
            text = f->description();
        else if (const ParagraphStyle *p = v.paragraphStyle())
            text = QStringLiteral("paragraph style alignment=%1 lists=%2")
                       .arg(int(p->alignment)).arg(p->textLists.size());
        else if (v.shadow())
            text = QStringLiteral("shadow");
        else if (auto att = v.attachment())
            text = QStringLiteral("%1 %2").arg(att->className())
                       .arg(quintptr(att.get()), 0, 16);
        else
            text = QStringLiteral("value");
        parts << it.key() + QStringLiteral(" = ") + text;
    }
    return QLatin1Char('{') + parts.join(QStringLiteral("; ")) + QLatin1Char('}');
}

} // namespace orvane::platform
