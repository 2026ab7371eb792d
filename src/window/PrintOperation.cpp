/*
 * Prints one PrintingTextView, either straight onto a printer or through a print preview dialog.
 * Both paths use applyPrintInfo to give the printer the print information's page layout and the
 * job title. render then asks the view for its pages and draws the chosen range one page at a
 * time. In the panel path, the dialog's paintRequested signal calls render each time it needs
 * pages, the accessories' controls are added to the dialog's layout, and their changes refresh the
 * preview. The operation becomes the dialog's child, so it goes away with the dialog; without the
 * panel it prints once and deletes itself.
 */
#include "window/PrintOperation.h"

#include "platform/foundation/Range.h"
#include "window/PrintPanelAccessoryController.h"
#include "window/PrintingTextView.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <algorithm>

namespace orvane {

PrintOperation::PrintOperation(std::unique_ptr<PrintingTextView> view, const platform::PrintInfo &printInfo,
                               QObject *parent)
    : QObject(parent), m_view(std::move(view)), m_printInfo(printInfo)
{
}

PrintOperation::~PrintOperation() = default;

void PrintOperation::addAccessoryController(PrintPanelAccessoryController *controller)
{
    // A null controller is ignored and never listed.
    if (!controller)
        return;
    m_accessories << controller;
    // The controller now edits this operation's copy of the print information, not the caller's.
    controller->setRepresentedObject(&m_printInfo);
}

QList<PrintPanelAccessoryController *> PrintOperation::accessoryControllers() const
{
    QList<PrintPanelAccessoryController *> list;
    // Entries are guarded pointers, so controllers deleted elsewhere drop out of the list.
    for (const auto &controller : m_accessories) {
        if (controller)
            list << controller.data();
    }
    return list;
}

void PrintOperation::applyPrintInfo(QPrinter &printer) const
{
    // A full-page printer puts the painter's origin at the paper's corner, which is what drawPage
    // expects when it adds the margins itself.
    printer.setFullPage(true);
    printer.setPageLayout(m_printInfo.pageLayout());
    printer.setDocName(m_jobTitle);
}

bool PrintOperation::runOperation(QPrinter &printer)
{
    applyPrintInfo(printer);
    return render(printer);
}

bool PrintOperation::render(QPrinter &printer)
{
    // The panel may have changed the paper or its orientation.
    m_printInfo.setPageLayout(printer.pageLayout());
    // Page range example: with 5 pages and a request for pages 2 to 9, first is 2 and last is 5; a
    // toPage of 0 keeps last at 5.
    platform::Range pages;
    if (!m_view || !m_view->knowsPageRange(&pages))
        return false;
    int first = 1;
    int last = int(pages.length);
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    QPainter painter;
    // first is above last when, for example, page 7 is asked of a 5-page view; nothing is drawn
    // and the painter is never started.
    if (first > last || !painter.begin(&printer))
        return false;
    // Pages are drawn in points from the corner of the paper.
    const double toDevice = printer.resolution() / 72.0;
    for (int page = first; page <= last; ++page) {
        // Every page but the first needs a fresh sheet; a refused sheet stops the print.
        if (page > first && !printer.newPage())
            return false;
        // save and restore keep the scale from piling up from one page to the next.
        painter.save();
        painter.scale(toDevice, toDevice);
        m_view->drawPage(painter, page, m_jobTitle);
        painter.restore();
    }
    return painter.end();
}

void PrintOperation::runOperationModalForWindow(QWidget *window, std::function<void(bool printed)> done)
{
    if (!m_showsPrintPanel) {
        QPrinter printer(QPrinter::HighResolution);
        const bool printed = runOperation(printer);
        if (done)
            done(printed);
        deleteLater();
        return;
    }
    // The printer is kept in a member because the dialog goes on using it after this method
    // returns.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    applyPrintInfo(*m_printer);
    auto *dialog = new QPrintPreviewDialog(m_printer.get(), window);
    dialog->setObjectName(QStringLiteral("PrintPanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // The operation lives as long as its panel, even when the window closes it.
    setParent(dialog);
    // When the dialog has no preview widget or box layout, the accessories are not shown, or their
    // changes do not refresh the preview.
    auto *preview = dialog->findChild<QPrintPreviewWidget *>();
    auto *layout = qobject_cast<QBoxLayout *>(dialog->layout());
    for (PrintPanelAccessoryController *accessory : accessoryControllers()) {
        if (layout)
            layout->addWidget(accessory->view());
        if (preview)
            connect(accessory, &PrintPanelAccessoryController::previewAffectingValueChanged, preview,
                    &QPrintPreviewWidget::updatePreview);
    }
    // render copies the printer's layout back first, so paper or orientation chosen in the toolbar
    // reach the print information and the view's layout.
    connect(dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *printer) { render(*printer); });
    // done is captured by value; Accepted means the user printed.
    connect(dialog, &QDialog::finished, this, [done](int result) {
        if (done)
            done(result == QDialog::Accepted);
    });
    m_panel = dialog;
    // open returns at once, and the result arrives through finished.
    dialog->open();
}

} // namespace orvane
