#include "homog.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "constbox.h"
#include "global.h"
#include "loading/last_step.h"
#include "loading/loading.h"
#include "loading/owned_state.h"
#include "loading/stress_control.h"
#include "io/progress.h"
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
    if (imposed_initial_state(mat->young, mat->nu, st->strn, st->strs) && law == Law::vevp)
        load_branches_instantly(mat, st->strn, st);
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

// Slot 0 updates into the end state, slots 1 and 2 into scratch outputs.
struct Solve {
    Step& s;
    double strspert[2][6], pstrnpert[6], ppert;
    const double* operator()(const double* dstrn, int slot)
    {
        double* strs = slot == 0 ? s.tau->strs : strspert[slot - 1];
        double* p = slot == 0 ? &s.tau->p : &ppert;
        double* pstrn = slot == 0 ? s.tau->pstrn : pstrnpert;
        return update(s.law, s.mat, s.tn, s.dt, dstrn, strs, p, pstrn) ? strs : nullptr;
    }
};

// A failed update retries the step at half length with its nominal increment.
StepHalving halving(Step& s)
{
    return [&s] {
        halve_step(s.t, &s.dt, false);
        getdstrn(getstrnrate(s.t), s.dt, s.mat->nu, s.dstrn);
    };
}

void strain_driven_step(Step& s)
{
    Solve solve{s, {}, {}, 0};
    solve_until_success(std::ref(solve), halving(s), s.dstrn);
}

// Newton passes on the increment until the prescribed stress components are
// met within 0.01 (absolute, stress unit of the input); central differences
// for the viscoelastic law.
void stress_controlled_step(Step& s)
{
    const bool vevp = s.law == Law::vevp;
    const StressControl control = homogeneous_stress_control(0.01, vevp ? 100 : 50, vevp);
    Solve solve{s, {}, {}, 0};
    stress_controlled_step(control, std::ref(solve), halving(s), s.dstrn);
}

// Completes the end state (strain, Prony branches) and makes it the next
// start state.
void finish_step(const Step& s, STATE* tn)
{
    addtens2(1, tn->strn, 1, s.dstrn, s.tau->strn);
    advance_branch_stresses(s.mat, tn, s.dt, s.tau);
    copystate(s.tau, tn);
}

}  // namespace

void evpnohomog(const MATPROP* matrprop, const char* output_file)
{
    const Law law = law_of(matrprop);
    OwnedState start, end;
    STATE& matrtn = *start.get();
    STATE& matrtau = *end.get();
    initial_state(matrprop, law, &matrtn);

    const ResultFile result(output_file, "w");
    FILE* out = result.f;
    std::fputs(header_phase_homogeneous, out);
    fprintres(out, 0.0, &matrtn);

    const bool by_strain = strain_driven_loading();
    if (!by_strain && !stress_controlled_loading()) fatal("Bad choice of load parameter in input file\n");

    Step s{law, matrprop, &matrtn, &matrtau, 0.0, 0.0, {}};
    Progress progress;
    progress_start(&progress, output_file, tf);
    for (double tn = 0.0; loading_remains(tn, tf, getdt());) {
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
        progress_update(&progress, tn);
    }
    progress_end(&progress);
}
