/*
 * Loads the document window's SVG artwork from the resource path made by pathFor. icon keeps one
 * QIcon for each name for the life of the process, while image and naturalSize read and parse the
 * file again on every call.
 */
#include "window/WindowImages.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace orvane::WindowImages {

namespace {

QString pathFor(const QString &name)
{
    return QStringLiteral(":/images/window/%1.svg").arg(name);
}

} // namespace

QIcon icon(const QString &name)
{
    // Icons are shared by every window and kept for the process.
    static QHash<QString, QIcon> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QString path = pathFor(name);
    // A missing file is cached as a null icon too, so later calls for that name skip the file
    // check.
    const QIcon made = QFile::exists(path) ? QIcon(path) : QIcon();
    cache.insert(name, made);
    return made;
}

QImage image(const QString &name, const QSize &size)
{
    QSvgRenderer renderer(pathFor(name));
    if (!renderer.isValid() || size.isEmpty())
        return {};
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // The drawing is scaled to fill the whole image over a transparent background.
    renderer.render(&painter);
    return result;
}

QSize naturalSize(const QString &name)
{
    QSvgRenderer renderer(pathFor(name));
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

} // namespace orvane::WindowImages
