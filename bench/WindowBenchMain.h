#pragma once

#include <functional>

namespace orvel::bench {

// The main of a benchmark of windows: the offscreen platform unless one is named, the software scene
// graph, the application, then `beforeRuns` (what is measured before anything else is built), then
// the benchmarks the command line selects.
int runWindowBenchmarks(int argc, char** argv, const std::function<void()>& beforeRuns = {});

}  // namespace orvel::bench
