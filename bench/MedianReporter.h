#pragma once

// A console reporter that also keeps every run's CPU time per iteration, so that a benchmark
// can print the medians over its repetitions and their ratios measured in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vscope {

// Shows the usual table and keeps every run's CPU time per iteration for the ratios: on a
// shared machine it is less disturbed by other work than the wall-clock time.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // With `showRuns` false the table shows only the aggregates of the repetitions (mean,
  // median ...), while every run still counts for the medians.
  explicit MedianReporter(OutputOptions options, bool showRuns = true)
      : ConsoleReporter(options), showRuns_(showRuns) {}

  // The machine and library once, however many times the benchmarks run.
  bool ReportContext(const Context& context) override {
    if (contextShown_) {
      return true;
    }
    contextShown_ = true;
    return ConsoleReporter::ReportContext(context);
  }

  void ReportRuns(const std::vector<Run>& reports) override {
    std::vector<Run> shown;
    for (const Run& run : reports) {
      if (showRuns_ || run.run_type != Run::RT_Iteration) {
        shown.push_back(run);
      }
      if (run.error_occurred) {
        continue;
      }
      // With --benchmark_report_aggregates_only only the aggregates arrive.
      if (run.run_type == Run::RT_Iteration) {
        times_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
      } else if (run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    if (!shown.empty()) {
      ConsoleReporter::ReportRuns(shown);
    }
  }

  // The median over repetitions, or 0 when the benchmark did not run.
  double Median(const std::string& name) const {
    auto it = times_.find(name);
    if (it == times_.end() || it->second.empty()) {
      auto median = medians_.find(name);
      return median == medians_.end() ? 0.0 : median->second;
    }
    return MedianOf(it->second);
  }

  // The median over rounds of the ratio of `name`'s time to `reference`'s in the same round:
  // the k-th repetitions of all benchmarks run in one round, close together in time, so a
  // round the machine slowed counts once instead of moving one side of a ratio of medians.
  // The ratio of the medians where the single runs are not at hand; 0 when either did not
  // run.
  double MedianRatio(const std::string& name, const std::string& reference) const {
    auto ours = times_.find(name);
    auto theirs = times_.find(reference);
    if (ours == times_.end() || theirs == times_.end() || ours->second.empty() ||
        ours->second.size() != theirs->second.size()) {
      const double a = Median(name);
      const double b = Median(reference);
      return a > 0.0 && b > 0.0 ? a / b : 0.0;
    }
    return MedianOf(Ratios(ours->second, theirs->second));
  }

  // The lower and the upper quartile of the same ratios (both 0 where the single runs are not
  // at hand): how far the rounds spread.
  std::pair<double, double> RatioQuartiles(const std::string& name,
                                           const std::string& reference) const {
    auto ours = times_.find(name);
    auto theirs = times_.find(reference);
    if (ours == times_.end() || theirs == times_.end() || ours->second.empty() ||
        ours->second.size() != theirs->second.size()) {
      return {0.0, 0.0};
    }
    std::vector<double> ratios = Ratios(ours->second, theirs->second);
    std::sort(ratios.begin(), ratios.end());
    const size_t last = ratios.size() - 1;
    return {ratios[last / 4], ratios[last - last / 4]};
  }

 private:
  static std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t k = 0; k < a.size(); ++k) {
      ratios.push_back(a[k] / b[k]);
    }
    return ratios;
  }

  static double MedianOf(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    const size_t middle = t.size() / 2;
    return t.size() % 2 == 1 ? t[middle] : 0.5 * (t[middle - 1] + t[middle]);
  }

  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
  bool showRuns_ = true;
  bool contextShown_ = false;
};

}  // namespace vscope
