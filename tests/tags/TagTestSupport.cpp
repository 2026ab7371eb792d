/*
 * Implements the doubles and the fixture that are declared beside this file. The fake images
 * provider builds solid 28 × 18 images, and each of its three drawing methods adds one to draws.
 * The fixture's SetUp wires the doubles, the undo manager and the delegate into the shared
 * providers and the director, and it subscribes to value notifications; TearDown undoes that
 * wiring.
 */
#include "TagTestSupport.h"

namespace orvane::test {

QImage FakeTagImages::badge(QRgb colour)
{
    QImage image(28, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

QImage FakeTagImages::baseImageNamed(const QString &name) const
{
    // Base images are loaded, not drawn, so they are recorded by name and leave draws unchanged.
    loaded << name;
    return badge(qRgb(200, 0, 0));
}

QImage FakeTagImages::contolTagImageForPDFImage(const QImage &artwork, uint64_t, bool, bool) const
{
    ++draws;
    // The artwork is returned unchanged as a copy, so the output's pixels are the input's.
    return artwork.copy();
}

QImage FakeTagImages::languageTagImageForLanguageCode(const QString &, uint64_t, uint64_t, bool, bool) const
{
    ++draws;
    return badge(qRgb(0, 200, 0));
}

QImage FakeTagImages::voiceTagImageForVoiceIdentifier(const OVVoiceIdentifierPtr &, uint64_t, uint64_t, bool,
                                                      bool) const
{
    ++draws;
    return badge(qRgb(0, 0, 200));
}

void TagFixture::SetUp()
{
    ControlTagClass::registerBuiltInClasses(); // the application does this at start-up
    TagVoicesProvider::setShared(&voices);
    TagImagesProvider::setShared(&images);
    undo.setGroupsByEvent(false);
    director->setUndoManager(&undo);
    director->setDelegate(&delegate);
    // Every value notification from any object is recorded with its object, and "notify" is added
    // to the delegate's calls too, so a test can check where notifications fall among the delegate
    // callbacks.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, ControlTag::DidChangeValueNotification, nullptr, [this](const platform::Notification &n) {
            notified << n.object;
            delegate.calls << QStringLiteral("notify");
        });
}

void TagFixture::TearDown()
{
    // The observer is removed first, so no notification can reach the lambda that captures this
    // once the fixture is gone.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    director->setDelegate(nullptr);
    TagVoicesProvider::setShared(nullptr);
    TagImagesProvider::setShared(nullptr);
}

int TagFixture::notificationsFor(const std::shared_ptr<ControlTag> &tag) const
{
    // Counting goes by the address of the tag's value container, not the tag, so an opening and a
    // closing tag that share one box are counted together.
    const void *box = tag->existingTagValueContainer().get();
    return int(std::count(notified.begin(), notified.end(), box));
}

} // namespace orvane::test
