// Drawing a screenful of the 1 MB benchmark document with its tags through the
// editor view into an offscreen image, once the badges are cached, against the
// same text without tags in the same run. Tags are mixed as a document has them
// (rate and volume pairs, language, voice, custom tags from 20 templates,
// chapters, silences, text-mode and skip-text pairs), about 200 on a screen.
//
// Counters: visible_tags (tags on the screenful), cached_images and
// images_in_use (all tag classes' caches after the frames), and the same after
// the tag scale went through every value and the tags were disabled and enabled
// again, with the bytes of the images no tag shows: the caches keep what the
// tags show plus at most a small reserve per class.
//
//   tag_images_bench [--shot=frame.png] [benchmark options]
#include "BenchTagVoices.h"
#include "platform/appkit/TextView.h"
#include "platform/foundation/TextStorage.h"
#include "tags/ChapterTag.h"
#include "tags/ControlTagImagesManager.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TagImageStorages.h"
#include "tags/TagsStateDirector.h"
#include "tags/TextModeTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>

using namespace orvane;
using platform::AttributedString;

namespace {

constexpr qsizetype TextSize = 1024 * 1024;
constexpr qsizetype CharactersPerTag = 20;
constexpr int TemplateCount = 20;
const QSize ScreenSize(1440, 900); // a laptop screen
QString g_shotPath;

QString words(qsizetype size, uint64_t &state)
{
    static const char *const list[] = {"the", "voice", "reads", "aloud", "every", "sentence", "of", "a",
                                       "document", "with", "tags", "rate", "volume", "silence", "chapter"};
    QString text;
    while (text.size() < size) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        text += QLatin1String(list[(state >> 33) % (sizeof(list) / sizeof(*list))]);
        text += ((state >> 20) % 90 == 0) ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    text.truncate(size);
    return text;
}

struct Document {
    bench::BenchTagVoices voices;
    std::shared_ptr<TagsStateDirector> director = std::make_shared<TagsStateDirector>();
    QList<std::shared_ptr<CustomTagTemplate>> templates;
    QList<std::shared_ptr<ControlTag>> tags;
    AttributedString tagged;
    AttributedString plain;

    Document()
    {
        TagVoicesProvider::setShared(&voices);
        ControlTagImagesManager::installAsTagImagesProvider();
        director->setIsTagsVisible(true);
        director->setIsTagsEnabled(true);
        director->setScaleFactorType(125);
        const QStringList colours = ControlTagImagesManager::customTagBackgroundColorIdentifiers();
        const QStringList symbols = ControlTagImagesManager::customTagImageSymbolIdentifiers();
        for (int i = 0; i < TemplateCount; ++i) {
            auto tagTemplate = std::make_shared<CustomTagTemplate>();
            tagTemplate->setLabel(QStringLiteral("Template %1").arg(i));
            tagTemplate->setBackgroundColorIdentifier(colours[i % colours.size()]);
            tagTemplate->setImageSymbolIdentifier(symbols[(i * 7) % symbols.size()]);
            templates << tagTemplate;
        }
        const QStringList languages{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr"),
                                    QStringLiteral("es"), QStringLiteral("ja")};
        const QStringList voiceIds{QStringLiteral("victoria"), QStringLiteral("anna"), QStringLiteral("thomas"),
                                   QStringLiteral("kyoko")};
        uint64_t state = 7;
        std::shared_ptr<ControlTag> opening; // a pair waiting for its closing tag
        int n = 0; // kinds of tags in turn; a closing tag follows each opening one
        while (tagged.length() < uint64_t(TextSize)) {
            const QString piece = words(CharactersPerTag - 1, state);
            tagged.append(AttributedString(piece));
            plain.append(AttributedString(piece));
            std::shared_ptr<ControlTag> tag;
            if (opening) {
                auto closing = opening->tagClass().create();
                closing->setScopeType(ControlTagScopeLocalEnd);
                closing->setTagId(opening->tagId());
                closing->reuseValueFromTag(opening);
                tag = closing;
                opening.reset();
            } else {
                const int kind = n++;
                const int turn = kind / 9;
                switch (kind % 9) {
                case 0: tag = opening = std::make_shared<RateTag>(150.0 + turn % 50, ControlTagScopeLocalBegin); break;
                case 1: tag = std::make_shared<LanguageTag>(languages[turn % languages.size()], ControlTagScopeGlobal); break;
                case 2: tag = std::make_shared<CustomTag>(templates[turn % TemplateCount], ControlTagScopeGlobal); break;
                case 3: tag = opening = std::make_shared<VolumeTag>(0.5, ControlTagScopeLocalBegin); break;
                case 4:
                    tag = std::make_shared<VoiceTag>(bench::BenchTagVoices::voice(voiceIds[turn % voiceIds.size()]),
                                                     ControlTagScopeGlobal);
                    break;
                case 5: tag = std::make_shared<ChapterTag>(QStringLiteral("Part %1").arg(turn)); break;
                case 6: tag = std::make_shared<SilenceTag>(300); break;
                case 7: tag = opening = std::make_shared<TextModeTag>(true, ControlTagScopeLocalBegin); break;
                default: tag = opening = std::make_shared<SkipTextTag>(true, ControlTagScopeLocalBegin); break;
                }
            }
            tag->setTagsStateDirector(director);
            tags << tag;
            tagged.append(AttributedString::withAttachment(tag));
        }
    }

    ~Document() { TagVoicesProvider::setShared(nullptr); }

    void setScale(uint64_t scale)
    {
        director->setScaleFactorType(scale);
        updateImages();
    }
    void setEnabled(bool enabled)
    {
        director->setIsTagsEnabled(enabled);
        updateImages();
    }
    void updateImages()
    {
        for (const auto &tag : tags)
            tag->updateImage();
    }
};

Document &document()
{
    static Document instance;
    return instance;
}

struct CacheCount {
    int cached = 0, inUse = 0;
    qsizetype unusedBytes = 0;
};

CacheCount cacheCount()
{
    CacheCount count;
    for (const char *name : {"RateTag", "VolumeTag", "SilenceTag", "TextModeTag", "SkipTextTag", "ChapterTag",
                             "LanguageTag", "VoiceTag", "CustomTag"}) {
        const ControlTagClass *cls = ControlTagClass::named(QLatin1String(name));
        if (TagImageStorages *storages = cls ? cls->imageStorages() : nullptr) {
            count.cached += storages->totalImageCount();
            count.inUse += storages->imagesInUse();
            count.unusedBytes += storages->unusedBytes();
        }
    }
    return count;
}

// A shown view of a text, scrolled to the middle of the document.
struct Screen {
    platform::TextStorage storage;
    platform::TextView view;
    QImage frame{ScreenSize, QImage::Format_ARGB32_Premultiplied};

    explicit Screen(const AttributedString &text)
    {
        storage.setAttributedString(text);
        view.resize(ScreenSize);
        view.show();
        view.setTextStorage(&storage);
        QApplication::processEvents();
        QScrollBar *bar = view.verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QApplication::processEvents();
        draw(); // the badges are drawn and cached here
    }
    ~Screen() { view.setTextStorage(nullptr); }

    void draw()
    {
        frame.fill(Qt::white);
        view.render(&frame);
    }

    // Attachment characters between the first and the last visible position.
    int visibleAttachments() const
    {
        const int first = view.cursorForPosition(QPoint(0, 0)).position();
        const int last = view.cursorForPosition(QPoint(ScreenSize.width(), ScreenSize.height())).position();
        const QString text = view.document()->toRawText();
        return int(std::count(text.begin() + first, text.begin() + std::min<qsizetype>(last, text.size()),
                              QChar(QChar::ObjectReplacementCharacter)));
    }
};

void BM_Baseline_ScreenfulWithoutTags(benchmark::State &state)
{
    Screen screen(document().plain);
    for (auto _ : state)
        screen.draw();
    state.counters["visible_tags"] = screen.visibleAttachments();
}
BENCHMARK(BM_Baseline_ScreenfulWithoutTags)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_ScreenfulWithTags(benchmark::State &state)
{
    Screen screen(document().tagged);
    for (auto _ : state)
        screen.draw();
    state.counters["visible_tags"] = screen.visibleAttachments();
    const CacheCount count = cacheCount();
    state.counters["cached_images"] = count.cached;
    state.counters["images_in_use"] = count.inUse;
    if (!g_shotPath.isEmpty())
        screen.frame.save(g_shotPath);

    // The tag scale goes through every value a document offers and back, and the
    // tags are disabled and enabled again: every tag takes its new image each
    // time, and what the earlier states drew leaves the caches but for a small
    // reserve of recently used images per class.
    for (uint64_t scale : {25, 50, 75, 100, 150, 175, 200, 300, 400, 800, 125}) {
        document().setScale(scale);
        screen.draw();
    }
    document().setEnabled(false);
    screen.draw();
    document().setEnabled(true);
    screen.draw();
    const CacheCount after = cacheCount();
    state.counters["cached_images_after_changes"] = after.cached;
    state.counters["images_in_use_after_changes"] = after.inUse;
    state.counters["unused_kB_after_changes"] = double(after.unusedBytes) / 1024.0;
}
BENCHMARK(BM_ScreenfulWithTags)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--shot=", 7) == 0) {
            g_shotPath = QString::fromLocal8Bit(argv[i] + 7);
            std::memmove(argv + i, argv + i + 1, sizeof(char *) * size_t(argc - i));
            --argc;
            --i;
        }
    }
    QApplication app(argc, argv);
    ControlTagClass::registerBuiltInClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
