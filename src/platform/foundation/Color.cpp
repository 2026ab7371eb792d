/*
 * Builds Color values through static factories that all end in rgb, converts them to and from
 * QColor, and compares and describes them. A white-space colour stores its grey level in all three
 * RGB components, so whiteComponent and description can read m_red alone for it. The shared-black
 * flag is set only by sharedBlack; copies carry it, but operator== ignores it.
 */
#include "Color.h"

namespace orvane::platform {

Color Color::rgb(double red, double green, double blue, double alpha, const QString &colorSpaceName)
{
    Color c;
    c.m_red = red;
    c.m_green = green;
    c.m_blue = blue;
    c.m_alpha = alpha;
    c.m_colorSpaceName = colorSpaceName;
    return c;
}

Color Color::white(double white, double alpha, const QString &colorSpaceName)
{
    // The grey level goes into red, green and blue alike: white(0.5) stores 0.5, 0.5, 0.5, so
    // toQColor needs no separate white-space case.
    Color c = rgb(white, white, white, alpha, colorSpaceName);
    return c;
}

Color Color::sharedBlack()
{
    Color c = white(0.0, 1.0);
    c.m_sharedBlack = true;
    return c;
}

Color Color::clear() { return white(0.0, 0.0); }

Color Color::fromQColor(const QColor &color)
{
    const QColor rgbColor = color.toRgb();
    return rgb(rgbColor.redF(), rgbColor.greenF(), rgbColor.blueF(), rgbColor.alphaF());
}

double Color::whiteComponent() const
{
    // For RGB (0.3, 0.6, 0.9) this gives 0.6.
    return isWhiteSpace() ? m_red : (m_red + m_green + m_blue) / 3.0;
}

bool Color::isWhiteSpace() const
{
    return m_colorSpaceName == CalibratedWhiteColorSpace || m_colorSpaceName == DeviceWhiteColorSpace;
}

QColor Color::toQColor() const
{
    // Components outside 0..1 are clamped only for Qt, so a stored 1.2 is passed as 1.0 while the
    // Color keeps 1.2.
    auto unit = [](double v) { return v < 0.0 ? 0.0f : v > 1.0 ? 1.0f : float(v); };
    return QColor::fromRgbF(unit(m_red), unit(m_green), unit(m_blue), unit(m_alpha));
}

QString Color::description() const
{
    if (isWhiteSpace())
        return QStringLiteral("%1 %2 %3").arg(m_colorSpaceName).arg(m_red).arg(m_alpha);
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(m_colorSpaceName).arg(m_red).arg(m_green).arg(m_blue).arg(m_alpha);
}

bool operator==(const Color &a, const Color &b)
{
    return a.m_colorSpaceName == b.m_colorSpaceName && a.m_red == b.m_red && a.m_green == b.m_green
        && a.m_blue == b.m_blue && a.m_alpha == b.m_alpha;
}

} // namespace orvane::platform
