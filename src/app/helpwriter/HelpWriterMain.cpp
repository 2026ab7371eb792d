// Writes the first-launch help document from its markup:
//   orvane-help-writer <markup.txt> <getHelp.orvane>
#include "app/helpwriter/HelpDocumentMarkup.h"
#include "document/Document.h"
#include "platform/documents/DocumentTypeIds.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <cstdio>

int main(int argc, char **argv)
{
    // These are the same identifier, name and version that the main program sets, so the helper
    // writes the document under the application's identity.
    QCoreApplication app(argc, argv);
    app.setProperty("bundleIdentifier", QStringLiteral("com.quillfen.orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    const QStringList arguments = QCoreApplication::arguments();
    // Exit codes: 2 for wrong usage, and 1 for a failure to read, parse or write.
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: orvane-help-writer <markup.txt> <getHelp.orvane>\n");
        return 2;
    }
    QFile input(arguments[1]);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments[1]));
        return 1;
    }
    orvane::Document document;
    QString error;
    // The markup file is read as UTF-8, and a parse error is printed as it stands.
    if (!orvane::HelpDocumentMarkup::fillDocument(document, QString::fromUtf8(input.readAll()), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Any earlier output file is deleted before writing. The result of the remove is not checked,
    // so it does not matter when no earlier file exists.
    QFile::remove(arguments[2]);
    orvane::platform::Error writeError;
    if (!document.writeToUrl(QUrl::fromLocalFile(arguments[2]), orvane::platform::DocumentTypeIds::Native,
                             &writeError)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(arguments[2]), qPrintable(writeError.toString()));
        return 1;
    }
    return 0;
}
