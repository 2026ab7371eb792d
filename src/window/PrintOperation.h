#pragma once
// One print of a view: the view, a copy of the print information it prints
// with, the panels shown and the accessories of the print panel. The print
// panel is a preview of the pages with the accessories' controls beside it, the
// paper and orientation choices of its toolbar, and its Print button, which
// asks for the printer. Changing a choice of an accessory redraws the preview.
// Main thread only.
#include "platform/documents/PrintInfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewWidget;
class QWidget;

namespace orvane {

class PrintingTextView;
class PrintPanelAccessoryController;

class PrintOperation : public QObject {
    Q_OBJECT
public:
    /// Print panel options, combined as flags.
    enum PanelOption : int { ShowsCopies = 1, ShowsPageRange = 2, ShowsPaperSize = 4, ShowsOrientation = 8 };

    /// Prints `view` (owned) with `printInfo` (copied).
    PrintOperation(std::unique_ptr<PrintingTextView> view, const platform::PrintInfo &printInfo,
                   QObject *parent = nullptr);
    ~PrintOperation() override;

    PrintingTextView *view() const { return m_view.get(); }
    /// The operation's own print information (the panel changes this one).
    platform::PrintInfo &printInfo() { return m_printInfo; }

    bool showsPrintPanel() const { return m_showsPrintPanel; }
    void setShowsPrintPanel(bool shows) { m_showsPrintPanel = shows; }
    bool showsProgressPanel() const { return m_showsProgressPanel; }
    void setShowsProgressPanel(bool shows) { m_showsProgressPanel = shows; }
    int panelOptions() const { return m_panelOptions; }
    void setPanelOptions(int options) { m_panelOptions = options; }
    QString jobTitle() const { return m_jobTitle; }
    void setJobTitle(const QString &title) { m_jobTitle = title; }

    /// Adds `controller` (not owned) to the print panel; it works on this
    /// operation's print information from now on.
    void addAccessoryController(PrintPanelAccessoryController *controller);
    QList<PrintPanelAccessoryController *> accessoryControllers() const;

    /// Prints on `printer` without any panel: its paper and margins become the
    /// print information's, then every page the view has (or the printer's page
    /// range) is drawn. False when nothing could be drawn on the printer.
    bool runOperation(QPrinter &printer);

    /// Shows the print panel window-modally over `window` (application-modal
    /// without one) and prints when the user asks; `done` hears whether it
    /// printed. Without the print panel it prints on the default printer at once.
    /// The operation deletes itself when finished.
    void runOperationModalForWindow(QWidget *window, std::function<void(bool printed)> done);

    /// The panel now shown, or null.
    QWidget *printPanel() const { return m_panel; }

private:
    void applyPrintInfo(QPrinter &printer) const;
    /// Draws every page asked for on `printer` with its current paper.
    bool render(QPrinter &printer);

    std::unique_ptr<PrintingTextView> m_view;
    platform::PrintInfo m_printInfo;
    bool m_showsPrintPanel = true;
    bool m_showsProgressPanel = true;
    int m_panelOptions = ShowsCopies | ShowsPageRange;
    QString m_jobTitle;
    QList<QPointer<PrintPanelAccessoryController>> m_accessories;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QWidget> m_panel;
};

} // namespace orvane
