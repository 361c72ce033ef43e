#include "homog.h"

#include <cstdio>
#include <cstring>

#include "constbox.h"
#include "global.h"
#include "loading/loading.h"
#include "prony.h"
#include "results.h"
#include "state.h"
#include "tensor/fatal.h"
#include "tensor/matrix.h"
#include "tensor/tensor.h"

// Homogeneous-material driver: one phase alone under the loading programme.
// The composite driver evphomog is in homog_composite.cpp.

namespace {
bool is(const char* word, const char* value) { return std::strcmp(word, value) == 0; }

enum class Law { ep, evp, vevp };

Law law_of(const MATPROP* mat)
{
    if (is(mat->behavior, "VEVP")) return Law::vevp;
    return mat->viscmodel != 0 ? Law::evp : Law::ep;
}

// One return mapping of the phase's law from the start state tn.
int update(Law law, const MATPROP* mat, const STATE* tn, double dt, const double* dstrn, double* strs, double* p,
           double* pstrn)
{
    if (law == Law::vevp) return constbox_vevp(mat, tn, dt, dstrn, strs, p, pstrn);
    if (law == Law::evp) return constbox_evp(mat, dt, tn->strs, tn->p, dstrn, strs, p, tn->pstrn, pstrn);
    return constbox_ep(mat, dt, tn->strs, tn->p, dstrn, strs, p, tn->pstrn, pstrn);
}

// Relaxation starts from the imposed strain, creep from the imposed stress,
// each with its Hooke counterpart; every other history from rest. Prony
// branches start loaded, or a relaxation would drop at once to the long-term
// stress instead of relaxing.
void initial_state(const MATPROP* mat, Law law, STATE* st)
{
    if (is(history, "relaxation")) {
        copyvect(initstrn, st->strn, 6);
        computestrslinel(mat->young, mat->nu, st->strn, st->strs);
    } else if (is(history, "creep")) {
        copyvect(initstrs, st->strs, 6);
        computestrnlinel(mat->young, mat->nu, st->strs, st->strn);
    } else {
        return;
    }
    if (law == Law::vevp) load_branches_instantly(mat, st->strn, st);
}

// After a failed update: halve the step and rebuild the trial increment. The
// step may not fall below a millionth of the time reached (plus 1e-10, which
// also ends the halving at tn = 0).
void halve_step(double tn, double nu, double* dt, double* dstrn)
{
    std::printf("WARNING: Automatic adaptation of the time-step at tn=%g - dt=%g\n", tn, *dt);
    *dt /= 2;
    if (*dt < 1e-10 + tn / 1e6)
        fatal("FATAL ERROR: Cannot converge at tn=%g - Infinitely small time-step:%g\n", tn, *dt);
    getdstrn(getstrnrate(tn), *dt, nu, dstrn);
}

struct Step {
    Law law;
    const MATPROP* mat;
    const STATE* tn;  // start of the step, read only
    STATE* tau;       // end of the step
    double t;         // time at the start of the step
    double dt;
    double dstrn[6];
};

void update_until_success(Step& s)
{
    while (!update(s.law, s.mat, s.tn, s.dt, s.dstrn, s.tau->strs, &s.tau->p, s.tau->pstrn))
        halve_step(s.t, s.mat->nu, &s.dt, s.dstrn);
}

// Stress change per unit change of each strain slot around the converged
// update: forward differences, central ones for the viscoelastic law.
// 0 when a perturbed update fails (its stress would be meaningless).
int measure_tangent(const Step& s, double** C)
{
    double vardstrn[6], dstrnpert[6], strspert1[6], strspert2[6], pstrnpert[6], ppert;
    for (int c = 0; c < 6; c++) {
        for (int i = 0; i < 6; i++) vardstrn[i] = 0.0;
        vardstrn[c] = 0.001 * s.dstrn[c] + 1e-5 * s.dstrn[0] + 1e-10;
        addtens2(1, s.dstrn, 1, vardstrn, dstrnpert);
        if (!update(s.law, s.mat, s.tn, s.dt, dstrnpert, strspert1, &ppert, pstrnpert)) return 0;
        if (s.law == Law::vevp) {
            addtens2(1, s.dstrn, -1, vardstrn, dstrnpert);
            if (!update(s.law, s.mat, s.tn, s.dt, dstrnpert, strspert2, &ppert, pstrnpert)) return 0;
            for (int i = 0; i < 6; i++) C[i][c] = (strspert1[i] - strspert2[i]) / (2 * vardstrn[c]);
        } else {
            for (int i = 0; i < 6; i++) C[i][c] = (strspert1[i] - s.tau->strs[i]) / vardstrn[c];
        }
    }
    return 1;
}

void strain_driven_step(Step& s) { update_until_success(s); }

// Newton passes on the increment until the prescribed stress components are
// met within 0.01 (absolute, stress unit of the input).
void stress_controlled_step(Step& s)
{
    constexpr double toltensiontest = 0.01;
    const int max_passes = s.law == Law::vevp ? 100 : 50;
    Mat6 C;
    double corrstrn[6];
    double res = 1e6;
    for (int m = 0; res > toltensiontest; m++) {
        update_until_success(s);
        res = resuniax(s.tau->strs);
        if (res > toltensiontest) {
            if (measure_tangent(s, C)) {
                corruniax(s.tau->strs, C, corrstrn);
                addtens2(1, s.dstrn, 1, corrstrn, s.dstrn);
            } else {
                halve_step(s.t, s.mat->nu, &s.dt, s.dstrn);
            }
        }
        if (m > max_passes)
            fatal("FATAL ERROR: Unusually high number of iterations in uni-(bi-)axial tensile test of function "
                  "evpnohog in homog\n");
    }
}

// Completes the end state (strain, Prony branches) and makes it the next
// start state.
void finish_step(const Step& s, STATE* tn)
{
    addtens2(1, tn->strn, 1, s.dstrn, s.tau->strn);
    advance_branch_stresses(s.mat, tn, s.dt, s.tau);
    copystate(s.tau, tn);
}

// Owners that also release on the way out of a fatal stop that unwinds.
struct OwnedState {
    STATE st;
    OwnedState() { mallocstate(&st); }
    ~OwnedState() { freestate(&st); }
    OwnedState(const OwnedState&) = delete;
    OwnedState& operator=(const OwnedState&) = delete;
};


}  // namespace

void evpnohomog(const MATPROP* matrprop, const char* output_file)
{
    const Law law = law_of(matrprop);
    OwnedState start, end;
    STATE& matrtn = start.st;
    STATE& matrtau = end.st;
    initial_state(matrprop, law, &matrtn);

    const ResultFile result(output_file, "w");
    FILE* out = result.f;
    std::fputs(header_phase_homogeneous, out);
    fprintres(out, 0.0, &matrtn);

    const bool by_strain = strain_driven_loading();
    if (!by_strain && !stress_controlled_loading()) fatal("Bad choice of load parameter in input file\n");

    Step s{law, matrprop, &matrtn, &matrtau, 0.0, 0.0, {}};
    for (double tn = 0.0; tf - 1e-10 > tn;) {
        s.t = tn;
        s.dt = getdt();
        getdstrn(getstrnrate(tn), s.dt, matrprop->nu, s.dstrn);
        if (by_strain)
            strain_driven_step(s);
        else
            stress_controlled_step(s);
        finish_step(s, &matrtn);
        fprintres(out, tn + s.dt, &matrtn);
        tn += s.dt;
    }
}
