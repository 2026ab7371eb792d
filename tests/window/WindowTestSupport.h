#pragma once
// Helpers of the window view tests: tag images drawn as plain badges, an editor (a
// document with its tag-aware text view) whose delegate behaves as the document
// window's does (it removes the partners of deleted local tags and inserts dropped
// palette entries), and builders of tagged text.
#include "document/Document.h"
#include "platform/appkit/TextViewDelegate.h"
#include "platform/foundation/AttributedString.h"
#include "support/TaggedText.h"
#include "tags/ControlTag.h"
#include "tags/TagImagesProvider.h"
#include "window/TagsTextView.h"
#include "window/TagsTextViewDelegate.h"

#include <QObject>
#include <QSet>
#include <QUrl>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <variant>

namespace orvane {
class CustomTagTemplate;
}

namespace orvane::test {

/// Tag images: 28 × 18 badges in one colour per artwork name.
class BadgeTagImages : public TagImagesProvider {
public:
    QImage baseImageNamed(const QString &name) const override;
    QImage contolTagImageForPDFImage(const QImage &artwork, uint64_t scale, bool, bool) const override;
    QImage languageTagImageForLanguageCode(const QString &, uint64_t, uint64_t scale, bool, bool) const override;
    QImage voiceTagImageForVoiceIdentifier(const OVVoiceIdentifierPtr &, uint64_t, uint64_t scale, bool,
                                           bool) const override;
    /// The colour of the badges of an artwork name.
    static QColor colorFor(const QString &name);
};

/// Catches the links the desktop is asked to open (QDesktopServices::setUrlHandler).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

/// The owner of a tag-aware view, as the document window is.
class EditorDelegate : public TagsTextViewDelegate, public platform::TextViewDelegate {
public:
    TagsContainer *container = nullptr;
    QStringList log;
    QList<std::shared_ptr<TagEntity>> addedEntities;

    void tagsTextViewNeedsToAddControlTagEntity(TagsTextView &view, const std::shared_ptr<TagEntity> &entity) override;
    TagsContainer *tagsTextViewTagsContainer(TagsTextView &) override { return container; }
    void tagsTextViewWillDeleteCharacters(TagsTextView &) override;
    void tagsTextViewDidDeleteCharacters(TagsTextView &view) override;
    bool textViewShouldChangeTextInRange(platform::TextView &view, platform::Range range,
                                         const QString &replacement) override;

private:
    bool m_collecting = false;
    QSet<QString> m_deletedIds;
};

/// A document shown in a tag-aware view with tags visible; its undo manager makes one
/// step per registration unless grouped.
struct Editor {
    Editor();
    ~Editor();
    std::unique_ptr<Document> document;
    TagsTextView view;
    EditorDelegate delegate;

    platform::TextStorage &storage() { return document->textStorage(); }
    const platform::AttributedString &text() { return document->textStorage().attributedString(); }
    /// Replaces the text (not undoable) and binds its tags to the document.
    void setText(const platform::AttributedString &text);
    /// The tags of the text in order.
    QList<std::shared_ptr<ControlTag>> tags();
    /// The text with each tag written as <class scope id-letter>, ids lettered in order of appearance.
    QString shape();
};

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    BadgeTagImages images;
};

/// A custom tag template "Whisper" (volume 0.2) with a colour and a symbol.
std::shared_ptr<CustomTagTemplate> whisperTemplate();
/// A local pair of rate tags sharing one box and one id.
std::pair<std::shared_ptr<ControlTag>, std::shared_ptr<ControlTag>> ratePair(double rate);

} // namespace orvane::test
