#pragma once
// Records stored as property-list dictionaries (QVariantMap with property-list
// values) rather than as keyed archives.
#include <QVariantMap>

#include <optional>

namespace orvane {

class MRBDictionaryRepresentation
{
public:
    virtual ~MRBDictionaryRepresentation() = default;

    /// Replaces the record's state with the one stored in dictionary, which may be missing.
    virtual void initWithDictionaryRepresentation(const std::optional<QVariantMap> &dictionary) = 0;
    /// A new dictionary holding the record.
    virtual QVariantMap dictionaryRepresentation() const = 0;
};

} // namespace orvane
