// Property-list reading must never crash or run away on arbitrary bytes; what it
// reads must write back and read again, and from then on keep its bytes: the
// second writing of each form equals the first (a value either form cannot hold
// exactly, such as a lone surrogate or a fraction of a second in XML, settles
// at the first writing). Binary input read in place through an index is
// accepted exactly when it is read, and gives the same value.
#include "platform/foundation/BinaryPropertyList.h"
#include "platform/foundation/PropertyList.h"
#include "support/FuzzSupport.h"

using orvane::platform::BinaryPropertyList;
using orvane::platform::PropertyList;

namespace {

void settles(const PropertyList &value, PropertyList::Format format)
{
    const auto first = value.toBytes(format);
    if (!first)
        return; // a date beyond the years the XML form holds, a NUL character …
    const auto again = PropertyList::fromBytes(*first);
    ORVANE_FUZZ_CHECK(again);
    const auto second = again->toBytes(format);
    ORVANE_FUZZ_CHECK(second && *second == *first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = orvane::fuzz::bytes(data, size);
    const auto value = PropertyList::fromBytes(bytes);
    if (bytes.startsWith("bplist00")) {
        const auto index = BinaryPropertyList::Index::read(bytes);
        ORVANE_FUZZ_CHECK(index.has_value() == value.has_value());
        if (index) {
            // Compared as written too: a NaN is not equal to itself.
            const PropertyList rebuilt = index->value(index->root());
            ORVANE_FUZZ_CHECK(rebuilt == *value
                              || rebuilt.toBytes(PropertyList::Format::Binary)
                                  == value->toBytes(PropertyList::Format::Binary));
        }
    }
    if (!value)
        return 0;
    value->toVariant();
    settles(*value, PropertyList::Format::Binary);
    settles(*value, PropertyList::Format::Xml);
    return 0;
}
