#pragma once
// The news reader's settings: the IDs of the articles the user has read. "No set"
// (a settings record made without IDs) differs from an empty set; the first
// article marked read creates a one-element set.
//
// Stored by the news manager in its dictionary form; observers hear of every
// change of the set, with its old value.
#include "MRBDictionaryRepresentation.h"

#include "platform/foundation/Coding.h"

#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace orvane {

class MRBRSSAggregatorSettings final : public platform::Coding, public MRBDictionaryRepresentation
{
public:
    using IDSet = QSet<QString>;
    using Observer = std::function<void(const std::optional<IDSet> &oldValue)>;

    static inline const QString ClassName = QStringLiteral("MRBRSSAggregatorSettings");
    static inline const QString ReadArticleIDsKey = QStringLiteral("MRBRSSAggregatorSettingsReadArticleIDsKey");

    MRBRSSAggregatorSettings() = default;
    explicit MRBRSSAggregatorSettings(std::optional<IDSet> readArticleIDs);
    MRBRSSAggregatorSettings(const MRBRSSAggregatorSettings &) = delete;
    MRBRSSAggregatorSettings &operator=(const MRBRSSAggregatorSettings &) = delete;

    const std::optional<IDSet> &readArticleIDs() const { return m_readArticleIDs; }
    /// Replaces the set and tells every observer, with the old value.
    void setReadArticleIDs(std::optional<IDSet> value);

    /// Calls observer after every change of the set; returns a handle for removal.
    int addObserver(Observer observer);
    void removeObserver(int handle);

    void initWithDictionaryRepresentation(const std::optional<QVariantMap> &dictionary) override;
    QVariantMap dictionaryRepresentation() const override;

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

private:
    std::optional<IDSet> m_readArticleIDs;
    std::map<int, Observer> m_observers;
    int m_nextObserver = 1;
};

} // namespace orvane
