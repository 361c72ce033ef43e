// The sphere cell of the full-field solver's tests and benchmark: one step
// from a uniform first guess, the apparent moduli of a centred ball of voxels,
// and the closed forms they are judged by.
#pragma once

#include "fullfield/solver.h"
#include "tests/fullfield/cell_laws.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

struct SolverDeleter {
    void operator()(FieldSolver* s) const { destroy_solver(s); }
};
using SolverPtr = std::unique_ptr<FieldSolver, SolverDeleter>;

inline MeanControl make_control(const double* dstrn, const bool* held, const double* target)
{
    MeanControl c;
    for (int i = 0; i < 6; i++) {
        c.dstrn[i] = dstrn[i];
        c.held[i] = held[i];
        c.target[i] = target[i];
    }
    return c;
}

// Uniaxial tension: e along 11, 22 and 33 held at zero.
inline MeanControl uniaxial_control(double e)
{
    const double dstrn[6] = {e, 0, 0, 0, 0, 0};
    const bool held[6] = {false, true, true, false, false, false};
    const double target[6] = {0, 0, 0, 0, 0, 0};
    return make_control(dstrn, held, target);
}

// One step from a uniform first guess with the prescribed mean.
inline StepReport solve_uniform_guess(const int n[3], const SolverOptions& options, CellLaw& law,
                               const MeanControl& control, std::vector<double>& dstrn, std::vector<double>& strs)
{
    const long nvox = law.nvox();
    dstrn.assign(6 * nvox, 0.0);
    strs.assign(6 * nvox, 0.0);
    for (int c = 0; c < 6; c++)
        if (!control.held[c]) std::fill(dstrn.begin() + c * nvox, dstrn.begin() + (c + 1) * nvox, control.dstrn[c]);
    SolverPtr solver(create_solver(n, options));
    if (!solver) return StepReport();
    return solve_step(solver.get(), law.law(), control, dstrn.data(), strs.data());
}

inline void mean_of(const std::vector<double>& field, long nvox, double* mean)
{
    for (int c = 0; c < 6; c++) {
        double s = 0;
        for (long v = 0; v < nvox; v++) s += field[c * nvox + v];
        mean[c] = s / nvox;
    }
}

// Hashin-Shtrikman bounds and Mori-Tanaka of isotropic spheres (phase i, stiffer)
// in a matrix (phase m), fraction f of spheres, in closed form.
struct Moduli {
    double bulk, shear;
};

inline Moduli hs_bound(const IsotropicPhase& ref, const IsotropicPhase& other, double f_other)
{
    const double f_ref = 1 - f_other;
    const double k = ref.bulk, g = ref.shear;
    return {k + f_other / (1 / (other.bulk - k) + 3 * f_ref / (3 * k + 4 * g)),
            g + f_other / (1 / (other.shear - g) + 6 * f_ref * (k + 2 * g) / (5 * g * (3 * k + 4 * g)))};
}

inline Moduli mori_tanaka(const IsotropicPhase& m, const IsotropicPhase& i, double f)
{
    const double km = m.bulk, gm = m.shear;
    const double zeta = gm * (9 * km + 8 * gm) / (6 * (km + 2 * gm));
    return {km + f * (i.bulk - km) * (3 * km + 4 * gm) / (3 * km + 4 * gm + 3 * (1 - f) * (i.bulk - km)),
            gm + f * (i.shear - gm) / (1 + (1 - f) * (i.shear - gm) / (gm + zeta))};
}

struct SphereModuli {
    double fraction, bulk, shear_cube, shear_diagonal;
    bool converged;
};

// A centred ball of sphere voxels (a fifth of the cell) in the matrix, its
// apparent moduli from three strain-controlled steps: hydrostatic, 11 - 22
// and 12 shears (the cell has cubic symmetry, so its two shear moduli differ).
inline SphereModuli sphere_cell_moduli(int size, const IsotropicPhase& matrix, const IsotropicPhase& sphere,
                                       int threads)
{
    const int n[3] = {size, size, size};
    const double radius = std::cbrt(0.2 * 3 / (4 * M_PI));
    CellLaw law({matrix, sphere}, spheres_cell(n, {0.5, 0.5, 0.5}, radius));
    law.threads = threads;
    SphereModuli out;
    out.converged = true;
    long inside = 0;
    for (int ph : law.phase) inside += ph;
    out.fraction = static_cast<double>(inside) / law.nvox();
    SolverOptions options;
    options.threads = threads;
    const bool none[6] = {false, false, false, false, false, false};
    const double zero[6] = {0, 0, 0, 0, 0, 0};
    const double load[3][6] = {{1e-3, 1e-3, 1e-3, 0, 0, 0}, {1e-3, -1e-3, 0, 0, 0, 0}, {0, 0, 0, 1e-3, 0, 0}};
    double s[3][6];
    for (int l = 0; l < 3; l++) {
        std::vector<double> field, strs;
        const StepReport report = solve_uniform_guess(n, options, law, make_control(load[l], none, zero), field, strs);
        out.converged = out.converged && report.converged;
        mean_of(strs, law.nvox(), s[l]);
    }
    out.bulk = (s[0][0] + s[0][1] + s[0][2]) / 9e-3;
    out.shear_diagonal = (s[1][0] - s[1][1]) / 4e-3;
    out.shear_cube = s[2][3] / 2e-3;
    return out;
}

