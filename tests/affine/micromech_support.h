// Small builders shared by the micromechanics tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

#include "global.h"
#include "matprop.h"
#include "micromech/micromech.h"
#include "tensor/isotropic.h"
#include "tensor/matrix.h"

inline void set_schemes(const char* model, const char* op)
{
    std::strcpy(homogmodel, model);
    std::strcpy(macroop, op);
}

// Isotropic stiffness from bulk and shear moduli.
inline Mat6 hooke_k_mu(double k, double mu)
{
    Mat6 C;
    compute_Hooke(9 * k * mu / (3 * k + mu), (3 * k - 2 * mu) / (2 * (3 * k + mu)), C);
    return C;
}

inline Mat6 hooke_E_nu(double E, double nu)
{
    Mat6 C;
    compute_Hooke(E, nu, C);
    return C;
}

inline double bulk_of(const double* const* C) { return (C[0][0] + 2 * C[0][1]) / 3; }
inline double shear_of(const double* const* C) { return C[3][3] / 2; }

inline MATPROP inclusions(double v, double ar, double phi = 0, double theta = 0, double psi = 0)
{
    MATPROP p{};
    p.v = v;
    p.ar = ar;
    p.orient[0] = phi;
    p.orient[1] = theta;
    p.orient[2] = psi;
    return p;
}

// Effective stiffness of the current scheme, through B_eps.
inline Mat6 effective_stiffness(const Mat6& C0, const Mat6& C1, const MATPROP& incl)
{
    Mat6 B_eps, Cmacro;
    const double zero[6] = {0, 0, 0, 0, 0, 0};
    double eigen[6];
    compute_strn_conc(C0, C1, &incl, B_eps);
    homog_tens_thel(C0, zero, C1, zero, incl.v, B_eps, Cmacro, eigen);
    return Cmacro;
}

inline Mat6 inverse_of(const Mat6& A)
{
    Mat6 work = A, Ainv;
    int error = 0;
    inverse(work, Ainv, &error, 6);
    return Ainv;
}

inline double max_abs_diff(const double* const* A, const double* const* B)
{
    double m = 0;
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) m = std::max(m, std::fabs(A[i][j] - B[i][j]));
    return m;
}
