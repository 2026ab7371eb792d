#pragma once
// The class of the palette's find and replace fields: a tag-aware text view that
// keeps its own text storage (plain text and tags, no formatting).
#include "window/TagsTextView.h"

namespace orvane {

class FindReplaceTextView : public TagsTextView {
    Q_OBJECT
public:
    explicit FindReplaceTextView(QWidget *parent = nullptr);
    QSize sizeHint() const override;
};

} // namespace orvane
