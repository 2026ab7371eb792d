#pragma once
// The top-level window of a document: a QMainWindow that reports its events to
// its WindowController (closing, activation, resizing) instead of acting on them.
// A click on the close button asks the controller, which lets the document
// framework decide (the close prompt); the window closes only when told to.
#include <QMainWindow>

namespace orvane::platform {

class WindowController;

class DocumentWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DocumentWindow(WindowController *controller, QWidget *parent = nullptr);

    WindowController *controller() const { return m_controller; }
    /// The controller goes away before its window: it detaches itself first.
    void detachController() { m_controller = nullptr; }
    /// Closes the window without asking the controller.
    void closeWithoutAsking();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    WindowController *m_controller;
    bool m_closing = false;
};

} // namespace orvane::platform
