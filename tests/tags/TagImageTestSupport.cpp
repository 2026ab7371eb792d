/*
 * Sets up the real tag images for tests. SetUp first runs the base fixture's setup, then writes
 * three two-band SVG flags into the temporary folder, points the flags manager at that folder and
 * installs the control tag images manager as the tags' images provider. TearDown puts back the
 * default flags directory before the base teardown.
 */
#include "TagImageTestSupport.h"

#include "tags/ControlTagImagesManager.h"
#include "tags/FlagsManager.h"

#include <QFile>

namespace orvane::test {

namespace {

// A two-colour 4 : 3 flag.
void writeFlag(const QString &path, const char *top, const char *bottom)
{
    QFile file(path);
    // A fatal assertion here only returns from writeFlag, so SetUp goes on, but the test is still
    // marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\" "
                              "viewBox=\"0 0 640 480\"><rect width=\"640\" height=\"240\" fill=\"%1\"/>"
                              "<rect y=\"240\" width=\"640\" height=\"240\" fill=\"%2\"/></svg>")
                   .arg(QLatin1String(top), QLatin1String(bottom))
                   .toUtf8());
}

} // namespace

void TagImagesFixture::SetUp()
{
    TagFixture::SetUp();
    ASSERT_TRUE(flags.isValid());
    writeFlag(flags.filePath(QStringLiteral("us.svg")), "#0000ff", "#ff0000");
    writeFlag(flags.filePath(QStringLiteral("de.svg")), "#000000", "#ffcc00");
    writeFlag(flags.filePath(QStringLiteral("_catalonia.svg")), "#ffcc00", "#cc0000");
    // Flags are written before the directory is set, so all three files already exist when the
    // manager is pointed at the folder.
    FlagsManager::setFlagsDirectory(flags.path());
    ControlTagImagesManager::installAsTagImagesProvider();
}

void TagImagesFixture::TearDown()
{
    FlagsManager::setFlagsDirectory(FlagsManager::DefaultFlagsDirectory);
    TagFixture::TearDown();
}

} // namespace orvane::test
