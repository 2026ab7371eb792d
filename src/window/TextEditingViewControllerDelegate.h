#pragma once
// What the formatting bar reports: every change the user makes in it. The bar
// never edits text; its delegate (the document window's formatting controller)
// applies each change to the selection or the typing attributes.
#include "platform/foundation/Color.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvane {

class TextEditingViewController;

class TextEditingViewControllerDelegate {
public:
    virtual ~TextEditingViewControllerDelegate() = default;

    virtual void textEditingViewControllerDidChangeFontFamily(TextEditingViewController &bar, const QString &family) = 0;
    /// 0 when the size box held no number.
    virtual void textEditingViewControllerDidChangeFontSize(TextEditingViewController &bar, double size) = 0;
    virtual void textEditingViewControllerDidChangeFontColor(TextEditingViewController &bar,
                                                            const std::optional<platform::Color> &color) = 0;
    virtual void textEditingViewControllerDidChangeFontBackgroundColor(TextEditingViewController &bar,
                                                                      const std::optional<platform::Color> &color) = 0;
    /// The face's unique name (FontCatalog::Member::postScriptName).
    virtual void textEditingViewControllerDidChangeFontTypeface(TextEditingViewController &bar,
                                                               const QString &postScriptName) = 0;
    /// 0x2 bold, 0x4 not bold, 0x1 italic, 0x1000000 not italic.
    virtual void textEditingViewControllerDidChangeFontTraits(TextEditingViewController &bar, uint64_t traits) = 0;
    virtual void textEditingViewControllerDidChangeUnderlineStyle(TextEditingViewController &bar, bool underline) = 0;
    /// Left 0, right 1, centre 2, justified 3.
    virtual void textEditingViewControllerDidChangeAlignment(TextEditingViewController &bar, uint64_t alignment) = 0;
    /// The spacing item's title ("1.5").
    virtual void textEditingViewControllerDidChangeSpacing(TextEditingViewController &bar, const QString &spacing) = 0;
    /// A marker format, or "ListMarkerFormatNone".
    virtual void textEditingViewControllerDidChangeListMarkerFormat(TextEditingViewController &bar,
                                                                   const QString &markerFormat) = 0;
    virtual void spacingPanelShouldBeCalled() = 0;
    virtual void listMarkerFormatPanelShouldBeCalled() = 0;
    virtual void textEditingViewControllerDidChangeTagsPanelVisibility(TextEditingViewController &bar,
                                                                      bool visible) = 0;
};

} // namespace orvane
