#pragma once
// The About window: the application's artwork and its version. Not modal; the
// application keeps one and calls show() each time.
#include <QDialog>

class QLabel;

namespace orvane {

class AboutWindowController : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindowController(QWidget *parent = nullptr);
    ~AboutWindowController() override;

    /// Centres the window on its screen and brings it to the front as the active window.
    void show();
    /// Draws the artwork for the window's current scale.
    void updateUI();

    QLabel *appVersionLabel() const { return m_versionLabel; }
    QLabel *imageView() const { return m_imageView; }

    /// "AboutPageVersionFormatString" filled with the short and the build version.
    static QString versionText(const QString &shortVersion, const QString &bundleVersion);

private:
    QLabel *m_imageView;
    QLabel *m_versionLabel;
};

} // namespace orvane
