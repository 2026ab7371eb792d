#pragma once
// The shadow of a text run: offset (x right, y up, as the platform has it), blur
// radius and colour (none: the default shadow colour, black at one third alpha).
#include "Color.h"

#include <QSizeF>
#include <optional>

namespace orvane::platform {

struct Shadow {
    QSizeF offset{0.0, 0.0};
    double blurRadius = 0.0;
    std::optional<Color> color;

    friend bool operator==(const Shadow &, const Shadow &) = default;
};

} // namespace orvane::platform
