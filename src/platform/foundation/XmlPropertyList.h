#pragma once
// The XML property-list form ("<plist version="1.0">" with dict, array, key,
// string, data, date, integer, real, true and false elements) written and read
// directly from and into PropertyList values.
//
// Every value the form can hold is kept exactly: integers from -2^63 to 2^64-1
// (above the signed range they read back unsigned), dates of the years 1 to
// 9999 in whole seconds, reals to the last bit. The writer lays the text out as
// libplist does (tabs, base64 lines, reals with 17 significant digits), so files
// written before the form was ours keep their bytes.
//
// The reader is a small XML tokenizer of its own: no external entity, no DTD
// expansion, no recursion. Nesting deeper than PropertyList::maxDepth, more than
// PropertyList::maxNodes values, NUL characters, unknown elements or malformed
// values give no value.
#include "PropertyList.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane::platform {

class XmlPropertyList
{
public:
    /// The bytes of value; empty optional with the reason in `why` when the value
    /// cannot be written (a none value, a NUL character in a string or key, a date
    /// outside the years 1 to 9999, nesting deeper than PropertyList::maxDepth).
    static std::optional<QByteArray> write(const PropertyList &value, QString *why);
    /// The value of the bytes; empty optional with the reason in `why` when they
    /// are not a well-formed XML property list within the limits (`overLimits`
    /// then tells whether the depth or the value count was passed).
    static std::optional<PropertyList> read(const QByteArray &bytes, QString *why, bool *overLimits = nullptr);

    /// The date of an XML date text ("2001-01-01T00:00:00Z"; the month and the
    /// parts after it may be left out), or an invalid QDateTime.
    static QDateTime parseDate(QByteArrayView text);
    /// The XML text of a date, floored to whole seconds; empty when the year is
    /// outside 1 to 9999.
    static QByteArray formatDate(const QDateTime &date);

private:
    class Reader;
};

} // namespace orvane::platform
