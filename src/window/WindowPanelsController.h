#pragma once
// The panels around the document window's text and their animation: the status
// bar along the bottom (shown when the window loads), the formatting bar along the
// top (in edit mode only) and the tags panel along the right edge of the text (in
// edit mode, when the settings allow it and the document wants it). A switch of
// edit mode moves the bar and the panel together in one 0.2-second animation.
//
// Each pending move is an entry (the view, the size it grows or shrinks to); an
// animation is in progress exactly while entries are pending. While it runs the
// window cannot be resized and the toolbar's items are disabled; at its end the
// views and the window get their sizes back, the first visible line of the text
// is put back where it was, and the window hears of it.
//
// A panel the window does not have yet (the layout's place is empty) is skipped.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAbstractAnimation;
class QWidget;

namespace orvane {

class MainWindowController;

class WindowPanelsController : public QObject {
    Q_OBJECT
public:
    /// The single-precision 0.2 widened: the length of a panel animation, in seconds.
    static constexpr double AnimationDuration = static_cast<double>(0.2f);
    /// The context key under which the first visible line is kept across a switch.
    static inline const QString FirstVisibleLineKey =
        QStringLiteral("ToggleEditModeFirstVisibleLineLocationContextDataKey");

    struct Entry {
        QPointer<QWidget> view;
        /// "maximumHeight" or "maximumWidth".
        QByteArray property;
        int endValue = 0;
        /// The view is shown at full size at the end (its limit is lifted then).
        bool showsFully = false;
    };

    explicit WindowPanelsController(MainWindowController &window);
    ~WindowPanelsController() override;

    bool isStatusBarHidden() const { return m_statusBarHidden; }
    /// Shows the status bar when hidden, hides it when shown.
    void showOrHideStatusBarAnimate(bool animate);
    /// The formatting bar shown in edit mode, moved out of sight otherwise; the
    /// editor follows the edit mode unless this window is being read.
    void updateRichTextEditingToolbarAnimate(bool animate);
    /// The tags panel shown when it should be (edit mode, allowed, wanted), hidden otherwise.
    void updateTagEditingPanelAnimate(bool animate);
    /// The tags panel (animated), then the animation of everything pending.
    void updateTagsUIAnimated();
    bool shouldTagsPanelBeVisible() const;

    bool isAnimationInProgress() const { return !m_entries.empty(); }
    const std::vector<Entry> &animationDictionaries() const { return m_entries; }
    /// Runs the pending entries as one animation.
    void startPanelAnimation();
    /// Ends a running animation at once, with all its end steps (tests; closing).
    void finishAnimationNow();

    /// Notes the first visible character of the text before a switch of edit mode.
    void saveVisibleTextStorageFirstVisibleLineLocation();
    /// Scrolls that character's line back to the top, and forgets it.
    void restoreTextStorageFirstVisibleLineScrollLocation();
    /// The noted first visible character; none when nothing is noted. While one is
    /// noted, selection changes do not scroll.
    std::optional<uint64_t> savedFirstVisibleLineLocation() const { return m_firstVisibleLocation; }

    /// A tags-panel setting changed during an animation: applied at its end.
    bool shouldUpdateTagsUIPending() const { return m_tagsUIPending; }
    void setShouldUpdateTagsUIPending(bool pending) { m_tagsUIPending = pending; }

signals:
    /// An animation ended (after the views and the window were given back their sizes).
    void animationDidEnd();

private:
    void move(QWidget *view, const QByteArray &property, int endValue, bool showsFully, bool animate);
    void animationFinished();

    MainWindowController &m_window;
    std::vector<Entry> m_entries;
    QPointer<QAbstractAnimation> m_animation;
    QSize m_savedMinimumSize;
    QSize m_savedMaximumSize;
    bool m_statusBarHidden = true;
    bool m_tagsUIPending = false;
    std::optional<uint64_t> m_firstVisibleLocation;
};

} // namespace orvane
