/*
 * Builds the document window's widget tree and swaps panels into it. The content column holds
 * three items: a placeholder at 0, the text area at 1 and a placeholder at 2. The bars are
 * therefore replaced at fixed indices without moving the text area.
 */
#include "window/DocumentWindowLayout.h"

#include "window/DocumentEditingTextView.h"
#include "window/ScalingScrollView.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QToolBar>
#include <QVBoxLayout>

namespace orvane {

namespace {
// Places in the content column.
constexpr int FormattingBarIndex = 0;
constexpr int StatusBarIndex = 2;
} // namespace

DocumentWindowLayout::DocumentWindowLayout(QMainWindow &window, DocumentEditingTextView *textView)
    : m_window(window), m_textView(textView)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("contentView"));
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);

    m_doubleView = new QWidget;
    m_doubleView->setObjectName(QStringLiteral("doubleView"));
    m_textArea = new QHBoxLayout(m_doubleView);
    m_textArea->setContentsMargins(0, 0, 0, 0);
    m_textArea->setSpacing(0);
    m_scrollView = new ScalingScrollView;
    m_scrollView->setObjectName(QStringLiteral("scalingScrollView"));
    m_scrollView->setDocumentView(textView);
    // Stretch 1 gives the zooming frame the spare width over a tags panel added later without
    // stretch.
    m_textArea->addWidget(m_scrollView, 1);

    m_content->addSpacing(0); // the formatting bar's place
    m_content->addWidget(m_doubleView, 1);
    m_content->addSpacing(0); // the status bar's place
    window.setCentralWidget(content);
}

void DocumentWindowLayout::replace(QVBoxLayout *layout, int index, QPointer<QWidget> &slot, QWidget *widget)
{
    // The layout item (a spacer or the old panel's item); the old panel itself goes next.
    delete layout->takeAt(index);
    // A panel already destroyed leaves the QPointer null, and deleting null does nothing.
    delete slot.data();
    slot = widget;
    // Reinserting at the same index keeps the column at three items. setFormattingBar(bar) swaps
    // the spacer at 0 for bar, and setFormattingBar(nullptr) puts a zero spacer back.
    if (widget)
        layout->insertWidget(index, widget);
    else
        layout->insertSpacing(index, 0);
}

void DocumentWindowLayout::setFormattingBar(QWidget *bar)
{
    replace(m_content, FormattingBarIndex, m_formattingBar, bar);
}

void DocumentWindowLayout::setStatusBar(QWidget *bar)
{
    replace(m_content, StatusBarIndex, m_statusBar, bar);
}

void DocumentWindowLayout::setTagsPanel(QWidget *panel)
{
    delete m_tagsPanel.data();
    m_tagsPanel = panel;
    // Appended after the zooming frame, so the tags panel sits on its right.
    if (panel)
        m_textArea->addWidget(panel);
}

void DocumentWindowLayout::setToolbar(QToolBar *toolbar)
{
    delete m_toolbar.data();
    m_toolbar = toolbar;
    if (toolbar)
        m_window.addToolBar(Qt::TopToolBarArea, toolbar);
}

} // namespace orvane
