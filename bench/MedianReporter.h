#pragma once

// A console reporter that also keeps every run's CPU time per iteration, so that a benchmark
// can print the medians over its repetitions and their ratios measured in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vscope {

// Shows the usual table and keeps every run's CPU time per iteration for the ratios: on a
// shared machine it is less disturbed by other work than the wall-clock time.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // With `showRuns` false the table shows only the aggregates of repetitions (mean, median
  // ...), while every run still counts for the medians.
  explicit MedianReporter(OutputOptions options, bool showRuns = true)
      : ConsoleReporter(options), showRuns_(showRuns) {}

  // The machine and library once, however many times the benchmarks are run.
  bool ReportContext(const Context& context) override {
    if (contextShown_) {
      return true;
    }
    contextShown_ = true;
    return ConsoleReporter::ReportContext(context);
  }

  // A run that failed or was skipped has no times. The library's newer releases (Debian 13's)
  // say so with a kind of skip in place of the older flag.
  template <typename R>
  static bool Failed(const R& run) {
    if constexpr (requires { run.error_occurred; }) {
      return run.error_occurred;
    } else {
      return run.skipped != decltype(run.skipped){};
    }
  }

  void ReportRuns(const std::vector<Run>& reports) override {
    std::vector<Run> shown;
    for (const Run& run : reports) {
      if (showRuns_ || run.run_type != Run::RT_Iteration) {
        shown.push_back(run);
      }
      if (Failed(run)) {
        continue;
      }
      // With --benchmark_report_aggregates_only only the aggregates arrive.
      if (run.run_type == Run::RT_Iteration) {
        times_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        for (const auto& [counter, value] : run.counters) {
          counters_[run.run_name.function_name + " " + counter].push_back(value.value);
        }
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
    std::vector<double> t = it->second;
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  }

  // A counter's value in each single run of the benchmark, in the order they ran.
  std::vector<double> CounterValues(const std::string& name, const std::string& counter) const {
    auto it = counters_.find(name + " " + counter);
    return it == counters_.end() ? std::vector<double>{} : it->second;
  }

 private:
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
  std::map<std::string, std::vector<double>> counters_;
  bool showRuns_ = true;
  bool contextShown_ = false;
};

}  // namespace vscope
