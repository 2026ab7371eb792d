#include "KeyedArchiver.h"

#include "Coding.h"
#include "CodingRegistry.h"
#include "BinaryPropertyList.h"
#include "HashedString.h"
#include "Log.h"
#include "PropertyListKeys.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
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

// The archive is kept as its "$objects" entries in a compact form and written
// straight into a binary property list at the end, in the order the general
// writer would lay out the same tree of PropertyList values (so the bytes are
// that writer's), without building the tree.
struct KeyedArchiver::Private {
    // What an entry of "$objects" or a field of an object holds.
    enum class Kind : uchar { Uid, Integer, Real, Bool, String, Data, Uids, Strings, Fields };
    struct Value {
        Kind kind;
        quint32 count = 0; // items of Uids, Strings and Fields
        // Uid, Integer, Bool: the value; Real: its bits; String, Data: the index in
        // texts, datas; Uids, Strings, Fields: the first index in uids, texts, fields.
        quint64 bits = 0;
    };
    struct Field {
        QString key; // escaped
        Value value;
    };

    std::vector<Value> entries; // "$objects"
    std::deque<Field> fields; // of the finished objects, each object's in key order
    std::vector<QString> texts;
    std::vector<QByteArray> datas;
    std::vector<quint64> uids;
    // The fields of the objects being encoded, innermost last; [0] is "$top". The
    // lists are kept for reuse as objects open and close.
    std::deque<std::vector<Field>> contexts{1};
    size_t openContexts = 1;
    // Per nesting depth, the references an array or dictionary collects.
    std::deque<std::vector<quint64>> itemLists;

    QHash<const Coding *, quint64> objectUids;
    std::vector<std::shared_ptr<Coding>> keepAlive; // so no address is reused while encoding
    QHash<HashedString, quint64> stringUids;
    QHash<qsizetype, std::vector<std::pair<QString, quint64>>> longStringUids; // by length
    quint64 boolUids[2] = {0, 0};
    QHash<qint64, quint64> integerUids;
    QHash<quint64, quint64> realUids; // by the bits of the double
    QHash<QString, quint64> classUids;
    int depth = 0;
    bool failed = false;
    bool finished = false;
    QByteArray data;

    struct Encoder;
    class Writer;

    Private() { entries.push_back(text(QStringLiteral("$null"))); }

    static Value number(Kind kind, quint64 bits) { return {kind, 0, bits}; }

    Value text(const QString &value)
    {
        texts.push_back(value);
        return {Kind::String, 0, quint64(texts.size() - 1)};
    }

    Value bytes(const QByteArray &value)
    {
        datas.push_back(value);
        return {Kind::Data, 0, quint64(datas.size() - 1)};
    }

    quint64 append(const Value &entry)
    {
        entries.push_back(entry);
        return quint64(entries.size() - 1);
    }

    std::vector<Field> &context() { return contexts[openContexts - 1]; }

    void setField(const QString &key, const Value &value)
    {
        context().push_back({escapedKey(key), value});
    }

    void openContext()
    {
        if (openContexts == contexts.size())
            contexts.emplace_back();
        contexts[openContexts++].clear();
    }

    // The innermost object's fields moved to the finished ones, in key order; of a
    // key given more than once the last value stays.
    Value closeContext()
    {
        std::vector<Field> &open = contexts[--openContexts];
        // Insertion sort, stable: objects have a few fields, mostly in order but
        // for "$class", added last.
        for (size_t i = 1; i < open.size(); ++i) {
            if (!(open[i].key < open[i - 1].key))
                continue;
            Field moving = std::move(open[i]);
            size_t j = i;
            for (; j > 0 && moving.key < open[j - 1].key; --j)
                open[j] = std::move(open[j - 1]);
            open[j] = std::move(moving);
        }
        const size_t start = fields.size();
        for (size_t i = 0; i < open.size(); ++i) {
            if (i + 1 < open.size() && open[i + 1].key == open[i].key)
                continue;
            fields.push_back(std::move(open[i]));
        }
        open.clear();
        return {Kind::Fields, quint32(fields.size() - start), quint64(start)};
    }

    // An entry of fields given in key order, "$class" first.
    Value classFields(quint64 classUid, std::initializer_list<std::pair<QString, Value>> list)
    {
        const size_t start = fields.size();
        fields.push_back({QStringLiteral("$class"), number(Kind::Uid, classUid)});
        for (const auto &[key, value] : list)
            fields.push_back({key, value});
        return {Kind::Fields, quint32(fields.size() - start), quint64(start)};
    }

    Value uidList(const std::vector<quint64> &items, size_t from, size_t count)
    {
        const size_t start = uids.size();
        uids.insert(uids.end(), items.begin() + qsizetype(from), items.begin() + qsizetype(from + count));
        return {Kind::Uids, quint32(count), quint64(start)};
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
        const size_t first = texts.size();
        texts.insert(texts.end(), chain.cbegin(), chain.cend());
        const Value classes{Kind::Strings, quint32(chain.size()), quint64(first)};
        const size_t start = fields.size();
        fields.push_back({QStringLiteral("$classes"), classes});
        fields.push_back({QStringLiteral("$classname"), text(name)});
        const quint64 uid = append({Kind::Fields, 2, quint64(start)});
        classUids.insert(name, uid);
        return uid;
    }

    quint64 builtInClassUid(const QString &name)
    {
        return classUid(name, [&] { return CodingRegistry::classChain(name); });
    }

    // The entry made by make() once per distinct key.
    // A string entry, written once however often it is encoded. A long one (a
    // document's whole text) is matched by length, then by its characters:
    // hashing a million characters to find nothing equal cost more than writing them.
    quint64 uniqueString(const QString &string)
    {
        constexpr qsizetype longString = 4096;
        if (string.size() <= longString)
            return uniqueEntry(stringUids, HashedString(string), [&] { return text(string); });
        std::vector<std::pair<QString, quint64>> &sameLength = longStringUids[string.size()];
        for (const auto &[held, uid] : sameLength) {
            if (held == string)
                return uid;
        }
        const quint64 uid = append(text(string));
        sameLength.emplace_back(string, uid);
        return uid;
    }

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
                uid = append(number(Kind::Bool, b ? 1 : 0));
            return uid;
        }
        case ArchiveValue::Type::Integer: {
            const qint64 i = value.toInteger();
            return uniqueEntry(integerUids, i, [i] { return number(Kind::Integer, quint64(i)); });
        }
        default: {
            const double r = value.toReal();
            quint64 bits = 0;
            std::memcpy(&bits, &r, sizeof bits);
            return uniqueEntry(realUids, bits, [bits] { return number(Kind::Real, bits); });
        }
        }
    }

    static quint64 realBits(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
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
        switch (value.type()) {
        case ArchiveValue::Type::Null:
            return 0;
        case ArchiveValue::Type::Bool:
        case ArchiveValue::Type::Integer:
        case ArchiveValue::Type::Real:
            return m_d.encodeNumber(value);
        case ArchiveValue::Type::String: {
            const QString className = value.className();
            if (className == u"NSMutableString") {
                const quint64 classUid = m_d.builtInClassUid(className);
                return m_d.append(m_d.classFields(classUid, {{QStringLiteral("NS.string"), m_d.text(value.toString())}}));
            }
            return m_d.uniqueString(value.toString());
        }
        case ArchiveValue::Type::Data: {
            const QString className = value.className();
            if (className == u"NSMutableData") {
                const quint64 classUid = m_d.builtInClassUid(className);
                return m_d.append(m_d.classFields(classUid, {{QStringLiteral("NS.data"), m_d.bytes(value.toData())}}));
            }
            return m_d.append(m_d.bytes(value.toData()));
        }
        case ArchiveValue::Type::Date: {
            const double seconds = double(value.toDate().toMSecsSinceEpoch()) / 1000.0 - double(secondsFrom1970To2001);
            const quint64 classUid = m_d.builtInClassUid(QStringLiteral("NSDate"));
            return m_d.append(m_d.classFields(
                classUid, {{QStringLiteral("NS.time"), Private::number(Kind::Real, Private::realBits(seconds))}}));
        }
        case ArchiveValue::Type::Array: {
            const quint64 uid = m_d.append({Kind::Fields});
            std::vector<quint64> &items = itemList();
            for (const ArchiveValue &item : value.toArray())
                items.push_back(encode(item));
            const Value refs = m_d.uidList(items, 0, items.size());
            const quint64 classUid = m_d.builtInClassUid(value.className());
            m_d.entries[uid] = m_d.classFields(classUid, {{QStringLiteral("NS.objects"), refs}});
            return uid;
        }
        case ArchiveValue::Type::Dictionary: {
            const quint64 uid = m_d.append({Kind::Fields});
            std::vector<quint64> &items = itemList();
            const ArchiveValue::Dictionary entries = value.toDictionary();
            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                items.push_back(encodeKey(it.key()));
                items.push_back(encode(it.value()));
            }
            // Keys at the even places, values at the odd ones.
            const size_t count = items.size() / 2;
            for (size_t i = 0; i < count; ++i)
                items.push_back(items[2 * i]);
            for (size_t i = 0; i < count; ++i)
                items.push_back(items[2 * i + 1]);
            const Value keys = m_d.uidList(items, 2 * count, count);
            const Value objects = m_d.uidList(items, 3 * count, count);
            const quint64 classUid = m_d.builtInClassUid(value.className());
            m_d.entries[uid] = m_d.classFields(classUid, {{QStringLiteral("NS.keys"), keys},
                                                          {QStringLiteral("NS.objects"), objects}});
            return uid;
        }
        case ArchiveValue::Type::Object:
            return encodeObject(value.object());
        }
        return 0;
    }

    // As encode(ArchiveValue::fromString(key)), without making the value.
    quint64 encodeKey(const QString &key)
    {
        if (key.isNull())
            return 0;
        if (m_d.depth >= KeyedArchiver::maxDepth)
            return encode(ArchiveValue::fromString(key)); // refused there
        return m_d.uniqueString(key);
    }

    quint64 encodeObject(const std::shared_ptr<Coding> &object)
    {
        if (const auto it = m_d.objectUids.constFind(object.get()); it != m_d.objectUids.constEnd())
            return it.value(); // written already, or being written (a cycle)
        const quint64 uid = m_d.append({Kind::Fields});
        m_d.objectUids.insert(object.get(), uid);
        m_d.keepAlive.push_back(object);
        m_d.openContext();
        object->encodeWithCoder(m_archiver);
        const QString name = object->className();
        const quint64 classUid = m_d.classUid(name, [&] { return object->classChain(); });
        m_d.context().push_back({QStringLiteral("$class"), Private::number(Kind::Uid, classUid)});
        m_d.entries[uid] = m_d.closeContext();
        return uid;
    }

    // The emptied list of references for the array or dictionary at this depth.
    std::vector<quint64> &itemList()
    {
        const size_t level = size_t(m_d.depth);
        if (level >= m_d.itemLists.size())
            m_d.itemLists.resize(level + 1);
        m_d.itemLists[level].clear();
        return m_d.itemLists[level];
    }

    using Kind = Private::Kind;
    using Value = Private::Value;
    KeyedArchiver &m_archiver;
    KeyedArchiver::Private &m_d;
};

// Lays the archive out as the general writer lays out the tree
//   { "$archiver", "$objects": [entries…], "$top": {fields…}, "$version" }
// depth first, a dictionary's keys (as written) in order, each key before its value.
class KeyedArchiver::Private::Writer
{
public:
    explicit Writer(Private &d) : m_d(d) {}

    std::optional<QByteArray> run(const Value &top, QString *why)
    {
        const QString archiverKey = QStringLiteral("$archiver"), objectsKey = QStringLiteral("$objects"),
                      topKey = QStringLiteral("$top"), versionKey = QStringLiteral("$version"),
                      archiver = QStringLiteral("NSKeyedArchiver");
        // At most one object per entry, field, UID and string, and one reference
        // per entry, UID and string and two per field.
        const size_t most = m_d.entries.size() + m_d.uids.size() + m_d.texts.size() + 8;
        m_out.reserve(qsizetype(most + m_d.fields.size()), qsizetype(most + m_d.fields.size() * 2));
        qsizetype root = 0;
        m_out.addDictionary(4, root);
        if (!key(root, archiverKey) || !string(root + 4, archiver) || !key(root + 1, objectsKey))
            return fail(why);
        qsizetype items = 0;
        m_out.setReference(root + 5, m_out.addArray(qsizetype(m_d.entries.size()), items));
        for (const Value &entry : m_d.entries) {
            const qint64 index = value(entry);
            if (index < 0)
                return fail(why);
            m_out.setReference(items++, index);
        }
        if (!key(root + 2, topKey))
            return fail(why);
        const qint64 topIndex = value(top);
        if (topIndex < 0)
            return fail(why);
        m_out.setReference(root + 6, topIndex);
        if (!key(root + 3, versionKey))
            return fail(why);
        m_out.setReference(root + 7, m_out.addInteger(100000));
        return m_out.bytes();
    }

private:
    using Kind = Private::Kind;
    using Value = Private::Value;
    using Field = Private::Field;

    std::nullopt_t fail(QString *why) const
    {
        *why = m_why;
        return std::nullopt;
    }

    static QString nulInKey() { return QStringLiteral("a dictionary key contains a NUL character"); }
    static QString nulInString() { return QStringLiteral("a string contains a NUL character"); }

    // Points the reference at the object index, or keeps why there is none.
    bool refer(qsizetype reference, qint64 index, const QString &why)
    {
        if (index < 0) {
            m_why = why;
            return false;
        }
        m_out.setReference(reference, index);
        return true;
    }

    bool key(qsizetype reference, const QString &text) { return refer(reference, m_out.addKey(text), nulInKey()); }

    bool string(qsizetype reference, const QString &text)
    {
        return refer(reference, m_out.addString(text), nulInString());
    }

    // The object of an entry or field value; -1 when it cannot be written.
    qint64 value(const Value &value)
    {
        switch (value.kind) {
        case Kind::Uid:
            return m_out.addUid(value.bits);
        case Kind::Integer:
            return m_out.addInteger(qint64(value.bits));
        case Kind::Real: {
            double real = 0;
            std::memcpy(&real, &value.bits, sizeof real);
            return m_out.addReal(real);
        }
        case Kind::Bool:
            return m_out.addBool(value.bits != 0);
        case Kind::String: {
            const qint64 index = m_out.addString(m_d.texts[value.bits]);
            if (index < 0)
                m_why = nulInString();
            return index;
        }
        case Kind::Data:
            return m_out.addData(m_d.datas[value.bits]);
        case Kind::Uids:
            return m_out.addUidArray(m_d.uids.data() + value.bits, value.count);
        case Kind::Strings: {
            qsizetype items = 0;
            const qint64 index = m_out.addArray(value.count, items);
            for (quint32 i = 0; i < value.count; ++i) {
                if (!string(items + i, m_d.texts[value.bits + i]))
                    return -1;
            }
            return index;
        }
        case Kind::Fields:
            return fieldsObject(size_t(value.bits), value.count);
        }
        return -1;
    }

    // A dictionary of fields given in key order (field values are never fields).
    qint64 fieldsObject(size_t start, size_t count)
    {
        m_written.clear();
        for (size_t i = start; i < start + count; ++i)
            m_written.emplace_back(&m_d.fields[i].key, &m_d.fields[i].value);
        orderAsWritten(m_written, m_changedKeys);
        const qsizetype n = qsizetype(m_written.size());
        qsizetype slot = 0;
        const qint64 index = m_out.addDictionary(n, slot);
        for (const auto &[text, entry] : m_written) {
            if (!key(slot, *text))
                return -1;
            const qint64 child = value(*entry);
            if (child < 0)
                return -1;
            m_out.setReference(slot + n, child);
            ++slot;
        }
        return index;
    }

    Private &m_d;
    BinaryPropertyList::Builder m_out;
    QString m_why;
    std::vector<std::pair<const QString *, const Value *>> m_written;
    std::deque<QString> m_changedKeys;
};

void KeyedArchiver::encodeObject(const ArchiveValue &value, const QString &key)
{
    if (d->finished)
        return;
    const quint64 uid = Private::Encoder(*this, *d).encode(value);
    d->setField(key, Private::number(Private::Kind::Uid, uid));
}

void KeyedArchiver::encodeObject(const std::shared_ptr<Coding> &object, const QString &key)
{
    encodeObject(ArchiveValue::fromObject(object), key);
}

void KeyedArchiver::encodeBool(bool value, const QString &key)
{
    if (!d->finished)
        d->setField(key, Private::number(Private::Kind::Bool, value ? 1 : 0));
}

void KeyedArchiver::encodeInteger(qint64 value, const QString &key)
{
    if (!d->finished)
        d->setField(key, Private::number(Private::Kind::Integer, quint64(value)));
}

void KeyedArchiver::encodeFloat(float value, const QString &key)
{
    encodeDouble(double(value), key);
}

void KeyedArchiver::encodeDouble(double value, const QString &key)
{
    if (!d->finished)
        d->setField(key, Private::number(Private::Kind::Real, Private::realBits(value)));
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
    if (!d->failed) {
        const Private::Value top = d->closeContext();
        QString why;
        const std::optional<QByteArray> bytes = Private::Writer(*d).run(top, &why);
        if (bytes) {
            d->data = *bytes;
        } else {
            OV_LOG(QStringLiteral("KeyedArchiver: The property list could not be written: %1.").arg(why));
            d->failed = true;
        }
    }
    // Only the outcome is kept.
    Private done;
    done.data = d->data;
    done.failed = d->failed;
    done.finished = true;
    *d = std::move(done);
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
