// The benchmarks' main: runs them as the library's own main does, then prints
// the figures that are held against a floor, from the same run:
//   BM_FullDrawing / BM_PageCopyFloor (goal: at most 1.2);
//   BM_DrawingLogicAlone / BM_PageCopyFloor, the logic's own arithmetic, which
//   no display work can remove, and what is left of the drawing without it;
//   one page step of the drawing (BM_FullDrawing over its 2472 steps);
//   and every benchmark's time as a share of one 60 Hz frame, so that each
//   per-frame cost (a page step, a playback frame, a host's frame
//   conversion) can be held against the frame it must fit in.
// The context names the extended type the logic was built with.
// They go to standard output after the table when the display is the console,
// otherwise to standard error so that JSON or CSV output stays well-formed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "numerics/extended.h"
#include "tests/support/drawing_facts.h"

namespace {

constexpr double DRAWING_GOAL = 1.2;
constexpr double FRAME_60HZ_SECONDS = 1.0 / 60.0;

// Passes everything on to the display reporter and keeps, for each benchmark
// instance in the order run, the real time of one iteration in seconds: the
// median when there are repetitions, else the run itself. Failed runs are not
// kept, nor those that count bytes a frame: their time is a whole paced run,
// not a cost.
class FigureCollector : public benchmark::BenchmarkReporter {
  public:
    explicit FigureCollector(benchmark::BenchmarkReporter& display) : display_(display) {}

    bool ReportContext(const Context& context) override { return display_.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& reports) override {
        display_.ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred || run.iterations <= 0) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            if (run.counters.count("bytes_per_frame") != 0) continue;
            const std::string name = run.run_name.str();
            if (figures_.find(name) == figures_.end()) order_.push_back(name);
            Figure& figure = figures_[name];
            if (median || !figure.from_median) {
                figure.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
                figure.from_median = median;
            }
        }
    }
    void Finalize() override { display_.Finalize(); }

    // Seconds per iteration, or a negative value when the benchmark did not run.
    double seconds(const std::string& name) const {
        const auto found = figures_.find(name);
        return found == figures_.end() ? -1 : found->second.seconds;
    }
    const std::vector<std::string>& names() const { return order_; }

  private:
    struct Figure {
        double seconds = -1;
        bool from_median = false;
    };
    benchmark::BenchmarkReporter& display_;
    std::map<std::string, Figure> figures_;
    std::vector<std::string> order_;
};

void print_figures(const FigureCollector& figures, std::ostream& out) {
    const double drawing = figures.seconds("BM_FullDrawing");
    const double floor = figures.seconds("BM_PageCopyFloor");
    const double logic = figures.seconds("BM_DrawingLogicAlone");
    char line[160];
    if (drawing > 0 && floor > 0) {
        const double ratio = drawing / floor;
        std::snprintf(line, sizeof line,
                      "BM_FullDrawing / BM_PageCopyFloor = %.3f (goal: at most %.1f): %s\n", ratio,
                      DRAWING_GOAL, ratio <= DRAWING_GOAL ? "met" : "NOT met");
        out << line;
    }
    if (logic > 0 && floor > 0) {
        std::snprintf(line, sizeof line, "BM_DrawingLogicAlone / BM_PageCopyFloor = %.3f\n",
                      logic / floor);
        out << line;
        if (drawing > 0) {
            std::snprintf(line, sizeof line,
                          "(BM_FullDrawing - BM_DrawingLogicAlone) / BM_PageCopyFloor = %.3f\n",
                          (drawing - logic) / floor);
            out << line;
        }
    }
    if (drawing > 0) {
        const double step = drawing / static_cast<double>(DRAWING_PAGE_STEPS);
        std::snprintf(line, sizeof line,
                      "one page step of the drawing (BM_FullDrawing / %ld) = %.3f us, %.5f of a "
                      "60 Hz frame\n",
                      static_cast<long>(DRAWING_PAGE_STEPS), step * 1e6, step / FRAME_60HZ_SECONDS);
        out << line;
    }
    if (figures.names().empty()) return;
    out << "Share of one 60 Hz frame (16.7 ms):\n";
    std::size_t width = 0;
    for (const std::string& name : figures.names()) width = std::max(width, name.size());
    for (const std::string& name : figures.names()) {
        std::snprintf(line, sizeof line, " %.5f\n", figures.seconds(name) / FRAME_60HZ_SECONDS);
        out << "  " << name << std::string(width - name.size(), ' ') << line;
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("extended_type", std::is_same_v<UntracedExtended, SoftExtended>
                                                     ? "SoftExtended (software)"
                                                     : "long double (x87 hardware)");
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Honours --benchmark_format like the library's own main.
    const std::unique_ptr<benchmark::BenchmarkReporter> display(
        benchmark::CreateDefaultDisplayReporter());
    FigureCollector figures(*display);
    benchmark::RunSpecifiedBenchmarks(&figures);
    const bool console = dynamic_cast<benchmark::ConsoleReporter*>(display.get()) != nullptr;
    print_figures(figures, console ? display->GetOutputStream() : display->GetErrorStream());
    benchmark::Shutdown();
    return 0;
}
