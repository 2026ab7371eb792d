#pragma once
// How one column title of the pronunciation table's header is drawn: a white
// ground, a one-pixel separator in the header colour at its right edge, and the
// title in small grey type (11/13 of the table's type size, as 11-point titles
// over 13-point rows), vertically centred and inset by 4 pixels.
#include <QRect>
#include <QString>

class QPainter;
class QPalette;

namespace orvane {

class PronunciationTableHeaderCell {
public:
    static constexpr int TitleInset = 4;
    /// The title's size relative to the table's font.
    static constexpr double TitleScale = 11.0 / 13.0;
    /// The title's grey (white level 0.35).
    static constexpr double TitleWhiteLevel = 0.35;

    static void draw(QPainter &painter, const QRect &frame, const QString &title, Qt::Alignment alignment,
                     const QPalette &palette);
};

} // namespace orvane
