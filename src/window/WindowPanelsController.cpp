/*
 * Shows, hides and animates the window's status bar, formatting bar and tags panel by setting each
 * view's maximum height or width. The update methods decide whether each panel should be shown and
 * pass the change to move(). move() either applies the change at once or queues an Entry.
 * startPanelAnimation() runs all queued entries as one parallel group while the window's size is
 * pinned. animationFinished() applies the final limits, restores the window's size bounds and the
 * saved scroll position, and empties the queue, so isAnimationInProgress() stays true from the
 * first queued entry until then.
 */
#include "window/WindowPanelsController.h"

#include "app/SettingsController.h"
#include "app/controller/AppController.h"
#include "document/Document.h"
#include "window/DocumentEditingTextView.h"
#include "window/DocumentWindowLayout.h"
#include "window/MainWindowController.h"
#include "window/WindowReadingController.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <cmath>

namespace orvane {

namespace {

// These property names go to setProperty and QPropertyAnimation; move() compares against Height by
// value to decide whether to read the view's current height or its width.
const QByteArray Height = QByteArrayLiteral("maximumHeight");
const QByteArray Width = QByteArrayLiteral("maximumWidth");

// A shown panel grows to its size hint, whatever size it has now.
int naturalHeight(QWidget *view)
{
    return view->sizeHint().height();
}

int naturalWidth(QWidget *view)
{
    return view->sizeHint().width();
}

} // namespace

WindowPanelsController::WindowPanelsController(MainWindowController &window) : QObject(&window), m_window(window) {}

WindowPanelsController::~WindowPanelsController()
{
    // Stops a running group so it no longer drives views once this controller is gone; because it
    // was started with DeleteWhenStopped, the group deletes itself.
    if (m_animation)
        m_animation->stop();
}

// When animated, this only records the move: the limit is set to the view's current size (0 if not
// visible), so nothing jumps before startPanelAnimation() uses that value as its start. When not
// animated, a fully shown view gets QWIDGETSIZE_MAX (no limit), and a view shrunk to 0 is also
// hidden.
void WindowPanelsController::move(QWidget *view, const QByteArray &property, int endValue, bool showsFully,
                                  bool animate)
{
    if (!view)
        return;
    if (showsFully)
        view->show();
    if (animate) {
        // The view is held at its current size until the animation moves it.
        const int now = property == Height ? view->height() : view->width();
        view->setProperty(property.constData(), view->isVisible() ? now : 0);
        m_entries.push_back(Entry{view, property, endValue, showsFully});
        return;
    }
    view->setProperty(property.constData(), showsFully ? QWIDGETSIZE_MAX : endValue);
    if (!showsFully && endValue == 0)
        view->hide();
}

// The panels ----------------------------------------------------------------------------------------

void WindowPanelsController::showOrHideStatusBarAnimate(bool animate)
{
    DocumentWindowLayout *layout = m_window.windowLayout();
    QWidget *bar = m_window.statusBarView();
    if (!layout || !bar)
        return;
    if (layout->statusBar() != bar)
        layout->setStatusBar(bar);
    // m_statusBarHidden starts true, so the first call shows the bar; the flag flips at once, not
    // at the animation's end.
    const bool show = m_statusBarHidden;
    m_statusBarHidden = !m_statusBarHidden;
    move(bar, Height, show ? naturalHeight(bar) : 0, show, animate);
    m_window.updateStatusBarFromSelection();
}

void WindowPanelsController::updateRichTextEditingToolbarAnimate(bool animate)
{
    Document *document = m_window.mainDocument();
    DocumentWindowLayout *layout = m_window.windowLayout();
    if (!document || !layout)
        return;
    const bool editing = document->isEditing();
    QWidget *bar = layout->formattingBar();
    // While this window is reading aloud, the editor and the bar's enabled state are left to
    // leaveReadingMode(); the bar still moves.
    if (!m_window.readingController()->isPlaying()) {
        m_window.updateEditorForEditMode();
        if (bar)
            bar->setEnabled(editing);
    }
    if (bar)
        move(bar, Height, editing ? naturalHeight(bar) : 0, editing, animate);
}

bool WindowPanelsController::shouldTagsPanelBeVisible() const
{
    AppController *app = AppController::appController();
    const Document *document = m_window.mainDocument();
    return app && document && app->settingsController()->isTagsPanelAllowed() && document->tagsPanelVisible();
}

void WindowPanelsController::updateTagEditingPanelAnimate(bool animate)
{
    Document *document = m_window.mainDocument();
    DocumentWindowLayout *layout = m_window.windowLayout();
    QWidget *panel = layout ? layout->tagsPanel() : nullptr;
    if (!document || !panel)
        return;
    const bool wanted = shouldTagsPanelBeVisible() && document->isEditing();
    // The panel's own state, not its window's: before the window first shows, a
    // panel that is there must count as shown so that reading mode takes it away.
    const bool shown = !panel->isHidden() && panel->maximumWidth() > 0;
    const bool busy = m_window.readingController()->isPlaying();
    // A move happens only when the wanted and shown states differ, so a repeated call queues
    // nothing.
    if (wanted && !shown)
        move(panel, Width, naturalWidth(panel), true, animate);
    else if (!wanted && shown)
        move(panel, Width, 0, false, animate);
    if (!busy)
        panel->setEnabled(wanted);
}

void WindowPanelsController::updateTagsUIAnimated()
{
    updateTagEditingPanelAnimate(true);
    // The group starts only if a move was queued. startPanelAnimation() returns early while a
    // group runs, and an entry queued then is applied without animation by animationFinished().
    if (isAnimationInProgress())
        startPanelAnimation();
}

// The animation ---------------------------------------------------------------------------------

void WindowPanelsController::startPanelAnimation()
{
    if (m_entries.empty() || m_animation)
        return;
    // The window keeps its size while the panels move.
    if (QMainWindow *window = m_window.window()) {
        m_savedMinimumSize = window->minimumSize();
        m_savedMaximumSize = window->maximumSize();
        window->setFixedSize(window->size());
    }
    m_window.updateToolbarValidation();
    // Popup menus are closed one by one; the check ends the loop if a menu is still the active
    // popup after close().
    while (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        menu->close();
        if (QApplication::activePopupWidget() == menu)
            break;
    }
    auto *group = new QParallelAnimationGroup(this);
    // 0.2f widened is slightly above 0.2, so 1000 times it rounds to 200 milliseconds.
    const int duration = int(std::lround(AnimationDuration * 1000));
    for (const Entry &entry : m_entries) {
        if (!entry.view)
            continue;
        // Each animation starts from the limit that move() set and belongs to the group, so it is
        // deleted with it; views destroyed since queuing are skipped.
        auto *animation = new QPropertyAnimation(entry.view, entry.property, group);
        animation->setDuration(duration);
        animation->setStartValue(entry.view->property(entry.property.constData()));
        animation->setEndValue(entry.endValue);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        group->addAnimation(animation);
    }
    m_animation = group;
    connect(group, &QAbstractAnimation::finished, this, &WindowPanelsController::animationFinished);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void WindowPanelsController::finishAnimationNow()
{
    if (m_animation) {
        // Jumping to the end finishes the group, which ends the animation as usual.
        m_animation->setCurrentTime(m_animation->totalDuration());
        return;
    }
    // Entries queued without a started group get their end steps applied directly.
    if (!m_entries.empty())
        animationFinished();
}

void WindowPanelsController::animationFinished()
{
    // The queue is moved out and cleared first, so it is empty (and isAnimationInProgress() false)
    // while the end steps and animationDidEnd handlers run.
    const std::vector<Entry> entries = std::move(m_entries);
    m_entries.clear();
    m_animation = nullptr;
    for (const Entry &entry : entries) {
        if (!entry.view)
            continue;
        if (entry.showsFully) {
            entry.view->setProperty(entry.property.constData(), QWIDGETSIZE_MAX);
        } else {
            entry.view->setProperty(entry.property.constData(), entry.endValue);
            if (entry.endValue == 0)
                entry.view->hide();
        }
    }
    if (QMainWindow *window = m_window.window()) {
        window->setMinimumSize(m_savedMinimumSize);
        window->setMaximumSize(m_savedMaximumSize);
    }
    restoreTextStorageFirstVisibleLineScrollLocation();
    emit animationDidEnd();
}

// The first visible line ------------------------------------------------------------------------

void WindowPanelsController::saveVisibleTextStorageFirstVisibleLineLocation()
{
    DocumentEditingTextView *view = m_window.textView();
    if (!view)
        return;
    m_firstVisibleLocation = view->visibleCharacterRange().location;
}

void WindowPanelsController::restoreTextStorageFirstVisibleLineScrollLocation()
{
    const std::optional<uint64_t> location = m_firstVisibleLocation;
    // The location is forgotten before any check, so a restore that cannot scroll still clears it.
    m_firstVisibleLocation.reset();
    DocumentEditingTextView *view = m_window.textView();
    if (!location || !view)
        return;
    // A null rectangle leaves the scroll as it is. Otherwise the floored top is added to the
    // scroll value: a top of 37.6 scrolls 37 further down, bringing that line to the top.
    const QRectF rect = view->rectForCharacterRange(platform::Range{*location, 0});
    if (rect.isNull())
        return;
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->value() + int(std::floor(rect.top())));
}

} // namespace orvane
