#pragma once
// A hyperlink-style button: its title is drawn underlined in blue (the alternate
// title, shown while the button is down or checked, in red), the pointing-hand
// cursor shows over it, and a click opens its URL in the desktop's handler unless
// something is connected to clicked(), which then gets the click as from any button.
#include <QAbstractButton>
#include <QColor>
#include <QUrl>
#include <optional>

namespace orvane {

class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    /// What is laid over a title: its colour, an underline and the line-break mode
    /// (the platform's numbering: 0 word wrap, 1 character wrap, 2 clip, 3 elide at
    /// the start, 4 at the end, 5 in the middle).
    struct TitleAttributes {
        QColor color;
        bool underline = true;
        int lineBreakMode = 0;
    };

    explicit LinkButton(QWidget *parent = nullptr);
    explicit LinkButton(const QString &title, QWidget *parent = nullptr);

    QUrl linkedURL() const { return m_linkedURL; }
    void setLinkedURL(const QUrl &url) { m_linkedURL = url; }

    QString title() const { return text(); }
    void setTitle(const QString &title);
    QString alternateTitle() const { return m_alternateTitle; }
    void setAlternateTitle(const QString &title);
    /// The colour of the title (of the alternate title); the title is applied again.
    void setColor(const QColor &color);
    void setAlternateColor(const QColor &color);
    /// Stored in both attribute sets; it shows at the next title change.
    void setLineBreakMode(int mode);

    const TitleAttributes &titleAttributes() const { return *m_titleAttributes; }
    const TitleAttributes &alternateTitleAttributes() const { return *m_alternateTitleAttributes; }
    /// The attributes the title is drawn with now (the alternate ones while down or checked).
    const TitleAttributes &appliedAttributes() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    void setUp();
    void applyTitles();
    void openLinkIfNoAction();

    QUrl m_linkedURL;
    QString m_alternateTitle;
    std::optional<TitleAttributes> m_titleAttributes;
    std::optional<TitleAttributes> m_alternateTitleAttributes;
    TitleAttributes m_appliedTitle;     // as applied at the last title change
    TitleAttributes m_appliedAlternate;
};

} // namespace orvane
