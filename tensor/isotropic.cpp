#include "tensor/isotropic.h"

#include <cmath>
#include <cstdio>

#include "tensor/fatal.h"
#include "tensor/tensor.h"

void compute_Hooke(double E, double nu, double** C)
{
    if (nu == 0.5) fatal("nu = 0.5, Impossible to compute lambda\n");
    const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
    const double mu = E / (2 * (1 + nu));
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) C[i][j] = 0.0;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) C[i][j] = lambda;
    for (int i = 0; i < 6; i++) C[i][i] += 2 * mu;
}

double trace(const double* tens2) { return tens2[0] + tens2[1] + tens2[2]; }

void dev(const double* tens2, double* dev_tens2)
{
    const double tr3 = trace(tens2) / 3;
    for (int i = 0; i < 3; i++) dev_tens2[i] = tens2[i] - tr3;
    for (int i = 3; i < 6; i++) dev_tens2[i] = tens2[i];
}

double vonmises(const double* s)
{
    const double s12 = s[3] / root2, s23 = s[4] / root2, s13 = s[5] / root2;
    const double normal = (s[0] - s[1]) * (s[0] - s[1]) + (s[1] - s[2]) * (s[1] - s[2]) +
                          (s[2] - s[0]) * (s[2] - s[0]);
    return std::sqrt(0.5 * normal + 3 * (s12 * s12 + s23 * s23 + s13 * s13));
}

double eqstrn(const double* e)
{
    const double e12 = e[3] / root2, e23 = e[4] / root2, e13 = e[5] / root2;
    const double normal = (e[0] - e[1]) * (e[0] - e[1]) + (e[1] - e[2]) * (e[1] - e[2]) +
                          (e[2] - e[0]) * (e[2] - e[0]);
    return std::sqrt(2.0 / 9.0 * normal + 4.0 / 3.0 * (e12 * e12 + e23 * e23 + e13 * e13));
}

int isisotropic(const double* const* A)
{
    constexpr double tol = 0.01;
    const double lambda = A[0][1];
    const double mu2 = A[3][3];
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            const double expected_normal = (i == j) ? lambda + mu2 : lambda;
            const double expected_shear = (i == j) ? mu2 : 0.0;
            if (std::fabs(A[i][j] - expected_normal) > tol) return 0;
            if (std::fabs(A[i + 3][j + 3] - expected_shear) > tol) return 0;
            if (std::fabs(A[i + 3][j]) > tol || std::fabs(A[i][j + 3]) > tol) return 0;
        }
    }
    return 1;
}

void extractiso(const double* const* tensani, double** tensiso)
{
    double partvol = 0.0;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) partvol += tensani[i][j];
    partvol /= 3;
    double diagonal = 0.0;
    for (int i = 0; i < 6; i++) diagonal += tensani[i][i];
    const double partdev = diagonal - partvol;

    // partvol I_vol + (partdev / 5) I_dev, written after all reads (tensiso may be tensani)
    const double mu2 = 0.2 * partdev;
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) tensiso[i][j] = 0.0;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) tensiso[i][j] = (partvol - mu2) / 3;
    for (int i = 0; i < 6; i++) tensiso[i][i] += mu2;
}
