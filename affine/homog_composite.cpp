// Composite driver of halvorn: the affine homogenization step by step.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "collocation.h"
#include "global.h"
#include "homog.h"
#include "loading/loading.h"
#include "loops.h"
#include "micromech/initialstate_affine.h"
#include "prony.h"
#include "results.h"
#include "state.h"
#include "tensor/fatal.h"
#include "tensor/matrix.h"
#include "tensor/tensor.h"

namespace {

bool is(const char* word, const char* value) { return std::strcmp(word, value) == 0; }

struct PhaseStates {
    STATE t0, tn, tau, pert;
};

void malloc_phase(PhaseStates* p)
{
    mallocstate(&p->t0);
    mallocstate(&p->tn);
    mallocstate(&p->tau);
    mallocstate(&p->pert);
}

void free_phase(PhaseStates* p)
{
    freestate(&p->t0);
    freestate(&p->tn);
    freestate(&p->tau);
    freestate(&p->pert);
}

struct ResultFiles {
    std::string macro, mtx, icl;
};

void append_lines(const ResultFiles& files, const char* mode, double time, const STATEMACRO* macro,
                  const STATE* matr, const STATE* incl, bool with_headers)
{
    FILE* f = open_result_file(files.macro.c_str(), mode);
    if (with_headers) std::fputs(header_macro, f);
    fprintresmacro(f, time, macro);
    std::fclose(f);
    f = open_result_file(files.mtx.c_str(), mode);
    if (with_headers) std::fputs(header_phase_composite, f);
    fprintres(f, time, matr);
    std::fclose(f);
    f = open_result_file(files.icl.c_str(), mode);
    if (with_headers) std::fputs(header_phase_composite, f);
    fprintres(f, time, incl);
    std::fclose(f);
}

void warn_if_rate_independent(const MATPROP* mat, const char* name)
{
    if (!is(mat->behavior, "VEVP") && mat->viscmodel == 0)
        std::printf("WARNING: the %s phase is elasto-plastic, but the affine scheme needs a viscoplastic law: the "
                    "run will stop if that phase yields\n",
                    name);
}

// C += (dS - C dE) dE^T / (dE . dE): the secant condition C dE = dS with
// the least change to C.
void broyden_update(const double* E, const double* E_before, const double* S, const double* S_before, double** C)
{
    double dE[6], dS[6], CdE[6];
    addtens2(1.0, E, -1.0, E_before, dE);
    addtens2(1.0, S, -1.0, S_before, dS);
    const double dEdE = contraction22(dE, dE);
    if (!(dEdE > 0)) return;
    contraction42(C, dE, CdE);
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) C[i][j] += (dS[i] - CdE[i]) * dE[j] / dEdE;
}

}  // namespace

void evphomog(const MATPROP* matrprop, const MATPROP* inclprop)
{
    PhaseStates matr, incl;
    malloc_phase(&matr);
    malloc_phase(&incl);
    STATEMACRO macrot0, macrotn, macrotau, macropert;
    mallocstatemacro(&macrot0);
    mallocstatemacro(&macrotn);
    mallocstatemacro(&macrotau);
    mallocstatemacro(&macropert);
    Mat6 lim1H, C;
    double*** lim;
    mallocmatrix3D(&lim, 8, 6, 6);
    double dstrnmacro[6], vardstrnmacro[6], dstrnmacropert[6], corrstrnmacro[6];
    double olddstrn1[6] = {0, 0, 0, 0, 0, 0};
    double olddt = 1;

    // Nothing in the program writes these two; they are removed from the working folder only.
    std::remove("linear.res");
    std::remove("testF.res");

    copyvect(initstrn, macrot0.strn, 6);
    copyvect(initstrs, macrot0.strs, 6);
    initialstate(matrprop, inclprop, &macrot0, &matr.t0, &incl.t0, lim1H, lim);
    // A viscoelastic phase starting from a prescribed state has its branches
    // loaded by that instantaneous step, or a relaxation would drop at once.
    if (is(matrprop->behavior, "VEVP")) load_branches_instantly(matrprop, matr.t0.strn, &matr.t0);
    if (is(inclprop->behavior, "VEVP")) load_branches_instantly(inclprop, incl.t0.strn, &incl.t0);
    copystate(&matr.t0, &matr.tn);
    copystate(&incl.t0, &incl.tn);
    copystatemacro(&macrot0, &macrotn);

    const std::string prefix = filenameprefix;
    const ResultFiles files{prefix + "_macro.res", prefix + "_inmtx.res", prefix + "_inicl.res"};
    append_lines(files, "w", 0.0, &macrotn, &matr.tn, &incl.tn, true);

    const bool strain_control = strain_driven_loading();
    if (!strain_control && !stress_controlled_loading()) fatal("Bad choice of load parameter in input file\n");
    warn_if_rate_independent(matrprop, "matrix");
    warn_if_rate_independent(inclprop, "inclusion");
    check_collocation();

    double tn = 0, dt = 0;
    // Stress control: the tangent C of the macroscopic stress with respect to
    // the increment, and the pass before the current one within the step.
    bool tangent_known = false, have_previous = false;
    double previous_increment[6], previous_strs[6], previous_res = 0;
    auto nominal_increment = [&] { getdstrn(getstrnrate(tn), dt, matrprop->nu, dstrnmacro); };
    // A failed update retries the step at half length, down to 1e-10 + tn/1e6
    // (the floor also holds at tn = 0, where halving could otherwise go on forever).
    auto halve_step = [&] {
        dt = dt / 2;
        std::printf("WARNING: Automatic adaptation of the time-step at tn=%g - dt=%g\n", tn, dt);
        if (1e-10 + tn / 1000000 > dt) fatal("FATAL ERROR: Cannot converge at tn=%g - Infinitely small time-step:%g\n", tn, dt);
        nominal_increment();
        have_previous = false;
    };
    // first_guess, over first_dt, scaled to the step: the inclusion increment
    // the iteration starts from.
    auto solve = [&](const double* increment, const double* first_guess, double first_dt, STATEMACRO* mtau,
                     STATE* itau, STATE* mattau) {
        return computestrsmacro(inclprop, matrprop, tn, dt, computestrs, &macrot0, &macrotn, mtau, increment,
                                first_guess, first_dt, &incl.t0, &matr.t0, lim, lim1H, &incl.tn, itau, &matr.tn,
                                mattau);
    };

    // The columns of C that the correction reads, by forward differences of
    // perturbed solves that start from the inclusion increment just found.
    auto measure_tangent = [&](const double* first_guess, double first_dt) {
        for (int c = 0; c < 6; c++) {
            if (!corruniax_uses_column(c)) continue;
            for (int i = 0; i < 6; i++) vardstrnmacro[i] = 0.0;
            vardstrnmacro[c] = 0.001 * dstrnmacro[c] + 1e-6 * dstrnmacro[0] + 1e-10;
            addtens2(1.0, dstrnmacro, 1.0, vardstrnmacro, dstrnmacropert);
            if (!solve(dstrnmacropert, first_guess, first_dt, &macropert, &incl.pert, &matr.pert)) return false;
            for (int i = 0; i < 6; i++) C[i][c] = (macropert.strs[i] - macrotau.strs[i]) / vardstrnmacro[c];
        }
        return true;
    };

    while (tn < tf - 1e-10) {
        dt = getdt();
        nominal_increment();
        std::printf(strain_control ? "[%g] " : "[%g]", tn + dt);
        std::fflush(stdout);

        if (strain_control) {
            while (!solve(dstrnmacro, olddstrn1, olddt, &macrotau, &incl.tau, &matr.tau)) halve_step();
        } else {
            double res = 1000000;
            double toltensiontest = 1e-10 + 1e-8 * std::fabs(macrotau.strs[0]);
            // Each pass, and its perturbed solves, start from the inclusion
            // increment last found in this step (the last step's at first).
            double guess[6], guess_dt = olddt;
            copyvect(olddstrn1, guess, 6);
            have_previous = false;
            for (int m = 0; res > toltensiontest; m++) {
                while (!solve(dstrnmacro, guess, guess_dt, &macrotau, &incl.tau, &matr.tau)) halve_step();
                res = resuniax(macrotau.strs);
                if (res > toltensiontest) {
                    addtens2(1.0, incl.tau.strn, -1.0, incl.tn.strn, guess);
                    guess_dt = dt;
                    // The tangent is measured when none is known or a pass
                    // failed to halve the residual; otherwise the last one is
                    // carried on, from the previous step or by Broyden's update
                    // C += (dS - C dE) dE^T / (dE . dE) between passes.
                    bool tangent_ok = true;
                    if (have_previous && res <= 0.5 * previous_res)
                        broyden_update(dstrnmacro, previous_increment, macrotau.strs, previous_strs, C);
                    else if (!tangent_known || have_previous)
                        tangent_ok = measure_tangent(guess, guess_dt);
                    tangent_known = tangent_ok;
                    if (tangent_ok) {
                        copyvect(dstrnmacro, previous_increment, 6);
                        copyvect(macrotau.strs, previous_strs, 6);
                        previous_res = res;
                        have_previous = true;
                        corruniax(macrotau.strs, C, corrstrnmacro);
                        addtens2(1.0, dstrnmacro, 1.0, corrstrnmacro, dstrnmacro);
                    } else {
                        halve_step();  // no usable tangent: retry the step shorter
                    }
                }
                if ((m + 1) % 30 == 0) {
                    toltensiontest *= 10;
                    std::printf("\n WARNING: Tolerance of the uniaxial tension test modified - NEW toltensiontest: %g "
                                "[Unit of stress as in input file]\n",
                                toltensiontest);
                }
                if (m > 300)
                    fatal("\nFATAL ERROR: Unusually high number of iterations in uni-(bi-)axial tensile test in function "
                          "evphomog in file homog \n Execution aborted at tau = %g \n Residu = %g; Tolerance = %g \n Part 1 "
                          "of residu - fabs(macrotau.strs[0]): %g \n Part 2 of residu - fabs(macrotau.strs[1]): %g \n Part "
                          "3 of residu - fabs(macrotau.strs[2]): %g \n\n",
                          tn + dt, res, toltensiontest, std::fabs(macrotau.strs[0]), std::fabs(macrotau.strs[1]),
                          std::fabs(macrotau.strs[2]));
            }
        }

        advance_branch_stresses(matrprop, &matr.tn, dt, &matr.tau);
        advance_branch_stresses(inclprop, &incl.tn, dt, &incl.tau);
        addtens2(1.0, incl.tau.strn, -1.0, incl.tn.strn, olddstrn1);
        olddt = dt;
        copystate(&matr.tau, &matr.tn);
        copystate(&incl.tau, &incl.tn);
        copystatemacro(&macrotau, &macrotn);
        append_lines(files, "a", tn + dt, &macrotn, &matr.tn, &incl.tn, false);
        tn = tn + dt;
    }

    free_phase(&matr);
    free_phase(&incl);
    freestatemacro(&macrot0);
    freestatemacro(&macrotn);
    freestatemacro(&macrotau);
    freestatemacro(&macropert);
    freematrix3D(lim, 8, 6);
}
