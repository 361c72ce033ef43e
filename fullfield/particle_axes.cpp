// The axes of the particles of a cell from an orientation distribution: a
// list's families in proportion to their weights, or for a tensor a sample of
// the angular central Gaussian distribution with that second moment.
#include <algorithm>
#include <cmath>
#include <random>

#include "fullfield/cell.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Doubles in [0, 1) from a 64-bit Mersenne Twister seeded through seed_seq
// (both fixed by the standard): the same axes with any standard library, and
// a sequence apart from the placement's, which is seeded with the seed alone.
struct AxisRandom {
    std::mt19937_64 engine;
    explicit AxisRandom(unsigned seed)
    {
        std::seed_seq sequence{seed, 0x61786573u};
        engine.seed(sequence);
    }
    double operator()() { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }
};

// A uniformly distributed rotation (the unit quaternion of K. Shoemake,
// "Uniform random rotations", Graphics Gems III, 1992).
void random_rotation(AxisRandom& uniform, double R[3][3])
{
    const double u1 = uniform(), u2 = uniform(), u3 = uniform();
    const double x = std::sqrt(1 - u1) * std::sin(2 * pi * u2), y = std::sqrt(1 - u1) * std::cos(2 * pi * u2);
    const double z = std::sqrt(u1) * std::sin(2 * pi * u3), w = std::sqrt(u1) * std::cos(2 * pi * u3);
    const double rows[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                               {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                               {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &R[0][0]);
}

// Fisher-Yates on the particles (3 values each), drawn with our own doubles.
void shuffle_axes(AxisRandom& uniform, std::vector<double>* axes)
{
    for (size_t i = axes->size() / 3; i > 1; i--) {
        const size_t j = std::min(static_cast<size_t>(uniform() * static_cast<double>(i)), i - 1);
        for (int k = 0; k < 3; k++) std::swap((*axes)[3 * (i - 1) + k], (*axes)[3 * j + k]);
    }
}

// S = <q q> of q = normalize(G w) over the directions w, in the k leading principal axes.
void sample_moment(const std::vector<double>& w, int k, const double G[3][3], double S[3][3], std::vector<double>* q)
{
    const size_t n = w.size() / 3;
    q->assign(3 * n, 0.0);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) S[i][j] = 0;
    for (size_t p = 0; p < n; p++) {
        double v[3] = {0, 0, 0}, norm = 0;
        for (int i = 0; i < k; i++) {
            for (int j = 0; j < k; j++) v[i] += G[i][j] * w[3 * p + j];
            norm += v[i] * v[i];
        }
        norm = std::sqrt(norm);
        // A direction that G maps to nothing (measure zero): the leading axis.
        if (norm == 0) v[0] = norm = 1;
        for (int i = 0; i < k; i++) (*q)[3 * p + i] = v[i] / norm;
        for (int i = 0; i < k; i++)
            for (int j = 0; j < k; j++) S[i][j] += (*q)[3 * p + i] * (*q)[3 * p + j] / static_cast<double>(n);
    }
}

// S^e of a symmetric positive semi-definite S on its k leading components
// (the others zero), through its eigenvalues.
void symmetric_power(const double S[3][3], int k, double e, double P[3][3])
{
    double values[3], R[3][3];
    symmetric_eigen(S, values, R);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            P[i][j] = 0;
            if (i >= k || j >= k) continue;
            for (int m = 0; m < k; m++) P[i][j] += R[i][m] * std::pow(std::max(values[m], 1e-300), e) * R[j][m];
        }
}

void multiply(const double A[3][3], const double B[3][3], double C[3][3])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            C[i][j] = 0;
            for (int m = 0; m < 3; m++) C[i][j] += A[i][m] * B[m][j];
        }
}

}  // namespace

std::vector<int> family_counts(const std::vector<OrientationFamily>& families, int count)
{
    std::vector<int> counts(families.size(), 0);
    std::vector<double> remainders(families.size(), 0.0);
    int given = 0;
    for (size_t f = 0; f < families.size(); f++) {
        const double share = families[f].w * count;
        counts[f] = static_cast<int>(std::floor(share));
        remainders[f] = share - counts[f];
        given += counts[f];
    }
    std::vector<size_t> order(families.size());
    for (size_t f = 0; f < order.size(); f++) order[f] = f;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return remainders[x] > remainders[y]; });
    for (size_t i = 0; given < count && !order.empty(); i = (i + 1) % order.size(), given++) counts[order[i]]++;
    return counts;
}

void angular_gaussian_axes(const double a[3][3], int count, unsigned seed, std::vector<double>* axes, double B[3][3])
{
    AxisRandom uniform(seed);
    double values[3], R[3][3];
    symmetric_eigen(a, values, R);
    // The directions that a gives no weight stay empty.
    const int k = values[1] <= 1e-12 ? 1 : values[2] <= 1e-12 ? 2 : 3;
    // Uniform directions stratified: the spherical Fibonacci points, randomly rotated.
    double Q[3][3];
    random_rotation(uniform, Q);
    std::vector<double> w(3 * static_cast<size_t>(count));
    const double golden = 0.5 * (1 + std::sqrt(5.0));
    for (int p = 0; p < count; p++) {
        const double z = 1 - (2.0 * p + 1) / count, phi = 2 * pi * p / golden, rho = std::sqrt(std::max(0.0, 1 - z * z));
        const double f[3] = {rho * std::cos(phi), rho * std::sin(phi), z};
        for (int i = 0; i < 3; i++) w[3 * p + i] = Q[i][0] * f[0] + Q[i][1] * f[1] + Q[i][2] * f[2];
    }
    // In the principal axes of a: G such that normalize(G w) has <q q> = diag(values),
    // by the fixed point G <- a^(1/2) S^(-1/2) G from G = diag(values). The
    // best G met is kept: a few axes may not reach a (k of them or fewer
    // span at most k directions, unevenly), and are then taken as they come.
    double G[3][3] = {}, target_root[3][3] = {}, best_G[3][3];
    for (int i = 0; i < k; i++) {
        G[i][i] = values[i];
        target_root[i][i] = std::sqrt(values[i]);
    }
    std::vector<double> q, best_q;
    double best = HUGE_VAL;
    for (int iteration = 0; iteration < 1000; iteration++) {
        double S[3][3];
        sample_moment(w, k, G, S, &q);
        double worst = 0;
        for (int i = 0; i < k; i++)
            for (int j = 0; j < k; j++) worst = std::max(worst, std::fabs(S[i][j] - (i == j ? values[i] : 0.0)));
        if (!(worst < best)) break;
        best = worst;
        best_q = q;
        std::copy(&G[0][0], &G[0][0] + 9, &best_G[0][0]);
        if (worst <= 1e-14 || k == 1 || count <= k) break;
        double Sroot[3][3], T[3][3], next[3][3];
        symmetric_power(S, k, -0.5, Sroot);
        multiply(target_root, Sroot, T);
        multiply(T, G, next);
        std::copy(&next[0][0], &next[0][0] + 9, &G[0][0]);
    }
    q = best_q;
    std::copy(&best_G[0][0], &best_G[0][0] + 9, &G[0][0]);
    // In the global axes the directions w go to normalize(R G w): B = (R G) (R G)^T.
    double RG[3][3];
    multiply(R, G, RG);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) B[i][j] = RG[i][0] * RG[j][0] + RG[i][1] * RG[j][1] + RG[i][2] * RG[j][2];
    axes->assign(3 * static_cast<size_t>(count), 0.0);
    for (int p = 0; p < count; p++)
        for (int i = 0; i < 3; i++)
            (*axes)[3 * p + i] = R[i][0] * q[3 * p] + R[i][1] * q[3 * p + 1] + R[i][2] * q[3 * p + 2];
    shuffle_axes(uniform, axes);
}

void particle_axes(const OrientationInput& in, int count, unsigned seed, std::vector<double>* axes,
                   std::vector<int>* counts)
{
    counts->clear();
    if (in.tensor) {
        double B[3][3];
        angular_gaussian_axes(in.a, count, seed, axes, B);
        return;
    }
    *counts = family_counts(in.families, count);
    axes->clear();
    for (size_t f = 0; f < in.families.size(); f++)
        for (int p = 0; p < (*counts)[f]; p++) axes->insert(axes->end(), in.families[f].n, in.families[f].n + 3);
    AxisRandom uniform(seed);
    shuffle_axes(uniform, axes);
}

void orientation_tensor(const std::vector<double>& axes, double a[3][3])
{
    const size_t n = axes.size() / 3;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            a[i][j] = 0;
            for (size_t p = 0; p < n; p++) a[i][j] += axes[3 * p + i] * axes[3 * p + j];
            if (n > 0) a[i][j] /= static_cast<double>(n);
        }
}
