#pragma once
// The frame around the document text that zooms it to a percentage (100 at
// creation). Our editor view scrolls itself and zooms its projection, never the
// model; this view holds it as its document view and hands the zoom on to it.
// The zoom changes only through setScaleFactor (the status bar's zoom menu):
// Ctrl+wheel and pinch gestures over the text do not magnify it.
#include <QFrame>
#include <cstdint>

namespace orvane {

namespace platform {
class TextView;
}

class ScalingScrollView : public QFrame {
    Q_OBJECT
public:
    explicit ScalingScrollView(QWidget *parent = nullptr);
    ~ScalingScrollView() override;

    /// The zoomed view (owned once set; a previous one is deleted). Takes the current zoom.
    void setDocumentView(platform::TextView *view);
    platform::TextView *documentView() const { return m_documentView; }

    /// The zoom in percent.
    uint64_t scaleFactor() const { return m_scaleFactor; }
    /// A new zoom: the document view is scaled by the ratio of the new to the old
    /// factor and its text laid out again. The same value again, or 0, changes nothing.
    void setScaleFactor(uint64_t percent);

    /// The zoom of the scroll view enclosing `view`, or 100 when none encloses it.
    static uint64_t scaleFactorEnclosing(const QWidget *view);

signals:
    void scaleFactorDidChange(uint64_t percent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    platform::TextView *m_documentView = nullptr;
    uint64_t m_scaleFactor = 100;
};

} // namespace orvane
