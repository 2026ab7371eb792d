/*
 * Stores and checks the preferences password through UserDefaults. `setPassword` writes a
 * dictionary from `makeVerifier` holding the algorithm name, iteration count, random salt and
 * PBKDF2 hash. `checkPassword` re-derives the hash from the candidate with the stored salt and
 * count and compares the two in constant time. Both `hasPassword` and `checkPassword` first run
 * `convertLegacyPassword`, so a clear-text value from an earlier installation becomes a verifier
 * before any answer is given.
 */
#include "PasswordStore.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace orvane {

namespace {

const QString AlgorithmKey = QStringLiteral("Algorithm");
const QString IterationsKey = QStringLiteral("Iterations");
const QString SaltKey = QStringLiteral("Salt");
const QString HashKey = QStringLiteral("Hash");
const QString Algorithm = QStringLiteral("PBKDF2-SHA256");
// The salt is 16 random bytes and the key is 32 bytes, the size of a SHA-256 output; checkPassword
// refuses a stored hash of any other length.
constexpr int SaltLength = 16;
constexpr int HashLength = 32;

void zeroBytes(void *data, size_t size)
{
    // Through a volatile pointer, so that the stores are not left out as dead.
    volatile unsigned char *bytes = static_cast<volatile unsigned char *>(data);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

// The intermediate UTF-8 copy is wiped once the key is derived; `password` itself is left to the
// caller.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    QByteArray utf8 = password.toUtf8();
    QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, utf8, salt, iterations,
                                                        HashLength);
    PasswordStore::wipe(utf8);
    return key;
}

/// Compares two byte strings in time that depends only on their lengths.
bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are ORed together instead of returning at the first mismatch, so the loop visits
    // every byte whatever the contents.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace

// A non-positive iteration count falls back to DefaultIterations; for example, 0 stores 100000.
PasswordStore::PasswordStore(platform::UserDefaults &defaults, int iterations)
    : m_defaults(defaults), m_iterations(iterations > 0 ? iterations : DefaultIterations)
{
}

bool PasswordStore::hasPassword()
{
    convertLegacyPassword();
    return m_defaults.objectForKey(VerifierKey).isValid();
}

bool PasswordStore::checkPassword(const QString &candidate)
{
    convertLegacyPassword();
    const QVariantMap verifier = m_defaults.dictionaryForKey(VerifierKey);
    // An empty candidate never matches, in line with setPassword treating an empty password as
    // none.
    if (verifier.isEmpty() || candidate.isEmpty())
        return false;
    const QVariant iterationsValue = verifier.value(IterationsKey);
    // An unreadable iteration count becomes 0, which fails the range check below before any
    // derivation.
    const qint64 iterations = iterationsValue.canConvert<qint64>() ? iterationsValue.toLongLong() : 0;
    const QByteArray salt = verifier.value(SaltKey).toByteArray();
    const QByteArray hash = verifier.value(HashKey).toByteArray();
    if (verifier.value(AlgorithmKey).toString() != Algorithm || iterations < 1 || iterations > MaxIterations
        || salt.isEmpty() || hash.size() != HashLength) {
        OV_LOG(QStringLiteral("The stored preferences password verifier is damaged; no password is accepted."));
        return false;
    }
    return constantTimeEqual(derive(candidate, salt, static_cast<int>(iterations)), hash);
}

bool PasswordStore::setPassword(const QString &password)
{
    // Each write reports whether it reached the file; a password that was not
    // stored must not look set (or cleared) to the caller.
    const bool legacyRemoved = m_defaults.removeObject(LegacyPasswordKey);
    if (password.isEmpty())
        return m_defaults.removeObject(VerifierKey) && legacyRemoved;
    return m_defaults.setObject(VerifierKey, makeVerifier(password)) && legacyRemoved;
}

void PasswordStore::convertLegacyPassword()
{
    // With no legacy key in the persistent domain there is nothing to do, which is the usual case
    // after one conversion.
    if (!m_defaults.persistentDomain().contains(LegacyPasswordKey))
        return;
    const QString legacy = m_defaults.stringForKey(LegacyPasswordKey);
    // A verifier set since takes precedence over the old clear-text value.
    if (!m_defaults.objectForKey(VerifierKey).isValid() && !legacy.isEmpty()
        && !m_defaults.setObject(VerifierKey, makeVerifier(legacy))) {
        OV_LOG(QStringLiteral("Failed to convert the preferences password of an earlier installation."));
        return;
    }
    m_defaults.removeObject(LegacyPasswordKey);
}

bool PasswordStore::secretsEqual(const QString &a, const QString &b)
{
    // The UTF-16 units as bytes, without copying them.
    const auto units = [](const QString &text) {
        return QByteArray::fromRawData(reinterpret_cast<const char *>(text.constData()),
                                       text.size() * qsizetype(sizeof(QChar)));
    };
    return constantTimeEqual(units(a), units(b));
}

void PasswordStore::wipe(QString &secret)
{
    // Only an unshared buffer is zeroed: calling data() on a shared one would detach and zero a
    // fresh copy instead.
    if (!secret.isEmpty() && secret.isDetached())
        zeroBytes(secret.data(), size_t(secret.size()) * sizeof(QChar));
    secret = QString();
}

void PasswordStore::wipe(QByteArray &secret)
{
    if (!secret.isEmpty() && secret.isDetached())
        zeroBytes(secret.data(), size_t(secret.size()));
    secret = QByteArray();
}

QVariantMap PasswordStore::makeVerifier(const QString &password) const
{
    // Each call draws a new salt from the system random source, so setting the same password twice
    // stores different hashes.
    QByteArray salt(SaltLength, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return {{AlgorithmKey, Algorithm},
            {IterationsKey, m_iterations},
            {SaltKey, salt},
            {HashKey, derive(password, salt, m_iterations)}};
}

} // namespace orvane
