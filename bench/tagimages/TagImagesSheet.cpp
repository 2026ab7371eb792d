// Renders every kind of tag badge onto one sheet (a PNG) to look at: each tag
// class at scales 50, 100 and 200 in its three scopes, enabled and disabled;
// custom tags in every colour with their symbols and the creator's symbol menu;
// language flags, code badges and menu flags; voice badges; and a few lines of
// tagged text in the editor view.
//
//   tag_images_sheet out.png [device-pixel-ratio]
#include "BenchTagVoices.h"
#include "platform/appkit/TextView.h"
#include "platform/foundation/TextStorage.h"
#include "tags/ChapterTag.h"
#include "tags/ControlTagImagesManager.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/FlagsManager.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TagsStateDirector.h"
#include "tags/TextModeTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>
#include <functional>

using namespace orvane;

namespace {

using TagMaker = std::function<std::shared_ptr<ControlTag>(ControlTagScope)>;

// Lays sections down the page in points. `y` is the top of the next free row. `heading` moves it
// on by itself, but `label` and `image` leave it alone, so each section must add its own row
// height to `y` after drawing.
struct Sheet {
    QPainter &painter;
    // 16 points is the top margin; `render` crops the sheet at `y + 16`, so the bottom margin
    // matches it.
    double y = 16;

    void heading(const QString &text)
    {
        // A heading takes 34 points in all: 10 of space above, its baseline 14 further down, then
        // 24 past the space. Example: from y = 16 the baseline lands at 40 and the next row starts
        // at 50.
        y += 10;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(15);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0x22, 0x22, 0x22));
        painter.drawText(QPointF(16, y + 14), text);
        y += 24;
    }
    // `baseline` is where the text sits, not its top, so callers pass the row top plus about the
    // font size. The font and pen are set on every call because `heading` changes them.
    void label(double x, double baseline, const QString &text, int size = 11)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(size);
        painter.setFont(font);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawText(QPointF(x, baseline), text);
    }
    // An image at its own point size times `zoom` (1:1 pixels when the sheet's
    // density times zoom matches the image's).
    double image(double x, double top, const QImage &image, double zoom = 1.0)
    {
        // A null image draws nothing and reports width 0. Callers that move x by a fixed step then
        // leave an empty slot.
        if (image.isNull())
            return 0;
        // Example: a 56 × 36 pixel image with device pixel ratio 2 has a device-independent size
        // of 28 × 18, so zoom 2 draws it over 56 × 36 points.
        const QSizeF size = image.deviceIndependentSize() * zoom;
        painter.drawImage(QRectF(QPointF(x, top), size), image);
        return size.width();
    }
};

// Hands back the same tag after giving it the director, so a freshly made tag can be bound inside
// an expression.
std::shared_ptr<ControlTag> bound(std::shared_ptr<ControlTag> tag, const std::shared_ptr<TagsStateDirector> &director)
{
    tag->setTagsStateDirector(director);
    return tag;
}

// Draws two rows per class, enabled and then disabled. Each row holds three scale groups of three
// scopes. The director's enabled flag and scale are set before each tag is made and drawn, so
// every cell shows the director state of that moment. On return the tags are enabled again but the
// scale stays at 200.
void classRows(Sheet &sheet, const std::shared_ptr<TagsStateDirector> &director,
               const QList<std::pair<QString, TagMaker>> &classes)
{
    const QList<uint64_t> scales{50, 100, 200};
    const QStringList scopeNames{QStringLiteral("global"), QStringLiteral("opening"), QStringLiteral("closing")};
    // The scale labels use the same step as the cells below: three cells of `28 * scale / 100 +
    // 10` plus a 20-point gap. Example: the scale 50 group is 3 × (14 + 10) + 20 = 92 wide, so
    // "scale 100" starts at x = 242 and "scale 200" at 242 + 3 × 38 + 20 = 376.
    double x = 150;
    for (uint64_t scale : scales) {
        sheet.label(x, sheet.y + 10, QStringLiteral("scale %1").arg(scale), 12);
        x += 3 * (28 * scale / 100.0 + 10) + 20;
    }
    sheet.y += 18;
    for (const auto &[name, make] : classes) {
        for (bool enabled : {true, false}) {
            director->setIsTagsEnabled(enabled);
            // Baseline 22 below the row top, near the middle of a row up to 36 points tall.
            sheet.label(16, sheet.y + 22, name + (enabled ? QString() : QStringLiteral(" (disabled)")));
            double x = 150;
            for (uint64_t scale : scales) {
                director->setScaleFactorType(scale);
                for (ControlTagScope scope :
                     {ControlTagScopeGlobal, ControlTagScopeLocalBegin, ControlTagScopeLocalEnd}) {
                    // Each cell makes its own tag because the scope is fixed when the tag is
                    // constructed.
                    const auto tag = bound(make(scope), director);
                    // Tags in the text keep 28 × 18 points; shown here at the
                    // zoom their scale is meant for.
                    sheet.image(x, sheet.y, tag->tagImage(), scale / 100.0);
                    x += 28 * scale / 100.0 + 10;
                }
                x += 20;
            }
            // 36 points fit the tallest badge, 18 points at zoom 2, plus 8 points between rows.
            sheet.y += 36 + 8;
        }
    }
    // Later sections expect enabled badges from the shared director.
    director->setIsTagsEnabled(true);
}

QImage render(double dpr)
{
    const QSize points(1100, 1600);
    // The canvas has `points * dpr` pixels and carries that ratio, so painter coordinates stay in
    // points. Example: dpr 2 gives 2200 × 3200 pixels.
    QImage sheetImage(points * dpr, QImage::Format_ARGB32_Premultiplied);
    sheetImage.setDevicePixelRatio(dpr);
    sheetImage.fill(QColor(0xf4, 0xf4, 0xf2));
    QPainter painter(&sheetImage);
    // Smooth pixmap scaling matters because most badges are drawn at zoom 2.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    Sheet sheet{painter};

    auto director = std::make_shared<TagsStateDirector>();
    director->setIsTagsVisible(true);
    director->setIsTagsEnabled(true);
    director->setScaleFactorType(100);

    auto tagTemplate = std::make_shared<CustomTagTemplate>();
    tagTemplate->setBackgroundColorIdentifier(QStringLiteral("Purple"));
    tagTemplate->setImageSymbolIdentifier(QStringLiteral("Heart_ImageIdentifier"));

    sheet.heading(QStringLiteral("Tag classes"));
    classRows(sheet, director,
              {
                  {QStringLiteral("Rate"), [](auto s) { return std::make_shared<RateTag>(200.0, s); }},
                  {QStringLiteral("Volume"), [](auto s) { return std::make_shared<VolumeTag>(0.5, s); }},
                  {QStringLiteral("Text mode"), [](auto s) { return std::make_shared<TextModeTag>(true, s); }},
                  {QStringLiteral("Skip text"), [](auto s) { return std::make_shared<SkipTextTag>(true, s); }},
                  {QStringLiteral("Silence"), [](auto) { return std::make_shared<SilenceTag>(500); }},
                  {QStringLiteral("Chapter"), [](auto) { return std::make_shared<ChapterTag>(QStringLiteral("One")); }},
                  {QStringLiteral("Language fr"),
                   [](auto s) { return std::make_shared<LanguageTag>(QStringLiteral("fr"), s); }},
                  {QStringLiteral("Voice Anna"),
                   [](auto s) { return std::make_shared<VoiceTag>(bench::BenchTagVoices::voice("anna"), s); }},
                  {QStringLiteral("Custom"),
                   [tagTemplate](auto s) { return std::make_shared<CustomTag>(tagTemplate, s); }},
              });

    sheet.heading(QStringLiteral("Custom tags: every colour (scale 200), symbol menus of Blue and Yellow (palette images)"));
    {
        const QStringList colours = ControlTagImagesManager::customTagBackgroundColorIdentifiers();
        const QStringList symbols = ControlTagImagesManager::customTagImageSymbolIdentifiers();
        double x = 16;
        // The colour and symbol lists may differ in length; the symbol index wraps, so colour i
        // goes with symbol i modulo the symbol count.
        for (qsizetype i = 0; i < colours.size(); ++i) {
            const QImage badge =
                ControlTagImagesManager::customTagImage(colours[i], symbols[i % symbols.size()], 200, 1, false, false);
            // Zoom 2 matches scale 200. Each badge is 64 points apart, with its colour name 48
            // points below its top.
            sheet.image(x, sheet.y, badge, 2.0);
            sheet.label(x, sheet.y + 48, colours[i], 9);
            x += 64;
        }
        sheet.y += 60;
        for (const QString &colour : {QStringLiteral("Blue"), QStringLiteral("Yellow")}) {
            QStringList identifiers;
            const QList<QImage> menu =
                ControlTagImagesManager::customTagImageSymbolForMenuItemsWithBackgroundColorIdentifier(colour,
                                                                                                       &identifiers);
            x = 16;
            // One row per colour: menu items 31 points apart, rows 24 points tall.
            for (const QImage &item : menu) {
                sheet.image(x, sheet.y, item, 1.0);
                x += 31;
            }
            sheet.y += 24;
        }
        x = 16;
        for (const QImage &swatch : ControlTagImagesManager::customTagBackgroundColorMenuImages()) {
            sheet.image(x, sheet.y, swatch, 1.0);
            x += 31;
        }
        sheet.y += 30;
        // A tag value from a file that the table does not know: the default badge.
        sheet.label(16, sheet.y + 12, QStringLiteral("unknown colour and symbol:"));
        // Drawn at x = 200, beside its label.
        sheet.image(200, sheet.y, ControlTagImagesManager::customTagImage(QStringLiteral("NoSuchColour"),
                                                                          QStringLiteral("NoSuchSymbol"), 200, 1,
                                                                          false, false),
                    1.0);
        sheet.y += 30;
    }

    sheet.heading(QStringLiteral("Language flags (scale 200), menu flags"));
    {
        // Covers locales with and without a region, a numeric region, a three-letter code, a
        // malformed code and the undefined identifier, to show what the flag lookup gives for
        // each.
        const QStringList locales{QStringLiteral("en_US"),  QStringLiteral("en_GB"), QStringLiteral("de"),
                                  QStringLiteral("fr_FR"),  QStringLiteral("es_ES"), QStringLiteral("es_419"),
                                  QStringLiteral("pt_BR"),  QStringLiteral("ja"),    QStringLiteral("zh"),
                                  QStringLiteral("ar"),     QStringLiteral("eo"),    QStringLiteral("ca"),
                                  QStringLiteral("cy"),     QStringLiteral("jbo"),   QStringLiteral("!!"),
                                  FlagsManager::UndefinedLanguageIdentifier};
        double x = 16;
        for (const QString &locale : locales) {
            // The flag becomes a badge at scale 200 drawn at zoom 2. Its menu flag sits 42 points
            // lower and 20 to the right, and the locale name is cut to 8 characters below both.
            const QImage flag = ControlTagImagesManager::contolTagImageForPDFImage(
                FlagsManager::flagImageForLocaleIdentifier(locale, 1), 200, false, true);
            sheet.image(x, sheet.y, flag, 2.0);
            sheet.image(x + 20, sheet.y + 42, FlagsManager::menuFlagForLocaleIdentifier(locale));
            sheet.label(x, sheet.y + 70, locale.left(8), 9);
            x += 64;
        }
        sheet.y += 84;
    }

    sheet.heading(QStringLiteral("Voice badges (scale 200): installed, not installed, no name, opening and closing"));
    {
        double x = 16;
        const QList<std::pair<OVVoiceIdentifierPtr, uint64_t>> voices{
            {bench::BenchTagVoices::voice("victoria"), 1},
            {bench::BenchTagVoices::voice("kyoko"), 1},
            {bench::BenchTagVoices::voice("thomas"), 2},
            {bench::BenchTagVoices::voice("anna"), 3},
            {bench::BenchTagVoices::voice("gone", QStringLiteral("Alex")), 1},
            {bench::BenchTagVoices::voice("gone", QString("")), 1},
        };
        // The second value of each pair is passed as the badge's scope number, in the heading's
        // order.
        for (const auto &[voice, scope] : voices) {
            sheet.image(x, sheet.y,
                        ControlTagImagesManager::voiceTagImageForVoiceIdentifier(voice, scope, 200, false, true), 2.0);
            x += 64;
        }
        sheet.y += 50;
    }

    sheet.heading(QStringLiteral("In the editor view (scale 125, zoom 100 and 200)"));
    {
        platform::AttributedString text;
        // Binds each tag to the shared director and appends it as an attachment, so tags and text
        // keep their written order.
        const auto add = [&](std::shared_ptr<ControlTag> tag) {
            bound(tag, director);
            text.append(platform::AttributedString::withAttachment(tag));
        };
        // Set before any tag is added, so every badge in the view is drawn at 125 as the heading
        // states.
        director->setScaleFactorType(125);
        add(std::make_shared<LanguageTag>(QStringLiteral("de"), ControlTagScopeGlobal));
        text.append(platform::AttributedString(QStringLiteral("Guten Tag, ")));
        auto opening = std::make_shared<RateTag>(120.0, ControlTagScopeLocalBegin);
        auto closing = std::make_shared<RateTag>(120.0, ControlTagScopeLocalEnd);
        // The closing tag takes the opening one's id and value, which makes the two a pair.
        closing->setTagId(opening->tagId());
        closing->reuseValueFromTag(opening);
        add(opening);
        text.append(platform::AttributedString(QStringLiteral("slowly read")));
        add(closing);
        text.append(platform::AttributedString(QStringLiteral(" then ")));
        add(std::make_shared<SilenceTag>(500));
        add(std::make_shared<VoiceTag>(bench::BenchTagVoices::voice("victoria"), ControlTagScopeGlobal));
        text.append(platform::AttributedString(QStringLiteral("Hello there, ")));
        add(std::make_shared<CustomTag>(tagTemplate, ControlTagScopeGlobal));
        text.append(platform::AttributedString(QStringLiteral("with a custom tag and a ")));
        add(std::make_shared<ChapterTag>(QStringLiteral("Two")));
        text.append(platform::AttributedString(QStringLiteral("chapter.")));

        // Storage and view are made inside the loop, so each zoom starts from a fresh view. The
        // row is 60 points tall at zoom 100 and 130 at zoom 200.
        for (int zoom : {100, 200}) {
            platform::TextStorage storage;
            storage.setAttributedString(text);
            platform::TextView view;
            view.resize(1060, zoom == 100 ? 60 : 130);
            view.setTextStorage(&storage);
            view.setZoom(zoom);
            // The shot has the sheet's pixel density and is drawn at zoom 1, so its pixels land
            // 1:1 on the sheet.
            QImage shot(view.size() * dpr, QImage::Format_ARGB32_Premultiplied);
            shot.setDevicePixelRatio(dpr);
            view.render(&shot);
            view.setTextStorage(nullptr);
            sheet.image(16, sheet.y, shot);
            // Moves down by the shot's height in points, not pixels.
            sheet.y += shot.deviceIndependentSize().height() + 8;
        }
    }
    // The painter is ended so drawing is finished before the image is copied.
    painter.end();
    // Crops to the used height and keeps the full width. Example: y = 1400 at dpr 2 keeps (1400 +
    // 16) × 2 = 2832 pixel rows.
    return sheetImage.copy(0, 0, int(sheetImage.width()), int((sheet.y + 16) * dpr));
}

} // namespace

int main(int argc, char **argv)
{
    // The application object comes first; the editor view drawn in `render` is a widget.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tag_images_sheet out.png [device-pixel-ratio]\n");
        return 2;
    }
    const double dpr = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 1.0;
    ControlTagClass::registerBuiltInClasses();
    ControlTagImagesManager::installAsTagImagesProvider();
    bench::BenchTagVoices voices;
    // The voice provider points at a local object, so it is cleared again once rendering is done.
    TagVoicesProvider::setShared(&voices);
    const QImage sheet = render(dpr > 0 ? dpr : 1.0);
    TagVoicesProvider::setShared(nullptr);
    // The image format follows the file name's suffix. Exit code 2 means wrong usage, 1 means the
    // file could not be written.
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
