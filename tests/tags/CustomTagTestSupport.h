#pragma once
// Helpers of the custom tag and template tests: a fixture that also records the
// three template notifications and draws custom badges, and a tags container.
#include "TagTestSupport.h"

#include "platform/foundation/IndexSet.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/TagsContainer.h"

namespace orvane::test {

/// Counts the custom badges drawn, per colour and symbol.
class FakeCustomTagImages : public FakeTagImages {
public:
    mutable QStringList customDraws;
    QImage customTagImage(const QString &colour, const QString &symbol, uint64_t scale, uint64_t scope,
                          bool needScaleSize, bool multiple) const override;
};

class CustomTagFixture : public TagFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A template bound to the fixture's director, with a label, colour and symbol.
    std::shared_ptr<CustomTagTemplate> boundTemplate(const QString &label = QStringLiteral("Slow"));
    /// Template notifications in order, as "<name> <object address>".
    QStringList templateNotifications;
    FakeCustomTagImages customImages;
};

/// The template notification entry the fixture records for `tagTemplate`.
QString notificationEntry(const QString &name, const CustomTagTemplate *tagTemplate);

/// A library of templates with undoable insertion, as a document keeps it.
class FakeTagsContainer : public TagsContainer {
public:
    FakeTagsContainer(std::shared_ptr<TagsStateDirector> director, platform::UndoManager *undo)
        : m_director(std::move(director)), m_undo(undo)
    {
    }
    ~FakeTagsContainer() override;

    std::shared_ptr<TagsStateDirector> tagsStateDirector() const override { return m_director; }
    platform::UndoManager *undoManager() const override { return m_undo; }
    QList<std::shared_ptr<CustomTagTemplate>> customTagTemplates() const override { return library; }
    void insertCustomTagTemplates(const QList<std::shared_ptr<CustomTagTemplate>> &templates,
                                  const platform::IndexSet &indexes, const QString &undoActionNameKey) override;
    void removeCustomTagTemplates(const platform::IndexSet &indexes);

    QList<std::shared_ptr<CustomTagTemplate>> library;
    int insertions = 0;

private:
    std::shared_ptr<TagsStateDirector> m_director;
    platform::UndoManager *m_undo;
};

} // namespace orvane::test
