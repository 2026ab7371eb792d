// The files that make Orvane known to the desktop agree with the document types
// the program declares, and the artwork draws.
#include "platform/documents/DocumentTypeIds.h"
#include "platform/documents/DocumentTypeRegistry.h"

#include <QFile>
#include <QMap>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace orvane {
namespace {

QString resource(const QString &relative)
{
    // Builds paths into the source tree from ORVANE_SOURCE_DIR, set at build time, so the
    // checked-in files are read.
    return QStringLiteral(ORVANE_SOURCE_DIR "/resources/") + relative;
}

TEST(DesktopFilesTest, MimeTypesMatchThePackageTypesOfTheProgram)
{
    QFile file(resource(QStringLiteral("desktop/orvane-mime.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QMap<QString, QString> globs; // MIME type → pattern
    QString current;
    // Each glob is stored under the last mime-type element seen before it, so a second glob for
    // one type replaces the first.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"mime-type")
            current = xml.attributes().value(QStringLiteral("type")).toString();
        else if (xml.name() == u"glob")
            globs.insert(current, xml.attributes().value(QStringLiteral("pattern")).toString());
    }
    // A parse error also ends the loop through atEnd, so it is checked once here rather than
    // inside the loop.
    ASSERT_FALSE(xml.hasError()) << qPrintable(xml.errorString());

    const auto registry = platform::DocumentTypeRegistry::standard();
    // For each of the two package types, the first declared MIME type needs the glob "*." plus the
    // preferred extension and an icon named after the MIME type with "/" turned to "-": a type
    // application/x-example would need desktop/application-x-example.svg.
    for (const QString &id : {platform::DocumentTypeIds::Native, platform::DocumentTypeIds::Penlark}) {
        const platform::DocumentType *type = registry->type(id);
        ASSERT_NE(type, nullptr);
        const QString mime = type->mimeTypes.value(0);
        EXPECT_EQ(globs.value(mime), QStringLiteral("*.") + type->preferredExtension()) << qPrintable(id);
        EXPECT_TRUE(QSvgRenderer(resource(QStringLiteral("desktop/%1.svg").arg(QString(mime).replace('/', '-'))))
                        .isValid())
            << qPrintable(mime);
    }
}

TEST(DesktopFilesTest, TheMenuEntryOpensFilesOfThePackageTypes)
{
    // Desktop entries use ";" inside values, which INI readers take for comments.
    QFile file(resource(QStringLiteral("desktop/orvane.desktop.in")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QString, QString> entry;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Splits at the first "=", keeping any later ones in the value; lines with no "=" or
        // starting with one are skipped, and a repeated key keeps its last value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            entry.insert(line.left(equals), line.mid(equals + 1));
    }
    // %F is the desktop-entry field code for a list of files, so several files opened together all
    // reach the program.
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("@ORVANE_EXEC@ %F"));
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), QStringLiteral("orvane"));
    // A trailing ";" leaves an empty last item, which the contains checks ignore.
    const QStringList mimeTypes = entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'));
    EXPECT_TRUE(mimeTypes.contains(QStringLiteral("application/x-orvane")));
    EXPECT_TRUE(mimeTypes.contains(QStringLiteral("application/x-penlark")));
    // The icon the entry names must draw as valid SVG.
    EXPECT_TRUE(QSvgRenderer(resource(QStringLiteral("images/orvane.svg"))).isValid());
}

} // namespace
} // namespace orvane
