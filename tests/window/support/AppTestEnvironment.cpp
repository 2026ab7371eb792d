/*
 * Builds a whole AppController over private settings, a fake synthesizer with a silent audio sink,
 * and folders inside a temporary directory, then installs the main window controller. Tests drive
 * it through document opening, menu commands, and event-loop polling that waits for asynchronous
 * results, alerts and file panels. Package writers produce a normal tagged document, or one whose
 * header asks for a later version. The destructor closes leftover dialogs and documents, then
 * destroys the application while pending deletions are flushed.
 */
#include "window/support/AppTestEnvironment.h"

#include "app/SettingsController.h"
#include "app/controller/MainMenu.h"
#include "document/DocumentController.h"
#include "document/ZipWrapper.h"
#include "platform/appkit/CommandDispatcher.h"
#include "platform/appkit/DocumentCoordinator.h"
#include "platform/documents/DocumentControllerBase.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/speech/FakeSynthesizer.h"
#include "platform/speech/NullAudioSink.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "window/MainWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

namespace orvane::test {

using platform::AttributedString;

// `m_folder` is declared first, so the temporary directory exists before `path()` is used in the
// body below.
AppTestEnvironment::AppTestEnvironment(bool firstLaunch, const std::function<void(AppControllerServices &)> &adjust)
    : m_standard(std::make_unique<platform::UserDefaults>(QString())),
      m_group(std::make_unique<platform::UserDefaults>(QString())),
      m_recent(std::make_unique<platform::UserDefaults>(QString())),
      m_synthesizer(std::make_unique<platform::SpeechSynthesizer>(
          std::make_shared<platform::FakeSynthesizer>(), [] { return std::make_unique<platform::NullAudioSink>(nullptr); }))
{
    // The pronunciation store and anything else that reads the user's folders
    // stays inside the test's own folder.
    qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
    qputenv("XDG_STATE_HOME", path(QStringLiteral("state")).toUtf8());
    // The flag is written before the AppController exists, so the settings controller it makes
    // sees it.
    m_standard->setBool(SettingsController::IsFirstLaunchKey, firstLaunch);

    AppControllerServices services;
    // The settings objects are declared before `m_app`, so they outlive the controller built over
    // them.
    services.makeSettingsController = [this] {
        return std::make_unique<SettingsController>(*m_standard, *m_group,
                                                    platform::NotificationCenter::defaultCenter());
    };
    services.synthesizer = m_synthesizer.get();
    services.recentDocumentsStore = m_recent.get();
    services.savedVersionsFolder = path(QStringLiteral("versions"));
    services.newsCacheFolder = path(QStringLiteral("news"));
    // `adjust` runs after the defaults are filled in and before the controller is built, so its
    // changes take effect.
    if (adjust)
        adjust(services);
    m_app = std::make_unique<AppController>(services);
    MainWindowController::install();
}

AppTestEnvironment::~AppTestEnvironment()
{
    // Alerts and panels left open by a failed test go first.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Leftover modal alerts and panels are deleted first, so they cannot block the teardown
        // below.
        if (qobject_cast<QMessageBox *>(widget) || qobject_cast<QFileDialog *>(widget))
            delete widget;
    }
    if (platform::DocumentControllerBase *controller = m_app->documentController()) {
        // The loop runs over a copy, so it is unaffected if closing changes the controller's list.
        const auto documents = controller->documents();
        for (const auto &document : documents)
            document->close();
    }
    // Objects scheduled for deletion while closing are destroyed while the application still
    // exists; the second flush handles those the application's own destruction scheduled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

SettingsController &AppTestEnvironment::settings()
{
    return *m_app->settingsController();
}

void AppTestEnvironment::startWithoutDocuments()
{
    m_app->applicationWillFinishLaunching();
    m_app->applicationDidFinishLaunching();
}

QString AppTestEnvironment::path(const QString &name) const
{
    // Only forms a path; nothing is created on disk.
    return m_folder.filePath(name);
}

std::shared_ptr<Document> AppTestEnvironment::open(const QString &filePath)
{
    std::shared_ptr<platform::DocumentBase> opened;
    bool done = false;
    // Opening completes through the callback; `waitFor` runs events until it fires. After the
    // timeout `opened` stays null, and the cast also yields null for a non-Document.
    m_app->documentController()->openDocument(QUrl::fromLocalFile(filePath), true,
                                              [&](const auto &document, bool, const platform::Error &) {
                                                  opened = document;
                                                  done = true;
                                              });
    waitFor([&] { return done; });
    return std::dynamic_pointer_cast<Document>(opened);
}

std::shared_ptr<Document> AppTestEnvironment::newDocument()
{
    platform::Error error;
    // The error is discarded; failure shows only as a null result.
    return std::dynamic_pointer_cast<Document>(m_app->documentController()->openUntitledDocument(true, &error));
}

MainWindowController *AppTestEnvironment::controllerOf(const Document &document)
{
    return qobject_cast<MainWindowController *>(document.mainWindowController());
}

bool AppTestEnvironment::runMenuItem(MainWindowController *window, const QString &command)
{
    if (window) {
        // Showing and activating the window first makes it the target the dispatcher acts on.
        window->showWindow();
        QApplication::setActiveWindow(window->window());
    }
    QAction *item = app().mainMenu()->actionForCommand(command);
    // A command with no menu item gives false without dispatching.
    return item && app().commandDispatcher()->dispatch(item, item);
}

AttributedString AppTestEnvironment::taggedText()
{
    auto opening = std::make_shared<RateTag>(120.0, ControlTagScopeLocalBegin);
    auto closing = std::make_shared<RateTag>(120.0, ControlTagScopeLocalEnd);
    closing->setTagId(opening->tagId());
    closing->reuseValueFromTag(opening);
    // Resulting locations: opening tag at 5, "slow" at 6–9, closing tag at 10, " then pause" at
    // 11–21, silence at 22, then " and go on." at 23–33.
    AttributedString text(QStringLiteral("Read "));
    text.append(AttributedString::withAttachment(opening));
    text.append(AttributedString(QStringLiteral("slow")));
    text.append(AttributedString::withAttachment(closing));
    text.append(AttributedString(QStringLiteral(" then pause")));
    text.append(AttributedString::withAttachment(std::make_shared<SilenceTag>(500)));
    text.append(AttributedString(QStringLiteral(" and go on.")));
    return text;
}

bool AppTestEnvironment::writePackage(const QString &filePath, const AttributedString &text)
{
    Document document;
    // A standalone Document with no window; its tags are bound to its director before writing.
    document.replaceRealStorageWithAttributedString(text);
    document.bindTagsToDirector();
    platform::Error error;
    return document.writeToUrl(QUrl::fromLocalFile(filePath), platform::DocumentTypeIds::Native, &error);
}

bool AppTestEnvironment::writeNewerPackage(const QString &filePath)
{
    // Starts from a normal package, then copies all its entries except the header, which is
    // replaced.
    if (!writePackage(filePath))
        return false;
    const auto archive = ZipWrapper::fromPath(filePath);
    if (!archive)
        return false;
    platform::FileWrapperMap entries;
    for (const auto &[key, node] : archive->fileWrappers())
        entries[key] = platform::FileWrapper::regularFileWithContents(*node->regularFileContents());
    using platform::PropertyList;
    // Compatibility version 3 is what makes the package demand a later version.
    PropertyList::Dictionary header{{"document_format_version", PropertyList::fromInteger(1)},
                                    {"compatibility_version", PropertyList::fromInteger(3)}};
    entries[QStringLiteral("contents.plist")] = platform::FileWrapper::regularFileWithContents(
        *PropertyList::fromDictionary({{"header", PropertyList::fromDictionary(header)}}).toXml());
    return ZipWrapper(entries).writeToFile(filePath, false, false);
}

bool AppTestEnvironment::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so a condition that already holds returns true
    // even with a zero timeout. Because the deadline is checked only between tries, the wait can
    // overrun by one pass.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::sendPostedEvents();
        // Each pass spends at most 5 ms in the event loop, then sleeps 200 µs.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

namespace {
template <typename Widget>
Widget *findVisible()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Hidden widgets of the type are skipped; the first visible one wins.
        if (auto *found = qobject_cast<Widget *>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}
} // namespace

QMessageBox *AppTestEnvironment::waitForAlert(int timeoutMs)
{
    QMessageBox *alert = nullptr;
    // The assignment inside the condition keeps the last lookup, so on timeout `alert` ends up
    // null.
    waitFor([&] { return (alert = findVisible<QMessageBox>()) != nullptr; }, timeoutMs);
    return alert;
}

QFileDialog *AppTestEnvironment::waitForPanel(int timeoutMs)
{
    QFileDialog *panel = nullptr;
    waitFor([&] { return (panel = findVisible<QFileDialog>()) != nullptr; }, timeoutMs);
    return panel;
}

void AppTestEnvironment::answerAlert(QMessageBox *alert, const QString &objectName)
{
    // A missing button name does nothing.
    if (auto *button = alert->findChild<QAbstractButton *>(objectName))
        button->click();
}

void AppTestEnvironment::answerPanel(QFileDialog *panel, const QString &filePath)
{
    panel->selectFile(filePath);
    // QFileDialog checks the name (and asks before replacing a file) in its accept.
    QMetaObject::invokeMethod(panel, "accept");
}

} // namespace orvane::test
