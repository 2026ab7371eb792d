/*
 * Implements the thumbnailer command. `run` checks the arguments, turns a file: URI into a path,
 * finds the content type and loads the previewer bundle. `thumbnailData` then drives the bundle's
 * preview generator through a thumbnail request and keeps the reply only if it is RTF. The RTF is
 * parsed into an attributed string, drawn by ThumbnailRenderer at the asked size and written as
 * PNG; failures print one line through `fail` and return its status.
 */
#include "thumbnailer/ThumbnailerCommand.h"

#include "loader/PlugInBundle.h"
#include "platform/text/RtfReader.h"
#include "thumbnailer/ThumbnailRenderer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImageWriter>
#include <QUrl>

#include <cstdio>

namespace orvane::plugins {

namespace {

int fail(const QString &why, int status = 1)
{
    std::fprintf(stderr, "orvane-thumbnailer: %s\n", qPrintable(why));
    return status;
}

// The request's cancellation callback: its context is the QDeadlineTimer passed at creation, and
// it reports whether that timer has expired, so the plug-in can be told to give up.
bool pastDeadline(void *context) { return static_cast<QDeadlineTimer *>(context)->hasExpired(); }

/// The RTF the previewer gives for the file at `path`; empty when it gives none.
QByteArray thumbnailData(PlugInBundle &bundle, const QString &path, const QString &type, int size)
{
    auto **generator = static_cast<OVPreviewGeneratorInterface **>(
        bundle.createInterface(OV_PREVIEW_GENERATOR_TYPE_ID, OV_PREVIEW_GENERATOR_CALLBACKS_INTERFACE_ID));
    if (!generator)
        return QByteArray();

    // The timer starts here, so DeadlineSeconds counts from the request. It lives in this frame,
    // which outlasts the request released below.
    QDeadlineTimer deadline(ThumbnailerCommand::DeadlineSeconds * 1000);
    OVThumbnailRequestRef request = OVThumbnailRequestCreate(OVSize{double(size), double(size)}, pastDeadline, &deadline);
    // The generator takes a URL, so the path is encoded again as a file: URL even when the command
    // line gave a URI.
    const QByteArray url = QUrl::fromLocalFile(path).toEncoded();
    (*generator)->GenerateThumbnailForURL(generator, request, url.constData(), type.toUtf8().constData(), nullptr,
                                          OVSize{double(size), double(size)});
    size_t length = 0;
    const char *contentType = nullptr;
    const void *data = OVThumbnailRequestGetData(request, &length, &contentType);
    QByteArray rtf;
    // A reply with no data, no content type or a type other than RTF counts as no reply. The
    // resulting empty array is what `run` reports as unreadable.
    if (data && contentType && qstrcmp(contentType, OV_CONTENT_TYPE_RTF) == 0)
        rtf = QByteArray(static_cast<const char *>(data), qsizetype(length));
    OVThumbnailRequestRelease(request);
    (*generator)->Release(generator);
    return rtf;
}

} // namespace

int ThumbnailerCommand::run(const QStringList &arguments)
{
    if (arguments.size() != 4 || arguments.at(0) != u"-s")
        return fail(QStringLiteral("usage: orvane-thumbnailer -s SIZE INPUT OUTPUT"), 2);
    bool sizeOk = false;
    const int size = arguments.at(1).toInt(&sizeOk);
    // A non-number such as "big" fails conversion and is rejected like an out-of-range size, with
    // status 2.
    if (!sizeOk || size < 1 || size > MaximumSize)
        return fail(QStringLiteral("the size must be from 1 to %1.").arg(MaximumSize), 2);
    const QString input = arguments.at(2);
    // Only a local-file URL is converted; anything else is used as a path as given, e.g.
    // "/tmp/a.doc" stays unchanged.
    const QUrl inputUrl(input);
    const QString path = inputUrl.isLocalFile() ? inputUrl.toLocalFile() : input;
    const QString output = arguments.at(3);

    QString error;
    const QString type = PlugInBundle::contentTypeOfFile(path, &error);
    if (type.isEmpty())
        return fail(error);
    const std::unique_ptr<PlugInBundle> bundle =
        PlugInBundle::load(PlugInBundle::descriptorPath(QStringLiteral("OrvanePreviewer")), &error);
    if (!bundle)
        return fail(error);
    if (!bundle->handlesContentType(type))
        return fail(QStringLiteral("%1 is not a document the previewer shows.").arg(path));

    const QByteArray rtf = thumbnailData(*bundle, path, type, size);
    if (rtf.isEmpty())
        return fail(QStringLiteral("%1 cannot be read.").arg(path));
    const std::optional<platform::AttributedString> text = platform::RtfReader::read(rtf);
    if (!text)
        return fail(QStringLiteral("the previewer's text of %1 cannot be read.").arg(path));

    const QImage image = ThumbnailRenderer::render(*text, size);
    QImageWriter writer(output, "png");
    // On a failed write the output is removed, so no partial PNG is left behind.
    if (!writer.write(image)) {
        QFile::remove(output);
        return fail(QStringLiteral("%1 cannot be written: %2").arg(output, writer.errorString()));
    }
    return 0;
}

} // namespace orvane::plugins
