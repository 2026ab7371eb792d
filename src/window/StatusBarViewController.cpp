/*
 * Builds the status bar: a background view holding the zoom pop-up, the speech read-out, which
 * takes the spare width, and a badge button that starts hidden. The update methods turn raw values
 * into what the read-out shows, using display names for language codes, voice names looked up by
 * identifier, and volume and rate clamped to whole numbers. The zoom choice and badge clicks go
 * back to the delegate, when one is set. The controller keeps the view only until something else
 * adopts it as a child.
 */
#include "window/StatusBarViewController.h"

#include "app/controller/AppController.h"
#include "platform/speech/LocaleInfo.h"
#include "speech/TTSVoice.h"
#include "speech/VoicesManager.h"
#include "window/BadgeButton.h"
#include "window/StatusBarBackgroundView.h"
#include "window/StatusBarView.h"
#include "window/StatusBarViewControllerDelegate.h"
#include "window/ZoomPopUpButton.h"

#include <QHBoxLayout>

#include <cmath>

namespace orvane {

using platform::LocaleInfo;

namespace {
/// The largest rate and volume the read-out shows (in words per minute and percent).
constexpr uint64_t LargestShownValue = 999999;
} // namespace

StatusBarViewController::StatusBarViewController(QObject *parent) : QObject(parent)
{
    m_view = new StatusBarBackgroundView;
    m_view->setObjectName(QStringLiteral("statusBar"));
    // Its height is animated through its maximum: nothing else may hold it.
    m_view->setMinimumHeight(0);
    m_view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(m_view);
    row->setContentsMargins(0, 1, 6, 0);
    row->setSpacing(0);
    m_zoom = new ZoomPopUpButton;
    m_readOut = new StatusBarView;
    m_badge = new BadgeButton;
    row->addWidget(m_zoom);
    row->addWidget(m_readOut, 1);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_badge->hide();
    connect(m_zoom, &ZoomPopUpButton::tagChosen, this, &StatusBarViewController::scaleFactorDidChange);
    connect(m_badge, &BadgeButton::clicked, this, &StatusBarViewController::badgeButtonDidClick);
}

StatusBarViewController::~StatusBarViewController()
{
    // Once placed in a window's layout the view has a parent that deletes it, so only a view never
    // placed is deleted here; the QPointer is null if it is already gone.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QWidget *StatusBarViewController::view() const { return m_view; }

void StatusBarViewController::updateWithNewScaleFactor(uint64_t percent) { m_zoom->selectItemWithTag(percent); }

QString StatusBarViewController::languageDisplayName(const QString &languageCode)
{
    // Empty codes and codes the locale tables cannot name both show as Missing.
    if (languageCode.isEmpty())
        return Missing;
    const QString name = LocaleInfo::displayNameForLanguageCode(languageCode, LocaleInfo::currentLocaleIdentifier());
    // The tables answer with the code itself when they do not know it.
    if (name.isEmpty() || name == languageCode)
        return Missing;
    return LocaleInfo::capitalized(name);
}

void StatusBarViewController::updateWithNewLanguageCode(const QString &languageCode)
{
    m_readOut->setLanguageCode(languageDisplayName(languageCode));
}

void StatusBarViewController::updateWithNewVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier)
{
    // A voices manager set on this controller comes first; otherwise the application's is used, if
    // there is one.
    VoicesManager *voices = m_voices;
    if (!voices) {
        AppController *app = AppController::appController();
        voices = app ? app->voicesManager() : nullptr;
    }
    const TTSVoicePtr voice = voiceIdentifier && voices ? voices->voiceWithIdentifier(voiceIdentifier) : nullptr;
    // An unknown identifier or a voice with no name shows as Missing instead of an empty slot.
    m_readOut->setVoiceName(voice && !voice->name().isEmpty() ? voice->name() : Missing);
}

uint64_t StatusBarViewController::truncatedForDisplay(double value, uint64_t maximum)
{
    // Checked before any conversion: NaN, negative and huge values come from
    // documents and settings written elsewhere.
    if (!(value > 0))
        return 0;
    if (value >= double(maximum))
        return maximum;
    // Fractions are cut off, not rounded: 75.9 shows as 75.
    return uint64_t(value);
}

void StatusBarViewController::updateWithNewVolume(double volume)
{
    // The volume arrives as a fraction, e.g. 0.755 becomes 75.5 and shows as 75 percent.
    m_readOut->setVolume(truncatedForDisplay(volume * 100.0, LargestShownValue));
}

void StatusBarViewController::updateWithNewRate(double rate)
{
    m_readOut->setRate(truncatedForDisplay(rate, LargestShownValue));
}

void StatusBarViewController::updateBadgeButtonWithUnreadArticlesCount(uint64_t count)
{
    // A count of zero hides the badge instead of showing a 0.
    if (count == 0) {
        m_badge->hide();
        return;
    }
    m_badge->setBadgeValue(QString::number(count));
    m_badge->show();
}

void StatusBarViewController::scaleFactorDidChange(uint64_t tag)
{
    // The tag of the chosen zoom item is its percentage, passed to the delegate unchanged.
    if (m_delegate)
        m_delegate->statusBarViewControllerDidChangeScaleFactor(*this, tag);
}

void StatusBarViewController::badgeButtonDidClick()
{
    if (m_delegate)
        m_delegate->statusBarViewControllerDidClickedUnreadArticlesBadgeButton(*this);
}

} // namespace orvane
