// A benchmark loop that also counts the heap allocations of what it times.
// It brings tests/support/heap_counter.h: include it in one file per program.
#pragma once

#include <benchmark/benchmark.h>

#include "tests/support/heap_counter.h"

// Calls body once per iteration; the counter named counter is the number of
// allocations per call, which the hot paths keep at zero.
template <class Body>
void run_counting_allocations(benchmark::State& bench, const char* counter, Body body)
{
    long allocations = 0;
    for (auto _ : bench) {
        const long before = heap_allocations;
        body();
        allocations += heap_allocations - before;
    }
    bench.counters[counter] = benchmark::Counter(static_cast<double>(allocations) / bench.iterations());
}
