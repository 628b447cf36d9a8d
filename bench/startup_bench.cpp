// How long the main window takes to show with a large knowledge base, next
// to one read and parse of that file:
//
//   startup_bench FOLDER [RUNS]
//
// FOLDER holds Base/. Each run first loads Base\Words.Dat with a fresh disk
// (load_ms), then creates the window with another fresh disk and runs the
// event loop until the window is exposed and its status bar shows the count
// (startup_ms). The runs take turns, so that both see the same page cache.
// Prints "load_ms=L startup_ms=S ratio=R", medians over RUNS (5); the ratio
// is the median of each start-up over the load made right before it, as the
// machine's speed drifts between runs.
#include <QApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "formats/line_list.h"
#include "platform/clock.h"
#include "store/real_disk.h"
#include "window/main_window.h"
#include "window/message_box_sink.h"
#include "window/status_bar.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

bool ShowsTheCount(const besedka::TForm1& form) {
  return form.windowHandle() != nullptr && form.windowHandle()->isExposed() &&
         form.StatusBar1->PanelText(1).startsWith(QStringLiteral("Загружено"));
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_bench FOLDER [RUNS]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  QApplication app(argc, argv);

  std::vector<double> loads, startups, ratios;
  for (int run = 0; run < runs; ++run) {
    {
      besedka::RealDisk disk(folder);
      besedka::LineList rows;
      const Clock::time_point start = Clock::now();
      disk.Load("Base\\Words.Dat", &rows);
      loads.push_back(MsSince(start));
    }
    besedka::RealDisk disk(folder);
    besedka::SystemClock clock;
    besedka::MessageBoxSink errors;
    const Clock::time_point start = Clock::now();
    auto form = std::make_unique<besedka::TForm1>(&disk, &clock, &errors);
    form->show();
    // Each call returns once it has handled what came: a wait bounded by
    // time would go on waiting after the count is shown.
    while (!ShowsTheCount(*form)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    startups.push_back(MsSince(start));
    ratios.push_back(startups.back() / loads.back());
    form.reset();
    QCoreApplication::processEvents();
  }
  std::printf("load_ms=%.1f startup_ms=%.1f ratio=%.2f\n", Median(loads), Median(startups),
              Median(ratios));
  return 0;
}
