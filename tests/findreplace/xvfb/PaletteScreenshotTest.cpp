// The palette on screen after a replace-all: its fields draw their tags, the
// hint shows the count, and the document window shows the new tags.
#include "window/support/AppTestEnvironment.h"

#include "findreplace/FindReplaceManager.h"
#include "findreplace/FindReplaceTestSupport.h"
#include "findreplace/palette/FindReplaceTextView.h"
#include "findreplace/palette/FindReplaceWindowController.h"
#include "tags/ControlTagClass.h"
#include "tags/ControlTagImagesManager.h"
#include "window/MainWindowController.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace test;

/// The number of different colours in the widget's picture.
int colourCount(const QImage &image)
{
    // Every second pixel in each direction is sampled, so a 100x60 image gives 50x30 = 1500
    // samples. Distinct QRgb values, alpha included, are counted, and an empty image gives 0.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

TEST(PaletteScreenshot, ThePaletteDrawsItsTaggedFieldsAndTheCount)
{
    // The built-in tag classes and the tag image provider are set up before the environment
    // starts, so the tagged text and fields below can draw their tags.
    ControlTagClass::registerBuiltInClasses();
    ControlTagImagesManager::installAsTagImagesProvider();
    AppTestEnvironment env;
    FindReplaceWindowController::install(env.app());
    env.startWithoutDocuments();
    auto document = env.newDocument();
    document->textStorage().replaceRealStorageWithAttributedString(
        tagged({rate(180), "Read this slowly, then read that slowly too."}));
    document->bindTagsToDirector();

    // The palette is reached through the manager that install() set up on this application.
    auto &palette =
        *dynamic_cast<FindReplaceWindowController *>(env.app().findReplaceManager()->findReplaceWindowController());
    palette.showWindow();
    const auto director = palette.tagsStateDirector();
    // Both replacement tags get the palette's director before they go into the replace field, so
    // they draw as part of the palette.
    const auto [p, q] = volumePair(0.3);
    for (const auto &tag : {p, q})
        tag->setTagsStateDirector(director);
    palette.findFieldAttributedTextStorage().setAttributedString(tagged({"slowly"}));
    palette.replaceFieldAttributedTextStorage().setAttributedString(tagged({p, q}));
    // The window must be exposed before the pause that lets pending painting settle.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette.window()));
    QTest::qWait(100);
    // The fields were filled directly, so the panel is refreshed before Replace is checked as
    // enabled.
    palette.updatePanelUI();
    ASSERT_TRUE(palette.replaceButton()->isEnabled());
    QTest::mouseClick(palette.replaceButton(), Qt::LeftButton);
    // "slowly" appears twice in the document's text, so a replace-all reports 2.
    EXPECT_EQ(palette.hintTextLabel()->text(), QStringLiteral("Occurrences replaced: 2."));
    QTest::qWait(50);
    const QImage shot = palette.window()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(ORVANE_SCREENSHOT_PATH)));
    // More than 8 colours is a rough sign that real content was drawn; a blank window gives only
    // one or a few.
    EXPECT_GT(colourCount(shot), 8) << "fields, tags, hint and button are drawn";
    QWidget *documentWindow = AppTestEnvironment::controllerOf(*document)->window();
    // The document's screenshot name comes from the palette's, e.g. "shot.png" becomes
    // "shot-document.png"; whether this save succeeds is not checked.
    documentWindow->grab().toImage().save(QStringLiteral(ORVANE_SCREENSHOT_PATH).replace(".png", "-document.png"));
}

} // namespace
} // namespace orvane
