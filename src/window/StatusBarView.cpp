/*
 * Formats the language, voice, volume and rate through localized strings and draws them centred in
 * one row with an engraved shadow. Setters ignore unchanged values and otherwise call invalidate,
 * which marks the cached texts and widths stale, counts the change, schedules a repaint and tells
 * assistive technologies the new value. The next paint rebuilds the cache through layoutIfNeeded
 * and then places each text with textOrigins. An accessibility factory, installed once, exposes
 * the whole view as one static text carrying statusBarMessage.
 */
#include "window/StatusBarView.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>

namespace orvane {

using platform::formatString;
using platform::localized;

namespace {

/// The read-out as assistive technologies see it: one static text.
class StatusBarViewAccessible : public QAccessibleWidget {
public:
    explicit StatusBarViewAccessible(StatusBarView *view) : QAccessibleWidget(view, QAccessible::StaticText) {}
    QString text(QAccessible::Text type) const override
    {
        auto *view = static_cast<StatusBarView *>(widget());
        if (type == QAccessible::Value || type == QAccessible::Name)
            return view->statusBarMessage();
        return QAccessibleWidget::text(type);
    }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    // The meta-object's class name is matched exactly, so subclasses, which report their own name,
    // get the default interface.
    if (className == QLatin1String("orvane::StatusBarView") && object && object->isWidgetType())
        return new StatusBarViewAccessible(static_cast<StatusBarView *>(object));
    return nullptr;
}

} // namespace

StatusBarView::StatusBarView(QWidget *parent) : QWidget(parent)
{
    // A function-local static runs its initializer once, so the factory is installed only by the
    // first view created.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("statusBarView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

StatusBarView::~StatusBarView() = default;

void StatusBarView::invalidate()
{
    m_layoutValid = false;
    // Setters return early on equal values, so the counter records only real changes.
    ++m_changes;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, statusBarMessage());
        QAccessible::updateAccessibility(&event);
    }
}

void StatusBarView::setLanguageCode(const QString &name)
{
    if (name == m_languageCode)
        return;
    m_languageCode = name;
    invalidate();
}

void StatusBarView::setVoiceName(const QString &name)
{
    if (name == m_voiceName)
        return;
    m_voiceName = name;
    invalidate();
}

void StatusBarView::setVolume(uint64_t volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    invalidate();
}

void StatusBarView::setRate(uint64_t rate)
{
    if (rate == m_rate)
        return;
    m_rate = rate;
    invalidate();
}

QString StatusBarView::languageDescription()
{
    return formatString(localized(QStringLiteral("StatusBarLanguageDescriptionFormat")), {m_languageCode});
}

QString StatusBarView::voiceDescription()
{
    return formatString(localized(QStringLiteral("StatusBarVoiceDescriptionFormat")), {m_voiceName});
}

QString StatusBarView::volumeDescription()
{
    return formatString(localized(QStringLiteral("StatusBarVolumeDescriptionFormat")), {m_volume});
}

QString StatusBarView::rateDescription()
{
    return formatString(localized(QStringLiteral("StatusBarRateDescriptionFormat")), {m_rate});
}

QString StatusBarView::statusBarMessage()
{
    return QStringLiteral("%1 %2 %3 %4").arg(languageDescription(), voiceDescription(), volumeDescription(),
                                             rateDescription());
}

QList<double> StatusBarView::textOrigins(const QList<double> &widths, double viewWidth)
{
    // Example: widths 50, 60, 70 and 80 give a total of 36 + 260 = 296; in a 300-wide view the row
    // starts at 2, giving origins 2, 64, 136 and 218.
    double total = ExtraWidth;
    for (double width : widths)
        total += width;
    // A view narrower than the row gives a negative start, so the texts overflow both edges
    // evenly.
    double x = (viewWidth - total) * 0.5;
    QList<double> origins;
    for (double width : widths) {
        origins << x;
        x += width + Gap;
    }
    return origins;
}

QFont StatusBarView::textFont() const
{
    // 11 points of the original's screen, where a point is a pixel.
    QFont font = this->font();
    // A pixel size keeps the text the same height whatever the screen's dots per inch.
    font.setPixelSize(12);
    return font;
}

void StatusBarView::layoutIfNeeded()
{
    if (m_layoutValid)
        return;
    // The texts are cached with their widths, so a paint after no change skips both formatting and
    // measuring.
    m_descriptions = {languageDescription(), voiceDescription(), volumeDescription(), rateDescription()};
    const QFontMetricsF metrics(textFont());
    m_widths.clear();
    for (const QString &text : std::as_const(m_descriptions))
        m_widths << metrics.horizontalAdvance(text);
    m_layoutValid = true;
}

QSize StatusBarView::sizeHint() const { return QSize(300, 22); }

void StatusBarView::paintEvent(QPaintEvent *)
{
    layoutIfNeeded();
    QPainter painter(this);
    painter.setFont(textFont());
    const QFontMetricsF metrics(painter.font());
    // Example: in a 22-high view with a font descent of 3 the baseline sits at 22 - 5 - 3 = 14.
    const double baseline = height() - BottomOffset - metrics.descent();
    const QList<double> origins = textOrigins(m_widths, width());
    for (int i = 0; i < m_descriptions.size(); ++i) {
        // A light shadow one point right and down, as engraved in the bar.
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.66f));
        painter.drawText(QPointF(origins[i] + 1.0, baseline + 1.0), m_descriptions[i]);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(origins[i], baseline), m_descriptions[i]);
    }
}

} // namespace orvane
