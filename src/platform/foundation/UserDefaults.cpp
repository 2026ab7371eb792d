/*
 * Loads one settings domain from its property-list file when the object is made, answers typed
 * reads from the stored values with registered fallbacks beneath them, and writes the whole domain
 * back on each change. setObject first converts the value through PropertyList, then updates
 * m_values under m_mutex. It saves a snapshot outside the lock and restores that one key if the
 * save fails. suite() hands out one shared object per domain name, made on demand and moved to the
 * application's thread. A file that fails to load marks the domain damaged, and the next save
 * copies that file aside before replacing it.
 */
#include "UserDefaults.h"

#include "AtomicFile.h"
#include "Log.h"
#include "PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <limits>

namespace orvane::platform {

const QString UserDefaults::StandardDomain = QStringLiteral("com.quillfen.orvane");

namespace {

// These checks reject names that would point outside the config directory, or that could not serve
// as one file name.
bool isUsableDomainName(const QString &name)
{
    return !name.isEmpty() && name.size() <= 200 && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool isNumber(const QVariant &value)
{
    // Bool counts as a number, so the numeric readers read true as 1; stringForKey tests Bool
    // before this.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

UserDefaults::UserDefaults(const QString &domainName, QObject *parent)
    : QObject(parent), m_domain(domainName)
{
    if (isUsableDomainName(domainName))
        m_path = configDirectory() + QLatin1Char('/') + domainName + QStringLiteral(".plist");
    else
        OV_LOG(QStringLiteral("Settings domain name '%1' cannot name a file; its settings are kept in memory only.")
                   .arg(domainName));
    // For a domain kept only in memory, load() returns at once because m_path is empty.
    load();
}

UserDefaults::~UserDefaults() = default;

UserDefaults &UserDefaults::standard()
{
    return suite(StandardDomain);
}

UserDefaults &UserDefaults::suite(const QString &suiteName)
{
    // suite() may be called from any thread; lookup and creation both happen under this mutex, so
    // two threads asking for one name get one object.
    static QMutex mutex;
    // Kept for the life of the process, never destroyed: a domain may still be
    // asked for while other statics go at exit.
    static auto *domains = new QHash<QString, UserDefaults *>;
    QMutexLocker locker(&mutex);
    // operator[] inserts a null pointer for a new name, and it is filled below, so one lookup
    // serves both cases.
    UserDefaults *&defaults = (*domains)[suiteName];
    if (!defaults) {
        defaults = new UserDefaults(suiteName);
        // Made on whatever thread asked first; it belongs to the main thread.
        if (QCoreApplication *app = QCoreApplication::instance(); app && defaults->thread() != app->thread())
            defaults->moveToThread(app->thread());
    }
    return *defaults;
}

QString UserDefaults::configDirectory()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored: for example "cfg" gives ~/.config/orvane.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/orvane"));
}

void UserDefaults::load()
{
    // A missing file is an empty domain, not a damaged one.
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return;
    Error error;
    const std::optional<PropertyList> plist = PropertyList::readFile(m_path, nullptr, &error);
    if (!plist || !plist->isDictionary()) {
        OV_LOG(QStringLiteral("Failed to read the settings file %1; it is read as empty and kept until the next "
                              "change. Error = %2.")
                   .arg(m_path, plist ? QStringLiteral("not a dictionary") : error.toString()));
        // m_values stays empty, and the flag makes the first save keep a copy of the unreadable
        // file.
        m_damaged = true;
        return;
    }
    m_values = plist->toVariant().toMap();
}

bool UserDefaults::save(const QVariantMap &values)
{
    // A memory-only domain saves successfully without touching disk, so setObject keeps the value.
    if (m_path.isEmpty())
        return true;
    const QString directory = QFileInfo(m_path).absolutePath();
    if (!QFileInfo::exists(directory)) {
        if (!QDir().mkpath(directory)) {
            OV_LOG(QStringLiteral("Failed to create the settings folder %1.").arg(directory));
            return false;
        }
        // Only a folder made here gets owner-only permissions; an existing folder keeps its own.
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (m_damaged) {
        const QString copy = m_path + QStringLiteral(".damaged");
        // The old copy is removed first, because QFile::copy does not overwrite an existing file.
        QFile::remove(copy);
        // When the copy fails, the save fails, so setObject restores the key, and m_damaged stays
        // set for the next attempt.
        if (QFileInfo::exists(m_path) && !QFile::copy(m_path, copy)) {
            OV_LOG(QStringLiteral("Failed to keep a copy of the damaged settings file %1; it is not replaced.")
                       .arg(m_path));
            return false;
        }
        m_damaged = false;
    }
    const std::optional<PropertyList> plist = PropertyList::fromVariant(values);
    const std::optional<QByteArray> bytes = plist ? plist->toXml() : std::nullopt;
    if (!bytes) {
        OV_LOG(QStringLiteral("Failed to encode the settings of %1.").arg(m_domain));
        return false;
    }
    QString failure;
    // The file is written as a whole with owner-only permissions.
    if (!AtomicFile::write(m_path, *bytes, &failure, QFile::ReadOwner | QFile::WriteOwner)) {
        OV_LOG(QStringLiteral("Failed to write the settings file %1. Error = %2.").arg(m_path, failure));
        return false;
    }
    return true;
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker locker(&m_mutex);
    // A key registered again replaces its earlier fallback; values stored in the domain still win.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_values.constFind(key);
    if (it != m_values.cend())
        return *it;
    return m_registered.value(key);
}

bool UserDefaults::boolForKey(const QString &key) const
{
    return boolFromValue(objectForKey(key));
}

bool UserDefaults::boolFromValue(const QVariant &value)
{
    if (isNumber(value))
        return value.toDouble() != 0;
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        // "2" gives true; "no" and "1.5" fail toLongLong, which gives 0, so they give false.
        return text.toLongLong() != 0;
    }
    return false;
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    return integerFromValue(objectForKey(key));
}

qint64 UserDefaults::integerFromValue(const QVariant &value)
{
    // Doubles are tested before isNumber so that they truncate toward zero: 2.9 gives 2 and -2.9
    // gives -2.
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
        const double d = value.toDouble();
        // Out-of-range and NaN values must not reach an undefined conversion.
        if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
            return d > 0 ? std::numeric_limits<qint64>::max() : (d < 0 ? std::numeric_limits<qint64>::min() : 0);
        return static_cast<qint64>(d);
    }
    if (isNumber(value))
        return value.toLongLong();
    if (value.metaType().id() == QMetaType::QString)
        return value.toString().trimmed().toLongLong();
    return 0;
}

double UserDefaults::doubleForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (isNumber(value))
        return value.toDouble();
    if (value.metaType().id() == QMetaType::QString)
        return value.toString().trimmed().toDouble();
    return 0;
}

float UserDefaults::floatForKey(const QString &key) const
{
    return static_cast<float>(doubleForKey(key));
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    // Bool is tested first, so true reads as "1" rather than the "true" that QVariant::toString
    // gives.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isNumber(value))
        return value.toString();
    return {};
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

bool UserDefaults::setObject(const QString &key, const QVariant &value)
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    QVariant stored;
    if (value.isValid()) {
        // Stored in the form the file gives back, so that a value reads the same
        // before and after a restart; refused when the file could not hold it.
        const std::optional<PropertyList> plist = PropertyList::fromVariant(value);
        // Both the conversion and the XML encoding must succeed, so any value accepted here can
        // also be written.
        if (!plist || !plist->toXml()) {
            OV_LOG(QStringLiteral("Refused to store a value of type %1 for the settings key '%2'.")
                       .arg(QString::fromLatin1(value.typeName()), key));
            return false;
        }
        // The value is stored as the property list gives it back, the same form load() produces
        // from the file.
        stored = plist->toVariant();
    }
    QVariantMap snapshot;
    QVariant previous;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_values.constFind(key);
        const bool present = it != m_values.cend();
        // Setting an equal value again, or removing an absent key, returns true with no save and
        // no signal.
        if (stored.isValid() ? (present && *it == stored) : !present)
            return true;
        if (present)
            previous = *it;
        if (stored.isValid())
            m_values.insert(key, stored);
        else
            m_values.remove(key);
        // The snapshot is taken under the lock, so the file is written outside it and readers are
        // not held up by disk I/O.
        snapshot = m_values;
    }
    if (!save(snapshot)) {
        // What is not in the file is not kept: the domain stays as the file has it.
        QMutexLocker locker(&m_mutex);
        // Only this key is restored; an invalid previous value means the key was absent.
        if (previous.isValid())
            m_values.insert(key, previous);
        else
            m_values.remove(key);
        return false;
    }
    // The signal is sent only after the file holds the new value.
    emit valueChanged(key);
    return true;
}

QVariantMap UserDefaults::persistentDomain() const
{
    QMutexLocker locker(&m_mutex);
    return m_values;
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker locker(&m_mutex);
    // Domain values are laid over the registered ones, so a key present in both shows the domain's
    // value.
    QVariantMap all = m_registered;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

} // namespace orvane::platform
