#pragma once
// The status bar along the bottom of a document window: from left to right a zoom
// pop-up, the read-out of the speech settings in force (language, voice, volume,
// rate) and a badge with the number of unread news articles (hidden at 0). The
// window feeds it and is its delegate.
#include "tags/OVVoiceIdentifier.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class QWidget;

namespace orvane {

class BadgeButton;
class StatusBarBackgroundView;
class StatusBarView;
class StatusBarViewControllerDelegate;
class VoicesManager;
class ZoomPopUpButton;

class StatusBarViewController : public QObject {
    Q_OBJECT
public:
    /// Shown for a language without a display name and a missing voice.
    static inline const QString Missing = QStringLiteral("--");

    explicit StatusBarViewController(QObject *parent = nullptr);
    /// Deletes the view unless a window has taken it.
    ~StatusBarViewController() override;

    /// The bar (owned by the controller until it is put in a window).
    QWidget *view() const;
    StatusBarView *statusBarView() const { return m_readOut; }
    ZoomPopUpButton *scaleFactorPopupButton() const { return m_zoom; }
    BadgeButton *badgeButton() const { return m_badge; }

    StatusBarViewControllerDelegate *delegate() const { return m_delegate; }
    /// Not owned.
    void setDelegate(StatusBarViewControllerDelegate *delegate) { m_delegate = delegate; }
    /// Where voice names come from; null: the application's voices manager.
    void setVoicesManager(VoicesManager *voices) { m_voices = voices; }

    /// Chooses the zoom item tagged `percent`.
    void updateWithNewScaleFactor(uint64_t percent);
    /// The code's language name in the user's language, capitalised; "--" without one.
    void updateWithNewLanguageCode(const QString &languageCode);
    /// The installed voice's name; "--" without one.
    void updateWithNewVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier);
    /// 0 to 1, shown as percent cut to a whole number.
    void updateWithNewVolume(double volume);
    /// Words per minute, cut to a whole number.
    void updateWithNewRate(double rate);
    /// 0 hides the badge; any other count shows it.
    void updateBadgeButtonWithUnreadArticlesCount(uint64_t count);

    /// What the read-out shows for a value: cut toward zero to a whole number, 0
    /// for a value that is no number or below 0, and at most `maximum`.
    static uint64_t truncatedForDisplay(double value, uint64_t maximum);
    /// The language name of the read-out for a code ("--" without one).
    static QString languageDisplayName(const QString &languageCode);

private:
    void scaleFactorDidChange(uint64_t tag);
    void badgeButtonDidClick();

    QPointer<StatusBarBackgroundView> m_view;
    StatusBarView *m_readOut = nullptr;
    ZoomPopUpButton *m_zoom = nullptr;
    BadgeButton *m_badge = nullptr;
    StatusBarViewControllerDelegate *m_delegate = nullptr;
    VoicesManager *m_voices = nullptr;
};

} // namespace orvane
