/*
 * Keeps a font's bold trait and its numeric weight broadly in step, and converts descriptors to
 * and from QFont. The constructor and setBold derive the weight from the trait, but setTraits and
 * setWeight do not. toQFont therefore raises a bold descriptor's weight to at least 700 when it
 * builds the font.
 */
#include "FontDescriptor.h"

namespace orvane::platform {

FontDescriptor::FontDescriptor(QString family, double pointSize, uint32_t traits)
    : m_family(std::move(family)), m_pointSize(pointSize), m_traits(traits),
      m_weight((traits & Bold) ? BoldWeight : NormalWeight)
{
}

void FontDescriptor::setBold(bool bold)
{
    m_traits = bold ? (m_traits | Bold) : (m_traits & ~uint32_t(Bold));
    m_weight = bold ? BoldWeight : NormalWeight;
}

void FontDescriptor::setItalic(bool italic)
{
    m_traits = italic ? (m_traits | Italic) : (m_traits & ~uint32_t(Italic));
}

QFont FontDescriptor::toQFont() const
{
    QFont font(m_family);
    if (m_pointSize > 0)
        font.setPointSizeF(m_pointSize);
    if (!m_face.isEmpty())
        font.setStyleName(m_face);
    font.setItalic(isItalic());
    const int weight = isBold() && m_weight < BoldWeight ? BoldWeight : m_weight;
    // Qt accepts weights from 1 to 1000, so a stored 0 becomes 1 and 950 passes unchanged.
    font.setWeight(QFont::Weight(qBound(1, weight, 1000)));
    return font;
}

FontDescriptor FontDescriptor::fromQFont(const QFont &font)
{
    // A QFont sized in pixels reports a point size of -1, so the descriptor falls back to 12
    // points.
    FontDescriptor d(font.family(), font.pointSizeF() > 0 ? font.pointSizeF() : 12.0);
    d.m_face = font.styleName();
    d.m_weight = int(font.weight());
    // Qt weights of 600 and above count as bold, so a semibold face comes back with the Bold trait
    // and keeps its own weight.
    if (d.m_weight >= 600)
        d.m_traits |= Bold;
    if (font.italic())
        d.m_traits |= Italic;
    return d;
}

QString FontDescriptor::description() const
{
    return QStringLiteral("%1%2 %3 traits=%4 weight=%5")
        .arg(m_family, m_face.isEmpty() ? QString() : QStringLiteral(" ") + m_face)
        .arg(m_pointSize).arg(m_traits).arg(m_weight);
}

} // namespace orvane::platform
