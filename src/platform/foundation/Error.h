#pragma once
// An error shown to users or handed to callers: a domain, a code and a
// readable description, with an optional reason and underlying error text.
#include <QString>

namespace orvane::platform {

struct Error {
    QString domain;
    int64_t code = 0;
    QString description;
    QString failureReason;

    Error() = default;
    Error(QString domain, int64_t code, QString description, QString reason = {})
        : domain(std::move(domain)), code(code), description(std::move(description)),
          failureReason(std::move(reason))
    {
    }
    bool isNull() const { return domain.isEmpty() && code == 0 && description.isEmpty(); }
    /// One-line form for logs: "description (domain code)".
    QString toString() const;
    friend bool operator==(const Error &, const Error &) = default;
};

/// Where a function may report an error, as an optional out parameter.
inline void setError(Error *out, Error error)
{
    if (out)
        *out = std::move(error);
}

} // namespace orvane::platform
