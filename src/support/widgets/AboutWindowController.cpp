/*
 * Builds the About dialog: a fixed-size label holding artwork rendered from an SVG resource, and a
 * centred, selectable label with the localised version text. updateUI draws the artwork into an
 * image sized for the window's current device pixel ratio, so it must be called again when that
 * ratio changes; the constructor calls it once. show sizes the dialog, centres it on its screen
 * and brings it to the front.
 */
#include "AboutWindowController.h"

#include "support/ApplicationVersion.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace orvane {

using platform::localized;

namespace {

const QString ArtworkPath = QStringLiteral(":/images/support/AboutArtwork.svg");
const QSize ArtworkSize(360, 220);

} // namespace

AboutWindowController::AboutWindowController(QWidget *parent)
    : QDialog(parent), m_imageView(new QLabel(this)), m_versionLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(localized(QStringLiteral("AboutWindowTitle")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setFixedSize(ArtworkSize);
    m_versionLabel->setObjectName(QStringLiteral("appVersionLabel"));
    m_versionLabel->setAlignment(Qt::AlignCenter);
    m_versionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_versionLabel->setText(versionText(ApplicationVersion::shortVersion(), ApplicationVersion::bundleVersion()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(m_imageView, 0, Qt::AlignHCenter);
    layout->addWidget(m_versionLabel);
    // SetFixedSize pins the dialog to its layout's size hint, so the dialog cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    updateUI();
}

AboutWindowController::~AboutWindowController() = default;

QString AboutWindowController::versionText(const QString &shortVersion, const QString &bundleVersion)
{
    return platform::formatString(localized(QStringLiteral("AboutPageVersionFormatString")),
                                  {shortVersion, bundleVersion});
}

void AboutWindowController::updateUI()
{
    const qreal scale = devicePixelRatioF();
    // At a ratio of 2, the 360×220 artwork gets a 720×440 image, which setDevicePixelRatio below
    // displays at 360×220 logical pixels.
    QImage image(ArtworkSize * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(ArtworkPath);
    // If the resource cannot be loaded, the label shows the transparent image and keeps its size.
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(scale);
    m_imageView->setPixmap(pixmap);
}

void AboutWindowController::show()
{
    adjustSize();
    // When screen() gives none, the primary screen is used; with neither, the window stays where
    // it was.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::show();
    // raise and activateWindow after show also bring an already open window to the front.
    raise();
    activateWindow();
}

} // namespace orvane
