// Composite driver of drevik: every step starts from the residual states of
// the phases and of the composite, solves the homogenization iteration for the
// macroscopic increment measured from the macroscopic residual state, and
// under stress control corrects that increment until the prescribed stress
// components are met.
#include <cmath>
#include <cstdio>
#include <string>

#include "global.h"
#include "homog.h"
#include "io/result_file.h"
#include "loading/loading.h"
#include "loading/stress_control.h"
#include "loops.h"
#include "micromech/initialstate_secant.h"
#include "residual.h"
#include "results.h"
#include "state.h"
#include "tensor/fatal.h"
#include "tensor/tensor.h"
#include "viscoelastic.h"

namespace {

// The records of one phase (or of the composite) the driver owns for the
// whole run: t0 initial, tn start of the step, res its residual state, tau
// end of the step, pert1 and pert2 the ends of the perturbed solves of the
// stress-control tangent.
template <class Record, void (*allocate)(Record*), void (*release)(Record*)>
struct Records {
    Record t0, tn, res, tau, pert1, pert2;
    Records()
    {
        for (Record* r : all()) allocate(r);
    }
    ~Records()
    {
        for (Record* r : all()) release(r);
    }
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    Record* end_of_step(int slot) { return slot == 0 ? &tau : slot == 1 ? &pert1 : &pert2; }

private:
    std::initializer_list<Record*> all() { return {&t0, &tn, &res, &tau, &pert1, &pert2}; }
};
using PhaseRecords = Records<STATE, mallocstate, freestate>;
using MacroRecords = Records<STATEMACRO, mallocstatemacro, freestatemacro>;

struct ResultFiles {
    std::string macro, mtx, icl;
};

// Opens the three files (mode "w" with their headers, or "a"), writes one
// line each and closes them.
void write_lines(const ResultFiles& files, const char* mode, double time, const MacroRecords& macro,
                 const PhaseRecords& matr, const PhaseRecords& incl, bool with_headers)
{
    {
        const ResultFile f(files.macro.c_str(), mode);
        if (with_headers) std::fputs(header_macro, f.f);
        fprintresmacro(f.f, time, &macro.tn, &macro.res);
    }
    {
        const ResultFile f(files.mtx.c_str(), mode);
        if (with_headers) std::fputs(header_phase_composite_matrix, f.f);
        fprintres(f.f, time, &matr.tn, &matr.res);
    }
    const ResultFile f(files.icl.c_str(), mode);
    if (with_headers) std::fputs(header_phase_composite_inclusions, f.f);
    fprintres(f.f, time, &incl.tn, &incl.res);
}

// A phase that starts from a prescribed state has its Prony branches loaded
// as by an instantaneous step from rest, or a relaxation would drop at once
// to the long-term stress.
void load_branches_instantly(const MATPROP* mat, STATE* st)
{
    double dstrn_ve[6];
    addtens2(1.0, st->strn, -1.0, st->pstrn, dstrn_ve);
    compute_Si(mat, st, 0.0, dstrn_ve, st->Si);
    compute_SigmaHj(mat, st, 0.0, dstrn_ve, st->Sigma_Hj);
}

// Branch stresses at the end of the step, from its viscoelastic strain increment.
void advance_branches(const MATPROP* mat, const STATE* tn, double dt, STATE* tau)
{
    double dstrnp[6], dstrnve[6], dstrnve_vol[6], dstrnve_dev[6];
    addtens2(1.0, tau->pstrn, -1.0, tn->pstrn, dstrnp);
    addtens2(1.0, tau->strn, -1.0, tn->strn, dstrnve);
    addtens2(1.0, dstrnve, -1.0, dstrnp, dstrnve);
    decomposition_dstrn_ve(dstrnve, dstrnve_vol, dstrnve_dev);
    compute_SigmaHj(mat, tn, dt, dstrnve_vol, tau->Sigma_Hj);
    compute_Si(mat, tn, dt, dstrnve_dev, tau->Si);
}

StressControl composite_stress_control(const double* const& strs)
{
    StressControl control;
    // Relative to the prescribed axial stress (the input's, read-only), with
    // a floor in the stress unit of the input.
    control.toltensiontest = 1e-10 + 1e-10 * std::fabs(initstrs[0]);
    control.relax_every = 40;
    control.relax_message =
        "\n WARNING: Tolerance of the uniaxial tension test modified - NEW toltensiontest: %g [Unit of stress as in "
        "input file]\n";
    control.max_passes = 200;
    control.axial_share = 1e-6;
    control.central = true;
    control.give_up = [&strs](double res, double toltensiontest) {
        char text[1024];
        std::snprintf(text, sizeof text,
                      "\n FATAL ERROR: Unusually high number of iterations in uni-(bi-)axial tensile test in function "
                      "evphomog in file homog \nExecution aborted at tau = %g \n Residu = %g; Tolerance = %g \nPart 1 "
                      "of residu - fabs(macrotau.strs[0]): %g \n Part 2 of residu - fabs(macrotau.strs[1]): %g \nPart "
                      "3 of residu - fabs(macrotau.strs[2]): %g \n\n",
                      0.0, res, toltensiontest, std::fabs(strs[0]), std::fabs(strs[1]), std::fabs(strs[2]));
        return std::string(text);
    };
    return control;
}

}  // namespace

void homog(const MATPROP* matrprop, const MATPROP* inclprop)
{
    PhaseRecords matr, incl;
    MacroRecords macro;
    IterationScratch scratch;

    // Nothing in the program writes these two; they are removed from the working folder only.
    std::remove("linear.res");
    std::remove("testF.res");

    copyvect(initstrn, macro.t0.strn, 6);
    copyvect(initstrs, macro.t0.strs, 6);
    initialstate(matrprop, inclprop, &macro.t0, &matr.t0, &incl.t0);
    load_branches_instantly(matrprop, &matr.t0);
    load_branches_instantly(inclprop, &incl.t0);
    copystate(&matr.t0, &matr.tn);
    copystate(&incl.t0, &incl.tn);
    copystatemacro(&macro.t0, &macro.tn);

    const std::string prefix = filenameprefix;
    const ResultFiles files{prefix + "_macro.res", prefix + "_inmtx.res", prefix + "_inicl.res"};
    write_lines(files, "w", 0.0, macro, matr, incl, true);

    const bool strain_control = strain_driven_loading();
    if (!strain_control && !stress_controlled_loading()) fatal("Bad choice of load parameter in input file\n");

    std::printf("[0]");
    std::fflush(stdout);
    double dt = getdt();
    double dstrnmacro[6], dstrnmacro_r[6], dstrnmacrotn_res[6];
    double olddstrn1_r[6] = {0, 0, 0, 0, 0, 0};
    double olddt = 1;
    for (double tn = dt; tf + 1e-10 > tn; tn += dt) {
        std::printf("[%g]", tn);
        std::fflush(stdout);
        dt = getdt();
        getdstrn(getstrnrate(tn), dt, matrprop->nu, dstrnmacro);
        // The reloading from the residual states must last as long as their
        // unloading, also after a halving (the residual states are kept).
        const double dt_unload = dt / dt_ratio;
        compute_residualstates(matrprop, inclprop, dt_unload, &matr.tn, &incl.tn, &macro.tn, &matr.res, &incl.res,
                               &macro.res);
        addtens2(1.0, macro.tn.strn, -1.0, macro.res.strn, dstrnmacrotn_res);
        addtens2(1.0, dstrnmacro, 1.0, dstrnmacrotn_res, dstrnmacro_r);

        const StepSolve solve = [&](const double* dstrn_r, int slot) -> const double* {
            STATEMACRO* macrotau = macro.end_of_step(slot);
            if (!computestrsmacro(inclprop, matrprop, tn, dt, dt_unload, computestrs, &macro.tn, &macro.res,
                                  macrotau, dstrn_r, olddstrn1_r, olddt, &incl.tn, &incl.res, incl.end_of_step(slot),
                                  &matr.tn, &matr.res, matr.end_of_step(slot), &scratch))
                return nullptr;
            return macrotau->strs;
        };
        const StepHalving halve = [&] {
            halve_step(tn, &dt, true);
            getdstrn(getstrnrate(tn), dt, matrprop->nu, dstrnmacro);
            addtens2(1.0, dstrnmacro, 1.0, dstrnmacrotn_res, dstrnmacro_r);
        };
        if (strain_control)
            solve_until_success(solve, halve, dstrnmacro_r);
        else
            stress_controlled_step(composite_stress_control(macro.tau.strs), solve, halve, dstrnmacro_r);

        advance_branches(matrprop, &matr.tn, dt, &matr.tau);
        advance_branches(inclprop, &incl.tn, dt, &incl.tau);
        addtens2(1.0, incl.tau.strn, -1.0, incl.res.strn, olddstrn1_r);
        olddt = dt;
        copystate(&matr.tau, &matr.tn);
        copystate(&incl.tau, &incl.tn);
        copystatemacro(&macro.tau, &macro.tn);
        write_lines(files, "a", tn, macro, matr, incl, false);
    }
}
