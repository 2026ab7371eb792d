#pragma once
// Helpers shared by the text view tests: a check that the projection shows exactly
// the storage, and attachments with an image.
#include "platform/appkit/TextProjection.h"
#include "platform/appkit/TextView.h"
#include "platform/foundation/TextAttachment.h"

#include <QString>
#include <memory>

namespace orvane::test {

/// Empty when the view's document equals the storage character for character, run
/// format for run format and paragraph format for paragraph format; otherwise the
/// first difference.
QString projectionDifference(const platform::TextView &view);

/// An attachment whose cell shows a `width` × `height` image.
std::shared_ptr<platform::TextAttachment> imageAttachment(int width = 16, int height = 12);

} // namespace orvane::test
