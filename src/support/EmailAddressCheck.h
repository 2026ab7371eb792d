#pragma once
// The form check of an e-mail address that the contact-support form applies
// before sending: plain ASCII, one "@" that is not last, a local part of letters,
// digits and "!#$%'*+-./=?^_`~&", and a domain of letters, digits, "." and "-"
// holding at least one dot, none at either end and never two in a row.
#include <QString>

namespace orvane {

bool isValidEmailAddress(const QString &address);

} // namespace orvane
