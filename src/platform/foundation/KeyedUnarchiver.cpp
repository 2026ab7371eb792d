#include "KeyedUnarchiver.h"

#include "Coding.h"
#include "CodingRegistry.h"
#include "Log.h"
#include "PropertyList.h"

#include <QHash>
#include <QTimeZone>

#include <cmath>
#include <optional>
#include <vector>

namespace orvane::platform {

namespace {

constexpr qint64 secondsFrom1970To2001 = 978307200;
// About ±3 million years: far beyond any real date, small enough to stay exact in milliseconds.
constexpr double maxDateSeconds = 1e14;

QString escapedKey(const QString &key)
{
    return key.startsWith(u'$') ? u'$' + key : key;
}

// Class names come from the data: keep what goes into the log short.
QString shown(const QString &className)
{
    return className.size() > 64 ? className.left(64) + u'…' : className;
}

} // namespace

struct KeyedUnarchiver::Private {
    KeyedUnarchiver *owner = nullptr;
    bool valid = false;
    bool failed = false;
    bool finished = false;
    PropertyList::Array objects;
    std::vector<PropertyList::Dictionary> contexts; // [0] is "$top"
    // Per archive entry, by UID (tables rather than hashes: UIDs are dense).
    enum EntryFlag : uchar { ContainerInProgress = 1, ObjectRejected = 2 };
    std::vector<uchar> entryFlags;
    std::vector<std::shared_ptr<Coding>> decodedObjects;
    // Internal decodes give nullopt for a rejected entry, a null value for "$null".
    using Result = std::optional<ArchiveValue>;
    // Containers decoded so far: uid → (accepted classes, value) for each list of classes used.
    std::vector<qint32> valueSlots; // index into valueCache, or -1
    std::vector<std::vector<std::pair<QStringList, Result>>> valueCache;

    void setObjects(const PropertyList::Array &entries)
    {
        objects = entries;
        const size_t count = size_t(objects.size());
        entryFlags.assign(count, 0);
        decodedObjects.assign(count, nullptr);
        valueSlots.assign(count, -1);
    }
    // A class met in the archive: its name, registered class chain and what it
    // decodes as, worked out once per class instead of once per object.
    struct ClassEntry {
        enum Kind { Other, String, Data, Date, Array, Dictionary };
        QString name;
        QStringList chain;
        bool known = false;
        bool builtIn = false;
        Kind kind = Other;

        explicit ClassEntry(const QString &className) : name(className)
        {
            if (name.isEmpty())
                return;
            builtIn = CodingRegistry::isBuiltIn(name);
            known = builtIn || CodingRegistry::isRegistered(name);
            chain = CodingRegistry::classChain(name);
            const auto isKindOf = [&](const QString &ancestor) { return name == ancestor || chain.contains(ancestor); };
            if (isKindOf(QStringLiteral("NSString")))
                kind = String;
            else if (isKindOf(QStringLiteral("NSData")))
                kind = Data;
            else if (name == u"NSDate")
                kind = Date;
            else if (isKindOf(QStringLiteral("NSArray")))
                kind = Array;
            else if (isKindOf(QStringLiteral("NSDictionary")))
                kind = Dictionary;
        }

        bool acceptedBy(const QStringList &classes) const
        {
            for (const QString &ancestor : chain) {
                if (classes.contains(ancestor))
                    return true;
            }
            return false;
        }
    };
    // The classes of plain entries (strings, numbers, data written without a class entry).
    const ClassEntry stringClass{QStringLiteral("NSString")};
    const ClassEntry numberClass{QStringLiteral("NSNumber")};
    const ClassEntry dataClass{QStringLiteral("NSData")};
    QHash<quint64, ClassEntry> classEntries; // by the UID of the class entry
    int depth = 0;

    // The class entry a "$class" UID names; null when it has no class name.
    const ClassEntry *classEntry(quint64 classUid)
    {
        auto it = classEntries.find(classUid);
        if (it == classEntries.end())
            it = classEntries.insert(
                classUid, ClassEntry(objects.at(qsizetype(classUid)).value(QStringLiteral("$classname")).toString()));
        return it->name.isEmpty() ? nullptr : &it.value();
    }

    Result reject(const QString &why)
    {
        if (!failed)
            OV_LOG(QStringLiteral("KeyedUnarchiver: %1").arg(why));
        failed = true;
        return std::nullopt;
    }

    // The entries of the object being decoded (at the top level: "$top").
    const PropertyList::Dictionary &current() const
    {
        static const PropertyList::Dictionary none;
        return contexts.empty() ? none : contexts.back();
    }

    Result decodeReference(const PropertyList &reference, const QStringList &classes)
    {
        if (!reference.isUid())
            return reject(QStringLiteral("an object reference is not a UID."));
        return decodeUid(reference.toUid(), classes);
    }

    Result decodeUid(quint64 uid, const QStringList &classes)
    {
        if (uid >= quint64(objects.size()))
            return reject(QStringLiteral("a UID is out of range."));
        if (uid == 0)
            return ArchiveValue();
        if (depth >= KeyedUnarchiver::maxDepth)
            return reject(QStringLiteral("objects are nested too deeply."));
        ++depth;
        Result value = decodeEntry(uid, classes);
        --depth;
        return value;
    }

    Result decodeEntry(quint64 uid, const QStringList &classes)
    {
        const PropertyList &entry = objects.at(qsizetype(uid));
        switch (entry.type()) {
        case PropertyList::Type::String:
            if (!stringClass.acceptedBy(classes))
                return reject(QStringLiteral("unexpected class NSString."));
            return ArchiveValue::fromString(entry.toString());
        case PropertyList::Type::Boolean:
        case PropertyList::Type::Integer:
        case PropertyList::Type::Real:
            if (!numberClass.acceptedBy(classes))
                return reject(QStringLiteral("unexpected class NSNumber."));
            if (entry.isBool())
                return ArchiveValue::fromBool(entry.toBool());
            return entry.isInteger() ? ArchiveValue::fromInteger(entry.toInteger()) : ArchiveValue::fromReal(entry.toReal());
        case PropertyList::Type::Data:
            if (!dataClass.acceptedBy(classes))
                return reject(QStringLiteral("unexpected class NSData."));
            return ArchiveValue::fromData(entry.toData());
        case PropertyList::Type::Dictionary:
            break;
        default:
            return reject(QStringLiteral("an archive entry has an unexpected type."));
        }

        const PropertyList::Dictionary &fields = *entry.asDictionary();
        const auto classRef = fields.constFind(QStringLiteral("$class"));
        const quint64 classUid = classRef == fields.constEnd() ? 0 : classRef->toUid();
        if (classUid == 0 || !classRef->isUid() || classUid >= quint64(objects.size()))
            return reject(QStringLiteral("an object has no valid class reference."));
        const ClassEntry *objectClass = classEntry(classUid);
        if (!objectClass)
            return reject(QStringLiteral("a class entry has no class name."));
        const QString &className = objectClass->name;
        if (!objectClass->known)
            return reject(QStringLiteral("unknown class %1.").arg(shown(className)));
        if (!objectClass->acceptedBy(classes))
            return reject(QStringLiteral("unexpected class %1.").arg(shown(className)));
        if (objectClass->builtIn)
            return decodeBuiltIn(uid, *objectClass, fields, classes);
        return decodeObject(uid, className, fields);
    }

    Result decodeBuiltIn(quint64 uid, const ClassEntry &objectClass, const PropertyList::Dictionary &entry,
                         const QStringList &classes)
    {
        const QString &className = objectClass.name;
        if (objectClass.kind == ClassEntry::String) {
            const PropertyList text = entry.value(QStringLiteral("NS.string"));
            if (!text.isString())
                return reject(QStringLiteral("a string object has no text."));
            return ArchiveValue::fromString(text.toString(), className);
        }
        if (objectClass.kind == ClassEntry::Data) {
            const PropertyList bytes = entry.value(QStringLiteral("NS.data"));
            if (!bytes.isData())
                return reject(QStringLiteral("a data object has no data."));
            return ArchiveValue::fromData(bytes.toData(), className);
        }
        if (objectClass.kind == ClassEntry::Date) {
            const PropertyList time = entry.value(QStringLiteral("NS.time"));
            const double seconds = time.toNumber(qQNaN());
            if (!(std::fabs(seconds) <= maxDateSeconds))
                return reject(QStringLiteral("a date has no valid time."));
            const qint64 ms = qint64(std::llround((seconds + double(secondsFrom1970To2001)) * 1000.0));
            return ArchiveValue::fromDate(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
        }
        const bool isArray = objectClass.kind == ClassEntry::Array;
        const bool isDictionary = objectClass.kind == ClassEntry::Dictionary;
        if (!isArray && !isDictionary)
            return reject(QStringLiteral("unexpected class %1.").arg(shown(className)));

        // Containers are values: decoding one twice under the same classes gives
        // the same (implicitly shared) result, so data in which containers refer
        // to each other many times cannot multiply the work or memory.
        qint32 &slot = valueSlots[size_t(uid)];
        if (slot >= 0) {
            for (const auto &[cachedClasses, value] : valueCache[size_t(slot)]) {
                if (cachedClasses == classes)
                    return value;
            }
        }
        uchar &flags = entryFlags[size_t(uid)];
        if (flags & ContainerInProgress)
            return reject(QStringLiteral("a container contains itself."));
        flags |= ContainerInProgress;
        Result value = isArray ? decodeArray(className, entry, classes) : decodeDictionary(className, entry, classes);
        entryFlags[size_t(uid)] &= uchar(~ContainerInProgress);
        qint32 &cached = valueSlots[size_t(uid)];
        if (cached < 0) {
            cached = qint32(valueCache.size());
            valueCache.emplace_back();
        }
        valueCache[size_t(cached)].emplace_back(classes, value);
        return value;
    }

    Result decodeArray(const QString &className, const PropertyList::Dictionary &entry, const QStringList &classes)
    {
        const PropertyList refs = entry.value(QStringLiteral("NS.objects"));
        if (!refs.isArray())
            return reject(QStringLiteral("an array has no NS.objects."));
        ArchiveValue::Array items;
        items.reserve(refs.size());
        for (const PropertyList &ref : *refs.asArray()) {
            Result item = decodeReference(ref, classes);
            if (!item)
                return std::nullopt;
            items.append(std::move(*item));
        }
        return ArchiveValue::fromArray(items, className);
    }

    Result decodeDictionary(const QString &className, const PropertyList::Dictionary &entry,
                                  const QStringList &classes)
    {
        const PropertyList keys = entry.value(QStringLiteral("NS.keys"));
        const PropertyList refs = entry.value(QStringLiteral("NS.objects"));
        if (!keys.isArray() || !refs.isArray() || keys.size() != refs.size())
            return reject(QStringLiteral("a dictionary has no matching NS.keys and NS.objects."));
        const QStringList keyClasses{QStringLiteral("NSString")};
        ArchiveValue::Dictionary entries;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const Result key = decodeReference(keys.at(i), keyClasses);
            if (!key || !key->isString())
                return reject(QStringLiteral("a dictionary key is not a string."));
            Result item = decodeReference(refs.at(i), classes);
            if (!item)
                return std::nullopt;
            // Keys are written in order: each goes in at the end without a search.
            entries.insert(entries.cend(), key->toString(), std::move(*item));
        }
        return ArchiveValue::fromDictionary(entries, className);
    }

    Result decodeObject(quint64 uid, const QString &className, const PropertyList::Dictionary &entry)
    {
        if (const auto &decoded = decodedObjects[size_t(uid)])
            return ArchiveValue::fromObject(decoded); // decoded already, or being decoded (a cycle)
        if (entryFlags[size_t(uid)] & ObjectRejected)
            return std::nullopt;
        std::shared_ptr<Coding> object = CodingRegistry::make(className);
        if (!object)
            return reject(QStringLiteral("class %1 could not be made.").arg(shown(className)));
        decodedObjects[size_t(uid)] = object;
        contexts.push_back(entry);
        const bool ok = object->initWithCoder(*owner);
        contexts.pop_back();
        if (!ok) {
            decodedObjects[size_t(uid)] = nullptr;
            entryFlags[size_t(uid)] |= ObjectRejected;
            return reject(QStringLiteral("an object of class %1 could not be read.").arg(shown(className)));
        }
        return ArchiveValue::fromObject(object);
    }
};

KeyedUnarchiver::KeyedUnarchiver(const QByteArray &data)
    : d(std::make_unique<Private>())
{
    d->owner = this;
    const auto archive = PropertyList::fromBytes(data);
    const PropertyList top = archive ? archive->value(QStringLiteral("$top")) : PropertyList();
    const PropertyList objects = archive ? archive->value(QStringLiteral("$objects")) : PropertyList();
    if (!archive || archive->value(QStringLiteral("$archiver")).toString() != u"NSKeyedArchiver" || !top.isDictionary()
        || !objects.isArray() || objects.size() == 0) {
        d->reject(QStringLiteral("the data is not a keyed archive."));
        return;
    }
    d->valid = true;
    d->setObjects(*objects.asArray());
    d->contexts.push_back(top.toDictionary());
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

bool KeyedUnarchiver::isValid() const
{
    return d->valid;
}

bool KeyedUnarchiver::failed() const
{
    return d->failed;
}

bool KeyedUnarchiver::containsValueForKey(const QString &key) const
{
    return !d->finished && d->current().contains(escapedKey(key));
}

ArchiveValue KeyedUnarchiver::decodeObjectOfClasses(const QString &key, const QStringList &classes)
{
    if (d->finished || !d->valid)
        return {};
    const PropertyList reference = d->current().value(escapedKey(key));
    if (reference.isNone())
        return {};
    return d->decodeReference(reference, classes).value_or(ArchiveValue());
}

bool KeyedUnarchiver::decodeBool(const QString &key) const
{
    return decodeDouble(key) != 0;
}

qint64 KeyedUnarchiver::decodeInteger(const QString &key) const
{
    if (d->finished)
        return 0;
    const PropertyList value = d->current().value(escapedKey(key));
    if (value.isInteger())
        return value.toInteger();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return ArchiveValue::fromReal(value.toReal()).toInteger();
}

float KeyedUnarchiver::decodeFloat(const QString &key) const
{
    return float(decodeDouble(key));
}

double KeyedUnarchiver::decodeDouble(const QString &key) const
{
    return d->finished ? 0 : d->current().value(escapedKey(key)).toNumber(0);
}

QString KeyedUnarchiver::decodeString(const QString &key)
{
    return decodeObjectOfClasses(key, {QStringLiteral("NSString")}).toString();
}

QByteArray KeyedUnarchiver::decodeData(const QString &key)
{
    if (d->finished)
        return {};
    const PropertyList value = d->current().value(escapedKey(key));
    if (value.isData())
        return value.toData();
    return decodeObjectOfClasses(key, {QStringLiteral("NSData")}).toData();
}

ArchiveValue KeyedUnarchiver::decodeRootObjectOfClasses(const QStringList &classes)
{
    if (d->finished || !d->valid)
        return {};
    const PropertyList reference = d->contexts.front().value(QStringLiteral("root"));
    return reference.isNone() ? ArchiveValue() : d->decodeReference(reference, classes).value_or(ArchiveValue());
}

void KeyedUnarchiver::finishDecoding()
{
    d->finished = true;
    d->valueCache.clear();
    d->valueSlots.assign(d->valueSlots.size(), -1);
}

ArchiveValue KeyedUnarchiver::unarchivedObjectOfClasses(const QStringList &classes, const QByteArray &data)
{
    KeyedUnarchiver unarchiver(data);
    ArchiveValue root = unarchiver.decodeRootObjectOfClasses(classes);
    unarchiver.finishDecoding();
    return root;
}

} // namespace orvane::platform
