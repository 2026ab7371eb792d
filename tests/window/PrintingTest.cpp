// Printing a document: the print panel's accessory (its starting choices, its
// summary, its controls), the printing view's layout for the page (laid out again
// only when the page or the rewrap choice changes), the pages printed to PDF with
// and without page numbers, rewrapped or wrapped as in the window, tags printed as
// their images, and the Print and Page Setup commands of a document window.
#include "window/support/AppTestEnvironment.h"
#include "window/WindowTestSupport.h"

#include "app/controller/MainMenu.h"
#include "platform/appkit/CommandDispatcher.h"
#include "platform/foundation/TextAttachment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/text/PdfText.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/TagsStateDirector.h"
#include "window/MainWindowController.h"
#include "window/PrintOperation.h"
#include "window/PrintPanelAccessoryController.h"
#include "window/PrintingTextView.h"
#include "window/WindowPrintController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::AttributedString;
using platform::PrintInfo;
using platform::Range;
using platform::UserDefaults;
using test::AppTestEnvironment;

/// An A4 print information with the document's print defaults.
PrintInfo a4PrintInfo()
{
    // Starts from a new document's print information, so the document's own print defaults, such
    // as its margins, carry over. Only the page size is changed to A4.
    Document document;
    PrintInfo info = document.printInfo();
    QPageLayout layout = info.pageLayout();
    layout.setPageSize(QPageSize(QPageSize::A4));
    info.setPageLayout(layout);
    return info;
}

/// `count` paragraphs "Line 001", "Line 002", …
AttributedString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0'));
    // Newlines make each label its own paragraph.
    return AttributedString(lines.join(u'\n'));
}

/// A paragraph of `words` words, long enough to wrap many times.
AttributedString longParagraph(int words)
{
    QStringList list;
    for (int i = 0; i < words; ++i)
        list << QStringLiteral("word%1").arg(i);
    // Spaces rather than newlines keep all the words in one paragraph, which the layout must wrap.
    return AttributedString(list.join(u' '));
}

class PrintingTest : public test::WindowFixture {
protected:
    /// A print operation over `text` as a document window makes it, with the
    /// given choices and the window's text view `original` points wide and high.
    std::unique_ptr<PrintOperation> operationFor(const AttributedString &text, bool numbering, bool wrapping,
                                                 QSizeF original = QSizeF(500, 400))
    {
        // Each call replaces the fixture's document. Building a second operation therefore
        // destroys the document the first one was made from.
        document = std::make_unique<Document>();
        document->replaceRealStorageWithAttributedString(text);
        document->tagsStateDirector()->setIsTagsVisible(true); // as in edit mode
        document->bindTagsToDirector();
        auto view = std::make_unique<PrintingTextView>();
        view->replaceTextStorage(document->textStorage());
        // The size the view lays out at when rewrapping is off.
        view->setOriginalSize(original);
        auto accessory = std::make_unique<PrintPanelAccessoryController>(&defaults);
        PrintPanelAccessoryController *controller = accessory.get();
        // The view takes ownership of the accessory; the raw pointer kept above is only used to
        // configure it below.
        view->setPrintPanelAccessoryController(std::move(accessory));
        auto operation = std::make_unique<PrintOperation>(std::move(view), a4PrintInfo());
        operation->setJobTitle(QStringLiteral("Printed"));
        controller->setShowsWrappingToFit(true);
        operation->addAccessoryController(controller);
        // The choices are set last, after the accessory has been added to the operation, so they
        // are the final values written to it.
        controller->setPageNumbering(numbering);
        controller->setWrappingToFit(wrapping);
        return operation;
    }

    /// Prints to a PDF file and reads it back; null when printing failed.
    std::unique_ptr<platform::PdfText> printToPdf(PrintOperation &operation)
    {
        // Every print in a test writes to the same file in the fixture's temporary folder,
        // overwriting the previous output.
        const QString path = folder.filePath(QStringLiteral("out.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // A failed print or an unreadable file returns null, which the callers' ASSERT_TRUE(pdf)
        // turns into a test failure.
        if (!operation.runOperation(printer))
            return nullptr;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return platform::PdfText::load(file.readAll());
    }

    // Joins the pages in order with nothing between them, so an in-order search can run across
    // page breaks.
    static QString allText(const platform::PdfText &pdf)
    {
        QString text;
        for (int i = 0; i < pdf.pageCount(); ++i)
            text += pdf.pageText(i);
        return text;
    }

    UserDefaults defaults{QString()};
    std::unique_ptr<Document> document;
    // Removed together with everything in it when the fixture is destroyed.
    QTemporaryDir folder;
};

// ---- The accessory

TEST_F(PrintingTest, AccessoryStartsFromTheDefaultsAndNeverWritesThem)
{
    // `numberPages` and `wrapToFit` are the raw values stored in the defaults, where QVariant()
    // means the key is absent. `numbering` and `wrapping` are the choices the accessory should
    // start with.
    struct Row {
        const char *name;
        QVariant numberPages, wrapToFit;
        bool numbering, wrapping;
    };
    const Row rows[] = {
        {"nominal: both absent start off", QVariant(), QVariant(), false, false},
        {"nominal: both set start on", true, true, true, true},
        {"nominal: each on its own", true, false, true, false},
        {"robustness: a string that says yes", QStringLiteral("YES"), QVariant(), true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh defaults for each row, so one row's stored values never reach the next.
        UserDefaults local{QString()};
        local.setObject(PrintPanelAccessoryController::NumberPagesWhenPrintingKey, row.numberPages);
        local.setObject(PrintPanelAccessoryController::WrapToFitWhenPrintingKey, row.wrapToFit);
        PrintInfo info;
        PrintPanelAccessoryController accessory(&local);
        accessory.setRepresentedObject(&info);
        EXPECT_EQ(accessory.pageNumbering(), row.numbering);
        EXPECT_EQ(accessory.wrappingToFit(), row.wrapping);
        // The print information's header-and-footer entry mirrors the page-numbering choice from
        // the start.
        EXPECT_EQ(info.dictionary().value(PrintInfo::HeaderAndFooterKey).toBool(), row.numbering);

        // The controls change the choices, not the defaults.
        accessory.setShowsWrappingToFit(true);
        QWidget *view = accessory.view();
        auto *numberingBox = view->findChild<QCheckBox *>(QStringLiteral("pageNumberingCheckBox"));
        auto *wrappingBox = view->findChild<QCheckBox *>(QStringLiteral("wrappingToFitCheckBox"));
        ASSERT_TRUE(numberingBox && wrappingBox);
        EXPECT_EQ(numberingBox->isChecked(), row.numbering);
        // Each click should emit exactly one preview-affecting change, whose first argument is the
        // name of the choice, in click order.
        QSignalSpy changes(&accessory, &PrintPanelAccessoryController::previewAffectingValueChanged);
        numberingBox->click();
        wrappingBox->click();
        EXPECT_EQ(accessory.pageNumbering(), !row.numbering);
        EXPECT_EQ(accessory.wrappingToFit(), !row.wrapping);
        ASSERT_EQ(changes.size(), 2);
        EXPECT_EQ(changes[0][0].toString(), QStringLiteral("pageNumbering"));
        EXPECT_EQ(changes[1][0].toString(), QStringLiteral("wrappingToFit"));
        // Even after both choices flipped, the defaults still hold the row's raw values, including
        // an absent key or the string "YES".
        EXPECT_EQ(local.objectForKey(PrintPanelAccessoryController::NumberPagesWhenPrintingKey), row.numberPages);
        EXPECT_EQ(local.objectForKey(PrintPanelAccessoryController::WrapToFitWhenPrintingKey), row.wrapToFit);
    }
    // The same two names the change signal carries.
    EXPECT_EQ(PrintPanelAccessoryController::keyPathsForValuesAffectingPreview(),
              QStringList({QStringLiteral("pageNumbering"), QStringLiteral("wrappingToFit")}));
}

TEST_F(PrintingTest, SummaryListsTheRewrapChoiceOnlyWhenShown)
{
    PrintInfo info;
    PrintPanelAccessoryController accessory(&defaults);
    accessory.setRepresentedObject(&info);
    accessory.setPageNumbering(true);
    // Renders each summary item as "name=description" so a whole summary compares as one list.
    auto summary = [&accessory] {
        QStringList items;
        for (const QVariantMap &item : accessory.localizedSummaryItems())
            items << item.value(PrintPanelAccessoryController::SummaryItemNameKey).toString() + u'=' +
                         item.value(PrintPanelAccessoryController::SummaryItemDescriptionKey).toString();
        return items;
    };
    // The rewrap entry is left out until the accessory shows the wrapping choice, whatever its
    // value.
    EXPECT_EQ(summary(), QStringList({QStringLiteral("Header and Footer=On")}));
    accessory.setShowsWrappingToFit(true);
    EXPECT_EQ(summary(), QStringList({QStringLiteral("Header and Footer=On"), QStringLiteral("Rewrap to fit page=Off")}));
    accessory.setPageNumbering(false);
    accessory.setWrappingToFit(true);
    EXPECT_EQ(summary(), QStringList({QStringLiteral("Header and Footer=Off"), QStringLiteral("Rewrap to fit page=On")}));
}

// ---- Layout for the page

TEST_F(PrintingTest, ViewIsLaidOutAgainOnlyWhenThePageOrTheRewrapChoiceChanges)
{
    auto operation = operationFor(longParagraph(50), false, false);
    PrintingTextView *view = operation->view();
    PrintPanelAccessoryController *accessory = view->printPanelAccessoryController();
    Range pages;
    // Asking for the page range is what triggers a layout; pageLayoutCount counts how many layouts
    // were made.
    ASSERT_TRUE(view->knowsPageRange(&pages));
    EXPECT_EQ(pages.location, 1u);
    EXPECT_EQ(view->pageLayoutCount(), 1);
    EXPECT_EQ(view->frameSize(), QSizeF(500, 400)) << "the window's size without rewrapping";
    ASSERT_TRUE(view->knowsPageRange(&pages));
    EXPECT_EQ(view->pageLayoutCount(), 1) << "nothing changed";

    accessory->setWrappingToFit(true);
    view->knowsPageRange(&pages);
    EXPECT_EQ(view->pageLayoutCount(), 2);
    // The padding is converted from 96 to 72 units per inch. A4 is 595.3 points wide; minus two
    // 72-point margins that is 451.3, plus the padding on both sides.
    const double padding = PrintingTextView::defaultLineFragmentPadding() * 72.0 / 96.0;
    EXPECT_NEAR(view->frameSize().width(), 595.3 - 144 + 2 * padding, 1.0) << "the printable width";
    accessory->setWrappingToFit(false);
    view->knowsPageRange(&pages);
    EXPECT_EQ(view->pageLayoutCount(), 3);
    EXPECT_EQ(view->frameSize(), QSizeF(500, 400));

    // Changing the margins alone, with rewrapping still off, forces a new layout.
    operation->printInfo().setMargins(QMarginsF(36, 36, 36, 36));
    view->knowsPageRange(&pages);
    EXPECT_EQ(view->pageLayoutCount(), 4) << "a new page size";
}

TEST_F(PrintingTest, WindowNeverShownPrintsAtThePageWidth)
{
    // A zero original size stands for a window that was never shown. Even with rewrapping off, the
    // width then comes from the page rather than from the window.
    auto operation = operationFor(longParagraph(50), false, false, QSizeF(0, 0));
    Range pages;
    ASSERT_TRUE(operation->view()->knowsPageRange(&pages));
    EXPECT_GT(operation->view()->frameSize().width(), 400);
}

// ---- Printed pages

TEST_F(PrintingTest, PagesCarryTheirNumbersOnlyWhenAsked)
{
    for (const bool numbering : {true, false}) {
        SCOPED_TRACE(numbering ? "numbered" : "not numbered");
        // Rewrapping is on, so the layout follows the A4 page.
        auto operation = operationFor(numberedLines(150), numbering, true);
        Range pages;
        ASSERT_TRUE(operation->view()->knowsPageRange(&pages));
        ASSERT_GE(pages.length, 3u) << "150 lines take several pages";
        const auto pdf = printToPdf(*operation);
        ASSERT_TRUE(pdf);
        ASSERT_EQ(uint64_t(pdf->pageCount()), pages.length);
        for (int i = 0; i < pdf->pageCount(); ++i) {
            // The footer text expected on page i+1 of the n pages, for example "Page 2 of 4".
            const QString footer = QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.length);
            EXPECT_EQ(pdf->pageText(i).contains(footer), numbering) << pdf->pageText(i).toStdString();
            // "Printed" is the job title set in operationFor, expected in the header only when
            // pages are numbered.
            EXPECT_EQ(pdf->pageText(i).contains(QStringLiteral("Printed")), numbering) << "the title in the header";
        }
        // Every line is printed once, in order: none is lost or repeated between pages.
        const QString text = allText(*pdf);
        qsizetype at = 0;
        for (int line = 1; line <= 150; ++line) {
            const QString wanted = QStringLiteral("Line %1").arg(line, 3, 10, QLatin1Char('0'));
            // Each search starts where the previous label was found, so the labels must appear in
            // ascending order.
            const qsizetype found = text.indexOf(wanted, at);
            ASSERT_GE(found, 0) << wanted.toStdString();
            // No second copy after the first one means no line was printed twice across a page
            // break.
            EXPECT_EQ(text.indexOf(wanted, found + 1), -1) << wanted.toStdString();
            at = found;
        }
    }
}

TEST_F(PrintingTest, RewrappingFollowsThePageAndOtherwiseTheWindow)
{
    // Yields -1 when printing fails, which then fails the comparisons below.
    auto pageCount = [this](bool wrapping, QSizeF original) {
        auto operation = operationFor(longParagraph(3000), false, wrapping, original);
        const auto pdf = printToPdf(*operation);
        return pdf ? pdf->pageCount() : -1;
    };
    const int rewrapped = pageCount(true, QSizeF(200, 400));
    // A narrow window: its short lines, at full size, take more pages.
    const int narrow = pageCount(false, QSizeF(200, 400));
    // A wide window: its long lines are scaled down to the page, so more fit on one.
    const int wide = pageCount(false, QSizeF(1500, 400));
    EXPECT_GT(rewrapped, 1);
    EXPECT_GT(narrow, rewrapped);
    EXPECT_LT(wide, rewrapped);
    // The rewrap choice does not depend on the window's size.
    EXPECT_EQ(pageCount(true, QSizeF(1500, 400)), rewrapped);
}

TEST_F(PrintingTest, TagsPrintAsTheirImagesAndLargeOnesShrinkWhenRewrapping)
{
    auto operation = operationFor(test::tagged({"Read ", std::make_shared<RateTag>(1.5, ControlTagScopeGlobal),
                                                "slowly."}),
                                  false, true);
    Range pages;
    ASSERT_TRUE(operation->view()->knowsPageRange(&pages));
    ASSERT_EQ(pages.length, 1u);
    // The page at 1 pixel per point.
    QImage page(QSize(596, 842), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        // Draws page 1 of the laid-out view onto the image.
        operation->view()->drawPage(painter, 1, QString());
    }
    // The bounding box of every pixel in the rate tag's badge colour is the printed extent of the
    // tag's image.
    const QRgb badge = test::BadgeTagImages::colorFor(QStringLiteral("Tag_Rate_Global")).rgb();
    QRect found;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixel(x, y) == badge)
                found |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(found.isEmpty()) << "the tag's image is printed";
    EXPECT_NEAR(found.width(), 28, 2) << "at its size in points";
    // The image must start within the 72-point left margin, not over it.
    EXPECT_GE(found.left(), 72) << "inside the margin";
    EXPECT_LT(found.top(), 72 + 40);

    // An image wider than the page: rewrapping shrinks it to the page keeping its
    // proportions; otherwise it keeps its size within the window's width.
    auto wide = std::make_shared<platform::TextAttachment>();
    // A solid image 1000 wide and 40 high, wider than the 451-point printable width.
    QImage banner(1000, 40, QImage::Format_RGB32);
    banner.fill(QColor(10, 200, 30));
    wide->attachmentCell()->setImage(banner);
    for (const bool wrapping : {true, false}) {
        SCOPED_TRACE(wrapping ? "rewrapped" : "as in the window");
        auto printed = operationFor(AttributedString::withAttachment(wide), false, wrapping, QSizeF(1100, 400));
        ASSERT_TRUE(printed->view()->knowsPageRange(&pages));
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            printed->view()->drawPage(painter, 1, QString());
        }
        QRect area;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                // The banner is one colour, so any of its pixels identifies it on the page.
                if (page.pixel(x, y) == banner.pixel(0, 0))
                    area |= QRect(x, y, 1, 1);
            }
        }
        ASSERT_FALSE(area.isEmpty());
        // 596 − 72 + 1 = 525, the right edge of the printable area.
        EXPECT_LE(area.right(), 596 - 72 + 1) << "within the printable width";
        // Shrunk to about 445 points wide, 40 high becomes about 18; fitted with the
        // window's 1100 points to the page's 451, about 16 high but 410 wide.
        const double expectedHeight = wrapping ? 40.0 * 445 / 1000 : 40.0 * 451 / 1100;
        EXPECT_NEAR(area.height(), expectedHeight, 2);
        // The width tolerance is wider than the height's, since the width is the larger number.
        EXPECT_NEAR(area.width(), wrapping ? 445 : 1000.0 * 451 / 1100, 8);
    }
}

// ---- The document window's commands

class PrintingWindowTest : public ::testing::Test {
protected:
    // Each test starts with no documents open.
    void SetUp() override { env.startWithoutDocuments(); }
    void TearDown() override
    {
        // Panels a failed test left open (one may take others with it).
        QList<QPointer<QWidget>> panels;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QPrintPreviewDialog *>(widget) || qobject_cast<QPageSetupDialog *>(widget))
                panels << widget;
        }
        // QPointer turns null once its widget has been deleted by another panel's deletion.
        // Deleting a null pointer does nothing, so no panel is deleted twice.
        for (const QPointer<QWidget> &panel : panels)
            delete panel.data();
    }
    // Polls the top-level widgets until one of the type is visible. If several match, the last one
    // found is returned; if the wait ends first, null is returned.
    template <typename Panel> static Panel *waitForPanel()
    {
        Panel *found = nullptr;
        AppTestEnvironment::waitFor([&found] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *panel = qobject_cast<Panel *>(widget); panel && panel->isVisible())
                    found = panel;
            }
            return found != nullptr;
        });
        return found;
    }
    bool runItem(MainWindowController *window, const QString &command)
    {
        return env.runMenuItem(window, command);
    }

    AppTestEnvironment env;
};

TEST_F(PrintingWindowTest, DocumentPrintedBeforeItsWindowMakesItsWindowControllerFirst)
{
    Document document;
    document.replaceRealStorageWithAttributedString(AppTestEnvironment::taggedText());
    ASSERT_EQ(document.mainWindowController(), nullptr);
    // The settings are "Copies" set to 2 and header-and-footer turned on.
    auto operation = WindowPrintController::printOperationWithSettings(
        document, {{PrintInfo::HeaderAndFooterKey, true}, {QStringLiteral("Copies"), 2}});
    EXPECT_NE(document.mainWindowController(), nullptr);
    ASSERT_TRUE(operation);
    EXPECT_TRUE(operation->showsPrintPanel());
    EXPECT_TRUE(operation->showsProgressPanel());
    // Masks the options so only the paper-size and orientation flags are compared; both must be
    // set.
    EXPECT_EQ(operation->panelOptions() & (PrintOperation::ShowsPaperSize | PrintOperation::ShowsOrientation),
              PrintOperation::ShowsPaperSize | PrintOperation::ShowsOrientation);
    ASSERT_EQ(operation->accessoryControllers().size(), 1);
    PrintPanelAccessoryController *accessory = operation->accessoryControllers().first();
    EXPECT_EQ(operation->view()->printPanelAccessoryController(), accessory);
    EXPECT_TRUE(accessory->showsWrappingToFit());
    // The accessory edits the operation's own print information, not the document's.
    EXPECT_EQ(accessory->representedObject(), &operation->printInfo());
    EXPECT_EQ(operation->printInfo().dictionary().value(QStringLiteral("Copies")).toInt(), 2);
    // The document's default margins, 72 points on each side.
    EXPECT_EQ(operation->printInfo().margins(), QMarginsF(72, 72, 72, 72));
    // The settings went into the operation's copy, not into the document's own.
    EXPECT_FALSE(document.printInfo().dictionary().contains(QStringLiteral("Copies")));
}

TEST_F(PrintingWindowTest, PrintCommandShowsThePanelWhosePreviewFollowsTheChoices)
{
    auto document = env.newDocument();
    ASSERT_TRUE(document);
    document->replaceRealStorageWithAttributedString(AppTestEnvironment::taggedText());
    MainWindowController *window = AppTestEnvironment::controllerOf(*document);
    ASSERT_TRUE(runItem(window, QStringLiteral("printDocument:")));
    auto *panel = waitForPanel<QPrintPreviewDialog>();
    ASSERT_TRUE(panel);
    // The dialog contains the accessory's controls, with the rewrap box shown for a document
    // window.
    auto *wrapping = panel->findChild<QCheckBox *>(QStringLiteral("wrappingToFitCheckBox"));
    ASSERT_TRUE(wrapping);
    EXPECT_TRUE(wrapping->isVisible());
    int repaints = 0;
    // Counts the preview's repaint requests; each click on the rewrap box must cause at least one
    // more.
    QObject::connect(panel, &QPrintPreviewDialog::paintRequested, panel, [&repaints] { ++repaints; });
    wrapping->click();
    ASSERT_TRUE(AppTestEnvironment::waitFor([&repaints] { return repaints >= 1; }));
    wrapping->click();
    ASSERT_TRUE(AppTestEnvironment::waitFor([&repaints] { return repaints >= 2; }));
    panel->reject();
    // The text after the panel is cancelled is compared with the text that was loaded.
    EXPECT_EQ(document->textStorage().attributedString().string(), AppTestEnvironment::taggedText().string())
        << "printing leaves the text as it was";
}

TEST_F(PrintingWindowTest, PageSetupPanelChangesTheDocumentsPrintInformationOnlyWhenAccepted)
{
    auto document = env.newDocument();
    ASSERT_TRUE(document);
    MainWindowController *window = AppTestEnvironment::controllerOf(*document);
    // The panel runs in a loop of its own: it is answered from inside it.
    auto answer = [](bool accept) {
        // Scheduled before the command runs. The command then blocks in the dialog's loop, and
        // this timer fires inside that loop to flip to landscape and answer. An ASSERT failing
        // here only returns from this lambda.
        QTimer::singleShot(0, [accept] {
            QPageSetupDialog *panel = waitForPanel<QPageSetupDialog>();
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
            auto *landscape = panel->findChild<QRadioButton *>(QStringLiteral("landscape"));
            ASSERT_TRUE(landscape);
            landscape->click();
            accept ? panel->accept() : panel->reject();
        });
    };
    answer(false);
    ASSERT_TRUE(runItem(window, QStringLiteral("runPageLayout:")));
    // The cancelled round also clicked landscape, so staying portrait shows the change was
    // discarded.
    EXPECT_EQ(document->printInfo().pageLayout().orientation(), QPageLayout::Portrait)
        << "a cancelled page setup changes nothing";

    answer(true);
    ASSERT_TRUE(runItem(window, QStringLiteral("runPageLayout:")));
    EXPECT_EQ(document->printInfo().pageLayout().orientation(), QPageLayout::Landscape);
    // Landscape shows up in the paper size itself, which becomes wider than it is high.
    EXPECT_GT(document->printInfo().paperSize().width(), document->printInfo().paperSize().height());
    const QMarginsF margins = document->printInfo().margins();
    // The margins are compared within 1 point, because the page setup round trip may return them
    // rounded.
    EXPECT_NEAR(margins.left(), 72, 1) << "the document's margins stay";
    EXPECT_NEAR(margins.top(), 72, 1);
}

} // namespace
} // namespace orvane
