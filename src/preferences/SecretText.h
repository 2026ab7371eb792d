#pragma once
// A password on its way from a field to the settings store: moved, never copied,
// and overwritten when it goes away.
#include "app/PasswordStore.h"

#include <QLineEdit>
#include <QString>

namespace orvane {

class SecretText {
public:
    SecretText() = default;
    ~SecretText() { PasswordStore::wipe(m_text); }
    SecretText(SecretText &&other) noexcept : m_text(std::move(other.m_text)) { other.m_text = QString(); }
    SecretText &operator=(SecretText &&other) noexcept
    {
        if (this != &other) {
            PasswordStore::wipe(m_text);
            m_text = std::move(other.m_text);
            other.m_text = QString();
        }
        return *this;
    }
    SecretText(const SecretText &) = delete;
    SecretText &operator=(const SecretText &) = delete;

    /// Takes the field's text and empties the field (and its undo history), so
    /// that the text lives only here.
    static SecretText takeFrom(QLineEdit *field)
    {
        SecretText secret;
        secret.m_text = field->text();
        field->setText(QString());
        return secret;
    }
    /// Takes over a string (the caller's copy is emptied).
    static SecretText adopt(QString &text)
    {
        SecretText secret;
        secret.m_text = std::move(text);
        text = QString();
        return secret;
    }

    bool isEmpty() const { return m_text.isEmpty(); }
    const QString &text() const { return m_text; }
    void clear() { PasswordStore::wipe(m_text); }

private:
    QString m_text;
};

/// Empties a password field so that its old text is not kept.
inline void wipeField(QLineEdit *field)
{
    SecretText::takeFrom(field);
}

} // namespace orvane
