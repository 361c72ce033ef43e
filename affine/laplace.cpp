// Collocation fit of interpolation family 1,
//   F(t) = lim1 + lim2 t + sum_k b_k (1 - exp(-s_k t)),
//   F*(s) = lim1 + lim2/s + sum_k b_k/(s/s_k + 1)   (Laplace-Carson transform),
// and its evaluation; every entry (a, b) of an m x n series is fitted on its own
// with the same collocation matrix.
#include "laplace.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "global.h"
#include "tensor/fatal.h"
#include "tensor/matrix.h"

namespace {

constexpr char unavailable[] =
    "Choice of the number corresponding to the interpolation function used in inverse_Laplace is unavailable";

// The inverse of the collocation matrix A[j][k] = 1/(s_j/s_k + 1) (the
// transform of 1 - exp(-s_k t) at s_j) for the last set of points. It depends
// on the points alone and a run keeps one set, so it is factorized once per
// run instead of twice in every evaluation of the homogenization iteration.
struct CollocationInverse {
    std::vector<double> s;
    std::vector<double> values;
    std::vector<double*> rows;
    double condition = 0;
};

CollocationInverse& cached_inverse(const double* s, int N)
{
    static CollocationInverse cache;
    if (static_cast<int>(cache.s.size()) == N && std::equal(s, s + N, cache.s.begin())) return cache;

    std::vector<double> a_values(static_cast<size_t>(N) * N);
    std::vector<double*> a_rows(N);
    cache.s.assign(s, s + N);
    cache.values.assign(static_cast<size_t>(N) * N, 0.0);
    cache.rows.resize(N);
    double norm_A = 0, norm_invA = 0;  // largest column sums
    for (int j = 0; j < N; j++) {
        a_rows[j] = a_values.data() + static_cast<size_t>(j) * N;
        cache.rows[j] = cache.values.data() + static_cast<size_t>(j) * N;
        for (int k = 0; k < N; k++) a_rows[j][k] = 1 / (s[j] / s[k] + 1);
    }
    for (int k = 0; k < N; k++) {
        double column = 0;
        for (int j = 0; j < N; j++) column += std::fabs(a_rows[j][k]);
        norm_A = std::fmax(norm_A, column);
    }
    int error = 0;
    inverse(a_rows.data(), cache.rows.data(), &error, N);
    if (error) {
        cache.s.clear();
        fatal("Error occured in the inversion of A in inverse_Laplace\n");
    }
    for (int k = 0; k < N; k++) {
        double column = 0;
        for (int j = 0; j < N; j++) column += std::fabs(cache.rows[j][k]);
        norm_invA = std::fmax(norm_invA, column);
    }
    cache.condition = norm_A * norm_invA;
    return cache;
}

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

    const double* const* invA = cached_inverse(s, N).rows.data();

    // r_k = F*(s_k) - lim1 - lim2/s_k, then b_j = sum_k invA[j][k] r_k, the
    // right-hand sides gathered in one contiguous block (on the stack for the
    // usual point counts: the fit runs twice in every evaluation).
    constexpr int stack_points = 64;
    const int entries = m * n;
    double stack_r[stack_points * 36], stack_b[36];
    std::vector<double> heap_r, heap_b;
    double *r = stack_r, *bj = stack_b;
    if (N > stack_points || entries > 36) {
        heap_r.resize(static_cast<size_t>(N) * entries);
        heap_b.resize(entries);
        r = heap_r.data();
        bj = heap_b.data();
    }
    for (int k = 0; k < N; k++) {
        const double inv_s = 1 / s[k];
        double* rk = r + static_cast<size_t>(k) * entries;
        for (int a = 0; a < m; a++)
            for (int b = 0; b < n; b++) rk[a * n + b] = Fs[k][a][b] - lim1Fs[a][b] - lim2Fs[a][b] * inv_s;
    }
    for (int j = 0; j < N; j++) {
        for (int e = 0; e < entries; e++) bj[e] = 0.0;
        for (int k = 0; k < N; k++) {
            const double w = invA[j][k];
            const double* rk = r + static_cast<size_t>(k) * entries;
            for (int e = 0; e < entries; e++) bj[e] += rk[e] * w;
        }
        for (int a = 0; a < m; a++)
            for (int b = 0; b < n; b++) btau[j][a][b] = bj[a * n + b];
    }
}

double collocation_condition(const double* s, int N) { return cached_inverse(s, N).condition; }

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
