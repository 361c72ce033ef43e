#include <cmath>
#include <cstring>

#include "global.h"
#include "loading/loading.h"
#include "tensor/fatal.h"
#include "tensor/isotropic.h"
#include "tensor/matrix.h"
#include "tensor/tensor.h"

namespace {
bool is(const char* word, const char* value) { return std::strcmp(word, value) == 0; }

enum class Control { uniaxial, biaxial, triaxial, creep_uniaxial, creep_triaxial, creep_shear, unsupported };

Control control_mode()
{
    const bool creep = is(history, "creep");
    if (is(load, "uniaxial_1")) return creep ? Control::creep_uniaxial : Control::uniaxial;
    if (is(load, "triaxial")) return creep ? Control::creep_triaxial : Control::triaxial;
    if (is(load, "biaxial1_2") && !creep) return Control::biaxial;
    if (is(load, "shear_12") && creep) return Control::creep_shear;
    return Control::unsupported;
}

// Cramer's rule: exact, and unlike elimination through C12 it needs no
// nonzero coupling term (an elastic tangent with nu = 0 has C12 = 0). A
// singular system gives no correction; the driver's pass limit then stops.
void solve2(double a11, double a12, double a21, double a22, double b1, double b2, double* x1, double* x2)
{
    const double det = a11 * a22 - a12 * a21;
    if (det == 0.0 || !std::isfinite(det)) {
        *x1 = *x2 = 0.0;
        return;
    }
    *x1 = (b1 * a22 - a12 * b2) / det;
    *x2 = (a11 * b2 - b1 * a21) / det;
}

// Determinant of the 3x3 matrix with these columns.
double det3(const double* col0, const double* col1, const double* col2)
{
    return col0[0] * (col1[1] * col2[2] - col2[1] * col1[2]) - col1[0] * (col0[1] * col2[2] - col2[1] * col0[2]) +
           col2[0] * (col0[1] * col1[2] - col1[1] * col0[2]);
}

// Rows and columns 0..2 of C times x = b, by Cramer's rule.
void solve3(const double* const* C, const double* b, double* x)
{
    double col[3][3];
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) col[j][i] = C[i][j];
    const double det = det3(col[0], col[1], col[2]);
    if (det == 0.0 || !std::isfinite(det)) {
        x[0] = x[1] = x[2] = 0.0;
        return;
    }
    x[0] = det3(b, col[1], col[2]) / det;
    x[1] = det3(col[0], b, col[2]) / det;
    x[2] = det3(col[0], col[1], b) / det;
}

double ratio_or_zero(double num, double den) { return den == 0.0 ? 0.0 : num / den; }
}  // namespace

double resuniax(const double* strs)
{
    const double* s = initstrs;
    switch (control_mode()) {
    case Control::uniaxial: return std::fabs(strs[1]) + std::fabs(strs[2]);
    case Control::biaxial: return std::fabs(strs[2]);
    case Control::triaxial: return 0.0;
    case Control::creep_uniaxial: return std::fabs(strs[0] - s[0]) + std::fabs(strs[1]) + std::fabs(strs[2]);
    case Control::creep_triaxial:
        return std::fabs(strs[0] - s[0]) + std::fabs(strs[1] - s[1]) + std::fabs(strs[2] - s[2]);
    case Control::creep_shear: return std::fabs(strs[3] - s[3]);
    case Control::unsupported: break;
    }
    fatal("FATAL ERROR: Bad choice of loading parameter - Program exited in function resuniax in ombrel\n");
}

void corruniax(const double* strs, const double* const* C, double* corrstrn)
{
    const double* s = initstrs;
    double d[6] = {0, 0, 0, 0, 0, 0};
    switch (control_mode()) {
    case Control::uniaxial:
        solve2(C[1][1], C[1][2], C[2][1], C[2][2], -strs[1], -strs[2], &d[1], &d[2]);
        break;
    case Control::biaxial: d[2] = ratio_or_zero(-strs[2], C[2][2]); break;
    case Control::triaxial: break;
    case Control::creep_uniaxial: {
        const double b[3] = {s[0] - strs[0], -strs[1], -strs[2]};
        solve3(C, b, d);
        break;
    }
    case Control::creep_triaxial: {
        const double b[3] = {s[0] - strs[0], s[1] - strs[1], s[2] - strs[2]};
        solve3(C, b, d);
        break;
    }
    case Control::creep_shear: d[3] = ratio_or_zero(-(strs[3] - s[3]), C[3][3]); break;
    case Control::unsupported:
        fatal("FATAL ERROR: Bad choice of loading parameter - Program exited in function corruniax in ombrel\n");
    }
    copyvect(d, corrstrn, 6);
}

bool corruniax_uses_column(int c)
{
    switch (control_mode()) {
    case Control::uniaxial: return c == 1 || c == 2;
    case Control::biaxial: return c == 2;
    case Control::triaxial: return false;
    case Control::creep_uniaxial:
    case Control::creep_triaxial: return c < 3;
    case Control::creep_shear: return c == 3;
    case Control::unsupported: break;
    }
    return true;
}

void computestrslinel(double young, double nu, const double* strn, double* strs)
{
    Mat6 C;
    compute_Hooke(young, nu, C);
    contraction42(C, strn, strs);
}

void computestrnlinel(double young, double nu, const double* strs, double* strn)
{
    Mat6 C, invC;
    compute_Hooke(young, nu, C);
    inverse_or_fatal(C, invC, "FATAL ERROR: Error occured in the inversion of C in computestrnlinel\n");
    contraction42(invC, strs, strn);
}

bool imposed_initial_state(double young, double nu, double* strn, double* strs)
{
    if (is(history, "relaxation")) {
        copyvect(initstrn, strn, 6);
        computestrslinel(young, nu, strn, strs);
        return true;
    }
    if (is(history, "creep")) {
        copyvect(initstrs, strs, 6);
        computestrnlinel(young, nu, strs, strn);
        return true;
    }
    return false;
}

bool strain_driven_loading()
{
    return (std::strcmp(load, "strain") == 0 || std::strcmp(load, "shear_12") == 0) &&
           std::strcmp(history, "creep") != 0;
}

bool stress_controlled_loading()
{
    return std::strcmp(load, "uniaxial_1") == 0 || std::strcmp(load, "biaxial1_2") == 0 ||
           std::strcmp(load, "triaxial") == 0 || std::strcmp(history, "creep") == 0;
}
