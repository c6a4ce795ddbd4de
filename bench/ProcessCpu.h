// CPU time of every thread of the benchmark process, for cases whose wall time on a shared
// machine says more about the other load than about the work: cpu_ms beside the wall time.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

namespace bench {

inline double processCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The CPU per iteration since startMs, as counter "cpu_ms".
inline void reportCpu(benchmark::State& state, double startMs) {
    if (state.iterations() > 0)
        state.counters["cpu_ms"] = (processCpuMs() - startMs) / double(state.iterations());
}

} // namespace bench
