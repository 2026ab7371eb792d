// The document's print information: the print defaults are applied the first
// time it is asked for and never again, so page setup changes stay.
#include "document/Document.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::PrintInfo;

TEST(DocumentPrintInfoTest, DefaultsAreAppliedOnFirstUse)
{
    Document document;
    EXPECT_FALSE(document.setUpPrintInfoDefaults());
    const PrintInfo &info = document.printInfo();
    EXPECT_TRUE(document.setUpPrintInfoDefaults());
    EXPECT_EQ(info.horizontalPagination(), PrintInfo::Pagination::Fit);
    EXPECT_FALSE(info.isHorizontallyCentered());
    EXPECT_FALSE(info.isVerticallyCentered());
    EXPECT_EQ(info.margins(), QMarginsF(72, 72, 72, 72));
    // A plain print information keeps the system's own defaults.
    EXPECT_EQ(PrintInfo().margins(), QMarginsF(72, 90, 72, 90));
    EXPECT_TRUE(PrintInfo().isHorizontallyCentered());
}

TEST(DocumentPrintInfoTest, PageSetupChangesStayForTheDocumentsLife)
{
    Document document;
    document.printInfo().setMargins(QMarginsF(10, 20, 30, 40));
    QPageLayout layout = document.printInfo().pageLayout();
    layout.setOrientation(QPageLayout::Landscape);
    document.printInfo().setPageLayout(layout);
    EXPECT_EQ(document.printInfo().margins(), QMarginsF(10, 20, 30, 40));
    EXPECT_EQ(document.printInfo().pageLayout().orientation(), QPageLayout::Landscape);

    // A print information set before the first question is the document's own too.
    Document other;
    PrintInfo centred;
    other.setPrintInfo(centred);
    EXPECT_TRUE(other.printInfo().isHorizontallyCentered());
    EXPECT_EQ(other.printInfo().margins(), QMarginsF(72, 90, 72, 90));
}

TEST(DocumentPrintInfoTest, MarginsAndPaperGiveThePrintableSize)
{
    PrintInfo info;
    info.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(), QPageLayout::Millimeter));
    info.setMargins(QMarginsF(72, 72, 72, 72));
    EXPECT_NEAR(info.paperSize().width(), 842, 1);
    EXPECT_NEAR(info.imageableSize().width(), 842 - 144, 1);
    EXPECT_NEAR(info.imageableSize().height(), 595 - 144, 1);
    // Margins larger than the paper leave nothing, never a negative size.
    info.setMargins(QMarginsF(500, 400, 500, 400));
    EXPECT_GE(info.imageableSize().width(), 0);
    EXPECT_GE(info.imageableSize().height(), 0);
}

} // namespace
} // namespace orvane
