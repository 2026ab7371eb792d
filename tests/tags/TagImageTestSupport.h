#pragma once
// A fixture for the tests of the real tag images: the images manager installed
// as the tags' provider, the voices double, and a folder of a few flag files in
// place of the installed flags.
#include "TagTestSupport.h"

#include <QImage>
#include <QTemporaryDir>

namespace orvane::test {

class TagImagesFixture : public TagFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Alpha of the pixel at (x, y) of an image.
    static int alphaAt(const QImage &image, int x, int y) { return qAlpha(image.pixel(x, y)); }

    QTemporaryDir flags;
};

} // namespace orvane::test
