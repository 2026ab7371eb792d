#pragma once
// FFmpeg's text for one of its status codes.
extern "C" {
#include <libavutil/error.h>
}

#include <QString>

namespace orvane::platform {

inline QString ffmpegErrorText(int status)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace orvane::platform
