#pragma once
// What a rich-text file says about the document as a whole, beside its text:
// which format it was, its background colour, paper, margins and view size.
// Readers fill in what the file holds; writers write what is set.
#include "platform/foundation/Color.h"

#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace orvane::platform {

struct TextDocumentAttributes {
    /// The format read, in the platform's names: "NSRTF", "NSRTFD", "NSHTML", "NSPlainText".
    QString documentType;
    std::optional<Color> backgroundColor;
    /// Paper size and margins in points.
    std::optional<QSizeF> paperSize;
    std::optional<QMarginsF> margins;
    /// The size of the view that last showed the text, in points.
    std::optional<QSizeF> viewSize;
    /// The interval of the default tab stops, in points.
    std::optional<double> defaultTabInterval;
    /// For plain text: the encoding the bytes were read in ("UTF-8", "UTF-16LE", …).
    QString characterEncoding;
};

namespace TextDocumentType {
inline const QString RTF = QStringLiteral("NSRTF");
inline const QString RTFD = QStringLiteral("NSRTFD");
inline const QString HTML = QStringLiteral("NSHTML");
inline const QString PlainText = QStringLiteral("NSPlainText");
} // namespace TextDocumentType

} // namespace orvane::platform
