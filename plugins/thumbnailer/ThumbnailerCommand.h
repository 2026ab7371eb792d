#pragma once
// The freedesktop thumbnailer: `orvane-thumbnailer -s SIZE INPUT OUTPUT`, as a
// ".thumbnailer" file runs it (INPUT a path or a "file:" URI). Loads the
// previewer plug-in as the desktop's preview service would, asks it for the
// thumbnail of INPUT and draws the text it returns as a PNG page of SIZE pixels.
// Exit status 0 when OUTPUT was written; otherwise nothing is written, a line
// goes to stderr and the status is 1 (2 for a wrong command line).
#include <QStringList>

namespace orvane::plugins {

class ThumbnailerCommand {
public:
    ThumbnailerCommand() = delete;

    /// The largest size asked of a thumbnailer ("xx-large").
    static constexpr int MaximumSize = 1024;
    /// A plug-in still at work after this long is told to give up.
    static constexpr int DeadlineSeconds = 60;

    /// Runs the command with `arguments` (without the program name).
    static int run(const QStringList &arguments);
};

} // namespace orvane::plugins
