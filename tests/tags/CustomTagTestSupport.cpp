/*
 * Test support for the custom tag tests. FakeCustomTagImages logs each custom badge request as
 * "colour/symbol" and returns one fixed badge. CustomTagFixture makes these images the shared
 * provider and records three template notifications as name plus object address; it unsubscribes
 * in TearDown before the base teardown runs. FakeTagsContainer keeps a plain template list, and
 * each insertion or removal it makes registers the opposite action with the undo manager, so undo
 * and redo alternate between the two.
 */
#include "CustomTagTestSupport.h"

#include "platform/foundation/Localization.h"

namespace orvane::test {

QImage FakeCustomTagImages::customTagImage(const QString &colour, const QString &symbol, uint64_t, uint64_t, bool,
                                           bool) const
{
    // customDraws is mutable so this const override can record requests, giving entries such as
    // "Blue/Heart_ImageIdentifier".
    customDraws << colour + QLatin1Char('/') + symbol;
    return badge(qRgb(10, 20, 30));
}

QString notificationEntry(const QString &name, const CustomTagTemplate *tagTemplate)
{
    // The template's address, not its content, identifies it: a template at 0x1f40 gives "<name>
    // 0x1f40", so two equal templates still log differently.
    return name + QStringLiteral(" 0x") + QString::number(quintptr(tagTemplate), 16);
}

void CustomTagFixture::SetUp()
{
    TagFixture::SetUp();
    TagImagesProvider::setShared(&customImages);
    auto &center = platform::NotificationCenter::defaultCenter();
    for (const QString &name : {CustomTagTemplate::DidChangeLabelNotification,
                                CustomTagTemplate::DidChangePropertiesNotification,
                                CustomTagTemplate::DidChangeVisualPropertiesNotification}) {
        // The list's address is the observer key, the same key TearDown passes to removeObserver.
        center.addObserver(&templateNotifications, name, nullptr, [this](const platform::Notification &n) {
            templateNotifications << notificationEntry(n.name, static_cast<const CustomTagTemplate *>(n.object));
        });
    }
}

void CustomTagFixture::TearDown()
{
    // This runs before the base TearDown so the callbacks, which capture this, cannot fire into a
    // fixture being torn down.
    platform::NotificationCenter::defaultCenter().removeObserver(&templateNotifications);
    TagFixture::TearDown();
}

std::shared_ptr<CustomTagTemplate> CustomTagFixture::boundTemplate(const QString &label)
{
    auto tagTemplate = std::make_shared<CustomTagTemplate>();
    tagTemplate->setLabel(label);
    tagTemplate->setBackgroundColorIdentifier(QStringLiteral("Blue"));
    tagTemplate->setImageSymbolIdentifier(QStringLiteral("Heart_ImageIdentifier"));
    tagTemplate->setTagsStateDirector(director);
    return tagTemplate;
}

FakeTagsContainer::~FakeTagsContainer()
{
    // Pending undo actions capture this, so they are dropped here; an undo after destruction would
    // otherwise call into a freed container.
    if (m_undo)
        m_undo->removeAllActionsWithTarget(this);
}

void FakeTagsContainer::insertCustomTagTemplates(const QList<std::shared_ptr<CustomTagTemplate>> &templates,
                                                 const platform::IndexSet &indexes, const QString &undoActionNameKey)
{
    ++insertions;
    const std::vector<uint64_t> positions = indexes.indexes();
    // Positions and templates pair up in order, and any surplus on either side is ignored.
    // Ascending inserts mean each position indexes the list as already grown: positions {1,3}
    // insert at 1, then at 3.
    for (size_t i = 0; i < positions.size() && i < size_t(templates.size()); ++i) {
        library.insert(qsizetype(positions[i]), templates.at(qsizetype(i)));
        templates.at(qsizetype(i))->setTagsStateDirector(m_director);
    }
    if (m_undo) {
        // Undo removes the same indexes, and that removal registers the reinsertion, which gives
        // redo.
        m_undo->registerUndo(this, [this, indexes] { removeCustomTagTemplates(indexes); });
        m_undo->setActionNameKey(undoActionNameKey);
    }
}

void FakeTagsContainer::removeCustomTagTemplates(const platform::IndexSet &indexes)
{
    const std::vector<uint64_t> positions = indexes.indexes();
    QList<std::shared_ptr<CustomTagTemplate>> removed;
    // Taking from the highest position first keeps the lower indexes valid. Prepending keeps
    // ascending order: for positions {1,3} on [a,b,c,d], d is taken, then b, so removed is [b,d].
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        removed.prepend(library.takeAt(qsizetype(*it)));
    if (m_undo)
        m_undo->registerUndo(this, [this, removed, indexes] { insertCustomTagTemplates(removed, indexes, {}); });
}

} // namespace orvane::test
