#pragma once
// The layout of a document window, built in code: the formatting bar along the
// top, the text area (the zooming frame around the editor) with the tags panel
// along its right edge, and the status bar along the bottom. The toolbar takes
// the window's own toolbar area. Panels not built yet leave their place empty and
// hidden; each is put in place with its setter when it exists.
#include <QObject>
#include <QPointer>

class QHBoxLayout;
class QMainWindow;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace orvane {

class DocumentEditingTextView;
class ScalingScrollView;

class DocumentWindowLayout {
public:
    /// Lays out `window` around `textView` (both owned by the window afterwards).
    DocumentWindowLayout(QMainWindow &window, DocumentEditingTextView *textView);

    /// The container of the text area ("doubleView"): the zooming frame, then the tags panel.
    QWidget *doubleView() const { return m_doubleView; }
    ScalingScrollView *scalingScrollView() const { return m_scrollView; }
    DocumentEditingTextView *textView() const { return m_textView; }

    /// Puts a panel in its place (the previous one, if any, is deleted); null empties it.
    void setFormattingBar(QWidget *bar);
    void setStatusBar(QWidget *bar);
    void setTagsPanel(QWidget *panel);
    void setToolbar(QToolBar *toolbar);
    QWidget *formattingBar() const { return m_formattingBar; }
    QWidget *statusBar() const { return m_statusBar; }
    QWidget *tagsPanel() const { return m_tagsPanel; }

private:
    static void replace(QVBoxLayout *layout, int index, QPointer<QWidget> &slot, QWidget *widget);

    QMainWindow &m_window;
    QVBoxLayout *m_content = nullptr;
    QHBoxLayout *m_textArea = nullptr;
    QWidget *m_doubleView = nullptr;
    ScalingScrollView *m_scrollView = nullptr;
    DocumentEditingTextView *m_textView = nullptr;
    QPointer<QWidget> m_formattingBar;
    QPointer<QWidget> m_statusBar;
    QPointer<QWidget> m_tagsPanel;
    QPointer<QToolBar> m_toolbar;
};

} // namespace orvane
