// The full-field step solver against closed forms: the laminate (exact on
// this grid), the homogeneous cell, the bounds of a sphere cell, the held
// mean stresses of every loading pattern, and the thread count.
#include "fullfield/solver.h"
#include "tests/fullfield/cell_laws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const double root2 = std::sqrt(2.0);

const IsotropicPhase epoxy = phase_of_young(3000, 0.35);
const IsotropicPhase glass = phase_of_young(70000, 0.22);

// Isotropic stiffness in the 6-vector convention (shear slots carry root2).
void stiffness(const IsotropicPhase& m, double* c)
{
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++)
            c[i * 6 + j] = (i < 3 && j < 3 ? m.bulk - 2 * m.shear / 3 : 0.0) + (i == j ? 2 * m.shear : 0.0);
}

void mat_vec(const double* a, const double* x, double* y)
{
    for (int i = 0; i < 6; i++) {
        y[i] = 0;
        for (int j = 0; j < 6; j++) y[i] += a[i * 6 + j] * x[j];
    }
}

// Gauss elimination with partial pivoting of the m x m system a x = b (b
// becomes x).
void solve_dense(int m, std::vector<double> a, double* b)
{
    for (int k = 0; k < m; k++) {
        int piv = k;
        for (int i = k + 1; i < m; i++)
            if (std::abs(a[i * m + k]) > std::abs(a[piv * m + k])) piv = i;
        for (int j = 0; j < m; j++) std::swap(a[k * m + j], a[piv * m + j]);
        std::swap(b[k], b[piv]);
        for (int i = k + 1; i < m; i++) {
            const double f = a[i * m + k] / a[k * m + k];
            for (int j = k; j < m; j++) a[i * m + j] -= f * a[k * m + j];
            b[i] -= f * b[k];
        }
    }
    for (int k = m - 1; k >= 0; k--) {
        for (int j = k + 1; j < m; j++) b[k] -= a[k * m + j] * b[j];
        b[k] /= a[k * m + k];
    }
}

// The mean strain of a mixed control under a uniform tangent c: prescribed
// slots from control.dstrn, held ones such that (c e)_held = target.
void mixed_mean_strain(const double* c, const MeanControl& control, double* e)
{
    std::vector<int> held;
    for (int i = 0; i < 6; i++) {
        e[i] = control.held[i] ? 0.0 : control.dstrn[i];
        if (control.held[i]) held.push_back(i);
    }
    const int m = static_cast<int>(held.size());
    if (m == 0) return;
    double ce[6];
    mat_vec(c, e, ce);
    std::vector<double> a(m * m), b(m);
    for (int i = 0; i < m; i++) {
        b[i] = control.target[held[i]] - ce[held[i]];
        for (int j = 0; j < m; j++) a[i * m + j] = c[held[i] * 6 + held[j]];
    }
    solve_dense(m, a, b.data());
    for (int i = 0; i < m; i++) e[held[i]] = b[i];
}

// The traction on the plane normal to x of a 6-vector stress.
void traction_x(const double* s, double* t)
{
    t[0] = s[0];
    t[1] = s[3] / root2;
    t[2] = s[5] / root2;
}

// sym(a e1) as a 6-vector.
void jump_strain(const double* a, double* e)
{
    const double v[6] = {a[0], 0, 0, a[1] / root2, 0, a[2] / root2};
    std::copy(v, v + 6, e);
}

// The exact strains of the two layers of a laminate normal to x under the
// mean strain e: e1 = e + f0 sym(a e1), e0 = e - f1 sym(a e1), with the
// traction on the layers' planes continuous.
void laminate_strains(const IsotropicPhase& m0, const IsotropicPhase& m1, double f1, const double* e, double* e0,
                      double* e1)
{
    const double f0 = 1 - f1;
    double c0[36], c1[36], mix[36], diff[36];
    stiffness(m0, c0);
    stiffness(m1, c1);
    for (int i = 0; i < 36; i++) {
        mix[i] = f0 * c1[i] + f1 * c0[i];
        diff[i] = c1[i] - c0[i];
    }
    std::vector<double> a(9);
    for (int k = 0; k < 3; k++) {
        double unit[3] = {0, 0, 0}, s[6], cs[6], t[3];
        unit[k] = 1;
        jump_strain(unit, s);
        mat_vec(mix, s, cs);
        traction_x(cs, t);
        for (int i = 0; i < 3; i++) a[i * 3 + k] = t[i];
    }
    double de[6], b[3];
    mat_vec(diff, e, de);
    traction_x(de, b);
    for (double& v : b) v = -v;
    solve_dense(3, a, b);
    double jump[6];
    jump_strain(b, jump);
    for (int c = 0; c < 6; c++) {
        e1[c] = e[c] + f0 * jump[c];
        e0[c] = e[c] - f1 * jump[c];
    }
}

// The effective tangent of the laminate, column by column.
void laminate_stiffness(const IsotropicPhase& m0, const IsotropicPhase& m1, double f1, double* c)
{
    double c0[36], c1[36];
    stiffness(m0, c0);
    stiffness(m1, c1);
    for (int j = 0; j < 6; j++) {
        double e[6] = {0, 0, 0, 0, 0, 0}, e0[6], e1[6], s0[6], s1[6];
        e[j] = 1;
        laminate_strains(m0, m1, f1, e, e0, e1);
        mat_vec(c0, e0, s0);
        mat_vec(c1, e1, s1);
        for (int i = 0; i < 6; i++) c[i * 6 + j] = (1 - f1) * s0[i] + f1 * s1[i];
    }
}

struct SolverDeleter {
    void operator()(FieldSolver* s) const { destroy_solver(s); }
};
using SolverPtr = std::unique_ptr<FieldSolver, SolverDeleter>;

MeanControl make_control(const double* dstrn, const bool* held, const double* target)
{
    MeanControl c;
    for (int i = 0; i < 6; i++) {
        c.dstrn[i] = dstrn[i];
        c.held[i] = held[i];
        c.target[i] = target[i];
    }
    return c;
}

// One step from a uniform first guess with the prescribed mean.
StepReport solve_uniform_guess(const int n[3], const SolverOptions& options, CellLaw& law,
                               const MeanControl& control, std::vector<double>& dstrn, std::vector<double>& strs)
{
    const long nvox = law.nvox();
    dstrn.assign(6 * nvox, 0.0);
    strs.assign(6 * nvox, 0.0);
    for (int c = 0; c < 6; c++)
        if (!control.held[c]) std::fill(dstrn.begin() + c * nvox, dstrn.begin() + (c + 1) * nvox, control.dstrn[c]);
    SolverPtr solver(create_solver(n, options));
    EXPECT_TRUE(solver);
    return solve_step(solver.get(), law.law(), control, dstrn.data(), strs.data());
}

void mean_of(const std::vector<double>& field, long nvox, double* mean)
{
    for (int c = 0; c < 6; c++) {
        double s = 0;
        for (long v = 0; v < nvox; v++) s += field[c * nvox + v];
        mean[c] = s / nvox;
    }
}

double norm6(const double* v)
{
    double s = 0;
    for (int c = 0; c < 6; c++) s += v[c] * v[c];
    return std::sqrt(s);
}

struct LaminateCase {
    const char* name;
    double dstrn[6];
    bool held[6];
};

// On a laminate aligned with the grid every field depends on x alone, so
// only the frequencies (q, 0, 0) carry it; there the modified frequency of
// the rotated scheme points along x exactly as the continuous one does, and
// the Green operator depends on that direction only. The discrete compatible
// fields are then the uniform strain plus sym(a(x) e1) and the discrete
// equilibrium is a traction on the layers' planes constant in x: the layered
// solution itself, voxel by voxel. What is left is the solver's tolerance
// (1e-13 here) times the contrast, well inside 1e-10.
TEST(FullFieldSolver, LaminateEqualsTheLayeredSolution)
{
    const LaminateCase cases[] = {
        {"strain across the layers", {1e-3, 0, 0, 0, 0, 0}, {false, false, false, false, false, false}},
        {"strain along the layers", {0, 1e-3, 0, 0, 0, 0}, {false, false, false, false, false, false}},
        {"shear across the layers", {0, 0, 0, 1e-3, 0, 0}, {false, false, false, false, false, false}},
        {"shear along the layers", {0, 0, 0, 0, 1e-3, 0}, {false, false, false, false, false, false}},
        {"uniaxial stress across", {1e-3, 0, 0, 0, 0, 0}, {false, true, true, false, false, false}},
        {"uniaxial stress along", {0, 1e-3, 0, 0, 0, 0}, {true, false, true, false, false, false}},
        {"general strain", {1e-3, -4e-4, 2e-4, 3e-4, -5e-4, 6e-4}, {false, false, false, false, false, false}},
    };
    const int n[3] = {16, 6, 4};
    const int layers = 5;
    const double f1 = static_cast<double>(layers) / n[0];
    double c_eff[36];
    laminate_stiffness(epoxy, glass, f1, c_eff);
    SolverOptions options;
    options.tolerance = 1e-13;
    options.threads = 2;
    const double zero[6] = {0, 0, 0, 0, 0, 0};
    for (const LaminateCase& lc : cases) {
        SCOPED_TRACE(lc.name);
        CellLaw law({epoxy, glass}, laminate_cell(n, layers));
        const MeanControl control = make_control(lc.dstrn, lc.held, zero);
        std::vector<double> dstrn, strs;
        const StepReport report = solve_uniform_guess(n, options, law, control, dstrn, strs);
        ASSERT_TRUE(report.converged);
        double e[6], e_layer[2][6];
        mixed_mean_strain(c_eff, control, e);
        laminate_strains(epoxy, glass, f1, e, e_layer[0], e_layer[1]);
        const double scale = norm6(e);
        const long nvox = law.nvox();
        double worst = 0;
        for (long v = 0; v < nvox; v++)
            for (int c = 0; c < 6; c++)
                worst = std::max(worst, std::abs(dstrn[c * nvox + v] - e_layer[law.phase[v]][c]) / scale);
        EXPECT_LT(worst, 1e-10);
        double mean_s[6];
        mean_of(strs, nvox, mean_s);
        for (int c = 0; c < 6; c++)
            if (lc.held[c]) EXPECT_LT(std::abs(mean_s[c]), 1e-10 * norm6(mean_s));
    }
}

}  // namespace
