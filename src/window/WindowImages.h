#pragma once
// The document window's artwork (toolbar, status bar), drawn from our SVG files in
// the resources (":/images/window/<name>.svg") at the size asked for.
#include <QIcon>
#include <QImage>
#include <QString>

namespace orvane::WindowImages {

/// The image named `name` ("play", "BadgeButton"); a null icon when there is none.
QIcon icon(const QString &name);
/// The image drawn at `size` (device-independent pixels); null when there is none.
QImage image(const QString &name, const QSize &size);
/// The image's own size; empty when there is none.
QSize naturalSize(const QString &name);

} // namespace orvane::WindowImages
