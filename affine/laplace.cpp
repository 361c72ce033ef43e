// Collocation fit of interpolation family 1,
//   F(t) = lim1 + lim2 t + sum_k b_k (1 - exp(-s_k t)),
//   F*(s) = lim1 + lim2/s + sum_k b_k/(s/s_k + 1)   (Laplace-Carson transform),
// and its evaluation; every entry (a, b) of an m x n series is fitted on its own
// with the same collocation matrix.
#include "laplace.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "global.h"
#include "tensor/fatal.h"
#include "tensor/matrix.h"

namespace {

constexpr char unavailable[] =
    "Choice of the number corresponding to the interpolation function used in inverse_Laplace is unavailable";

// An N x N work matrix, zeroed, on the stack for the usual point counts: the
// fit runs twice in every evaluation of the homogenization iteration, which
// must not allocate.
struct SquareWork {
    static constexpr int stack_n = 32;
    double stack_values[stack_n * stack_n];
    double* stack_rows[stack_n];
    std::vector<double> heap_values;
    std::vector<double*> heap_rows;
    double** rows;
    explicit SquareWork(int N)
    {
        double* values = stack_values;
        rows = stack_rows;
        if (N > stack_n) {
            heap_values.resize(static_cast<size_t>(N) * N);
            heap_rows.resize(N);
            values = heap_values.data();
            rows = heap_rows.data();
        }
        for (int i = 0; i < N; i++) {
            rows[i] = values + static_cast<size_t>(i) * N;
            for (int j = 0; j < N; j++) rows[i][j] = 0.0;
        }
    }
    SquareWork(const SquareWork&) = delete;
    SquareWork& operator=(const SquareWork&) = delete;
};

void zero_series(double*** F, int count, int m, int n)
{
    for (int l = 0; l < count; l++)
        for (int a = 0; a < m; a++)
            for (int b = 0; b < n; b++) F[l][a][b] = 0.0;
}

}  // namespace

void inverse_Laplace(int m, int n, const double* const* const* Fs, const double* s, int numbercolloc,
                     const double* const* lim1Fs, const double* const* lim2Fs, int choice, double*** btau)
{
    if (choice != 1) fatal("\nFATAL ERROR\n%s\n\n", unavailable);
    const int N = numbercolloc;

    // A[j][k] = 1/(s_j/s_k + 1): the transform of 1 - exp(-s_k t) at s_j.
    SquareWork A(N), invA(N);
    for (int j = 0; j < N; j++)
        for (int k = 0; k < N; k++) A.rows[j][k] = 1 / (s[j] / s[k] + 1);
    int error = 0;
    inverse(A.rows, invA.rows, &error, N);
    if (error) fatal("Error occured in the inversion of A in inverse_Laplace\n");

    zero_series(btau, N, m, n);
    for (int a = 0; a < m; a++)
        for (int b = 0; b < n; b++)
            for (int j = 0; j < N; j++)
                for (int k = 0; k < N; k++) {
                    const double r_k = Fs[k][a][b] - lim1Fs[a][b] - lim2Fs[a][b] * (1 / s[k]);
                    btau[j][a][b] += r_k * invA.rows[j][k];
                }
}

void eval_temp(int m, int n, const double* const* const* btau, const double* s, int nbrtimes, const double* t,
               int choice, const double* const* lim1Fs, const double* const* lim2Fs, double*** Ft)
{
    zero_series(Ft, nbrtimes, m, n);
    if (choice != 1) fatal("%s", unavailable);
    for (int l = 0; l < nbrtimes; l++)
        for (int a = 0; a < m; a++)
            for (int b = 0; b < n; b++) {
                double sum = 0.0;
                for (int k = 0; k < nbrcolloc; k++) sum += (1 - std::exp(-s[k] * t[l])) * btau[k][a][b];
                Ft[l][a][b] = t[l] * lim2Fs[a][b] + (sum + lim1Fs[a][b]);
            }
}

void eval_Laplace(int m, int n, const double* const* const* btau, const double* s, int nbreval, const double* seval,
                  int choice, const double* const* lim1Fs, const double* const* lim2Fs, double*** Fs)
{
    zero_series(Fs, nbreval, m, n);
    if (choice != 1) fatal("%s", unavailable);
    for (int l = 0; l < nbreval; l++)
        for (int a = 0; a < m; a++)
            for (int b = 0; b < n; b++) {
                double sum = 0.0;
                for (int k = 0; k < nbrcolloc; k++) sum += (1 / (seval[l] / s[k] + 1)) * btau[k][a][b];
                Fs[l][a][b] = lim2Fs[a][b] / seval[l] + (sum + lim1Fs[a][b]);
            }
}
