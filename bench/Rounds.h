#pragma once

// Side-by-side figures that hold on a shared machine: every benchmark runs once a round, for a
// short while, in a new order each round, and the rounds repeat. A spell of other work on the
// machine then touches a few rounds of every benchmark, and the median over the rounds passes
// over them, where a series of repetitions run one after the other would take the whole spell
// into one benchmark's figure and none of it into the next one's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vscope {

// argv with the defaults the command line does not set; pass argc() and argv() on to
// benchmark::Initialize. A default is a whole flag ("--benchmark_min_time=0.05").
class DefaultArguments {
 public:
  DefaultArguments(int argc, char** argv, const std::vector<std::string>& defaults) {
    for (int k = 0; k < argc; ++k) {
      args_.emplace_back(argv[k]);
    }
    for (const std::string& flag : defaults) {
      const std::string name = flag.substr(0, flag.find('=') + 1);
      bool given = false;
      for (int k = 1; k < argc; ++k) {
        given = given || std::strncmp(argv[k], name.c_str(), name.size()) == 0;
      }
      if (!given) {
        args_.push_back(flag);
      }
    }
    for (std::string& arg : args_) {
      pointers_.push_back(arg.data());
    }
    pointers_.push_back(nullptr);
    argc_ = static_cast<int>(args_.size());
  }

  int& argc() { return argc_; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> args_;
  std::vector<char*> pointers_;
  int argc_ = 0;
};

// One round's share of time per benchmark: hundreds of calls and more, and a run of every
// width at both sizes in about half a minute.
inline const std::vector<std::string> RoundDefaults = {"--benchmark_min_time=0.05"};

// Takes `--rounds=N` (1 and up) out of the arguments; `rounds` keeps its value where none is
// given. False, having said why, for anything else after the '='.
inline bool TakeRoundsArgument(int& argc, char** argv, int& rounds) {
  constexpr char Prefix[] = "--rounds=";
  int kept = 1;
  for (int k = 1; k < argc; ++k) {
    if (std::strncmp(argv[k], Prefix, sizeof(Prefix) - 1) != 0) {
      argv[kept++] = argv[k];
      continue;
    }
    char* end = nullptr;
    const long value = std::strtol(argv[k] + sizeof(Prefix) - 1, &end, 10);
    if (end == argv[k] + sizeof(Prefix) - 1 || *end != '\0' || value < 1 || value > 10000) {
      std::fprintf(stderr, "rounds must be a whole number from 1 to 10000: \"%s\"\n", argv[k]);
      return false;
    }
    rounds = static_cast<int>(value);
  }
  argc = kept;
  return true;
}

// Runs `rounds` rounds; each registers the benchmarks afresh, starting one further along the
// list than the round before, and runs every one once into `reporter`. So the k-th run of
// each benchmark comes from round k.
inline void RunRounds(int rounds, const std::vector<std::function<void()>>& registrations,
                      benchmark::BenchmarkReporter& reporter) {
  const size_t count = registrations.size();
  for (int round = 0; round < rounds; ++round) {
    benchmark::ClearRegisteredBenchmarks();
    for (size_t k = 0; k < count; ++k) {
      registrations[(k + static_cast<size_t>(round)) % count]();
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
}

}  // namespace vscope
