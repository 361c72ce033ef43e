#include "loading/loading.h"

#include <cmath>
#include <cstdio>

#include "global.h"
#include "loading/load_mode.h"
#include "tensor/fatal.h"

namespace MFH_PROGRAM {

namespace {

// Times reached by adding steps carry their rounding (ten steps of 1 make
// 9.99999999999998): a time this close to a bound of the loading counts as
// at the bound, so the loading turns where it should and not a step late.
double bound_tolerance() { return 1e-9 * std::fabs(tf); }

bool reached(double tn, double bound) { return tn >= bound - bound_tolerance(); }

// Triangle wave of amplitude |r| over nbrcycles periods of tf / nbrcycles:
// up for a quarter period, then alternately down and up for half periods.
// Each window holds its lower bound. A count of zero or less has no window.
double cyclic_rate(double tn)
{
    const double r = std::fabs(strnrate);
    const double n = nbrcycles;
    if (n <= 0) return 0.0;
    if (!reached(tn, tf / (4 * n))) return r;
    for (int i = 0; i < n; i++) {
        const double down_from = (1 + 4 * i) / (4 * n) * tf;
        const double up_from = (3 + 4 * i) / (4 * n) * tf;
        const double up_until = (5 + 4 * i) / (4 * n) * tf;
        if (reached(tn, down_from) && !reached(tn, up_from)) return -r;
        if (reached(tn, up_from) && !reached(tn, up_until)) return r;
    }
    return 0.0;
}

// Creep only needs a trial rate: the stress control corrects the increment.
constexpr double creep_trial_rate = 2e-5;

int spectrum_steps = relaxation_creep_steps;
}  // namespace

void resolve_relaxation_spectra(double shortest_time)
{
    spectrum_steps = relaxation_creep_steps;
    if (!(shortest_time > 0) || !std::isfinite(shortest_time)) return;
    const double needed = std::ceil(4 * tf / shortest_time - 1e-9);
    spectrum_steps = static_cast<int>(
        std::fmin(std::fmax(needed, relaxation_creep_steps), double(max_spectrum_refinement) * relaxation_creep_steps));
    const bool held = history_kind == History::relaxation || history_kind == History::creep;
    if (held && spectrum_steps > relaxation_creep_steps)
        std::printf("NOTE: the shortest relaxation time of the phases is %g: this %s runs %d steps of tf / %d\n",
                    shortest_time, history_kind == History::creep ? "creep" : "relaxation", spectrum_steps,
                    spectrum_steps);
}

double getdt()
{
    switch (history_kind) {
    case History::monotonic:
    case History::cyclic: return tf / nbrtimesteps;
    case History::relaxation:
    case History::creep: return tf / spectrum_steps;
    case History::other: break;
    }
    fatal("FATAL ERROR: Bad choice of loadin history in input file\n");
}

double getstrnrate(double tn)
{
    switch (history_kind) {
    case History::monotonic: return strnrate;
    case History::cyclic: return cyclic_rate(tn);
    case History::relaxation: return tn <= relaxation_ramp_end + bound_tolerance() ? strnrate : 0.0;
    case History::creep: return creep_trial_rate;
    case History::other: break;
    }
    fatal("FATAL ERROR: Bad choice of loading history in input file\n");
}

void getdstrn(double strnrate, double dt, double nu, double* dstrn)
{
    const LoadMode* mode = current_load_mode();
    if (!mode) fatal("FATAL ERROR: Bad choice of load parameter in inputfile\n");
    pattern_strain(mode->trial, strnrate * dt, nu, dstrn);
}

}  // namespace MFH_PROGRAM
