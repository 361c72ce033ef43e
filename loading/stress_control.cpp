#include "loading/stress_control.h"

#include <cstdio>

#include "loading/loading.h"
#include "tensor/fatal.h"
#include "tensor/matrix.h"
#include "tensor/tensor.h"

namespace {

// Change of each stress slot per unit change of each strain slot around dstrn.
// False when a perturbed solve fails: its stress would be meaningless.
bool measure_tangent(const StressControl& control, const StepSolve& solve, const double* dstrn, const double* strs,
                     double** C)
{
    double vardstrn[6], dstrnpert[6];
    for (int c = 0; c < 6; c++) {
        if (control.read_columns_only && !corrected_slot(c)) continue;
        for (int i = 0; i < 6; i++) vardstrn[i] = 0.0;
        vardstrn[c] = 0.001 * dstrn[c] + control.axial_share * dstrn[0] + 1e-10;
        addtens2(1, dstrn, 1, vardstrn, dstrnpert);
        const double* plus = solve(dstrnpert, 1);
        if (!plus) return false;
        if (control.central) {
            addtens2(1, dstrn, -1, vardstrn, dstrnpert);
            const double* minus = solve(dstrnpert, 2);
            if (!minus) return false;
            for (int i = 0; i < 6; i++) C[i][c] = (plus[i] - minus[i]) / (2 * vardstrn[c]);
        } else {
            for (int i = 0; i < 6; i++) C[i][c] = (plus[i] - strs[i]) / vardstrn[c];
        }
    }
    return true;
}

}  // namespace

StressControl homogeneous_stress_control(double toltensiontest, int max_passes, bool central, bool read_columns_only)
{
    StressControl control;
    control.toltensiontest = toltensiontest;
    control.relax_every = 0;
    control.relax_message = "";
    control.max_passes = max_passes;
    control.axial_share = 1e-5;
    control.central = central;
    control.read_columns_only = read_columns_only;
    control.give_up = [](double, double) {
        return std::string("FATAL ERROR: Unusually high number of iterations in uni-(bi-)axial tensile test of "
                           "function evpnohog in homog\n");
    };
    return control;
}

const double* solve_until_success(const StepSolve& solve, const StepHalving& halve, const double* dstrn)
{
    const double* strs;
    while (!(strs = solve(dstrn, 0))) halve();
    return strs;
}

void stress_controlled_step(const StressControl& control, const StepSolve& solve, const StepHalving& halve,
                            double* dstrn)
{
    double toltensiontest = control.toltensiontest;
    double res = 1e6;
    Mat6 C;
    double corrstrn[6];
    for (int m = 0; res > toltensiontest; m++) {
        const double* strs = solve_until_success(solve, halve, dstrn);
        res = resuniax(strs);
        if (res > toltensiontest) {
            // The perturbed solves write their own records: strs stays valid.
            if (measure_tangent(control, solve, dstrn, strs, C)) {
                corruniax(strs, C, corrstrn);
                addtens2(1, dstrn, 1, corrstrn, dstrn);
            } else {
                halve();  // no usable tangent: retry the step shorter
            }
        }
        if (control.relax_every > 0 && (m + 1) % control.relax_every == 0) {
            toltensiontest *= 10;
            std::printf(control.relax_message, toltensiontest);
        }
        if (m > control.max_passes) fatal("%s", control.give_up(res, toltensiontest).c_str());
    }
}

void halve_step(double tn, double* dt, bool report_halved)
{
    const double before = *dt;
    *dt /= 2;
    std::printf("WARNING: Automatic adaptation of the time-step at tn=%g - dt=%g\n", tn, report_halved ? *dt : before);
    if (*dt < 1e-10 + tn / 1e6)
        fatal("FATAL ERROR: Cannot converge at tn=%g - Infinitely small time-step:%g\n", tn, *dt);
}
