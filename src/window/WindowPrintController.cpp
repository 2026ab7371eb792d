#include "window/WindowPrintController.h"

#include "document/Document.h"
#include "platform/appkit/CommandTarget.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"
#include "window/PrintOperation.h"
#include "window/PrintPanelAccessoryController.h"
#include "window/PrintingTextView.h"

#include <QMainWindow>
#include <QPageSetupDialog>
#include <QPrinter>

namespace orvane {

namespace {

/// The unzoomed size of the window's text view, in points; empty while the
/// window was never shown (its widgets have no size of their own yet).
QSizeF originalSizeOf(MainWindowController *controller)
{
    DocumentEditingTextView *view = controller ? controller->textView() : nullptr;
    if (!view || !view->isVisible())
        return QSizeF(0, 0);
    const double factor = view->zoom() / 100.0 * view->projection().pixelsPerPoint();
    if (!(factor > 0))
        return QSizeF(0, 0);
    const QSize size = view->viewport()->size();
    return QSizeF(size.width() / factor, size.height() / factor);
}

} // namespace

WindowPrintController::WindowPrintController(MainWindowController &window) : QObject(&window), m_window(window) {}

WindowPrintController::~WindowPrintController() = default;

void WindowPrintController::registerCommands(platform::CommandTable &table)
{
    table.add(QStringLiteral("printDocument:"), [this](QObject *) { printDocument(); });
    table.add(QStringLiteral("runPageLayout:"), [this](QObject *) { runPageLayout(); });
}

std::unique_ptr<PrintOperation> WindowPrintController::printOperationWithSettings(Document &document,
                                                                                  const QVariantMap &settings,
                                                                                  platform::UserDefaults *defaults)
{
    platform::PrintInfo printInfo = document.printInfo();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        printInfo.dictionary().insert(it.key(), it.value());
    // The print follows the document window's text view.
    document.makeWindowControllers();
    auto *controller = qobject_cast<MainWindowController *>(document.mainWindowController());

    auto view = std::make_unique<PrintingTextView>();
    view->replaceTextStorage(document.textStorage());
    view->setLayoutOrientation(document.textLayoutOrientation());
    auto accessory = std::make_unique<PrintPanelAccessoryController>(defaults);
    PrintPanelAccessoryController *accessoryController = accessory.get();

    auto operation = std::make_unique<PrintOperation>(std::move(view), printInfo);
    operation->setShowsPrintPanel(true);
    operation->setShowsProgressPanel(true);
    operation->setJobTitle(document.displayName());
    accessoryController->setShowsWrappingToFit(true);
    operation->view()->setOriginalSize(originalSizeOf(controller));
    operation->view()->setPrintPanelAccessoryController(std::move(accessory));
    operation->setPanelOptions(operation->panelOptions() | PrintOperation::ShowsPaperSize |
                               PrintOperation::ShowsOrientation);
    operation->addAccessoryController(accessoryController);
    return operation;
}

void WindowPrintController::printDocument()
{
    Document *document = m_window.mainDocument();
    if (!document)
        return;
    // The operation deletes itself when its panel closes.
    printOperationWithSettings(*document, {}).release()->runOperationModalForWindow(m_window.window(), {});
}

void WindowPrintController::runPageLayout()
{
    Document *document = m_window.mainDocument();
    if (!document)
        return;
    QPrinter printer;
    printer.setFullPage(true);
    printer.setPageLayout(document->printInfo().pageLayout());
    // The panel writes its choices into the printer only when run with exec()
    // (opened without it, an accepted panel leaves the printer as it was).
    QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(&printer, m_window.window());
    dialog->setObjectName(QStringLiteral("PageSetupPanel"));
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<Document> target(document);
    const int result = dialog->exec();
    // The window, and the panel with it, may have gone while the panel was shown.
    delete dialog.data();
    if (result == QDialog::Accepted && target)
        target->printInfo().setPageLayout(printer.pageLayout());
}

} // namespace orvane
