#pragma once
// The element path the feed parser keeps: "/" at the document start, then
// "/rss", "/rss/channel", ... Names with a colon ("dc:date") stay one component.
#include <QString>
#include <QStringView>

namespace orvane {

/// "/" + "rss" gives "/rss"; "/rss" + "channel" gives "/rss/channel".
inline void MRB_appendPathComponent(QString &path, QStringView component)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += component;
}

/// "/rss/channel" gives "/rss"; "/rss" gives "/".
inline void MRB_deleteLastPathComponent(QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    path.truncate(slash <= 0 ? (slash == 0 ? 1 : 0) : slash);
}

} // namespace orvane
