// The editor view against a plain QTextEdit holding the same text, in the same run:
// typing 2,000 characters one by one into the middle of a 1 MB document (key events
// through the widget, events processed after each), and opening the document
// (TextView::setTextStorage against QTextEdit::setPlainText).
#include "platform/appkit/TextView.h"
#include "platform/foundation/UndoManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>

#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace orvane::platform;

namespace {

// Used twice: as the loop count of the typing and in the check that the storage grew by exactly
// this many characters.
constexpr int TypedCharacters = 2000;

// About a million characters in paragraphs of a few hundred, each with a coloured word
// and a font run, as a formatted document has.
const AttributedString &document()
{
    // Built once on first call and shared by every benchmark here, so the QTextEdit and the
    // TextView always get the same string.
    static const AttributedString text = [] {
        const QString words = QStringLiteral(
            "The weather is very nice today and we go for a walk along the river, where the boats are "
            "moored and the ducks swim between them. Later we sit on a bench and read the paper, talking "
            "about the news of the week and the plans for the coming holidays in the mountains. ");
        const Attributes body{{AttributeName::Font, FontDescriptor(QStringLiteral("DejaVu Sans"), 12)}};
        Attributes coloured = body;
        coloured.insert(AttributeName::ForegroundColor, Color::rgb(0.8, 0.1, 0.1));
        AttributedString result;
        // Each pass appends one whole paragraph, so the loop stops at the first paragraph end past
        // 1,000,000 characters and the text is slightly longer than a million.
        while (result.length() < 1000000) {
            result.append(AttributedString(words, body));
            result.append(AttributedString(QStringLiteral("highlighted"), coloured));
            result.append(AttributedString(QStringLiteral(" ") + words + QStringLiteral("\n"), body));
        }
        return result;
    }();
    return text;
}

void typeCharacters(QWidget *target)
{
    for (int i = 0; i < TypedCharacters; ++i) {
        // i % 26 walks a to z, and the key code takes the same offset from Key_A so key and text
        // agree: i = 27 gives 'b' with Key_B.
        const QChar c = QChar(u'a' + i % 26);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
        // sendEvent delivers to the widget at once, not through the queue; each press is followed
        // by its release, as a keyboard sends them.
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
        // Processing events after every character keeps the work each keystroke posts inside the
        // timed loop, not just the change to the text.
        QApplication::processEvents();
    }
}

void BM_Baseline_PlainTextEditTyping(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTextEdit edit;
        edit.setUndoRedoEnabled(true);
        edit.resize(800, 600);
        edit.show();
        edit.setPlainText(document().string());
        QTextCursor cursor = edit.textCursor();
        // The middle of the text, about 500,000; QTextCursor positions are int.
        cursor.setPosition(int(document().length() / 2));
        edit.setTextCursor(cursor);
        // Drains the work the setup posted while timing is paused, so it is not counted as typing.
        QApplication::processEvents();
        state.ResumeTiming();
        typeCharacters(&edit);
    }
}
BENCHMARK(BM_Baseline_PlainTextEditTyping)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextViewTyping(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TextStorage storage;
        storage.setAttributedString(document());
        UndoManager undo;
        TextView view;
        view.resize(800, 600);
        view.show();
        view.setTextStorage(&storage);
        view.setUndoManager(&undo);
        // A zero-length range puts the caret at the middle with nothing selected, matching the
        // baseline's cursor.
        view.setSelectedRange(Range{document().length() / 2, 0});
        QApplication::processEvents();
        state.ResumeTiming();
        typeCharacters(&view);
        state.PauseTiming();
        // If the keys never reached the storage, the time would measure nothing: the length must
        // be the original plus 2,000.
        if (storage.length() != document().length() + TypedCharacters)
            state.SkipWithError("typing did not reach the storage");
        view.setTextStorage(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TextViewTyping)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Baseline_PlainTextEditSetPlainText(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Created and deleted while timing is paused, so only setPlainText and the events it posts
        // are measured.
        auto *edit = new QTextEdit;
        edit->resize(800, 600);
        edit->show();
        QApplication::processEvents();
        state.ResumeTiming();
        edit->setPlainText(document().string());
        QApplication::processEvents();
        state.PauseTiming();
        delete edit;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_PlainTextEditSetPlainText)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TextViewOpen(benchmark::State &state)
{
    TextStorage storage;
    // The storage is filled once, outside the loop, so each iteration times only a new view taking
    // it, like the baseline starting from a ready string.
    storage.setAttributedString(document());
    for (auto _ : state) {
        state.PauseTiming();
        auto *view = new TextView;
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
        state.ResumeTiming();
        view->setTextStorage(&storage);
        QApplication::processEvents();
        state.PauseTiming();
        delete view;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TextViewOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so this must come first; a
    // caller's own choice is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
