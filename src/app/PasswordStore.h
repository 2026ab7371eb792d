#pragma once
// The preferences password, kept as a salted PBKDF2-SHA256 verifier in the
// standard settings domain, never as the password itself. A password written in
// clear text by an earlier installation is turned into a verifier and removed on
// first access.
#include <QString>
#include <QVariantMap>

namespace orvane {

namespace platform {
class UserDefaults;
}

class PasswordStore {
public:
    /// Where the verifier lives: a dictionary {"Algorithm", "Iterations", "Salt", "Hash"}.
    static inline const QString VerifierKey = QStringLiteral("OVPreferencesPasswordVerifier");
    /// Where an earlier installation kept the password in clear text.
    static inline const QString LegacyPasswordKey = QStringLiteral("OVPreferencesPasswordProtectionKey");
    static constexpr int DefaultIterations = 100000;
    /// Stored iteration counts above this are refused, so that a damaged or
    /// hostile settings file cannot stall a check.
    static constexpr int MaxIterations = 5000000;

    /// `defaults` is the standard domain; it must outlive the store.
    explicit PasswordStore(platform::UserDefaults &defaults, int iterations = DefaultIterations);

    /// True when a password is set.
    bool hasPassword();
    /// True when `candidate` is the password (compared in constant time). False
    /// when no password is set or the stored verifier is damaged.
    bool checkPassword(const QString &candidate);
    /// Sets the password; a null or empty password removes it. False when it
    /// could not be stored.
    bool setPassword(const QString &password);

    /// Compares two secrets in time that depends only on their lengths.
    static bool secretsEqual(const QString &a, const QString &b);
    /// Overwrites the text with zeros and empties it. Only a buffer that no other
    /// string shares is overwritten (a shared one is left to its other owners).
    static void wipe(QString &secret);
    static void wipe(QByteArray &secret);

private:
    void convertLegacyPassword();
    QVariantMap makeVerifier(const QString &password) const;

    platform::UserDefaults &m_defaults;
    int m_iterations;
};

} // namespace orvane
