// The application's start and the opening of a large document, each to the first
// paint of its window (offscreen), beside a baseline measured in the same run:
//   - launch (AppController, managers, voices of espeak-ng, menu, an untitled
//     document's window) against a bare QMainWindow with a QTextEdit;
//   - opening the 1 MB document of the document benchmark (10,000 tags, 20
//     templates) into a window against reading the same package alone;
//   - the resident memory of the process with that document open (counter
//     "rss_MB"), beside the process before it opened ("rss_before_MB");
//   - and, as a breakdown, the editor's share: the view taking the read text.
// The first launch benchmark runs first in the process, so it pays espeak-ng's
// start like a real launch does.
#include "BenchmarkDocument.h"

#include "app/controller/AppController.h"
#include "document/DocumentController.h"
#include "platform/appkit/DocumentWindow.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/foundation/UserDefaults.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTagTemplate.h"
#include "window/MainWindowController.h"
#include "platform/appkit/TextView.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>

using namespace orvane;

namespace {

/// Notes the first paint of any widget inside a window of the wanted kind.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(std::function<bool(QWidget *)> accept) : m_accept(std::move(accept))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatcher() override { qApp->removeEventFilter(this); }
    bool painted() const { return m_painted; }
    /// Runs the event loop until a paint was seen; false after 20 s. The loop
    /// sleeps while nothing happens, so that it leaves the processor to the
    /// threads it waits for.
    bool wait()
    {
        if (m_painted)
            return true;
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        return m_painted;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            auto *widget = qobject_cast<QWidget *>(object);
            if (widget && m_accept(widget->window())) {
                m_painted = true;
                if (m_loop)
                    m_loop->quit();
            }
        }
        return false;
    }

private:
    std::function<bool(QWidget *)> m_accept;
    bool m_painted = false;
    QEventLoop *m_loop = nullptr;
};

bool isDocumentWindow(QWidget *window)
{
    return qobject_cast<platform::DocumentWindow *>(window) != nullptr;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

/// Private settings and folders for the program under measurement.
struct Environment {
    QTemporaryDir folder;
    Environment()
    {
        qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_STATE_HOME", folder.filePath(QStringLiteral("state")).toUtf8());
        // Not a first launch: the untitled document of every later start.
        platform::UserDefaults::standard().setBool(QStringLiteral("OVIsFirstLaunchKey"), false);
    }
};

Environment &environment()
{
    static Environment instance;
    return instance;
}

/// An application that has launched and painted its first window.
std::unique_ptr<AppController> launchApplication(benchmark::State *state)
{
    PaintWatcher watcher(isDocumentWindow);
    auto app = std::make_unique<AppController>();
    MainWindowController::install();
    app->launch({});
    if (!watcher.wait() && state)
        state->SkipWithError("no window painted");
    return app;
}

void closeAll(std::unique_ptr<AppController> &app)
{
    for (const auto &document : std::vector(app->documentController()->documents()))
        document->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_LaunchToFirstPaint(benchmark::State &state)
{
    environment();
    for (auto _ : state) {
        std::unique_ptr<AppController> app = launchApplication(&state);
        state.PauseTiming();
        closeAll(app);
        state.ResumeTiming();
    }
}

void BM_BaselineBareWindowToFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        PaintWatcher watcher([](QWidget *window) { return window->objectName() == QLatin1String("bare"); });
        auto window = std::make_unique<QMainWindow>();
        window->setObjectName(QStringLiteral("bare"));
        window->setCentralWidget(new QTextEdit);
        window->resize(760, 560);
        window->show();
        if (!watcher.wait())
            state.SkipWithError("no window painted");
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

const QString &largePackage()
{
    static const QString path = [] {
        const QString file = environment().folder.filePath(QStringLiteral("large.orvane"));
        makeBenchmarkDocument()->writeToUrl(QUrl::fromLocalFile(file), platform::DocumentTypeIds::Native, nullptr);
        return file;
    }();
    return path;
}

void BM_OpenLargeDocumentToFirstPaint(benchmark::State &state)
{
    const QString package = largePackage();
    std::unique_ptr<AppController> app = launchApplication(&state);
    const double before = residentMegabytes();
    double after = 0;
    for (auto _ : state) {
        PaintWatcher watcher([](QWidget *window) {
            return isDocumentWindow(window) && window->windowTitle().startsWith(QLatin1String("large"));
        });
        app->documentController()->openDocument(QUrl::fromLocalFile(package), true, {});
        if (!watcher.wait())
            state.SkipWithError("no window painted");
        state.PauseTiming();
        after = std::max(after, residentMegabytes());
        for (const auto &document : std::vector(app->documentController()->documents())) {
            if (!document->isDraft())
                document->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rss_before_MB"] = before;
    state.counters["rss_MB"] = after;
    closeAll(app);
}

void BM_BaselineOpenPackageAlone(benchmark::State &state)
{
    const QString package = largePackage();
    for (auto _ : state) {
        Document document;
        if (!document.readFromUrl(QUrl::fromLocalFile(package), platform::DocumentTypeIds::Native, nullptr))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(document.textStorage().length());
    }
}

// The editor's share of opening: showing the read document's text (no window).
void BM_PartEditorTakesTheText(benchmark::State &state)
{
    Document document;
    document.readFromUrl(QUrl::fromLocalFile(largePackage()), platform::DocumentTypeIds::Native, nullptr);
    for (auto _ : state) {
        platform::TextView view;
        view.resize(760, 560);
        view.setTextStorage(&document.textStorage());
        benchmark::DoNotOptimize(view.document());
    }
}

// The first launch of the process pays the synthesizer's start, as a real start does.
BENCHMARK(BM_LaunchToFirstPaint)->Name("BM_LaunchToFirstPaint/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineBareWindowToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLargeDocumentToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BaselineOpenPackageAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PartEditorTakesTheText)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    mallopt(M_ARENA_MAX, 1); // as the program does
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    ControlTagClass::registerBuiltInClasses();
    CustomTagTemplate::registerCodingClass();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
