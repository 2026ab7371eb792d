#pragma once
// A colour of text attributes: RGBA components in a named colour space.
#include <QColor>
#include <QString>

namespace orvane::platform {

class Color {
public:
    static inline const QString CalibratedRGBColorSpace = QStringLiteral("NSCalibratedRGBColorSpace");
    static inline const QString DeviceRGBColorSpace = QStringLiteral("NSDeviceRGBColorSpace");
    static inline const QString CalibratedWhiteColorSpace = QStringLiteral("NSCalibratedWhiteColorSpace");
    static inline const QString DeviceWhiteColorSpace = QStringLiteral("NSDeviceWhiteColorSpace");

    /// Opaque black in the calibrated white space (not the shared black).
    Color() = default;

    static Color rgb(double red, double green, double blue, double alpha = 1.0,
                     const QString &colorSpaceName = CalibratedRGBColorSpace);
    static Color white(double white, double alpha = 1.0,
                       const QString &colorSpaceName = CalibratedWhiteColorSpace);
    /// The platform's shared black colour: equal to any opaque calibrated black, but
    /// recognisable as the shared object through `isSharedBlack`.
    static Color sharedBlack();
    /// Transparent black, the platform's clear colour.
    static Color clear();
    /// An sRGB colour from Qt, in the calibrated RGB space.
    static Color fromQColor(const QColor &color);

    double red() const { return m_red; }
    double green() const { return m_green; }
    double blue() const { return m_blue; }
    double alpha() const { return m_alpha; }
    /// The white component of a colour in a white space (the mean of RGB otherwise).
    double whiteComponent() const;
    const QString &colorSpaceName() const { return m_colorSpaceName; }
    bool isWhiteSpace() const;
    /// True only for colours made by `sharedBlack` (and their copies).
    bool isSharedBlack() const { return m_sharedBlack; }

    QColor toQColor() const;
    /// "NSCalibratedRGBColorSpace 1 0 0 1" — for logs and test failures.
    QString description() const;

    /// Same colour space and components; the shared-black flag does not count.
    friend bool operator==(const Color &a, const Color &b);

private:
    double m_red = 0, m_green = 0, m_blue = 0, m_alpha = 1;
    QString m_colorSpaceName = CalibratedWhiteColorSpace;
    bool m_sharedBlack = false;
};

} // namespace orvane::platform
