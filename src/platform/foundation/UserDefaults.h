#pragma once
// User defaults: one persistent domain of settings plus a registration domain of
// fallbacks kept in memory. The standard domain and named suites are stored as XML
// property lists, one file per domain: $XDG_CONFIG_HOME/orvane/<domain>.plist
// (~/.config/orvane/ without XDG_CONFIG_HOME). The file is read once, when the
// object is made, and rewritten atomically at each change (AtomicFile).
//
// Values are property-list values as QVariant: bool, qint64 (other integer types
// are widened), double (float widened), QString, QByteArray, QDateTime,
// QVariantList, QVariantMap. Reads may come from any thread; writes from the main
// thread.
//
// A file that cannot be read as a dictionary is logged and read as empty; it is
// left untouched until the next change, which first keeps a copy of it as
// "<domain>.plist.damaged".
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace orvane::platform {

class UserDefaults : public QObject {
    Q_OBJECT
public:
    /// Name of the application's own (standard) domain.
    static const QString StandardDomain;

    /// Makes an object for the domain `domainName` (a suite name). Two objects of
    /// one domain do not see each other's changes: use standard() and suite().
    /// A name that cannot be a file name ("", "..", containing "/") gives a domain
    /// kept only in memory.
    explicit UserDefaults(const QString &domainName, QObject *parent = nullptr);
    ~UserDefaults() override;

    /// The standard domain and the suites, each made on first use and kept for
    /// the life of the process.
    static UserDefaults &standard();
    static UserDefaults &suite(const QString &suiteName);

    /// $XDG_CONFIG_HOME/orvane, or ~/.config/orvane.
    static QString configDirectory();

    QString domainName() const { return m_domain; }
    /// The domain's file; empty for a domain kept only in memory.
    QString filePath() const { return m_path; }

    /// Adds fallbacks read when the domain holds no value for a key.
    void registerDefaults(const QVariantMap &defaults);

    /// The domain's value, else the registered one; invalid when neither exists.
    QVariant objectForKey(const QString &key) const;
    /// false when absent; numbers are true when not 0, strings when "YES"/"true"/non-zero.
    bool boolForKey(const QString &key) const;
    /// 0 when absent or not a number (numeric strings are read).
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    float floatForKey(const QString &key) const;
    /// Null when absent; numbers give their text.
    QString stringForKey(const QString &key) const;
    /// Null when absent or not data.
    QByteArray dataForKey(const QString &key) const;
    /// Empty when absent or of another type (use objectForKey to tell the two apart).
    QVariantList arrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;

    /// The conversions of boolForKey and integerForKey, for values read elsewhere.
    static bool boolFromValue(const QVariant &value);
    static qint64 integerFromValue(const QVariant &value);

    /// Stores `value` (an invalid QVariant removes the key) and writes the file.
    /// False, with nothing changed, when the value is not a property-list value or
    /// the file cannot be written.
    bool setObject(const QString &key, const QVariant &value);
    bool setBool(const QString &key, bool value) { return setObject(key, value); }
    bool setInteger(const QString &key, qint64 value) { return setObject(key, value); }
    bool setDouble(const QString &key, double value) { return setObject(key, value); }
    bool setString(const QString &key, const QString &value) { return setObject(key, value); }
    bool removeObject(const QString &key) { return setObject(key, QVariant()); }

    /// The values stored in the domain itself (without registered defaults).
    QVariantMap persistentDomain() const;
    /// Registered defaults overlaid with the domain's values.
    QVariantMap dictionaryRepresentation() const;

signals:
    /// The domain's value for `key` was set or removed.
    void valueChanged(const QString &key);

private:
    void load();
    bool save(const QVariantMap &values);

    QString m_domain;
    QString m_path;
    mutable QMutex m_mutex;
    QVariantMap m_values;
    QVariantMap m_registered;
    bool m_damaged = false; // the file on disk could not be read; keep a copy before replacing it
};

} // namespace orvane::platform
