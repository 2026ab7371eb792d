/*
 * Converts text attribute values to and from keyed-archive values, using one small Coding subclass
 * per kind of value (colour, font, tab, paragraph style, shadow, size, URL). Each subclass holds a
 * `value` field and writes or reads it under fixed keys. toArchiveValue wraps a value in a fresh
 * coder. On decoding, the unarchiver builds coders through the factories that registerClasses
 * installs in CodingRegistry, and fromArchiveValue takes the value back out through the
 * AttributeCoder interface. Decoders reject non-finite numbers and out-of-range sizes, and clamp
 * or default enumerations, returning false rather than building a damaged value.
 */
#include "TextAttributeCoding.h"

#include "AttributedStringCoding.h"
#include "CodingRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "TextAttachment.h"
#include "TextList.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace orvane::platform {

namespace {

// Root of every class chain registered below; each chain lists a class name before its
// superclasses and ends here.
const QString NSObject = QStringLiteral("NSObject");

// Rejects NaN and both infinities; decoded doubles pass through it before they are stored.
bool finite(double v) { return std::isfinite(v); }

QByteArray shortest(double v)
{
    // The comparison is true for both zeros, so -0.0 is written as 0 rather than "-0".
    // FloatingPointShortest gives the fewest digits that read back as the same double, so 0.1 is
    // written as "0.1" rather than a 17-digit expansion.
    return QByteArray::number(v == 0.0 ? 0.0 : v, 'g', QLocale::FloatingPointShortest);
}

/// "0.5 1 0\0" → {0.5, 1, 0}; none when a component is not a finite number.
std::optional<QList<double>> parseComponents(QByteArray bytes)
{
    // Everything from the first NUL on is ignored, so the trailing NUL the encoder appends never
    // reaches the number parser.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    QList<double> out;
    // simplified() turns runs of whitespace, including tabs and newlines, into single spaces and
    // trims both ends, so "0.5  1\t0" splits into three parts.
    for (const QByteArray &part : bytes.simplified().split(' ')) {
        if (part.isEmpty())
            continue;
        bool ok = false;
        const double v = part.toDouble(&ok);
        // At most five components are accepted, and the colour decoders narrow that to 3–4 for RGB
        // or 1–2 for white. A single bad or excess part fails the whole string rather than being
        // skipped.
        if (!ok || !finite(v) || out.size() >= 5)
            return std::nullopt;
        out.append(v);
    }
    return out;
}

/// A coder whose decoded object is one attribute value: telling them apart
/// takes one cast instead of one per kind (a document holds many of them).
class AttributeCoder : public Coding {
public:
    // fromArchiveValue reaches the value of every non-attachment object through this one call, so
    // each wrapper coder that yields an attribute value must derive from this class.
    virtual AttributeValue attributeValue() const = 0;
};

class ColorCoder : public AttributeCoder {
public:
    Color value;
    AttributeValue attributeValue() const override { return AttributeValue(value); }
    QString className() const override { return QStringLiteral("NSColor"); }

    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        // The index in this list plus one is the NSColorSpace number, so this order must match the
        // 1–4 numbering that initWithCoder reads.
        static const QStringList spaces{Color::CalibratedRGBColorSpace, Color::DeviceRGBColorSpace,
                                        Color::CalibratedWhiteColorSpace, Color::DeviceWhiteColorSpace};
        const qsizetype space = spaces.indexOf(value.colorSpaceName());
        const bool white = value.isWhiteSpace();
        // A colour-space name missing from the list is written as 1, calibrated RGB.
        coder.encodeInteger(space < 0 ? 1 : space + 1, QStringLiteral("NSColorSpace"));
        // A white colour writes only its red component. An opaque RGB colour (1, 0.5, 0) becomes
        // "1 0.5 0", and the same colour with alpha 0.5 becomes "1 0.5 0 0.5".
        QByteArray text = white ? shortest(value.red())
                                : shortest(value.red()) + ' ' + shortest(value.green()) + ' ' + shortest(value.blue());
        // Alpha is omitted only when it is exactly 1, and both decoders default a missing alpha to
        // 1.0, so opaque colours round-trip.
        if (value.alpha() != 1.0)
            text += ' ' + shortest(value.alpha());
        text += '\0';
        coder.encodeData(text, white ? QStringLiteral("NSWhite") : QStringLiteral("NSRGB"));
    }

    bool initWithCoder(KeyedUnarchiver &coder) override
    {
        // Spaces 1 and 2 read NSRGB and spaces 3 and 4 read NSWhite; any other number fails the
        // colour.
        const qint64 space = coder.decodeInteger(QStringLiteral("NSColorSpace"));
        if (space == 1 || space == 2) {
            const auto c = parseComponents(coder.decodeData(QStringLiteral("NSRGB")));
            if (!c || c->size() < 3 || c->size() > 4)
                return false;
            value = Color::rgb(c->at(0), c->at(1), c->at(2), c->size() > 3 ? c->at(3) : 1.0,
                               space == 1 ? Color::CalibratedRGBColorSpace : Color::DeviceRGBColorSpace);
            return true;
        }
        if (space == 3 || space == 4) {
            const auto c = parseComponents(coder.decodeData(QStringLiteral("NSWhite")));
            if (!c || c->size() < 1 || c->size() > 2)
                return false;
            value = Color::white(c->at(0), c->size() > 1 ? c->at(1) : 1.0,
                                 space == 3 ? Color::CalibratedWhiteColorSpace : Color::DeviceWhiteColorSpace);
            return true;
        }
        return false;
    }
};

class FontCoder : public AttributeCoder {
public:
    FontDescriptor value;
    AttributeValue attributeValue() const override { return AttributeValue(value); }
    QString className() const override { return QStringLiteral("NSFont"); }

    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        // A null family is written as an empty string because initWithCoder treats a null NSName
        // as damage.
        coder.encodeString(value.family().isNull() ? QStringLiteral("") : value.family(), QStringLiteral("NSName"));
        coder.encodeDouble(value.pointSize(), QStringLiteral("NSSize"));
        // Face, traits and weight are written only when they differ from the defaults, so a plain
        // font carries just NSName and NSSize.
        if (!value.face().isEmpty())
            coder.encodeString(value.face(), QStringLiteral("OVFace"));
        if (value.traits() != 0)
            coder.encodeInteger(value.traits(), QStringLiteral("OVTraits"));
        if (value.weight() != FontDescriptor::NormalWeight)
            coder.encodeInteger(value.weight(), QStringLiteral("OVWeight"));
    }

    bool initWithCoder(KeyedUnarchiver &coder) override
    {
        const QString family = coder.decodeString(QStringLiteral("NSName"));
        const double size = coder.decodeDouble(QStringLiteral("NSSize"));
        // A size the layout could not handle is damage, not a font.
        if (family.isNull() || !finite(size) || size < 0.0 || size > 16384.0)
            return false;
        value = FontDescriptor(family, size);
        value.setFace(coder.decodeString(QStringLiteral("OVFace")));
        // Only the italic and bold bits survive, so a stored mask of 7 becomes 3 and unknown bits
        // are dropped.
        value.setTraits(uint32_t(coder.decodeInteger(QStringLiteral("OVTraits")))
                        & (FontDescriptor::Italic | FontDescriptor::Bold));
        // The weight is set only when stored; otherwise the descriptor keeps its default. A stored
        // value outside 1–1000 is clamped, so 5000 becomes 1000.
        if (coder.containsValueForKey(QStringLiteral("OVWeight")))
            value.setWeight(int(std::clamp<qint64>(coder.decodeInteger(QStringLiteral("OVWeight")), 1, 1000)));
        return true;
    }
};

class TextTabCoder : public Coding {
public:
    TextTab value;
    QString className() const override { return QStringLiteral("NSTextTab"); }

    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeDouble(value.location, QStringLiteral("NSLocation"));
        if (value.alignment != TextAlignment::Left)
            coder.encodeInteger(qint64(value.alignment), QStringLiteral("NSTextAlignment"));
    }

    bool initWithCoder(KeyedUnarchiver &coder) override
    {
        value.location = coder.decodeDouble(QStringLiteral("NSLocation"));
        const qint64 alignment = coder.decodeInteger(QStringLiteral("NSTextAlignment"));
        // Alignment numbers outside 0–4 fall back to Left, the same value the encoder leaves out.
        value.alignment = alignment >= 0 && alignment <= 4 ? TextAlignment(alignment) : TextAlignment::Left;
        // Only a non-finite location fails the tab; a bad alignment is replaced rather than
        // rejected.
        return finite(value.location);
    }
};

// Pairs an archive key with a ParagraphStyle member pointer so that the encoder and decoder walk
// one shared table.
struct DoubleField {
    const char *key;
    double ParagraphStyle::*field;
};

// A row added here is both written and read, since encodeWithCoder and initWithCoder both loop
// over this table.
const DoubleField paragraphDoubles[] = {
    {"NSLineSpacing", &ParagraphStyle::lineSpacing},
    {"NSParagraphSpacing", &ParagraphStyle::paragraphSpacing},
    {"NSParagraphSpacingBefore", &ParagraphStyle::paragraphSpacingBefore},
    {"NSHeadIndent", &ParagraphStyle::headIndent},
    {"NSTailIndent", &ParagraphStyle::tailIndent},
    {"NSFirstLineHeadIndent", &ParagraphStyle::firstLineHeadIndent},
    {"NSLineHeightMultiple", &ParagraphStyle::lineHeightMultiple},
    {"NSMinLineHeight", &ParagraphStyle::minimumLineHeight},
    {"NSMaxLineHeight", &ParagraphStyle::maximumLineHeight},
    {"NSDefaultTabInterval", &ParagraphStyle::defaultTabInterval},
};

class ParagraphStyleCoder : public AttributeCoder {
public:
    // Keeps the class name it was created under, so a style decoded as NSMutableParagraphStyle is
    // written back under that name.
    explicit ParagraphStyleCoder(QString name = QStringLiteral("NSParagraphStyle")) : m_name(std::move(name)) {}
    ParagraphStyle value;
    AttributeValue attributeValue() const override { return AttributeValue(value); }
    QString className() const override { return m_name; }

    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeInteger(qint64(value.alignment), QStringLiteral("NSAlignment"));
        // Default tab stops are written as a null object rather than an array. initWithCoder then
        // sees a non-array and keeps the defaults of a fresh ParagraphStyle.
        if (value.tabStops == ParagraphStyle::defaultTabStops()) {
            coder.encodeObject(ArchiveValue(), QStringLiteral("NSTabStops"));
        } else {
            ArchiveValue::Array tabs;
            for (const TextTab &tab : value.tabStops) {
                // Each tab gets its own TextTabCoder, since TextTab is not itself a Coding object.
                auto coded = std::make_shared<TextTabCoder>();
                coded->value = tab;
                tabs.append(ArchiveValue::fromObject(coded));
            }
            coder.encodeObject(ArchiveValue::fromArray(tabs), QStringLiteral("NSTabStops"));
        }
        for (const DoubleField &f : paragraphDoubles) {
            // Doubles equal to zero are left out of the archive.
            if (value.*f.field != 0.0)
                coder.encodeDouble(value.*f.field, QString::fromLatin1(f.key));
        }
        if (value.lineBreakMode != 0)
            coder.encodeInteger(value.lineBreakMode, QStringLiteral("NSLineBreakMode"));
        if (value.baseWritingDirection != WritingDirection::Natural)
            coder.encodeInteger(qint64(value.baseWritingDirection) + 1, QStringLiteral("NSWritingDirection"));
        if (!value.textLists.empty()) {
            ArchiveValue::Array lists;
            for (const auto &list : value.textLists)
                lists.append(ArchiveValue::fromObject(list));
            coder.encodeObject(ArchiveValue::fromArray(lists), QStringLiteral("NSTextLists"));
        }
    }

    bool initWithCoder(KeyedUnarchiver &coder) override
    {
        // Resets the style first, because text lists are appended below and every field must start
        // from its default.
        value = ParagraphStyle();
        const qint64 alignment = coder.decodeInteger(QStringLiteral("NSAlignment"));
        value.alignment = alignment >= 0 && alignment <= 4 ? TextAlignment(alignment) : TextAlignment::Natural;
        // Records the failure flag before decoding the tab stops, so only a failure raised by that
        // decode rejects the style; an earlier failure does not.
        const bool failedBefore = coder.failed();
        const ArchiveValue tabs = coder.decodeObjectOfClasses(QStringLiteral("NSTabStops"),
                                                              {QStringLiteral("NSArray"), QStringLiteral("NSTextTab")});
        if (tabs.isArray()) {
            std::vector<TextTab> stops;
            for (const ArchiveValue &tab : tabs.toArray()) {
                // An array element that is not a decoded tab fails the whole style rather than
                // being skipped.
                const auto coded = tab.objectAs<TextTabCoder>();
                if (!coded)
                    return false;
                stops.push_back(coded->value);
            }
            value.setTabStops(std::move(stops));
        } else if (coder.failed() && !failedBefore) {
            return false; // damaged tab stops, not the default ($null or absent)
        }
        // Every key in the table is decoded, present or not, and only a non-finite result fails
        // the style.
        for (const DoubleField &f : paragraphDoubles) {
            const double v = coder.decodeDouble(QString::fromLatin1(f.key));
            if (!finite(v))
                return false;
            value.*f.field = v;
        }
        // Line break modes outside 0–5 are clamped, so -1 becomes 0 and 9 becomes 5.
        value.lineBreakMode = int(std::clamp<qint64>(coder.decodeInteger(QStringLiteral("NSLineBreakMode")), 0, 5));
        if (coder.containsValueForKey(QStringLiteral("NSWritingDirection"))) {
            // Undoes the encoder's +1: a stored 1 gives LeftToRight, 2 gives RightToLeft, and any
            // other value gives Natural.
            const qint64 direction = coder.decodeInteger(QStringLiteral("NSWritingDirection")) - 1;
            value.baseWritingDirection = direction == 0 ? WritingDirection::LeftToRight
                                         : direction == 1 ? WritingDirection::RightToLeft
                                                          : WritingDirection::Natural;
        }
        if (coder.containsValueForKey(QStringLiteral("NSTextLists"))) {
            const ArchiveValue lists = coder.decodeObjectOfClasses(
                QStringLiteral("NSTextLists"), {QStringLiteral("NSArray"), QStringLiteral("NSTextList")});
            // Unlike NSTabStops, an NSTextLists key that is present but does not decode as an
            // array fails the style.
            if (!lists.isArray())
                return false;
            for (const ArchiveValue &list : lists.toArray()) {
                auto textList = list.objectAs<TextList>();
                if (!textList)
                    return false;
                value.textLists.push_back(std::move(textList));
            }
        }
        return true;
    }

private:
    QString m_name;
};

class ShadowCoder : public AttributeCoder {
public:
    Shadow value;
    AttributeValue attributeValue() const override { return AttributeValue(value); }
    QString className() const override { return QStringLiteral("NSShadow"); }

    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeDouble(value.offset.width(), QStringLiteral("NSShadowHoriz"));
        coder.encodeDouble(value.offset.height(), QStringLiteral("NSShadowVert"));
        coder.encodeDouble(value.blurRadius, QStringLiteral("NSShadowBlurRadius"));
        // The colour key is written only when a colour is set; when the key is absent on decoding,
        // value.color stays nullopt.
        if (value.color) {
            auto color = std::make_shared<ColorCoder>();
            color->value = *value.color;
            coder.encodeObject(ArchiveValue::fromObject(color), QStringLiteral("NSShadowColor"));
        }
    }

    bool initWithCoder(KeyedUnarchiver &coder) override
    {
        const double x = coder.decodeDouble(QStringLiteral("NSShadowHoriz"));
        const double y = coder.decodeDouble(QStringLiteral("NSShadowVert"));
        const double blur = coder.decodeDouble(QStringLiteral("NSShadowBlurRadius"));
        if (!finite(x) || !finite(y) || !finite(blur))
            return false;
        value = Shadow{QSizeF(x, y), blur, std::nullopt};
        if (coder.containsValueForKey(QStringLiteral("NSShadowColor"))) {
            // As with tab stops, only a failure raised by this colour decode fails the shadow. A
            // missing colour object without a new failure leaves the shadow colourless.
            const bool failedBefore = coder.failed();
            const auto color = coder.decodeObjectOfClass<ColorCoder>(QStringLiteral("NSShadowColor"),
                                                                     QStringLiteral("NSColor"));
            if (color)
                value.color = color->value;
            else if (coder.failed() && !failedBefore)
                return false;
        }
        return true;
    }
};

class SizeCoder : public AttributeCoder {
public:
    QSizeF value;
    AttributeValue attributeValue() const override { return AttributeValue(value); }
    QString className() const override { return QStringLiteral("NSValue"); }

    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        // NS.special 2 marks this NSValue as a size, and initWithCoder rejects any other kind.
        coder.encodeInteger(2, QStringLiteral("NS.special"));
        // Written as "{w, h}", so a 12.5 by 30 size becomes "{12.5, 30}".
        coder.encodeString(QStringLiteral("{%1, %2}").arg(QString::fromLatin1(shortest(value.width())),
                                                          QString::fromLatin1(shortest(value.height()))),
                           QStringLiteral("NS.sizeval"));
    }

    bool initWithCoder(KeyedUnarchiver &coder) override
    {
        if (coder.decodeInteger(QStringLiteral("NS.special")) != 2)
            return false;
        // Accepts "{w, h}" with optional spaces around each number. Captures exclude commas,
        // braces and whitespace, so "{12.5,30}" and "{ 12.5 , 30 }" both match, while a third
        // value or nested braces do not.
        static const QRegularExpression pattern(QStringLiteral("^\\{\\s*([^,{}\\s]+)\\s*,\\s*([^,{}\\s]+)\\s*\\}$"));
        const QRegularExpressionMatch match = pattern.match(coder.decodeString(QStringLiteral("NS.sizeval")));
        if (!match.hasMatch())
            return false;
        bool okW = false, okH = false;
        const double w = match.captured(1).toDouble(&okW);
        const double h = match.captured(2).toDouble(&okH);
        if (!okW || !okH || !finite(w) || !finite(h))
            return false;
        value = QSizeF(w, h);
        return true;
    }
};

class UrlCoder : public AttributeCoder {
public:
    QUrl value;
    AttributeValue attributeValue() const override { return AttributeValue(value); }
    QString className() const override { return QStringLiteral("NSURL"); }

    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        // The base is always written as null, and the whole fully encoded URL goes in NS.relative.
        coder.encodeObject(ArchiveValue(), QStringLiteral("NS.base"));
        coder.encodeString(value.toString(QUrl::FullyEncoded), QStringLiteral("NS.relative"));
    }

    bool initWithCoder(KeyedUnarchiver &coder) override
    {
        // NS.relative is required; a null string fails the URL.
        const QString relative = coder.decodeString(QStringLiteral("NS.relative"));
        if (relative.isNull())
            return false;
        value = QUrl(relative);
        const auto base = coder.decodeObjectOfClass<UrlCoder>(QStringLiteral("NS.base"), QStringLiteral("NSURL"));
        // A stored base, when present, is combined with the relative part through QUrl::resolved.
        if (base)
            value = base->value.resolved(value);
        // The decode succeeds only if the final URL is valid.
        return value.isValid();
    }
};

// Wraps a copy of value in a new coder of type Coder, ready to be archived as an object.
template <class Coder, class T> ArchiveValue coded(const T &value)
{
    auto object = std::make_shared<Coder>();
    object->value = value;
    return ArchiveValue::fromObject(object);
}

} // namespace

void TextAttributeCoding::registerClasses()
{
    // call_once runs the registration exactly once, even when several threads call this at the
    // same time.
    static std::once_flag once;
    std::call_once(once, [] {
        // Builds a chain of the given class name followed by NSObject, its only superclass here.
        auto chain = [](const char *name) { return QStringList{QString::fromLatin1(name), NSObject}; };
        CodingRegistry::registerClass<ColorCoder>(chain("NSColor"));
        CodingRegistry::registerClass<FontCoder>(chain("NSFont"));
        CodingRegistry::registerClass<TextTabCoder>(chain("NSTextTab"));
        CodingRegistry::registerClass<TextList>(chain("NSTextList"));
        CodingRegistry::registerClass<ShadowCoder>(chain("NSShadow"));
        CodingRegistry::registerClass<SizeCoder>(chain("NSValue"));
        CodingRegistry::registerClass<UrlCoder>(chain("NSURL"));
        CodingRegistry::registerClass<TextAttachment>(chain("NSTextAttachment"));
        CodingRegistry::registerClass<ParagraphStyleCoder>(chain("NSParagraphStyle"));
        // The mutable paragraph style lists NSParagraphStyle as its superclass and uses a factory,
        // so its coder carries the mutable name into re-encoding.
        CodingRegistry::registerClass(
            {QStringLiteral("NSMutableParagraphStyle"), QStringLiteral("NSParagraphStyle"), NSObject},
            [] { return std::make_shared<ParagraphStyleCoder>(QStringLiteral("NSMutableParagraphStyle")); });
        // Both attributed-string classes use explicit factories; the mutable one passes an empty
        // AttributedString and true to the constructor.
        CodingRegistry::registerClass(chain("NSAttributedString"),
                                      [] { return std::make_shared<AttributedStringCoding>(); });
        CodingRegistry::registerClass(
            {QStringLiteral("NSMutableAttributedString"), QStringLiteral("NSAttributedString"), NSObject},
            [] { return std::make_shared<AttributedStringCoding>(AttributedString(), true); });
    });
}

QStringList TextAttributeCoding::attributeValueClasses()
{
    // NSDictionary covers the attribute dictionary itself. The others are the plain string, number
    // and data forms plus the object classes whose decoded coders fromArchiveValue turns into
    // values.
    return {QStringLiteral("NSDictionary"), QStringLiteral("NSString"), QStringLiteral("NSNumber"),
            QStringLiteral("NSData"),       QStringLiteral("NSURL"),    QStringLiteral("NSValue"),
            QStringLiteral("NSColor"),      QStringLiteral("NSFont"),   QStringLiteral("NSParagraphStyle"),
            QStringLiteral("NSShadow"),     QStringLiteral("NSTextAttachment")};
}

ArchiveValue TextAttributeCoding::toArchiveValue(const AttributeValue &value)
{
    // Makes sure the classes are registered before any coder is built.
    registerClasses();
    // Dispatches on the variant's alternative at compile time. Each branch covers one alternative,
    // and the final else must compile for every alternative not named above.
    return std::visit(
        [](const auto &v) -> ArchiveValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return ArchiveValue();
            else if constexpr (std::is_same_v<T, bool>)
                return ArchiveValue::fromBool(v);
            else if constexpr (std::is_same_v<T, int64_t>)
                return ArchiveValue::fromInteger(v);
            else if constexpr (std::is_same_v<T, double>)
                return ArchiveValue::fromReal(v);
            else if constexpr (std::is_same_v<T, QString>)
                return ArchiveValue::fromString(v.isNull() ? QStringLiteral("") : v);
            else if constexpr (std::is_same_v<T, QByteArray>)
                return ArchiveValue::fromData(v.isNull() ? QByteArray("") : v);
            else if constexpr (std::is_same_v<T, QUrl>)
                return coded<UrlCoder>(v);
            else if constexpr (std::is_same_v<T, QSizeF>)
                return coded<SizeCoder>(v);
            else if constexpr (std::is_same_v<T, Color>)
                return coded<ColorCoder>(v);
            else if constexpr (std::is_same_v<T, FontDescriptor>)
                return coded<FontCoder>(v);
            else if constexpr (std::is_same_v<T, ParagraphStyle>)
                return coded<ParagraphStyleCoder>(v);
            else if constexpr (std::is_same_v<T, Shadow>)
                return coded<ShadowCoder>(v);
            else
                return ArchiveValue::fromObject(std::shared_ptr<Coding>(v));
        },
        value.variant());
}

std::optional<AttributeValue> TextAttributeCoding::fromArchiveValue(const ArchiveValue &value)
{
    // Plain archive types map directly to values. Only objects continue to the casts below; every
    // other type, such as null, arrays and dictionaries, yields none.
    switch (value.type()) {
    case ArchiveValue::Type::Bool:
        return AttributeValue(value.toBool());
    case ArchiveValue::Type::Integer:
        return AttributeValue(int64_t(value.toInteger()));
    case ArchiveValue::Type::Real:
        return AttributeValue(value.toReal());
    case ArchiveValue::Type::String:
        return AttributeValue(value.toString());
    case ArchiveValue::Type::Data:
        return AttributeValue(value.toData());
    case ArchiveValue::Type::Object:
        break;
    default:
        return std::nullopt;
    }
    const std::shared_ptr<Coding> object = value.object();
    // Attachments (every tag) first: they are the most common objects.
    if (auto attachment = std::dynamic_pointer_cast<TextAttachment>(object))
        return AttributeValue(attachment);
    // A single dynamic_cast covers every wrapper coder. A TextTabCoder or TextList on its own is
    // not an AttributeCoder and yields none.
    if (const auto *coder = dynamic_cast<const AttributeCoder *>(object.get()))
        return coder->attributeValue();
    return std::nullopt;
}

ArchiveValue TextAttributeCoding::toArchiveValue(const Attributes &attributes)
{
    ArchiveValue::Dictionary dictionary;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        // Null values are skipped, so their keys do not appear in the archived dictionary.
        if (!it.value().isNull())
            dictionary.insert(it.key(), toArchiveValue(it.value()));
    }
    return ArchiveValue::fromDictionary(dictionary);
}

std::optional<Attributes> TextAttributeCoding::attributesFromArchiveValue(const ArchiveValue &value)
{
    if (!value.isDictionary())
        return std::nullopt;
    Attributes attributes;
    const ArchiveValue::Dictionary dictionary = value.toDictionary();
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        std::optional<AttributeValue> v = fromArchiveValue(it.value());
        // A single entry that is not an attribute value fails the whole dictionary.
        if (!v)
            return std::nullopt;
        // An entry under the attachment name whose value is not an attachment is dropped rather
        // than failing the dictionary.
        if (it.key() == AttributeName::Attachment && !v->attachment())
            continue;
        attributes.insert(it.key(), std::move(*v));
    }
    return attributes;
}

} // namespace orvane::platform
