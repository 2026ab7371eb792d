// The host programs as the desktop runs them: the thumbnailer draws a
// document's text into a PNG of the asked size, the text extractor prints the
// text; neither writes anything for a file it cannot read.
#include "PlugInTestSupport.h"

#include "document/Document.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "thumbnailer/ThumbnailRenderer.h"

#include <QFile>
#include <QImage>

namespace orvane::test {
namespace {

using platform::AttributedString;

// A text unlike the test documents, used to show that the thumbnail depends on the document's own
// text.
const QString Sample = QStringLiteral("Orvane reads your text aloud.\n\nEach tag changes the voice.\n\nThe end.");

// Relies on PlugInFixture for the temporary `folder`, path(), writePackage() and runProgram().
class HostProgramTest : public PlugInFixture {
protected:
    /// A package written by the application's own document, holding `text`.
    QString applicationPackage(const QString &name, const AttributedString &text)
    {
        const QString file = path(name);
        Document document;
        document.setTextStorage(text);
        // EXPECT rather than ASSERT, so a failed write is reported while the test still gets the
        // file name.
        EXPECT_TRUE(document.writeToUrl(QUrl::fromLocalFile(file), platform::DocumentTypeIds::Native, nullptr));
        return file;
    }

    /// The page the thumbnailer should draw for `text`: its text without tags,
    /// through RTF, as the previewer hands it over.
    static QImage expectedPage(const AttributedString &text, int size)
    {
        // Passing the text through the RTF writer and reader gives the expected page only the
        // attributes RTF keeps.
        const auto rtf = platform::RtfReader::read(platform::RtfWriter::write(text));
        return plugins::ThumbnailRenderer::render(*rtf, size);
    }

    /// The bands of rows that hold dark pixels inside the page's text area.
    static int inkBands(const QImage &image)
    {
        // Pixels per page unit. The left edge is the scaled margin minus 2 pixels of slack, and
        // the right edge mirrors it.
        const qreal scale = image.height() / plugins::ThumbnailRenderer::PageSize.height();
        const int left = int(plugins::ThumbnailRenderer::Margin * scale) - 2;
        const int right = image.width() - left;
        int bands = 0;
        bool inBand = false;
        // Skips the first and last rows; a band is counted at each switch from a row without ink
        // to a row with a pixel whose gray is under 100.
        for (int y = 1; y < image.height() - 1; ++y) {
            bool ink = false;
            for (int x = left; x < right && !ink; ++x)
                ink = qGray(image.pixel(x, y)) < 100;
            if (ink && !inBand)
                ++bands;
            inBand = ink;
        }
        return bands;
    }
};

TEST_F(HostProgramTest, ThumbnailShowsTheDocumentsText)
{
    platform::ParagraphStyle centred;
    centred.alignment = platform::TextAlignment::Center;
    // A bold 24-point, dark red, centred heading, so the thumbnail must show formatting as well as
    // text.
    AttributedString text(QStringLiteral("A heading\n"),
                          {{platform::AttributeName::Font,
                            platform::FontDescriptor(QStringLiteral("Helvetica"), 24, platform::FontDescriptor::Bold)},
                           {platform::AttributeName::ForegroundColor, platform::Color::rgb(0.7, 0.1, 0.1)},
                           {platform::AttributeName::ParagraphStyle, centred}});
    text.append(AttributedString(QStringLiteral("Orvane reads your text aloud.\n\n")));
    text.append(textWithVoiceAndCustomTag());
    text.append(AttributedString(QStringLiteral("\n\nThe end.")));
    const QString file = applicationPackage(QStringLiteral("sample.orvane"), text);
    const QString png = path(QStringLiteral("sample.png"));

    const ProgramRun run = runProgram(QStringLiteral("orvane-thumbnailer"), {QStringLiteral("-s"), QStringLiteral("1024"), file, png});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.height(), 1024);
    // At a height of 1024 the page's proportions give a width of 791; at 128 they give 99.
    EXPECT_EQ(image.width(), 791);
    // Lines: heading, "Orvane reads…", blank, "Before middle after", blank, "The end." — four runs
    // of ink.
    EXPECT_EQ(inkBands(image), 4);

    // The first 10 characters are "A heading\n" with its attributes; the tagged part is replaced
    // by its plain words, so an equal image shows the tags were left out.
    AttributedString withoutTags = text.attributedSubstring(platform::Range{0, 10});
    withoutTags.append(AttributedString(
        QStringLiteral("Orvane reads your text aloud.\n\nBefore middle after\n\nThe end.")));
    const QImage expected = expectedPage(withoutTags, 1024).convertToFormat(image.format());
    EXPECT_EQ(image, expected);
    // A different text must give a different image, so the equality above is not trivially true.
    EXPECT_NE(image, expectedPage(AttributedString(Sample), 1024).convertToFormat(image.format()));

    // A file: URI and a small size, as some file managers ask.
    const QString small = path(QStringLiteral("small.png"));
    // The input is given as an encoded file URI instead of a plain path.
    const ProgramRun uri = runProgram(QStringLiteral("orvane-thumbnailer"),
                                      {QStringLiteral("-s"), QStringLiteral("128"),
                                       QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded()), small});
    ASSERT_EQ(uri.exitCode, 0) << uri.err.constData();
    EXPECT_EQ(QImage(small).size(), QSize(99, 128));
}

TEST_F(HostProgramTest, UnreadableFilesGiveNoThumbnailAndNoText)
{
    const QString garbage = path(QStringLiteral("garbage.orvane"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 copies of one byte, which is not a package.
    file.write(QByteArray(4096, '\x50'));
    file.close();
    const QString newer = path(QStringLiteral("newer.penlark"));
    // A package whose compatibility version is 3 must be refused.
    writePackage(newer, {.compatibilityVersion = 3});
    const QString rtf = path(QStringLiteral("plain.rtf"));
    QFile rtfFile(rtf);
    ASSERT_TRUE(rtfFile.open(QIODevice::WriteOnly));
    rtfFile.write("{\\rtf1 Not ours}");
    rtfFile.close();

    // Each input is garbage, too new, plain RTF, missing or a folder. Both programs exit 1, write
    // no PNG and print nothing to stdout, but do report on stderr.
    for (const QString &input : {garbage, newer, rtf, path(QStringLiteral("missing.orvane")), folder.path()}) {
        const QString png = path(QStringLiteral("out.png"));
        const ProgramRun thumbnail = runProgram(QStringLiteral("orvane-thumbnailer"), {QStringLiteral("-s"), QStringLiteral("256"), input, png});
        EXPECT_EQ(thumbnail.exitCode, 1) << qPrintable(input);
        EXPECT_FALSE(QFile::exists(png)) << qPrintable(input);
        const ProgramRun text = runProgram(QStringLiteral("orvane-extract-text"), {input});
        EXPECT_EQ(text.exitCode, 1) << qPrintable(input);
        EXPECT_TRUE(text.out.isEmpty()) << qPrintable(input);
        EXPECT_FALSE(text.err.isEmpty()) << qPrintable(input);
    }
    // No arguments, a size of 0 or a non-numeric size exit with 2, not 1, even though the inputs
    // are also unreadable.
    for (const QStringList &arguments : {QStringList{}, QStringList{QStringLiteral("-s"), QStringLiteral("0"), newer, rtf},
                                         QStringList{QStringLiteral("-s"), QStringLiteral("big"), newer, rtf}})
        EXPECT_EQ(runProgram(QStringLiteral("orvane-thumbnailer"), arguments).exitCode, 2);
    EXPECT_EQ(runProgram(QStringLiteral("orvane-extract-text"), {}).exitCode, 2);
}

TEST_F(HostProgramTest, TextExtractorPrintsTheTextWithoutTags)
{
    AttributedString text = textWithVoiceAndCustomTag();
    // Non-ASCII letters and a character outside the basic plane check that the output is UTF-8.
    text.append(AttributedString(QStringLiteral("\nZweite Zeile: größer \U0001F600")));
    const QString file = applicationPackage(QStringLiteral("tags.penlark"), text);
    const ProgramRun run = runProgram(QStringLiteral("orvane-extract-text"), {file});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // Tags are stripped and no trailing newline is added.
    EXPECT_EQ(QString::fromUtf8(run.out), QStringLiteral("Before middle after\nZweite Zeile: größer \U0001F600"));

    // With the type given, as an indexer that knows it calls it.
    const ProgramRun typed = runProgram(QStringLiteral("orvane-extract-text"),
                                        {QStringLiteral("--type"), QStringLiteral("com.marrowby.penlark.penlark"), file});
    // Naming the type with --type must not change what is printed.
    EXPECT_EQ(typed.out, run.out);
}

TEST_F(HostProgramTest, ThumbnailerEntryNamesTheProgramAndTheTypes)
{
    // The desktop thumbnailer entry: %s, %i and %o are the size, input and output placeholders;
    // empty lines are ignored in the comparison.
    QFile entry(QStringLiteral(ORVANE_SHARE_DIR "/thumbnailers/orvane.thumbnailer"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString program = programPath(QStringLiteral("orvane-thumbnailer"));
    EXPECT_EQ(QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({QStringLiteral("[Thumbnailer Entry]"), QStringLiteral("TryExec=") + program,
                           QStringLiteral("Exec=") + program + QStringLiteral(" -s %s %i %o"),
                           QStringLiteral("MimeType=application/x-orvane;application/x-penlark;")}));
}

} // namespace
} // namespace orvane::test
