// The colour chooser of the formatting bar's wells: the colour matrix resource,
// read defensively, and the matrix view that picks a colour.
#include "FormattingTestSupport.h"

#include "platform/appkit/Popover.h"
#include "window/ColorMatrixView.h"
#include "window/ColorSelectionViewController.h"
#include "window/TextEditToolbarBackgroundColorWell.h"
#include "window/TextEditToolbarForegroundColorWell.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace orvane::test {
namespace {

using platform::Color;

// Builds a plist whose dictionary holds the key SetOfColorsInMatrixView with an array of rows. The
// rows are raw XML inserted unchanged, so a test can write any shape, malformed ones included. If
// the file cannot be opened, the EXPECT records a failure, but the path is still returned.
QString writePlist(const QTemporaryDir &folder, const QByteArray &rows)
{
    const QString path = folder.filePath(QStringLiteral("matrix.plist"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
               "<key>SetOfColorsInMatrixView</key><array>" + rows + "</array></dict></plist>");
    return path;
}

// One matrix cell as an array of four reals, e.g. colour(1, 0, 0, 1) gives reals 1, 0, 0 and 1.
QByteArray colour(double r, double g, double b, double a)
{
    return QStringLiteral("<array><real>%1</real><real>%2</real><real>%3</real><real>%4</real></array>")
        .arg(r).arg(g).arg(b).arg(a).toUtf8();
}

// Finds the centre of a cell from a 4.5-pixel margin and a 1-pixel gap between cells. With 20x20
// cells, row 1 and column 2 give x = 4.5 + 2*21 + 10 = 56.5 and y = 4.5 + 21 + 10 = 35.5. If the
// view's layout changes, clicks land off the intended cell.
QPointF centreOf(const ColorMatrixView &view, int row, int column)
{
    const QSizeF cell = view.cellSize();
    return QPointF(4.5 + column * (cell.width() + 1) + cell.width() / 2, 4.5 + row * (cell.height() + 1) + cell.height() / 2);
}

TEST(ColorChooserTest, TheApplicationMatrixHasAClearFirstCellAndTheSharedBlack)
{
    // The bundled matrix must have at least 2 rows and 12 columns, and every row as wide as the
    // first. Cell (0,0) must be clear and cell (0,11) the shared black, which the well test below
    // clicks.
    const ColorMatrix matrix = ColorSelectionViewController::loadColorMatrix();
    ASSERT_GE(matrix.size(), 2u);
    ASSERT_GE(matrix.front().size(), 12u);
    for (const auto &row : matrix)
        EXPECT_EQ(row.size(), matrix.front().size());
    EXPECT_EQ(matrix[0][0]->alpha(), 0.0);
    EXPECT_TRUE(matrix[0][11]->isSharedBlack());
}

TEST(ColorChooserTest, AMalformedMatrixIsReadWithoutTrustingIt)
{
    // Row 0 has three cells. Row 1 has a blue cell and a three-number cell, so it is both short
    // and malformed.
    QTemporaryDir folder;
    // Row 1 is short; its second colour has three numbers; row 0 has fewer than twelve cells.
    const QByteArray rows = "<array>" + colour(0, 0, 0, 0) + colour(1, 0, 0, 1) + colour(0, 1, 0, 1) + "</array>"
                            "<array>" + colour(0, 0, 1, 1)
                            + "<array><real>1</real><real>1</real><real>0</real></array></array>";
    const ColorMatrix matrix = ColorSelectionViewController::loadColorMatrix(writePlist(folder, rows));
    ASSERT_EQ(matrix.size(), 2u);
    // The short row stays short rather than being padded, and the three-number cell loads as an
    // empty optional instead of a guessed colour.
    EXPECT_EQ(matrix[1].size(), 2u);
    EXPECT_FALSE(matrix[1][1].has_value());
    // A missing file yields an empty matrix rather than an error.
    EXPECT_TRUE(ColorSelectionViewController::loadColorMatrix(folder.filePath(QStringLiteral("missing"))).empty());

    ColorMatrixView view;
    view.setColorMatrix(matrix);
    EXPECT_EQ(view.rowElementCount(), 2u);
    // The column count is taken from the widest row (row 0, three cells), not from the first or
    // last row.
    EXPECT_EQ(view.colElementCount(), 3u);
    std::vector<Color> chosen;
    QObject::connect(&view, &ColorMatrixView::colorChosen, [&](const Color &color) { chosen.push_back(color); });
    // The short row's missing and malformed cells are never chosen; a real one is.
    for (int column : {2, 1, 0})
        QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(view, 1, column).toPoint());
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], Color::rgb(0, 0, 1));
    view.grab(); // drawing the partial matrix must not fail

    // An empty matrix has no cells, so the click at (10,10) has nothing to hit; no assertion
    // follows it.
    ColorMatrixView empty;
    empty.setColorMatrix({});
    EXPECT_EQ(empty.rowElementCount(), 0u);
    QTest::mouseClick(&empty, Qt::LeftButton, {}, QPoint(10, 10));
}

TEST(ColorChooserTest, TheClearCellIsChosenOnlyWhereAllowed)
{
    ColorMatrixView view;
    view.setColorMatrix(ColorSelectionViewController::loadColorMatrix());
    std::vector<Color> chosen;
    QObject::connect(&view, &ColorMatrixView::colorChosen, [&](const Color &color) { chosen.push_back(color); });
    // With clear colours disallowed, clicking the clear cell at (0,0) emits nothing; allowing them
    // makes the same click emit a colour with alpha 0.
    view.setCanChooseClearColor(false);
    QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(view, 0, 0).toPoint());
    EXPECT_TRUE(chosen.empty());
    view.setCanChooseClearColor(true);
    QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(view, 0, 0).toPoint());
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].alpha(), 0.0);
    // The mouse moves into the margin, outside every cell.
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), view.mapToGlobal(QPointF(1, 1)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    // The point (1,1) lies inside the 4.5-pixel margin, so no cell is highlighted and (-1,-1) is
    // reported.
    EXPECT_EQ(view.highlightedCell(), QPoint(-1, -1));
}

TEST(ColorChooserTest, AWellOpensTheSharedChooserAndTakesItsColour)
{
    TextEditToolbarForegroundColorWell foreground;
    TextEditToolbarBackgroundColorWell background;
    foreground.show();
    background.show();
    QSignalSpy reported(&foreground, &TextEditToolbarColorWell::colorAction);
    // Both wells share one static popover and one chooser. The chooser's delegate and its
    // clear-colour rule come from the well that last opened it: the foreground well disallows
    // clear, the background well allows it.
    foreground.showPopover();
    platform::Popover *popover = TextEditToolbarColorWell::popover();
    auto *chooser = static_cast<ColorSelectionViewController *>(popover->contentWidget());
    EXPECT_EQ(chooser->delegate(), &foreground);
    EXPECT_FALSE(chooser->canChooseClearColor());
    ColorMatrixView *matrix = chooser->colorMatrixView();
    // Only when ORVANE_SCREENSHOT_DIR is set, the mouse hovers at row 3, column 4 so the saved
    // picture shows a highlighted cell.
    if (const QByteArray folder = qgetenv("ORVANE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QTest::mouseMove(matrix, centreOf(*matrix, 3, 4).toPoint());
        popover->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("colour-chooser.png")));
    }
    // Cell (0,11) is the shared black, which is reported once through colorAction and closes the
    // popover.
    QTest::mouseClick(matrix, Qt::LeftButton, {}, centreOf(*matrix, 0, 11).toPoint());
    EXPECT_EQ(reported.size(), 1);
    EXPECT_TRUE(foreground.platformColor()->isSharedBlack());
    EXPECT_FALSE(popover->isVisible());

    background.showPopover();
    // Opening from the other well reuses the same popover and chooser and moves the delegate to
    // that well.
    EXPECT_EQ(TextEditToolbarColorWell::popover(), popover);
    EXPECT_EQ(chooser->delegate(), &background);
    EXPECT_TRUE(chooser->canChooseClearColor());
    // Disabling the well that opened the chooser closes it.
    background.setEnabled(false);
    EXPECT_FALSE(popover->isVisible());

    // While the editor updates the panel itself, the well takes no colour.
    foreground.setDoIgnoreChanges(true);
    // The red is ignored, so the well keeps the shared black it took from the chooser.
    foreground.setPlatformColor(Color::rgb(1, 0, 0));
    EXPECT_TRUE(foreground.platformColor()->isSharedBlack());
}

} // namespace
} // namespace orvane::test
