#pragma once
// The status bar's read-out of the speech settings in force: language, voice,
// volume and rate, each through its localized format, drawn side by side in the
// middle of the view with 12-point gaps. It lays its texts out again only after a
// value changed. For accessibility it is one static text whose value is the four
// descriptions joined by spaces.
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

namespace orvane {

class StatusBarView : public QWidget {
    Q_OBJECT
public:
    /// Gap between two descriptions, and the margins the four gaps and the edges take together.
    static constexpr double Gap = 12.0;
    static constexpr double ExtraWidth = 36.0;
    /// Distance of the texts from the bottom of the view.
    static constexpr double BottomOffset = 5.0;

    explicit StatusBarView(QWidget *parent = nullptr);
    ~StatusBarView() override;

    /// The language's display name (or "--"), not its code.
    QString languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString &name);
    QString voiceName() const { return m_voiceName; }
    void setVoiceName(const QString &name);
    /// Percent.
    uint64_t volume() const { return m_volume; }
    void setVolume(uint64_t volume);
    /// Words per minute.
    uint64_t rate() const { return m_rate; }
    void setRate(uint64_t rate);

    QString languageDescription();
    QString voiceDescription();
    QString volumeDescription();
    QString rateDescription();
    /// The four descriptions joined by single spaces.
    QString statusBarMessage();
    int statusBarMessageLength() { return int(statusBarMessage().size()); }
    bool isLayoutValid() const { return m_layoutValid; }
    /// Times the view was marked for redrawing by a change of its values (tests).
    int changeCount() const { return m_changes; }

    /// Where the four texts start in a view `viewWidth` wide, for texts of the given widths.
    static QList<double> textOrigins(const QList<double> &widths, double viewWidth);
    /// The font the texts are drawn in.
    QFont textFont() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void invalidate();
    void layoutIfNeeded();

    QString m_languageCode = QStringLiteral("--");
    QString m_voiceName = QStringLiteral("--");
    uint64_t m_volume = 0;
    uint64_t m_rate = 0;
    QStringList m_descriptions;
    QList<double> m_widths;
    bool m_layoutValid = false;
    int m_changes = 0;
};

} // namespace orvane
