#include "MRBRSSAggregatorSettings.h"

#include "MRBRecordVersion.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace orvane {

using platform::ArchiveValue;

namespace {

constexpr auto comparison = MRBRecordVersion::Comparison::Signed;

} // namespace

MRBRSSAggregatorSettings::MRBRSSAggregatorSettings(std::optional<IDSet> readArticleIDs)
    : m_readArticleIDs(std::move(readArticleIDs))
{
}

void MRBRSSAggregatorSettings::setReadArticleIDs(std::optional<IDSet> value)
{
    std::optional<IDSet> old = std::exchange(m_readArticleIDs, std::move(value));
    // A copy, so an observer may add or remove observers.
    const auto observers = m_observers;
    for (const auto &[handle, observer] : observers)
        observer(old);
}

int MRBRSSAggregatorSettings::addObserver(Observer observer)
{
    const int handle = m_nextObserver++;
    m_observers.emplace(handle, std::move(observer));
    return handle;
}

void MRBRSSAggregatorSettings::removeObserver(int handle)
{
    m_observers.erase(handle);
}

void MRBRSSAggregatorSettings::initWithDictionaryRepresentation(const std::optional<QVariantMap> &dictionary)
{
    m_readArticleIDs.reset();
    if (!MRBRecordVersion::isCompatible(dictionary, ClassName, comparison))
        return;
    IDSet ids;
    for (const QVariant &id : dictionary->value(ReadArticleIDsKey).toList()) {
        if (id.typeId() == QMetaType::QString)
            ids.insert(id.toString());
    }
    m_readArticleIDs = std::move(ids);
}

QVariantMap MRBRSSAggregatorSettings::dictionaryRepresentation() const
{
    QVariantMap dictionary;
    if (m_readArticleIDs) {
        QVariantList ids;
        ids.reserve(m_readArticleIDs->size());
        for (const QString &id : *m_readArticleIDs)
            ids.append(id);
        dictionary.insert(ReadArticleIDsKey, ids);
    }
    MRBRecordVersion::addTo(dictionary, ClassName);
    return dictionary;
}

// The keyed form stores the set as an array of strings: the archiver has no set class.
void MRBRSSAggregatorSettings::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    if (m_readArticleIDs) {
        ArchiveValue::Array ids;
        for (const QString &id : *m_readArticleIDs)
            ids.append(ArchiveValue::fromString(id));
        coder.encodeObject(ArchiveValue::fromArray(ids), ReadArticleIDsKey);
    }
    MRBRecordVersion::encode(coder, ClassName);
}

bool MRBRSSAggregatorSettings::initWithCoder(platform::KeyedUnarchiver &coder)
{
    if (!MRBRecordVersion::isCompatible(coder, ClassName, comparison) || !coder.containsValueForKey(ReadArticleIDsKey))
        return true;
    const ArchiveValue ids =
        coder.decodeObjectOfClasses(ReadArticleIDsKey, {QStringLiteral("NSArray"), QStringLiteral("NSString")});
    if (!ids.isArray())
        return true;
    IDSet set;
    for (const ArchiveValue &id : ids.toArray())
        set.insert(id.toString());
    m_readArticleIDs = std::move(set);
    return true;
}

} // namespace orvane
