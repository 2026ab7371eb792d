#pragma once
// Helpers of the document tests: tagged text, a document that registers undo
// steps one by one, package entries, and tag images that note the thread that
// draws them.
#include "document/Document.h"
#include "tags/ControlTag.h"
#include "tags/TagImagesProvider.h"

#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {

/// Tag images that record every thread asking for one.
class ThreadNotingTagImages : public TagImagesProvider {
public:
    QImage baseImageNamed(const QString &) const override;
    QImage contolTagImageForPDFImage(const QImage &artwork, uint64_t, bool, bool) const override;
    QImage languageTagImageForLanguageCode(const QString &, uint64_t, uint64_t, bool, bool) const override;
    QImage voiceTagImageForVoiceIdentifier(const OVVoiceIdentifierPtr &, uint64_t, uint64_t, bool,
                                           bool) const override;
    /// True when every image was asked for on `thread` (and at least one was).
    bool allDrawnOn(QThread *thread) const;
    int draws() const;

private:
    void note() const;
    mutable QMutex m_mutex;
    mutable QSet<QThread *> m_threads;
    mutable int m_draws = 0;
};

class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A document whose undo steps are one per registration.
    std::unique_ptr<Document> newDocument();
    /// A path in the fixture's temporary folder.
    QString path(const QString &name) const;

    QTemporaryDir folder;
    ThreadNotingTagImages images;
};

/// "Hello <rate opening>world<rate closing> <chapter>": a local pair sharing one
/// box and one global tag.
platform::AttributedString taggedText();
/// The tags of a text in order.
QList<std::shared_ptr<ControlTag>> tagsOf(const platform::AttributedString &text);
/// The entry names of the archive at `path`, sorted.
QStringList entryNames(const QString &path);
/// The contents of one entry of the archive at `path` (empty when absent).
QByteArray entryContents(const QString &path, const QString &entry);
/// Saves `document` synchronously (its writer run on this thread) to `path` as `type`.
bool writePackage(Document &document, const QString &path, const QString &type,
                  platform::Error *error = nullptr);

} // namespace orvane::test
