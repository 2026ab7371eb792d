/*
 * Shared support for the document tests. ThreadNotingTagImages is a tag image provider that
 * records, under a mutex, each thread that asks it for an image and how many requests it served.
 * DocumentFixture registers the built-in tag classes, installs that provider as the shared one for
 * each test and removes it afterwards. The free functions build the standard tagged text, list the
 * tags in a text and read written packages back.
 */
#include "DocumentTestSupport.h"

#include "document/ZipWrapper.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "tags/ChapterTag.h"
#include "tags/ControlTagClass.h"
#include "tags/RateTag.h"

namespace orvane::test {

using platform::AttributedString;

void ThreadNotingTagImages::note() const
{
    // Locked because images may be requested from worker threads while a test reads the results.
    QMutexLocker lock(&m_mutex);
    m_threads.insert(QThread::currentThread());
    ++m_draws;
}

QImage ThreadNotingTagImages::baseImageNamed(const QString &) const
{
    note();
    // A fixed 28 by 18 red image, whatever the name asked for.
    QImage image(28, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

QImage ThreadNotingTagImages::contolTagImageForPDFImage(const QImage &artwork, uint64_t, bool, bool) const
{
    note();
    return artwork.copy();
}

QImage ThreadNotingTagImages::languageTagImageForLanguageCode(const QString &, uint64_t, uint64_t, bool, bool) const
{
    note();
    return QImage(28, 18, QImage::Format_ARGB32_Premultiplied);
}

QImage ThreadNotingTagImages::voiceTagImageForVoiceIdentifier(const OVVoiceIdentifierPtr &, uint64_t, uint64_t, bool,
                                                              bool) const
{
    note();
    return QImage(28, 18, QImage::Format_ARGB32_Premultiplied);
}

bool ThreadNotingTagImages::allDrawnOn(QThread *thread) const
{
    QMutexLocker lock(&m_mutex);
    // False when nothing has been drawn yet; otherwise true only if every request came from that
    // one thread.
    return !m_threads.isEmpty() && m_threads == QSet<QThread *>{thread};
}

int ThreadNotingTagImages::draws() const
{
    QMutexLocker lock(&m_mutex);
    return m_draws;
}

void DocumentFixture::SetUp()
{
    // Tag classes are registered before any test builds or decodes tags.
    ControlTagClass::registerBuiltInClasses();
    // The shared provider points at this fixture's member, so TearDown must clear it before the
    // fixture is destroyed.
    TagImagesProvider::setShared(&images);
    ASSERT_TRUE(folder.isValid());
}

void DocumentFixture::TearDown()
{
    TagImagesProvider::setShared(nullptr);
}

std::unique_ptr<Document> DocumentFixture::newDocument()
{
    auto document = std::make_unique<Document>();
    // Event-based undo grouping is switched off for every test document; the undo tests rely on
    // each change being undone by a single undo call.
    document->undoManager()->setGroupsByEvent(false);
    return document;
}

QString DocumentFixture::path(const QString &name) const
{
    return folder.filePath(name);
}

AttributedString taggedText()
{
    auto opening = std::make_shared<RateTag>(120.0, ControlTagScopeLocalBegin);
    auto closing = std::make_shared<RateTag>(120.0, ControlTagScopeLocalEnd);
    // The closing tag takes the opening tag's id and value, so the pair counts as one tag value
    // when written.
    closing->setTagId(opening->tagId());
    closing->reuseValueFromTag(opening);
    auto chapter = std::make_shared<ChapterTag>(QStringLiteral("Intro"));
    // The result is "Hello " [begin] "world" [end] " " [chapter]: three tags, and "Hello world "
    // once the attachments are dropped.
    AttributedString text(QStringLiteral("Hello "));
    text.append(AttributedString::withAttachment(opening));
    text.append(AttributedString(QStringLiteral("world")));
    text.append(AttributedString::withAttachment(closing));
    text.append(AttributedString(QStringLiteral(" ")));
    text.append(AttributedString::withAttachment(chapter));
    return text;
}

QList<std::shared_ptr<ControlTag>> tagsOf(const AttributedString &text)
{
    QList<std::shared_ptr<ControlTag>> tags;
    text.enumerateAttribute(platform::AttributeName::Attachment, platform::Range{0, text.length()},
                            AttributedString::LongestEffectiveRangeNotRequired,
                            [&](const platform::AttributeValue &value, platform::Range, bool &) {
                                // The dynamic cast skips attachments that are not control tags;
                                // tags come out in text order.
                                if (auto tag = std::dynamic_pointer_cast<ControlTag>(value.attachment()))
                                    tags.append(tag);
                            });
    return tags;
}

QStringList entryNames(const QString &path)
{
    QStringList names;
    // An archive that cannot be opened gives an empty list.
    if (const auto archive = ZipWrapper::fromPath(path))
        for (const auto &[name, node] : archive->fileWrappers())
            names << name;
    // Sorted so comparisons do not depend on the order in which the archive lists its entries.
    names.sort();
    return names;
}

QByteArray entryContents(const QString &path, const QString &entry)
{
    const auto archive = ZipWrapper::fromPath(path);
    if (!archive)
        return {};
    const auto found = archive->fileWrappers().find(entry);
    if (found == archive->fileWrappers().end())
        return {};
    // A missing archive, a missing entry or an entry with no regular file contents all give an
    // empty QByteArray.
    return found->second->regularFileContents().value_or(QByteArray());
}

bool writePackage(Document &document, const QString &path, const QString &type, platform::Error *error)
{
    // Writes synchronously through writeToUrl, unlike saveToUrl, which reports through a handler.
    return document.writeToUrl(QUrl::fromLocalFile(path), type, error);
}

} // namespace orvane::test
