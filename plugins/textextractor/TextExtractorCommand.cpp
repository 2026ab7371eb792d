/*
 * Implements the extractor's command line: it parses the arguments, looks up the file's content
 * type, loads the indexer plug-in bundle, creates its metadata importer and has it fill an
 * attribute dictionary for the file, then writes that dictionary's text-content string to `out`.
 * Every failure goes through `fail`, which prints one line to stderr and returns the exit status,
 * so nothing reaches `out` unless the import succeeded.
 */
#include "textextractor/TextExtractorCommand.h"

#include "loader/PlugInBundle.h"

#include <QFile>

namespace orvane::plugins {

namespace {

// Prints the reason after the program name and passes the status through, so callers can `return
// fail(...)` in one step; the default 1 covers every failure except a wrong command line.
int fail(const QString &why, int status = 1)
{
    std::fprintf(stderr, "orvane-extract-text: %s\n", qPrintable(why));
    return status;
}

} // namespace

int TextExtractorCommand::run(const QStringList &arguments, std::FILE *out)
{
    QString type;
    QString path;
    // Only two forms are accepted: exactly `--type TYPE FILE`, or a lone FILE not starting with
    // '-'. For example, `-x a.doc` has two arguments and falls through to the usage line with
    // status 2.
    if (arguments.size() == 3 && arguments.at(0) == u"--type") {
        type = arguments.at(1);
        path = arguments.at(2);
    } else if (arguments.size() == 1 && !arguments.at(0).startsWith(u'-')) {
        path = arguments.at(0);
    } else {
        return fail(QStringLiteral("usage: orvane-extract-text [--type TYPE] FILE"), 2);
    }

    QString error;
    // The file's own type is looked up even when --type is given, so a missing or unreadable file
    // fails here first; an empty result means failure, with the reason in `error`.
    const QString fileType = PlugInBundle::contentTypeOfFile(path, &error);
    if (fileType.isEmpty())
        return fail(error);
    if (type.isEmpty())
        type = fileType;
    const std::unique_ptr<PlugInBundle> bundle =
        PlugInBundle::load(PlugInBundle::descriptorPath(QStringLiteral("OrvaneIndexer")), &error);
    if (!bundle)
        return fail(error);
    if (!bundle->handlesContentType(type))
        return fail(QStringLiteral("%1 is not a document the indexer reads.").arg(path));

    // `importer` points to a pointer to the interface table, so calls go through `(*importer)->`
    // and pass `importer` itself as the first argument.
    auto **importer = static_cast<OVMetadataImporterInterface **>(
        bundle->createInterface(OV_METADATA_IMPORTER_TYPE_ID, OV_METADATA_IMPORTER_INTERFACE_ID));
    if (!importer)
        return fail(QStringLiteral("the indexer plug-in gives no importer."));

    OVMutableDictionaryRef attributes = OVDictionaryCreateMutable();
    const bool ok = (*importer)->GetMetadataForFile(importer, attributes, type.toUtf8().constData(),
                                                    QFile::encodeName(path).constData());
    size_t length = 0;
    const char *text = OVDictionaryGetString(attributes, OV_ITEM_TEXT_CONTENT, &length);
    // The bytes are copied into `content` before the dictionary and the importer are released, so
    // the later write uses nothing obtained from them.
    const QByteArray content = ok && text ? QByteArray(text, qsizetype(length)) : QByteArray();
    OVDictionaryRelease(attributes);
    (*importer)->Release(importer);
    if (!ok || !text)
        return fail(QStringLiteral("%1 cannot be read.").arg(path));
    if (std::fwrite(content.constData(), 1, size_t(content.size()), out) != size_t(content.size())
        || std::fflush(out) != 0)
        return fail(QStringLiteral("the text cannot be written."));
    return 0;
}

} // namespace orvane::plugins
