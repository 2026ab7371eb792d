/*
 * Converts typing attributes to and from a QVariantMap for the settings. Five attributes (font,
 * three colours and shadow) are kept as keyed-archive data of one class each, and on the way back
 * each is checked to hold that kind. Other attributes pass through as plain property-list values,
 * and any that fit neither path are left out with a log line. Storing requires a font, while
 * reading always yields one, using the given fallback. Colours can also be archived alone, and
 * `generalFont` supplies the system's general font as a default.
 */
#include "SettingsArchive.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextAttributeCoding.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <array>

namespace orvane {

using platform::AttributeValue;
namespace AttributeName = platform::AttributeName;

namespace {

// Picks both the archive class of an archived entry and the value kind it must hold; `className`
// and `holdsKind` switch on it.
enum class Kind { Font, Color, Shadow };

/// The typing attributes kept archived, with the class each one is archived as.
struct ArchivedEntry {
    const QString &name;
    Kind kind;
};

const std::array<ArchivedEntry, 5> &archivedEntries()
{
    // A function-local static is built on first use, so the table never depends on the order in
    // which it and the AttributeName strings it refers to are initialised.
    static const std::array<ArchivedEntry, 5> entries{{
        {AttributeName::Font, Kind::Font},
        {AttributeName::ForegroundColor, Kind::Color},
        {AttributeName::UnderlineColor, Kind::Color},
        {AttributeName::StrikethroughColor, Kind::Color},
        {AttributeName::Shadow, Kind::Shadow},
    }};
    return entries;
}

// A null result means the attribute is stored as a plain value rather than archived.
const ArchivedEntry *archivedEntry(const QString &name)
{
    for (const ArchivedEntry &entry : archivedEntries()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// Shadow leaves the switch and shares the final return.
QString className(Kind kind)
{
    switch (kind) {
    case Kind::Font:
        return QStringLiteral("NSFont");
    case Kind::Color:
        return QStringLiteral("NSColor");
    case Kind::Shadow:
        break;
    }
    return QStringLiteral("NSShadow");
}

bool holdsKind(const AttributeValue &value, Kind kind)
{
    switch (kind) {
    case Kind::Font:
        return value.font() != nullptr;
    case Kind::Color:
        return value.color() != nullptr;
    case Kind::Shadow:
        break;
    }
    return value.shadow() != nullptr;
}

QByteArray archived(const AttributeValue &value)
{
    return platform::KeyedArchiver::archivedData(platform::TextAttributeCoding::toArchiveValue(value));
}

std::optional<AttributeValue> unarchived(const QByteArray &data, Kind kind)
{
    if (data.isEmpty())
        return std::nullopt;
    // Decoding is limited to the one class of the expected kind, and the result is still checked
    // to hold that kind. For example, a colour archive found under the font key gives nullopt.
    platform::TextAttributeCoding::registerClasses();
    const platform::ArchiveValue root =
        platform::KeyedUnarchiver::unarchivedObjectOfClasses({className(kind)}, data);
    std::optional<AttributeValue> value = platform::TextAttributeCoding::fromArchiveValue(root);
    if (!value || !holdsKind(*value, kind))
        return std::nullopt;
    return value;
}

/// A plain typing attribute as a property-list value; invalid for other kinds.
QVariant plainValue(const AttributeValue &value)
{
    if (const bool *b = value.get<bool>())
        return *b;
    if (const int64_t *i = value.get<int64_t>())
        return static_cast<qint64>(*i);
    if (const double *d = value.get<double>())
        return *d;
    if (const QString *s = value.get<QString>())
        return s->isNull() ? QStringLiteral("") : *s;
    if (const QByteArray *data = value.get<QByteArray>())
        return data->isNull() ? QByteArray("") : *data;
    // Any other kind, such as a font or colour under a key outside the archived entries, gives an
    // invalid variant, which the caller logs and leaves out.
    return {};
}

std::optional<AttributeValue> attributeFromPlain(const QVariant &value)
{
    // All integer types are read as int64_t and both floating types as double, matching the kinds
    // plainValue writes.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return AttributeValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return AttributeValue(static_cast<int64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return AttributeValue(value.toDouble());
    case QMetaType::QString:
        return AttributeValue(value.toString());
    case QMetaType::QByteArray:
        return AttributeValue(value.toByteArray());
    default:
        return std::nullopt;
    }
}

} // namespace

QByteArray SettingsArchive::archivedColor(const platform::Color &color)
{
    return archived(AttributeValue(color));
}

std::optional<platform::Color> SettingsArchive::colorFromArchive(const QByteArray &data)
{
    const std::optional<AttributeValue> value = unarchived(data, Kind::Color);
    // The kind check in `unarchived` ensures that color() is non-null here.
    return value ? std::optional<platform::Color>(*value->color()) : std::nullopt;
}

std::optional<QVariantMap> SettingsArchive::storedTypingAttributes(const platform::Attributes &attributes)
{
    QVariantMap stored;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        // Null values are dropped without the log line that unstorable values get.
        if (it.value().isNull())
            continue;
        QVariant value;
        if (const ArchivedEntry *entry = archivedEntry(it.key())) {
            if (holdsKind(it.value(), entry->kind))
                value = archived(it.value());
            // A value of the wrong kind for its key leaves `value` invalid, whose byte array is
            // empty. That case and an empty archive both end up logged and left out.
            if (value.toByteArray().isEmpty())
                value = QVariant();
        } else {
            value = plainValue(it.value());
        }
        if (value.isValid())
            stored.insert(it.key(), value);
        else
            OV_LOG(QStringLiteral("The typing attribute '%1' cannot be kept in the settings; it is left out.")
                       .arg(it.key()));
    }
    // Without a font the whole set is refused; for example, {ForegroundColor} alone returns
    // nullopt and nothing is stored.
    if (!stored.contains(AttributeName::Font)) {
        OV_LOG(QStringLiteral("Typing attributes without a font are not stored."));
        return std::nullopt;
    }
    return stored;
}

platform::Attributes SettingsArchive::typingAttributesFromStored(const QVariantMap &stored,
                                                                 const platform::FontDescriptor &fallbackFont)
{
    platform::Attributes attributes;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        std::optional<AttributeValue> value;
        if (const ArchivedEntry *entry = archivedEntry(it.key())) {
            // An archived key holding anything but data, such as a string, is skipped.
            if (it.value().metaType().id() == QMetaType::QByteArray)
                value = unarchived(it.value().toByteArray(), entry->kind);
        } else {
            value = attributeFromPlain(it.value());
        }
        if (value)
            attributes.insert(it.key(), *value);
    }
    // A missing or undecodable font is replaced by the fallback, so the result always has a font.
    if (!attributes.contains(AttributeName::Font))
        attributes.insert(AttributeName::Font, fallbackFont);
    return attributes;
}

platform::FontDescriptor SettingsArchive::generalFont()
{
    // The system font is only asked for when a GUI application exists, since QFontDatabase needs
    // one. A non-positive point size (a pixel-sized font) becomes 12, and no GUI application or an
    // empty family gives Sans Serif at 12 points.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
        if (!font.family().isEmpty())
            return platform::FontDescriptor(font.family(), size);
    }
    return platform::FontDescriptor(QStringLiteral("Sans Serif"), 12.0);
}

} // namespace orvane
