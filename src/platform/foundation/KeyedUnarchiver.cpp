#include "KeyedUnarchiver.h"

#include "Coding.h"
#include "CodingRegistry.h"
#include "Log.h"
#include "BinaryPropertyList.h"
#include "PropertyList.h"

#include <QHash>
#include <QTimeZone>

#include <cmath>
#include <optional>
#include <unordered_map>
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
    // The archive is read in place: entries are decoded straight from the
    // property list's bytes as they are asked for, with no generic tree in between.
    std::optional<BinaryPropertyList::Index> plist;
    quint64 objectsArray = 0; // "$objects"
    quint64 objectCount = 0;
    std::vector<quint64> contexts; // dictionaries; [0] is "$top"
    // Per archive entry, by UID (tables rather than hashes: UIDs are dense).
    enum EntryFlag : uchar { ContainerInProgress = 1, ObjectRejected = 2, ContainerDecoded = 4 };
    std::vector<uchar> entryFlags;
    std::vector<std::shared_ptr<Coding>> decodedObjects;
    // Internal decodes give nullopt for a rejected entry, a null value for "$null".
    using Result = std::optional<ArchiveValue>;
    // Containers decoded so far: uid → (accepted classes, value) for each list of classes used.
    std::vector<qint32> valueSlots; // index into valueCache, or -1
    std::vector<QString> strings; // plain string entries read so far, by UID
    std::vector<std::vector<std::pair<QStringList, Result>>> valueCache;

    void setObjects(quint64 array)
    {
        objectsArray = array;
        objectCount = plist->count(array);
        const size_t count = size_t(objectCount);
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
        CodingRegistry::Factory factory; // for a registered class: fetched once per archive

        explicit ClassEntry(const QString &className) : name(className)
        {
            if (name.isEmpty())
                return;
            builtIn = CodingRegistry::isBuiltIn(name);
            known = builtIn || CodingRegistry::isRegistered(name);
            chain = CodingRegistry::classChain(name);
            if (known && !builtIn)
                factory = CodingRegistry::factory(name);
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
            // Most decodes of a class ask with the same list: the answer for the
            // last list is kept (the copy keeps its storage, so identity is a safe test).
            if (classes.constData() == lastClasses.constData() && classes.size() == lastClasses.size())
                return lastAccepted;
            lastAccepted = false;
            for (const QString &ancestor : chain) {
                if (classes.contains(ancestor)) {
                    lastAccepted = true;
                    break;
                }
            }
            lastClasses = classes;
            return lastAccepted;
        }

    private:
        mutable QStringList lastClasses;
        mutable bool lastAccepted = false;
    };
    // The classes of plain entries (strings, numbers, data written without a class entry).
    const ClassEntry stringClass{QStringLiteral("NSString")};
    const ClassEntry numberClass{QStringLiteral("NSNumber")};
    const ClassEntry dataClass{QStringLiteral("NSData")};
    // By the UID of the class entry. Node-based: an entry stays where it is while
    // the objects it is the class of are decoded and more classes are added.
    std::unordered_map<quint64, ClassEntry> classEntries;
    int depth = 0;

    // The class entry a "$class" UID names; null when it has no class name.
    const ClassEntry *classEntry(quint64 classUid)
    {
        auto it = classEntries.find(classUid);
        if (it == classEntries.end())
            it = classEntries.emplace(classUid, ClassEntry(field(entry(classUid), u"$classname").toString())).first;
        return it->second.name.isEmpty() ? nullptr : &it->second;
    }

    Result reject(const QString &why)
    {
        if (!failed)
            OV_LOG(QStringLiteral("KeyedUnarchiver: %1").arg(why));
        failed = true;
        return std::nullopt;
    }

    // The property-list object of archive entry uid (in range).
    quint64 entry(quint64 uid) const { return plist->element(objectsArray, uid); }

    // The object under key in a dictionary object.
    std::optional<quint64> fieldObject(quint64 dictionary, QStringView key) const
    {
        return plist->value(dictionary, key);
    }

    // The value under key in a dictionary object when it is not a container;
    // a none value otherwise.
    PropertyList field(quint64 dictionary, QStringView key) const
    {
        const auto object = fieldObject(dictionary, key);
        return object ? plist->leaf(*object) : PropertyList();
    }

    // The object under key in the object being decoded (at the top level: "$top").
    std::optional<quint64> currentObject(const QString &key) const
    {
        if (contexts.empty())
            return std::nullopt;
        return key.startsWith(u'$') ? fieldObject(contexts.back(), escapedKey(key)) : fieldObject(contexts.back(), key);
    }

    PropertyList currentValue(const QString &key) const
    {
        const auto object = currentObject(key);
        return object ? plist->leaf(*object) : PropertyList();
    }

    Result decodeReference(quint64 reference, const QStringList &classes)
    {
        const std::optional<quint64> uid = plist->uid(reference);
        if (!uid)
            return reject(QStringLiteral("an object reference is not a UID."));
        return decodeUid(*uid, classes);
    }

    Result decodeUid(quint64 uid, const QStringList &classes)
    {
        if (uid >= objectCount)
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
        const quint64 object = entry(uid);
        if (!plist->isDictionary(object)) {
            if (!plist->isString(object))
                return decodePlainEntry(plist->leaf(object), classes);
            // Strings recur (keys of every dictionary, shared values): each is read once.
            if (!stringClass.acceptedBy(classes))
                return reject(QStringLiteral("unexpected class NSString."));
            if (strings.empty())
                strings.resize(size_t(objectCount));
            QString &text = strings[size_t(uid)];
            if (text.isNull())
                text = plist->leaf(object).toString();
            return ArchiveValue::fromString(text);
        }

        const auto classRef = fieldObject(object, u"$class");
        const quint64 classUid = classRef ? plist->uid(*classRef).value_or(0) : 0;
        if (classUid == 0 || classUid >= objectCount)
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
            return decodeBuiltIn(uid, *objectClass, object, classes);
        return decodeObject(uid, *objectClass, object);
    }

    // A number or data entry: one written without a class entry.
    Result decodePlainEntry(const PropertyList &value, const QStringList &classes)
    {
        switch (value.type()) {
        case PropertyList::Type::Boolean:
        case PropertyList::Type::Integer:
        case PropertyList::Type::Real:
            if (!numberClass.acceptedBy(classes))
                return reject(QStringLiteral("unexpected class NSNumber."));
            if (value.isBool())
                return ArchiveValue::fromBool(value.toBool());
            return value.isInteger() ? ArchiveValue::fromInteger(value.toInteger()) : ArchiveValue::fromReal(value.toReal());
        case PropertyList::Type::Data:
            if (!dataClass.acceptedBy(classes))
                return reject(QStringLiteral("unexpected class NSData."));
            return ArchiveValue::fromData(value.toData());
        default:
            return reject(QStringLiteral("an archive entry has an unexpected type."));
        }
    }

    Result decodeBuiltIn(quint64 uid, const ClassEntry &objectClass, quint64 entry, const QStringList &classes)
    {
        const QString &className = objectClass.name;
        if (objectClass.kind == ClassEntry::String) {
            const PropertyList text = field(entry, u"NS.string");
            if (!text.isString())
                return reject(QStringLiteral("a string object has no text."));
            return ArchiveValue::fromString(text.toString(), className);
        }
        if (objectClass.kind == ClassEntry::Data) {
            const PropertyList bytes = field(entry, u"NS.data");
            if (!bytes.isData())
                return reject(QStringLiteral("a data object has no data."));
            return ArchiveValue::fromData(bytes.toData(), className);
        }
        if (objectClass.kind == ClassEntry::Date) {
            const PropertyList time = field(entry, u"NS.time");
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
        // Most containers are met once: only one met again is kept, so each is
        // decoded at most twice and no cache is built for the rest.
        if (!(entryFlags[size_t(uid)] & ContainerDecoded)) {
            entryFlags[size_t(uid)] |= ContainerDecoded;
            return value;
        }
        qint32 &cached = valueSlots[size_t(uid)];
        if (cached < 0) {
            cached = qint32(valueCache.size());
            valueCache.emplace_back();
        }
        valueCache[size_t(cached)].emplace_back(classes, value);
        return value;
    }

    Result decodeArray(const QString &className, quint64 entry, const QStringList &classes)
    {
        const auto refs = fieldObject(entry, u"NS.objects");
        if (!refs || !plist->isArray(*refs))
            return reject(QStringLiteral("an array has no NS.objects."));
        const quint64 count = plist->count(*refs);
        ArchiveValue::Array items;
        items.reserve(qsizetype(count));
        for (quint64 i = 0; i < count; ++i) {
            Result item = decodeReference(plist->element(*refs, i), classes);
            if (!item)
                return std::nullopt;
            items.append(std::move(*item));
        }
        return ArchiveValue::fromArray(items, className);
    }

    Result decodeDictionary(const QString &className, quint64 entry, const QStringList &classes)
    {
        const auto keys = fieldObject(entry, u"NS.keys");
        const auto refs = fieldObject(entry, u"NS.objects");
        if (!keys || !refs || !plist->isArray(*keys) || !plist->isArray(*refs)
            || plist->count(*keys) != plist->count(*refs))
            return reject(QStringLiteral("a dictionary has no matching NS.keys and NS.objects."));
        static const QStringList keyClasses{QStringLiteral("NSString")};
        ArchiveValue::Dictionary entries;
        const quint64 count = plist->count(*keys);
        for (quint64 i = 0; i < count; ++i) {
            const Result key = decodeReference(plist->element(*keys, i), keyClasses);
            if (!key || !key->isString())
                return reject(QStringLiteral("a dictionary key is not a string."));
            Result item = decodeReference(plist->element(*refs, i), classes);
            if (!item)
                return std::nullopt;
            // Keys are written in order: each goes in at the end without a search.
            entries.insert(entries.cend(), key->toString(), std::move(*item));
        }
        return ArchiveValue::fromDictionary(entries, className);
    }

    Result decodeObject(quint64 uid, const ClassEntry &objectClass, quint64 entry)
    {
        if (const auto &decoded = decodedObjects[size_t(uid)])
            return ArchiveValue::fromObject(decoded); // decoded already, or being decoded (a cycle)
        if (entryFlags[size_t(uid)] & ObjectRejected)
            return std::nullopt;
        const QString &className = objectClass.name;
        std::shared_ptr<Coding> object = objectClass.factory ? objectClass.factory() : nullptr;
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
    if (data.startsWith("bplist00")) {
        d->plist = BinaryPropertyList::Index::read(data);
    } else if (const auto archive = PropertyList::fromBytes(data)) {
        // The XML form is rare: it is read as a value and indexed in its binary form.
        if (const auto binary = archive->toBytes(PropertyList::Format::Binary))
            d->plist = BinaryPropertyList::Index::read(*binary);
    }
    const auto &plist = d->plist;
    const quint64 root = plist ? plist->root() : 0;
    const auto archiver = plist ? plist->value(root, u"$archiver") : std::nullopt;
    const auto top = plist ? plist->value(root, u"$top") : std::nullopt;
    const auto objects = plist ? plist->value(root, u"$objects") : std::nullopt;
    if (!archiver || plist->leaf(*archiver).toString() != u"NSKeyedArchiver" || !top || !plist->isDictionary(*top)
        || !objects || !plist->isArray(*objects) || plist->count(*objects) == 0) {
        d->reject(QStringLiteral("the data is not a keyed archive."));
        return;
    }
    d->valid = true;
    d->setObjects(*objects);
    d->contexts.push_back(*top);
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
    return !d->finished && d->currentObject(key).has_value();
}

ArchiveValue KeyedUnarchiver::decodeObjectOfClasses(const QString &key, const QStringList &classes)
{
    if (d->finished || !d->valid)
        return {};
    const auto reference = d->currentObject(key);
    if (!reference)
        return {};
    return d->decodeReference(*reference, classes).value_or(ArchiveValue());
}

bool KeyedUnarchiver::decodeBool(const QString &key) const
{
    return decodeDouble(key) != 0;
}

qint64 KeyedUnarchiver::decodeInteger(const QString &key) const
{
    if (d->finished)
        return 0;
    const PropertyList value = d->currentValue(key);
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
    return d->finished ? 0 : d->currentValue(key).toNumber(0);
}

QString KeyedUnarchiver::decodeString(const QString &key)
{
    static const QStringList strings{QStringLiteral("NSString")};
    return decodeObjectOfClasses(key, strings).toString();
}

QByteArray KeyedUnarchiver::decodeData(const QString &key)
{
    if (d->finished)
        return {};
    const PropertyList value = d->currentValue(key);
    if (value.isData())
        return value.toData();
    static const QStringList data{QStringLiteral("NSData")};
    return decodeObjectOfClasses(key, data).toData();
}

ArchiveValue KeyedUnarchiver::decodeRootObjectOfClasses(const QStringList &classes)
{
    if (d->finished || !d->valid)
        return {};
    const auto reference = d->fieldObject(d->contexts.front(), u"root");
    return !reference ? ArchiveValue() : d->decodeReference(*reference, classes).value_or(ArchiveValue());
}

void KeyedUnarchiver::finishDecoding()
{
    d->finished = true;
    d->valueCache.clear();
    d->valueSlots.assign(d->valueSlots.size(), -1);
    d->strings = {};
}

ArchiveValue KeyedUnarchiver::unarchivedObjectOfClasses(const QStringList &classes, const QByteArray &data)
{
    KeyedUnarchiver unarchiver(data);
    ArchiveValue root = unarchiver.decodeRootObjectOfClasses(classes);
    unarchiver.finishDecoding();
    return root;
}

} // namespace orvane::platform
