/*
 * Checks that a text view's QTextDocument mirrors its storage. It compares the raw text, with
 * every paragraph break mapped to U+2029, then each position's character format against the
 * projection of the model's attributes, then each block's format against the paragraph style at
 * the block's start. It returns the first mismatch found. imageAttachment builds an attachment
 * whose cell shows a cyan-filled image.
 */
#include "TextViewFixture.h"

#include <QTextBlock>
#include <QTextDocument>

namespace orvane::test {

using namespace orvane::platform;

QString projectionDifference(const TextView &view)
{
    const QTextDocument *document = view.document();
    const AttributedString &model = view.textStorage()->attributedString();
    const TextProjection &projection = view.projection();
    QString expected = model.string();
    for (QChar &c : expected) {
        if (TextProjection::isParagraphBreak(c))
            c = QChar::ParagraphSeparator;
    }
    const QString shown = document->toRawText();
    // The document may end with one extra separator after the model's text.
    if (shown != expected && shown != expected + QChar(QChar::ParagraphSeparator))
        return QStringLiteral("text differs: shown %1 chars, model %2").arg(shown.size()).arg(expected.size());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            for (int i = fragment.position(); i < fragment.position() + fragment.length(); ++i) {
                const QTextCharFormat wanted = projection.charFormat(model.attributesAt(uint64_t(i)));
                if (fragment.charFormat() != wanted)
                    return QStringLiteral("character format differs at %1").arg(i);
            }
        }
        uint64_t first = uint64_t(block.position());
        // The last block can start at the model's length, so it takes the style of the final
        // character.
        if (first >= model.length() && model.length() > 0)
            first = model.length() - 1;
        const AttributeValue style = model.length() ? model.attributeAt(AttributeName::ParagraphStyle, first)
                                                    : AttributeValue();
        if (block.blockFormat() != projection.blockFormat(style.paragraphStyle()))
            return QStringLiteral("paragraph format differs at %1").arg(block.position());
    }
    return QString();
}

std::shared_ptr<TextAttachment> imageAttachment(int width, int height)
{
    auto attachment = std::make_shared<TextAttachment>();
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    attachment->attachmentCell()->setImage(image);
    return attachment;
}

} // namespace orvane::test
