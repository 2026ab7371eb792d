#include "KeyedArchiver.h"

#include "Coding.h"
#include "CodingRegistry.h"
#include "HashedString.h"
#include "Log.h"
#include "PropertyList.h"

#include <QHash>

#include <cstring>

#include <vector>

namespace orvane::platform {

namespace {

constexpr qint64 secondsFrom1970To2001 = 978307200;

// Keys of our own that start with "$" get one more "$", so they never collide
// with the archive's own keys ("$class").
QString escapedKey(const QString &key)
{
    return key.startsWith(u'$') ? u'$' + key : key;
}

} // namespace

struct KeyedArchiver::Private {
    PropertyList::Array objects{PropertyList::fromString(QStringLiteral("$null"))};
    std::vector<PropertyList::Dictionary> contexts{1}; // [0] is "$top"
    QHash<const Coding *, quint64> objectUids;
    std::vector<std::shared_ptr<Coding>> keepAlive; // so no address is reused while encoding
    QHash<HashedString, quint64> stringUids;
    quint64 boolUids[2] = {0, 0};
    QHash<qint64, quint64> integerUids;
    QHash<quint64, quint64> realUids; // by the bits of the double
    QHash<QString, quint64> classUids;
    int depth = 0;
    bool failed = false;
    bool finished = false;
    QByteArray data;

    struct Encoder;

    quint64 append(const PropertyList &entry)
    {
        objects.append(entry);
        return quint64(objects.size() - 1);
    }

    // The class entry of name; chain() gives its class chain when the entry is new.
    template <class Chain> quint64 classUid(const QString &name, Chain chain)
    {
        if (const auto it = classUids.constFind(name); it != classUids.constEnd())
            return it.value();
        return addClass(name, chain());
    }

    quint64 addClass(const QString &name, const QStringList &chain)
    {
        PropertyList::Array classes;
        for (const QString &c : chain)
            classes.append(PropertyList::fromString(c));
        const quint64 uid = append(PropertyList::fromDictionary(
            {{QStringLiteral("$classname"), PropertyList::fromString(name)},
             {QStringLiteral("$classes"), PropertyList::fromArray(classes)}}));
        classUids.insert(name, uid);
        return uid;
    }

    quint64 builtInClassUid(const QString &name)
    {
        return classUid(name, [&] { return CodingRegistry::classChain(name); });
    }

    // The entry made by make() once per distinct key.
    template <class Key, class Make> quint64 uniqueEntry(QHash<Key, quint64> &table, const Key &key, Make make)
    {
        if (const auto it = table.constFind(key); it != table.constEnd())
            return it.value();
        const quint64 uid = append(make());
        table.insert(key, uid);
        return uid;
    }

    quint64 encodeNumber(const ArchiveValue &value)
    {
        switch (value.type()) {
        case ArchiveValue::Type::Bool: {
            const bool b = value.toBool();
            quint64 &uid = boolUids[b ? 1 : 0];
            if (uid == 0)
                uid = append(PropertyList::fromBool(b));
            return uid;
        }
        case ArchiveValue::Type::Integer: {
            const qint64 i = value.toInteger();
            return uniqueEntry(integerUids, i, [i] { return PropertyList::fromInteger(i); });
        }
        default: {
            const double r = value.toReal();
            quint64 bits = 0;
            std::memcpy(&bits, &r, sizeof bits);
            return uniqueEntry(realUids, bits, [r] { return PropertyList::fromReal(r); });
        }
        }
    }
};

KeyedArchiver::KeyedArchiver()
    : d(std::make_unique<Private>())
{
}

KeyedArchiver::~KeyedArchiver() = default;

// The encoding walk needs the archiver itself (objects encode through it).
struct KeyedArchiver::Private::Encoder
{
    Encoder(KeyedArchiver &archiver, KeyedArchiver::Private &d) : m_archiver(archiver), m_d(d) {}

    quint64 encode(const ArchiveValue &value)
    {
        if (value.isNull())
            return 0;
        if (m_d.depth >= KeyedArchiver::maxDepth) {
            if (!m_d.failed)
                OV_LOG(QStringLiteral("KeyedArchiver: objects nested deeper than %1.").arg(KeyedArchiver::maxDepth));
            m_d.failed = true;
            return 0;
        }
        ++m_d.depth;
        const quint64 uid = encodeEntry(value);
        --m_d.depth;
        return uid;
    }

    quint64 encodeEntry(const ArchiveValue &value)
    {
        const QString className = value.className();
        switch (value.type()) {
        case ArchiveValue::Type::Null:
            return 0;
        case ArchiveValue::Type::Bool:
        case ArchiveValue::Type::Integer:
        case ArchiveValue::Type::Real:
            return m_d.encodeNumber(value);
        case ArchiveValue::Type::String:
            if (className == u"NSMutableString")
                return classDictionary(className, {{QStringLiteral("NS.string"),
                                                    PropertyList::fromString(value.toString())}});
            return m_d.uniqueEntry(m_d.stringUids, HashedString(value.toString()),
                                   [&] { return PropertyList::fromString(value.toString()); });
        case ArchiveValue::Type::Data:
            if (className == u"NSMutableData")
                return classDictionary(className, {{QStringLiteral("NS.data"), PropertyList::fromData(value.toData())}});
            return m_d.append(PropertyList::fromData(value.toData()));
        case ArchiveValue::Type::Date: {
            const double seconds = double(value.toDate().toMSecsSinceEpoch()) / 1000.0 - double(secondsFrom1970To2001);
            return classDictionary(QStringLiteral("NSDate"), {{QStringLiteral("NS.time"), PropertyList::fromReal(seconds)}});
        }
        case ArchiveValue::Type::Array: {
            const quint64 uid = m_d.append({});
            PropertyList::Array refs;
            for (const ArchiveValue &item : value.toArray())
                refs.append(PropertyList::fromUid(encode(item)));
            m_d.objects[qsizetype(uid)] = withClass(className, {{QStringLiteral("NS.objects"), PropertyList::fromArray(refs)}});
            return uid;
        }
        case ArchiveValue::Type::Dictionary: {
            const quint64 uid = m_d.append({});
            PropertyList::Array keys, objects;
            const ArchiveValue::Dictionary entries = value.toDictionary();
            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                keys.append(PropertyList::fromUid(encode(ArchiveValue::fromString(it.key()))));
                objects.append(PropertyList::fromUid(encode(it.value())));
            }
            m_d.objects[qsizetype(uid)] = withClass(className, {{QStringLiteral("NS.keys"), PropertyList::fromArray(keys)},
                                                                {QStringLiteral("NS.objects"), PropertyList::fromArray(objects)}});
            return uid;
        }
        case ArchiveValue::Type::Object:
            return encodeObject(value.object());
        }
        return 0;
    }

    quint64 encodeObject(const std::shared_ptr<Coding> &object)
    {
        if (const auto it = m_d.objectUids.constFind(object.get()); it != m_d.objectUids.constEnd())
            return it.value(); // written already, or being written (a cycle)
        const quint64 uid = m_d.append({});
        m_d.objectUids.insert(object.get(), uid);
        m_d.keepAlive.push_back(object);
        m_d.contexts.emplace_back();
        object->encodeWithCoder(m_archiver);
        PropertyList::Dictionary entry = std::move(m_d.contexts.back());
        m_d.contexts.pop_back();
        const QString name = object->className();
        entry.insert(QStringLiteral("$class"),
                     PropertyList::fromUid(m_d.classUid(name, [&] { return object->classChain(); })));
        m_d.objects[qsizetype(uid)] = PropertyList::fromDictionary(entry);
        return uid;
    }

    PropertyList withClass(const QString &className, PropertyList::Dictionary entry)
    {
        entry.insert(QStringLiteral("$class"), PropertyList::fromUid(m_d.builtInClassUid(className)));
        return PropertyList::fromDictionary(entry);
    }

    quint64 classDictionary(const QString &className, PropertyList::Dictionary entry)
    {
        return m_d.append(withClass(className, std::move(entry)));
    }

    KeyedArchiver &m_archiver;
    KeyedArchiver::Private &m_d;
};

void KeyedArchiver::encodeObject(const ArchiveValue &value, const QString &key)
{
    if (d->finished)
        return;
    const quint64 uid = Private::Encoder(*this, *d).encode(value);
    d->contexts.back().insert(escapedKey(key), PropertyList::fromUid(uid));
}

void KeyedArchiver::encodeObject(const std::shared_ptr<Coding> &object, const QString &key)
{
    encodeObject(ArchiveValue::fromObject(object), key);
}

void KeyedArchiver::encodeBool(bool value, const QString &key)
{
    if (!d->finished)
        d->contexts.back().insert(escapedKey(key), PropertyList::fromBool(value));
}

void KeyedArchiver::encodeInteger(qint64 value, const QString &key)
{
    if (!d->finished)
        d->contexts.back().insert(escapedKey(key), PropertyList::fromInteger(value));
}

void KeyedArchiver::encodeFloat(float value, const QString &key)
{
    encodeDouble(double(value), key);
}

void KeyedArchiver::encodeDouble(double value, const QString &key)
{
    if (!d->finished)
        d->contexts.back().insert(escapedKey(key), PropertyList::fromReal(value));
}

void KeyedArchiver::encodeString(const QString &value, const QString &key)
{
    if (!value.isNull())
        encodeObject(ArchiveValue::fromString(value), key);
}

void KeyedArchiver::encodeData(const QByteArray &value, const QString &key)
{
    if (!value.isNull())
        encodeObject(ArchiveValue::fromData(value), key);
}

void KeyedArchiver::encodeRootObject(const ArchiveValue &root)
{
    encodeObject(root, QStringLiteral("root"));
}

QByteArray KeyedArchiver::finishEncoding()
{
    if (d->finished)
        return d->data;
    d->finished = true;
    const PropertyList archive = PropertyList::fromDictionary({
        {QStringLiteral("$archiver"), PropertyList::fromString(QStringLiteral("NSKeyedArchiver"))},
        {QStringLiteral("$version"), PropertyList::fromInteger(100000)},
        {QStringLiteral("$top"), PropertyList::fromDictionary(d->contexts.front())},
        {QStringLiteral("$objects"), PropertyList::fromArray(d->objects)},
    });
    Error error;
    const auto bytes = d->failed ? std::nullopt : archive.toBytes(PropertyList::Format::Binary, &error);
    if (!bytes) {
        if (!d->failed)
            OV_LOG(QStringLiteral("KeyedArchiver: %1").arg(error.description));
        d->failed = true;
    } else {
        d->data = *bytes;
    }
    d->keepAlive.clear();
    d->objectUids.clear();
    return d->data;
}

QByteArray KeyedArchiver::encodedData() const
{
    return d->data;
}

bool KeyedArchiver::failed() const
{
    return d->failed;
}

QByteArray KeyedArchiver::archivedData(const ArchiveValue &root)
{
    KeyedArchiver archiver;
    archiver.encodeRootObject(root);
    return archiver.finishEncoding();
}

} // namespace orvane::platform
