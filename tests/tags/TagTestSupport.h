/*
 * Declares test doubles that keep their state in public fields, so a test can change a double's
 * answers or read back what it recorded. FakeTagVoices answers every query from small hash tables
 * keyed by a voice's cocoaVoiceId or a language code. FakeTagImages returns solid images and
 * counts its drawings, and RecordingDelegate turns each director callback into one string.
 * TagFixture owns one of each, plus the director and the undo manager; its SetUp registers them
 * and its TearDown clears them, so each test starts from the same wiring.
 */
#pragma once
// Doubles and a fixture shared by the control tag tests: voices and images
// providers, a delegate that records what it hears, and a director bound to an
// undo manager that makes one step per registration.
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "tags/ControlTag.h"
#include "tags/TagImagesProvider.h"
#include "tags/TagVoicesProvider.h"
#include "tags/TagsStateDirector.h"
#include "tags/TagsStateDirectorDelegate.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

namespace orvane::test {

class FakeTagVoices : public TagVoicesProvider {
public:
    // The default voice is listed in installedNames and locales under its cocoaVoiceId, so lookups
    // on it succeed unless a test edits those tables.
    OVVoiceIdentifierPtr defaultVoice = OVVoiceIdentifier::create(QStringLiteral("espeak-ng:gmw/en-US"), {}, 0,
                                                                  QStringLiteral("English (America)"));
    QString defaultLanguage = QStringLiteral("en");
    QHash<QString, QString> installedNames{{QStringLiteral("espeak-ng:gmw/en-US"), QStringLiteral("English (America)")}};
    QHash<QString, QString> countries{{QStringLiteral("en"), QStringLiteral("US")}};

    OVVoiceIdentifierPtr defaultVoiceIdentifier() const override { return defaultVoice; }
    QString defaultLanguageCode() const override { return defaultLanguage; }
    QString installedVoiceName(const OVVoiceIdentifierPtr &voice) const override
    {
        // A null voice gives an empty name, and an unknown id also gives an empty string through
        // QHash::value.
        return voice ? installedNames.value(voice->cocoaVoiceId()) : QString();
    }
    // Language codes that are not in the table give an empty country code.
    QString countryCodeForLanguageCode(const QString &code) const override { return countries.value(code); }
    QHash<QString, QString> locales{{QStringLiteral("espeak-ng:gmw/en-US"), QStringLiteral("en_US")}};
    QString installedVoiceLocaleIdentifier(const OVVoiceIdentifierPtr &voice) const override
    {
        // As for names, a null voice or an id that is not listed gives an empty locale.
        return voice ? locales.value(voice->cocoaVoiceId()) : QString();
    }
};

/// Draws plain 28 × 18 images and counts the drawings.
class FakeTagImages : public TagImagesProvider {
public:
    // Mutable because the provider methods are const; tests read it to count the drawings made
    // through the provider.
    mutable int draws = 0;
    // Each base image name is added once per request, duplicates included, in order.
    mutable QStringList loaded;

    QImage baseImageNamed(const QString &name) const override;
    QImage contolTagImageForPDFImage(const QImage &artwork, uint64_t scale, bool needScaleSize,
                                     bool needAddGrade) const override;
    QImage languageTagImageForLanguageCode(const QString &code, uint64_t scope, uint64_t scale, bool needScaleSize,
                                           bool needAddGrade) const override;
    QImage voiceTagImageForVoiceIdentifier(const OVVoiceIdentifierPtr &voice, uint64_t scope, uint64_t scale,
                                           bool needScaleSize, bool needAddGrade) const override;
    /// An opaque 28 × 18 image.
    static QImage badge(QRgb colour);
};

class RecordingDelegate : public TagsStateDirectorDelegate {
public:
    QStringList calls;
    // Each callback adds one label, with the tag id where there is one, so a test can compare the
    // whole ordered list of calls.
    void tagsStateDirectorValueDidChangeForTagWithId(TagsStateDirector &, const QString &tagId) override
    {
        calls << QStringLiteral("value ") + tagId;
    }
    void tagsStateDirectorVisualPropertyDidChangeForTagWithId(TagsStateDirector &, const QString &tagId) override
    {
        calls << QStringLiteral("visual ") + tagId;
    }
    void tagsStateDirectorValueDidChangeForCustomTagTemplate(TagsStateDirector &, CustomTagTemplate *) override
    {
        calls << QStringLiteral("template value");
    }
    void tagsStateDirectorVisualPropertyDidChangeForCustomTagTemplate(TagsStateDirector &, CustomTagTemplate *) override
    {
        calls << QStringLiteral("template visual");
    }
    void controlTagEnabledStateDidChange() override { calls << QStringLiteral("enabled"); }
};

class TagFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Binds a tag to the fixture's director and returns it.
    template <class T> std::shared_ptr<T> bound(std::shared_ptr<T> tag)
    {
        // The same pointer is returned, so a call can wrap a make_shared expression inline.
        tag->setTagsStateDirector(director);
        return tag;
    }
    /// Value notifications seen so far, as "<box address>".
    int notificationsFor(const std::shared_ptr<ControlTag> &tag) const;

    platform::UndoManager undo;
    // Held in a shared_ptr because tags take their director as a shared_ptr through
    // setTagsStateDirector.
    std::shared_ptr<TagsStateDirector> director = std::make_shared<TagsStateDirector>();
    RecordingDelegate delegate;
    // The voices and images doubles are handed to the shared providers by address in SetUp and
    // cleared in TearDown, so they must outlive every tag call made in a test.
    FakeTagVoices voices;
    FakeTagImages images;
    /// Every value notification in order, with the delegate's calls interleaved as "notify".
    QList<const void *> notified;
};

} // namespace orvane::test
