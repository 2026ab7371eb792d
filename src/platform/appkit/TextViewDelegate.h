#pragma once
// What a text view asks of and tells its owner. Every operation has a default, so
// an owner overrides only what it needs.
#include "platform/foundation/Range.h"

#include <QRectF>
#include <QString>
#include <cstdint>

namespace orvane::platform {

class TextAttachmentCell;
class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate();

    /// Asked before each change of the text: `range` is about to be replaced by
    /// `replacement` (a null string for a change of attributes only). False refuses it.
    virtual bool textViewShouldChangeTextInRange(TextView &view, Range range, const QString &replacement);
    /// Told after each change made through the view (also program changes that call didChangeText).
    virtual void textViewDidChangeText(TextView &view);
    /// Asked when the user moves the selection from `oldRange` to `proposed`; the answer is kept.
    virtual Range textViewWillChangeSelection(TextView &view, Range oldRange, Range proposed);
    /// Told after every change of the selection.
    virtual void textViewDidChangeSelection(TextView &view);
    /// A click on an attachment: its cell, the cell's rectangle in viewport coordinates
    /// and the character index of the attachment.
    virtual void textViewClickedOnCell(TextView &view, TextAttachmentCell *cell, const QRectF &rect,
                                       uint64_t characterIndex);
};

} // namespace orvane::platform
