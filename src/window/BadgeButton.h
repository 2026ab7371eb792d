#pragma once
// The status bar's unread-news badge: a rounded badge image (a pressed one while
// held) stretched over the button, with the count in bold white in its middle.
#include <QAbstractButton>
#include <QString>

namespace orvane {

class BadgeButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BadgeButton(QWidget *parent = nullptr);
    ~BadgeButton() override;

    QString badgeValue() const { return m_badgeValue; }
    /// A different text is stored and drawn; the same text changes nothing.
    void setBadgeValue(const QString &value);

    QSize sizeHint() const override;

    /// Where the text starts: x = R((frame width − text width) × 0.5), rounded
    /// halves away from zero in single precision.
    static int textOriginX(double frameWidth, double textWidth);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont badgeFont() const;
    QString m_badgeValue;
};

} // namespace orvane
