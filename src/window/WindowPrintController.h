#pragma once
// Printing a document window's document: the Print command shows the print
// panel for the document's print operation, the Page Setup command changes the
// document's print information (paper, orientation, margins), which the
// document keeps for its life. Main thread only.
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class QWidget;

namespace orvane {

namespace platform {
class CommandTable;
class UserDefaults;
} // namespace platform

class Document;
class MainWindowController;
class PrintOperation;

class WindowPrintController : public QObject {
    Q_OBJECT
public:
    explicit WindowPrintController(MainWindowController &window);
    ~WindowPrintController() override;

    /// Adds "printDocument:" and "runPageLayout:" to the window's table.
    void registerCommands(platform::CommandTable &table);

    /// The print operation of `document`: a printing view over its text, with a
    /// copy of its print information plus `settings`, the accessory of the print
    /// panel (its starting choices from `defaults`, the standard domain when
    /// null), and the paper and orientation choices. Makes the document's window
    /// controller first when it has none.
    static std::unique_ptr<PrintOperation> printOperationWithSettings(Document &document,
                                                                      const QVariantMap &settings,
                                                                      platform::UserDefaults *defaults = nullptr);

    /// Print…: the print panel over the window.
    void printDocument();
    /// Page Setup…: the page setup panel over the window; accepted changes go to
    /// the document's print information.
    void runPageLayout();

private:
    MainWindowController &m_window;
};

} // namespace orvane
