// Spread: min and max beside the mean and median of a benchmark's repetitions, so the goals
// table of scripts/bench can show how far the figures range.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

inline void WithSpread(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics(
         "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max",
            [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true);
}

}  // namespace bench
