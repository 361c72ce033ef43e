// One material point's step through libmfh, for each program's bundled
// composite example, in the flow (after 20 steps of uniaxial pulling): the
// step alone and the step with its tangent (12 more solves).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mfh/include/mfh.h"

namespace {

void point_step(benchmark::State& bench, const char* example, bool with_tangent)
{
    char message[1024];
    mfh_material* m = mfh_open((std::string(MFH_EXAMPLES_DIR) + example).c_str(), nullptr, message, sizeof message);
    if (!m) {
        bench.SkipWithError(message);
        return;
    }
    std::vector<double> state(mfh_state_size(m)), end(state.size());
    mfh_initial_state(m, 0, state.data());
    const double d[6] = {5e-4, -1.7e-4, -1.7e-4, 0, 0, 0};
    double strain[6] = {0, 0, 0, 0, 0, 0}, stress[6], tangent[36];
    for (int k = 0; k < 20; k++) {
        mfh_step(m, state.data(), strain, d, 0.5 * k, 0.5, state.data(), stress, nullptr);
        for (int i = 0; i < 6; i++) strain[i] += d[i];
    }
    for (auto _ : bench) {
        const int status =
            mfh_step(m, state.data(), strain, d, 10.0, 0.5, end.data(), stress, with_tangent ? tangent : nullptr);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(stress);
    }
    mfh_close(m);
}

void halvorn_step(benchmark::State& s) { point_step(s, "/halvorn/mt_spheres_tension.dat", false); }
void halvorn_step_and_tangent(benchmark::State& s) { point_step(s, "/halvorn/mt_spheres_tension.dat", true); }
void drevik_step(benchmark::State& s) { point_step(s, "/drevik/composite_spheres_tension.dat", false); }
void drevik_step_and_tangent(benchmark::State& s) { point_step(s, "/drevik/composite_spheres_tension.dat", true); }
BENCHMARK(halvorn_step)->Unit(benchmark::kMicrosecond);
BENCHMARK(halvorn_step_and_tangent)->Unit(benchmark::kMicrosecond);
BENCHMARK(drevik_step)->Unit(benchmark::kMicrosecond);
BENCHMARK(drevik_step_and_tangent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
