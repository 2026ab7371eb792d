#pragma once
// A string with its hash computed once, as a QHash key. QHash hashes every key
// again each time it grows; for tables of archive strings, one of which may be
// a whole document's text, that cost more than all the lookups.
#include <QHash>
#include <QString>

namespace orvane::platform {

struct HashedString {
    explicit HashedString(const QString &text) : text(text), hash(qHash(text)) {}

    QString text;
    size_t hash;

    friend bool operator==(const HashedString &a, const HashedString &b)
    {
        return a.hash == b.hash && a.text == b.text;
    }
    friend size_t qHash(const HashedString &key, size_t seed = 0) { return key.hash ^ seed; }
};

} // namespace orvane::platform
