// The dialogue view with a long conversation in it: appending a line and
// deleting the last one must not grow with the number of lines, since the
// self-dialogue mode can fill the view fast. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>

#include "conversation/conversation.h"
#include "window/dialogue_view_model.h"
#include "window/dialogue_view_widget.h"

namespace besedka {
namespace {

// A view already holding `range(0)` lines, every tenth long enough to wrap.
struct FilledView {
  explicit FilledView(int64_t lines) : model(&view), widget(&model) {
    widget.setGeometry(0, 0, 581, 305);
    widget.show();
    for (int64_t i = 0; i < lines; ++i) view.Append(Line(i), kBlack);
    QCoreApplication::processEvents();
  }
  static std::string Line(int64_t i) {
    std::string text = "\xcf\xf0\xe8\xe2\xe5\xf2 " + std::to_string(i);  // "Привет N"
    if (i % 10 == 0) {
      for (int k = 0; k < 20; ++k) text += " \xe4\xeb\xe8\xed\xed\xe0\xff";  // " длинная"
    }
    return text;
  }
  DialogueView view;
  DialogueViewModel model;
  DialogueViewWidget widget;
};

// One appended line, shown (the event loop runs once, as between two turns).
void BM_AppendLine(benchmark::State& state) {
  FilledView filled(state.range(0));
  int64_t i = 0;
  for (auto _ : state) {
    filled.view.Append(FilledView::Line(i++), kTeal);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_AppendLine)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

// An undo: the last line goes, then comes back for the next round.
void BM_DeleteLastLine(benchmark::State& state) {
  FilledView filled(state.range(0));
  for (auto _ : state) {
    filled.view.DeleteLast();
    QCoreApplication::processEvents();
    state.PauseTiming();
    filled.view.Append(FilledView::Line(1), kBlack);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteLastLine)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
