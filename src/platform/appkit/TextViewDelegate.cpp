/*
 * Default answers of a text view's delegate: every change is allowed, the proposed selection is
 * kept as it is, and the change, selection and attachment-click notifications do nothing.
 */
#include "TextViewDelegate.h"

namespace orvane::platform {

TextViewDelegate::~TextViewDelegate() = default;

bool TextViewDelegate::textViewShouldChangeTextInRange(TextView &, Range, const QString &) { return true; }

void TextViewDelegate::textViewDidChangeText(TextView &) {}

Range TextViewDelegate::textViewWillChangeSelection(TextView &, Range, Range proposed) { return proposed; }

void TextViewDelegate::textViewDidChangeSelection(TextView &) {}

void TextViewDelegate::textViewClickedOnCell(TextView &, TextAttachmentCell *, const QRectF &, uint64_t) {}

} // namespace orvane::platform
