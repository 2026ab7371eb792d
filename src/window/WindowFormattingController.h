#pragma once
// The document window's side of the formatting bar: it makes the bar, attaches it
// to the editor and applies every change the bar reports. With a selection a
// change goes to every selected range (one undo step); at a caret it goes to the
// typing attributes, and paragraph changes also to the caret's paragraph. After
// a change the editor's typing attributes are set again, so that the bar shows
// the resulting state. List commands are WindowListCommands'.
#include "platform/foundation/AttributedString.h"
#include "window/TextEditingViewController.h"
#include "window/TextEditingViewControllerDelegate.h"

#include <QFont>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace orvane {

class DocumentEditingTextView;
class TextEditingViewController;
class WindowListCommands;

class WindowFormattingController : public QObject, public TextEditingViewControllerDelegate {
    Q_OBJECT
public:
    /// Makes the bar (unparented until the window's layout takes it) and attaches it to `view`.
    explicit WindowFormattingController(DocumentEditingTextView &view, QObject *parent = nullptr);
    ~WindowFormattingController() override;

    TextEditingViewController *bar() const { return m_bar; }
    WindowListCommands &listCommands() { return *m_lists; }
    /// A font chosen in the font panel: it goes to the selection or the typing
    /// attributes, unless the editor's delegate refuses font changes.
    void changeFont(const QFont &font);
    /// Asked when the bar's tags-panel button changes.
    void setTagsPanelVisibilityHandler(std::function<void(bool)> handler) { m_tagsPanelHandler = std::move(handler); }

    void textEditingViewControllerDidChangeFontFamily(TextEditingViewController &bar, const QString &family) override;
    void textEditingViewControllerDidChangeFontSize(TextEditingViewController &bar, double size) override;
    void textEditingViewControllerDidChangeFontColor(TextEditingViewController &bar,
                                                    const std::optional<platform::Color> &color) override;
    void textEditingViewControllerDidChangeFontBackgroundColor(TextEditingViewController &bar,
                                                              const std::optional<platform::Color> &color) override;
    void textEditingViewControllerDidChangeFontTypeface(TextEditingViewController &bar,
                                                       const QString &postScriptName) override;
    void textEditingViewControllerDidChangeFontTraits(TextEditingViewController &bar, uint64_t traits) override;
    void textEditingViewControllerDidChangeUnderlineStyle(TextEditingViewController &bar, bool underline) override;
    void textEditingViewControllerDidChangeAlignment(TextEditingViewController &bar, uint64_t alignment) override;
    void textEditingViewControllerDidChangeSpacing(TextEditingViewController &bar, const QString &spacing) override;
    void textEditingViewControllerDidChangeListMarkerFormat(TextEditingViewController &bar,
                                                           const QString &markerFormat) override;
    void spacingPanelShouldBeCalled() override;
    void listMarkerFormatPanelShouldBeCalled() override;
    void textEditingViewControllerDidChangeTagsPanelVisibility(TextEditingViewController &bar, bool visible) override;

private:
    /// Changes one range of the storage; true when something changed.
    using RangeChange = std::function<bool(platform::Range range)>;
    /// Changes a copy of the typing attributes.
    using TypingChange = std::function<void(platform::Attributes &attributes)>;
    /// Applies a character change to the selection or the typing attributes; false
    /// when the editor refused it.
    bool applyCharacterChange(const QString &actionNameKey, const RangeChange &rangeChange,
                              const TypingChange &typingChange);
    /// Changes the font of every font run of `range`; runs whose conversion gives
    /// no font stay as they were.
    bool convertFonts(platform::Range range,
                      const std::function<std::optional<platform::FontDescriptor>(const platform::FontDescriptor &)> &convert);
    void applyFontConversion(const std::function<std::optional<platform::FontDescriptor>(const platform::FontDescriptor &)> &convert);
    using StyleChange = std::function<void(platform::ParagraphStyle &style)>;
    /// Applies a paragraph change; `resetTyping` sets the typing attributes again
    /// after a change over a selection.
    void applyParagraphChange(const StyleChange &change, bool resetTyping);
    platform::ParagraphStyle baseStyleOfParagraph(platform::Range paragraph) const;

    DocumentEditingTextView &m_view;
    QPointer<DocumentEditingTextView> m_viewGuard; // the window may take the view down first
    QPointer<TextEditingViewController> m_bar;
    std::unique_ptr<WindowListCommands> m_lists;
    std::function<void(bool)> m_tagsPanelHandler;
};

} // namespace orvane
