// Cells of an orientation distribution: the distance of two oriented
// spheroids against dense sampling of both surfaces, the particle axes (the
// families' counts, the angular central Gaussian against its own moments by
// quadrature), and the cells (one family is the aligned cell, the realized
// tensor measured from the voxels, gaps, grid separation, fraction), the
// particle counts and the summary lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fullfield/cell.h"

namespace {

constexpr double pi = 3.14159265358979323846;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void normalize(double a[3])
{
    const double n = std::sqrt(dot(a, a));
    for (int i = 0; i < 3; i++) a[i] /= n;
}

// A point of the surface of the spheroid at c: the image of the unit vector m
// under x = c + radius m + (half_length - radius) (axis . m) axis.
struct Surface {
    const double* c;
    const double* axis;
    double radius, half_length;
    void point(const double m[3], double x[3]) const
    {
        const double am = dot(axis, m);
        for (int i = 0; i < 3; i++) x[i] = c[i] + radius * m[i] + (half_length - radius) * am * axis[i];
    }
};

double distance(const Surface& A, const double m1[3], const Surface& B, const double m2[3])
{
    double x[3], y[3];
    A.point(m1, x);
    B.point(m2, y);
    return std::hypot(std::hypot(x[0] - y[0], x[1] - y[1]), x[2] - y[2]);
}

// n unit vectors spread evenly over the sphere (Fibonacci points).
std::vector<std::array<double, 3>> sphere_points(int n)
{
    std::vector<std::array<double, 3>> points(n);
    for (int i = 0; i < n; i++) {
        const double z = 1 - (2.0 * i + 1) / n, phi = 2 * pi * i * 0.6180339887498949, rho = std::sqrt(1 - z * z);
        points[i] = {rho * std::cos(phi), rho * std::sin(phi), z};
    }
    return points;
}

// m moved by h along two directions normal to it, renormalized.
void moved(const double m[3], int direction, double h, double out[3])
{
    double t1[3] = {-m[1], m[0], 0};
    if (dot(t1, t1) < 1e-6) t1[0] = 1, t1[1] = t1[2] = 0;
    normalize(t1);
    const double t2[3] = {m[1] * t1[2] - m[2] * t1[1], m[2] * t1[0] - m[0] * t1[2], m[0] * t1[1] - m[1] * t1[0]};
    const double* t = direction / 2 == 0 ? t1 : t2;
    const double sign = direction % 2 == 0 ? 1 : -1;
    for (int i = 0; i < 3; i++) out[i] = m[i] + sign * h * t[i];
    normalize(out);
}

// The least distance of points sampled on both surfaces: every pair of 800
// points each, then from each of the best few pairs a compass search over
// both points down to steps of 1e-10. Every value is the distance of two
// surface points: an upper bound of the distance of the surfaces.
double sampled_distance(const Surface& A, const Surface& B)
{
    const auto points = sphere_points(800);
    std::vector<std::array<double, 3>> xs(points.size()), ys(points.size());
    for (size_t i = 0; i < points.size(); i++) {
        A.point(points[i].data(), xs[i].data());
        B.point(points[i].data(), ys[i].data());
    }
    struct Pair {
        double d;
        size_t i, j;
    };
    std::vector<Pair> best;
    for (size_t i = 0; i < xs.size(); i++)
        for (size_t j = 0; j < ys.size(); j++) {
            const double d = std::hypot(std::hypot(xs[i][0] - ys[j][0], xs[i][1] - ys[j][1]), xs[i][2] - ys[j][2]);
            if (best.size() < 6 || d < best.back().d) {
                best.push_back({d, i, j});
                std::sort(best.begin(), best.end(), [](const Pair& a, const Pair& b) { return a.d < b.d; });
                if (best.size() > 6) best.pop_back();
            }
        }
    double least = best.front().d;
    for (const Pair& start : best) {
        double m1[3], m2[3];
        std::copy(points[start.i].begin(), points[start.i].end(), m1);
        std::copy(points[start.j].begin(), points[start.j].end(), m2);
        double d = distance(A, m1, B, m2);
        for (double h = 0.1; h > 1e-10;) {
            bool better = false;
            for (int k = 0; k < 8; k++) {
                double t1[3], t2[3];
                std::copy(m1, m1 + 3, t1);
                std::copy(m2, m2 + 3, t2);
                if (k < 4)
                    moved(m1, k, h, t1);
                else
                    moved(m2, k - 4, h, t2);
                const double trial = distance(A, t1, B, t2);
                if (trial < d) {
                    d = trial;
                    std::copy(t1, t1 + 3, m1);
                    std::copy(t2, t2 + 3, m2);
                    better = true;
                }
            }
            if (!better) h *= 0.5;
        }
        least = std::min(least, d);
    }
    return least;
}

TEST(OrientedSpheroids, DistanceAgreesWithDenseSamplingOfBothSurfaces)
{
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> u(-1, 1);
    auto unit = [&](double a[3]) {
        do
            for (int i = 0; i < 3; i++) a[i] = u(engine);
        while (dot(a, a) > 1 || dot(a, a) < 0.01);
        normalize(a);
    };
    int apart = 0, overlapping = 0;
    double worst = 0;
    for (int trial = 0; trial < 24; trial++) {
        const double ars[] = {0.25, 1, 4, 20};
        const double ar = ars[trial % 4], radius = 0.05, half_length = ar * radius;
        double a1[3], a2[3], d[3];
        unit(a1);
        unit(a2);
        unit(d);
        // Centres from inside each other to well apart: about half the pairs overlap.
        const double reach = 2 * std::max(radius, half_length) * (0.25 + 0.8 * (u(engine) + 1) / 2);
        for (double& x : d) x *= reach;
        const double zero[3] = {0, 0, 0};
        const double computed = spheroid_distance(d, a1, a2, radius, half_length);
        const double sampled = sampled_distance({zero, a1, radius, half_length}, {d, a2, radius, half_length});
        SCOPED_TRACE("ar " + std::to_string(ar) + " computed " + std::to_string(computed));
        // The computed distance is that of two surface points (sampled >= it,
        // but for rounding) and the sampled one comes down to it: the compass
        // search ends within about its last step squared over the size.
        const double size = half_length + radius;
        EXPECT_GE(sampled, computed - 1e-12 * size);
        EXPECT_LE(sampled - computed, 1e-9 * size);
        worst = std::max(worst, std::fabs(sampled - computed) / size);
        (computed > 0 ? apart : overlapping)++;
        // The gap test decides at the distance, from either side.
        if (computed > 1e-6 * size) {
            EXPECT_TRUE(spheroids_apart(d, a1, a2, radius, half_length, computed * (1 - 1e-9)));
            EXPECT_FALSE(spheroids_apart(d, a1, a2, radius, half_length, computed * (1 + 1e-9)));
        } else {
            EXPECT_FALSE(spheroids_apart(d, a1, a2, radius, half_length, 0));
        }
    }
    EXPECT_GE(apart, 6);
    EXPECT_GE(overlapping, 6);
    std::printf("24 pairs (%d apart, %d overlapping): the sampled distance within %.2g of the size of the computed\n",
                apart, overlapping, worst);
}

TEST(OrientedSpheroids, ParallelAxesGiveTheMeridianPlaneGap)
{
    // Two derivations for equal axes: the contact function and Newton's
    // method against the point-to-ellipse distance of the meridian plane.
    double axis[3] = {0.3, -0.5, 0.8};
    normalize(axis);
    std::mt19937_64 engine(3);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int trial = 0; trial < 40; trial++) {
        const double ar = trial % 2 ? 6.0 : 0.3, radius = 0.04, half_length = ar * radius;
        double d[3] = {u(engine), u(engine), u(engine)};
        const double scale = 2.2 * std::max(radius, half_length) * (0.5 + 0.5 * (u(engine) + 1)) / std::sqrt(dot(d, d));
        for (double& x : d) x *= scale;
        EXPECT_NEAR(spheroid_distance(d, axis, axis, radius, half_length), spheroid_gap(d, axis, radius, half_length),
                    1e-12);
    }
}

TEST(OrientedSpheroids, ContactScaleOfSpheresAndOfCoaxialOrSideBySideSpheroids)
{
    // Where the scale at which two bodies touch is known in closed form: two
    // spheres, and equal spheroids along one axis end to end or side by side
    // (t = D / (2 r) or D / (2 h)); its gradient is d / (D times that length).
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    struct Case {
        double d[3];
        const double *a1, *a2;
        double radius, half_length, length;  // the semi-axis along d
    };
    const Case cases[] = {{{0.3, 0.4, 0}, x, y, 0.1, 0.1, 0.1},
                          {{0.7, 0, 0}, x, x, 0.05, 0.2, 0.2},
                          {{0, 0.15, 0}, x, x, 0.05, 0.2, 0.05},
                          {{0, 0.08, 0}, x, x, 0.05, 0.2, 0.05}};
    for (const Case& c : cases) {
        const double D = std::sqrt(dot(c.d, c.d));
        double gradient[3];
        const double t = contact_scale(c.d, c.a1, c.a2, c.radius, c.half_length, gradient);
        EXPECT_NEAR(t, D / (2 * c.length), 1e-10);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(gradient[i], c.d[i] / (D * 2 * c.length), 1e-6);
    }
}

TEST(ParticleAxes, FamilyCountsAreTheLargestRemainders)
{
    struct Case {
        std::vector<double> weights;
        int count;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{0.5, 0.3, 0.2}, 100, {50, 30, 20}},
        {{1.0 / 3, 1.0 / 3, 1.0 / 3}, 100, {34, 33, 33}},  // equal remainders: the earlier family
        {{0.64, 0.31, 0.05}, 10, {6, 3, 1}},               // remainders 0.4, 0.1, 0.5
        {{0.9, 0.05, 0.05}, 3, {3, 0, 0}},
        {{0.25, 0.25, 0.25, 0.25}, 30, {8, 8, 7, 7}},
        {{1}, 7, {7}},
    };
    for (const Case& c : cases) {
        std::vector<OrientationFamily> families;
        for (double w : c.weights) families.push_back({w, {1, 0, 0}});
        EXPECT_EQ(family_counts(families, c.count), c.expected);
    }
}

// The second moment of the angular central Gaussian distribution of matrix
// B, by quadrature, independently of the sampler: with B's eigenvalues l,
// <p_k^2> = (l_k / 2) int_0^inf (1 + l_k u)^-1 prod_j (1 + l_j u)^-1/2 du
// (E[l_k z_k^2 / sum l_j z_j^2] for a standard Gaussian z, the denominator
// written as an integral of its exponential), on u = e^t by the trapezoidal
// rule, which converges geometrically for such smooth, exponentially
// decaying integrands.
void acg_moment(const double l[3], double m[3])
{
    for (int k = 0; k < 3; k++) {
        double sum = 0;
        const double h = 0.02;
        for (double t = -60; t < 80; t += h) {
            const double x = std::exp(t);
            double f = l[k] / 2 * x / (1 + l[k] * x);
            for (int j = 0; j < 3; j++) f /= std::sqrt(1 + l[j] * x);
            sum += f * h;
        }
        m[k] = sum;
    }
}

TEST(ParticleAxes, AngularCentralGaussianHasTheTensorAsItsSecondMoment)
{
    const double tensors[][6] = {
        // a11 a22 a33 a12 a13 a23
        {1.0 / 3, 1.0 / 3, 1.0 / 3, 0, 0, 0},
        {0.5, 0.5, 0, 0, 0, 0},
        {0.75, 0.2, 0.05, 0, 0, 0},       // a skin layer
        {0.6, 0.3, 0.1, 0.15, 0.02, -0.05},  // off its axes
        {1, 0, 0, 0, 0, 0},
    };
    for (const auto& t : tensors) {
        SCOPED_TRACE(std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[3]));
        const double a[3][3] = {{t[0], t[3], t[4]}, {t[3], t[1], t[5]}, {t[4], t[5], t[2]}};
        for (int count : {100, 4000}) {
            std::vector<double> axes;
            double B[3][3];
            angular_gaussian_axes(a, count, 5, &axes, B);
            ASSERT_EQ(axes.size(), 3u * count);
            double realized[3][3];
            orientation_tensor(axes, realized);
            for (int p = 0; p < count; p++) EXPECT_NEAR(dot(&axes[3 * p], &axes[3 * p]), 1, 1e-14);
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++) EXPECT_NEAR(realized[i][j], a[i][j], 1e-12);
            if (count < 4000) continue;
            // B is the distribution's; its own second moment, by quadrature in
            // B's axes, is a, to the sample's stratification (about 1 / count).
            double l[3], R[3][3], m[3];
            symmetric_eigen(B, l, R);
            const double largest = l[0];
            for (double& x : l) x = std::max(x, 0.0) / largest;
            acg_moment(l, m);
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++) {
                    double population = 0;
                    for (int k = 0; k < 3; k++) population += R[i][k] * m[k] * R[j][k];
                    EXPECT_NEAR(population, a[i][j], 2e-3);
                }
        }
    }
    // Fewer axes than directions to fill: unit axes still, a not reached.
    const double skin[3][3] = {{0.5, 0, 0}, {0, 0.3, 0}, {0, 0, 0.2}};
    for (int count : {1, 2, 3}) {
        std::vector<double> axes;
        double B[3][3];
        angular_gaussian_axes(skin, count, 2, &axes, B);
        for (int p = 0; p < count; p++) EXPECT_NEAR(dot(&axes[3 * p], &axes[3 * p]), 1, 1e-14) << count;
    }
    // Uniform on the sphere and on the circle: the fourth moments <p1^4> of
    // 1/5 and 3/8, a symmetric part of the distribution the second moment does not fix.
    const double iso[3][3] = {{1.0 / 3, 0, 0}, {0, 1.0 / 3, 0}, {0, 0, 1.0 / 3}};
    const double planar[3][3] = {{0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0}};
    for (const auto& [a, p1_4] : {std::pair<const double(*)[3], double>{iso, 0.2}, {planar, 0.375}}) {
        std::vector<double> axes;
        double B[3][3];
        angular_gaussian_axes(a, 4000, 11, &axes, B);
        double m4 = 0;
        for (size_t p = 0; p < axes.size(); p += 3) m4 += std::pow(axes[p], 4) / 4000;
        EXPECT_NEAR(m4, p1_4, 2e-3);
        if (a == planar) {
            for (size_t p = 0; p < axes.size(); p += 3) EXPECT_EQ(axes[p + 2], 0);
        }
    }
}

TEST(ParticleAxes, SeedGivesTheSameAxesAndShufflesTheFamilies)
{
    OrientationInput list;
    list.families = {{0.5, {1, 0, 0}}, {0.5, {0, 1, 0}}};
    std::vector<double> a, b, c;
    std::vector<int> counts;
    particle_axes(list, 40, 3, &a, &counts);
    particle_axes(list, 40, 3, &b, &counts);
    particle_axes(list, 40, 4, &c, &counts);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(counts, (std::vector<int>{20, 20}));
    // Placed in turn, not one family after the other: some of the first 20 are of the second.
    int second = 0;
    for (int p = 0; p < 20; p++) second += a[3 * p + 1] == 1;
    EXPECT_GT(second, 3);
    EXPECT_LT(second, 17);
}

// ---- cells ----

ParticleSpec fibres(double v, double ar, int particles, const OrientationInput* in, unsigned seed = 1)
{
    ParticleSpec s;
    s.v = v;
    s.ar = ar;
    s.orient[0] = s.orient[1] = s.orient[2] = 0;
    s.particles = particles;
    s.seed = seed;
    s.orientation = in;
    return s;
}

OrientationInput tensor_input(double a11, double a22, double a33, double a12 = 0, double a13 = 0, double a23 = 0)
{
    OrientationInput in;
    in.tensor = true;
    const double a[3][3] = {{a11, a12, a13}, {a12, a22, a23}, {a13, a23, a33}};
    std::copy(&a[0][0], &a[0][0] + 9, &in.a[0][0]);
    return in;
}

OrientationInput list_input(const std::vector<OrientationFamily>& families)
{
    OrientationInput in;
    in.families = families;
    return in;
}

TEST(OrientedCell, OneFamilyIsTheAlignedCell)
{
    // The same axis for every particle takes the aligned path: the same voxels for the same seed.
    const double orients[][3] = {{0, 0, 0}, {90, 30, 90}, {17, 63, -41}};
    for (const auto& o : orients) {
        ParticleSpec aligned = fibres(0.15, 5, 20, nullptr, 4);
        std::copy(o, o + 3, aligned.orient);
        double axis[3];
        ASSERT_TRUE(inclusion_axis(o, axis));
        const OrientationInput one = list_input({{1, {axis[0], axis[1], axis[2]}}});
        Cell a, b;
        std::string message;
        ASSERT_TRUE(make_cell(40, aligned, &a, &message)) << message;
        ASSERT_TRUE(make_cell(40, fibres(0.15, 5, 20, &one, 4), &b, &message)) << message;
        EXPECT_EQ(a.phase, b.phase);
    }
    // The tensor e1 e1: every axis +-e1, the cell of the angles 0 0 0.
    const OrientationInput e1e1 = tensor_input(1, 0, 0);
    Cell a, b;
    std::string message;
    ASSERT_TRUE(make_cell(40, fibres(0.15, 5, 20, nullptr, 4), &a, &message)) << message;
    ASSERT_TRUE(make_cell(40, fibres(0.15, 5, 20, &e1e1, 4), &b, &message)) << message;
    EXPECT_EQ(a.phase, b.phase);
}

// The particle whose spheroid holds each voxel centre (-1: none), from the
// geometry of the packing, through the periodic boundary; false when two
// particles hold one centre. Centres within 1e-9 of a surface (in the level)
// are marked -2: rounding may put them on either side.
bool particle_labels(const Cell& cell, const Packing& packing, std::vector<int>* label)
{
    const int n = cell.n[0];
    label->assign(cell.phase.size(), -1);
    const double r = packing.radius, h = packing.half_length, extent = std::max(r, h);
    for (size_t p = 0; p < packing.centres.size() / 3; p++) {
        const double* c = &packing.centres[3 * p];
        const double* a = &packing.axes[3 * p];
        int lo[3], hi[3];
        for (int i = 0; i < 3; i++) {
            lo[i] = static_cast<int>(std::floor((c[i] - extent) * n)) - 1;
            hi[i] = static_cast<int>(std::ceil((c[i] + extent) * n)) + 1;
        }
        for (int z = lo[2]; z <= hi[2]; z++)
            for (int y = lo[1]; y <= hi[1]; y++)
                for (int x = lo[0]; x <= hi[0]; x++) {
                    const double d[3] = {(x + 0.5) / n - c[0], (y + 0.5) / n - c[1], (z + 0.5) / n - c[2]};
                    const double along = dot(d, a), across2 = dot(d, d) - along * along;
                    const double level = across2 / (r * r) + along * along / (h * h);
                    if (level > 1 + 1e-9) continue;
                    const int idx = (x % n + n) % n + n * ((y % n + n) % n + n * ((z % n + n) % n));
                    if ((*label)[idx] >= 0) return false;
                    (*label)[idx] = level < 1 - 1e-9 ? static_cast<int>(p) : -2;
                }
    }
    return true;
}

// The principal axis of the voxels of each particle (the eigenvector of the
// largest second moment of their positions, unwrapped about its centre).
std::vector<std::array<double, 3>> measured_axes(const Cell& cell, const Packing& packing, const std::vector<int>& label)
{
    const int n = cell.n[0];
    const size_t count = packing.centres.size() / 3;
    std::vector<std::array<double, 9>> M(count, std::array<double, 9>{});
    std::vector<std::array<double, 4>> sums(count, std::array<double, 4>{});
    for (size_t idx = 0; idx < label.size(); idx++) {
        if (label[idx] < 0) continue;
        const size_t p = label[idx];
        const int v[3] = {static_cast<int>(idx % n), static_cast<int>((idx / n) % n), static_cast<int>(idx / (n * n))};
        double d[3];
        for (int i = 0; i < 3; i++) {
            d[i] = (v[i] + 0.5) / n - packing.centres[3 * p + i];
            d[i] -= std::nearbyint(d[i]);
        }
        for (int i = 0; i < 3; i++) {
            sums[p][i] += d[i];
            for (int j = 0; j < 3; j++) M[p][3 * i + j] += d[i] * d[j];
        }
        sums[p][3] += 1;
    }
    std::vector<std::array<double, 3>> axes;
    for (size_t p = 0; p < count; p++) {
        double S[3][3], values[3], R[3][3];
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                S[i][j] = M[p][3 * i + j] - sums[p][i] * sums[p][j] / sums[p][3];
        symmetric_eigen(S, values, R);
        axes.push_back({R[0][0], R[1][0], R[2][0]});
    }
    return axes;
}

// The voxels are those of the geometry, and no inclusion voxel of one
// particle shares a face with one of another (through the periodic boundary).
void expect_voxels_of_the_packing(const Cell& cell, const Packing& packing, std::vector<int>* label)
{
    ASSERT_TRUE(particle_labels(cell, packing, label)) << "two particles hold one voxel centre";
    const int n = cell.n[0];
    for (size_t idx = 0; idx < label->size(); idx++) {
        const int l = (*label)[idx];
        if (l == -2) continue;
        ASSERT_EQ(cell.phase[idx], l >= 0 ? 1 : 0) << "voxel " << idx;
        if (l < 0) continue;
        const int x = static_cast<int>(idx % n), y = static_cast<int>((idx / n) % n), z = static_cast<int>(idx / (n * n));
        const int neighbours[3] = {(x + 1) % n + n * (y + n * z), x + n * ((y + 1) % n + n * z),
                                   x + n * (y + n * ((z + 1) % n))};
        for (int m : neighbours) {
            const int k = (*label)[m];
            ASSERT_TRUE(k < 0 || k == l) << "voxels " << idx << " and " << m << " of particles " << l << ", " << k;
        }
    }
}

TEST(OrientedCell, RealizedTensorOfTheVoxelsIsTheOneAsked)
{
    // 120 fibres of aspect ratio 6, 5 voxels across: the realized tensor of
    // the axes is the asked one within 0.02 (a list: the largest remainders
    // of 120; a tensor: exactly), and the axes measured from the voxels of
    // each particle give it within 0.03 (each axis within a few degrees on
    // a grid that coarse).
    const OrientationInput inputs[] = {
        tensor_input(0.5, 0.5, 0),
        tensor_input(0.7, 0.25, 0.05, 0.1, 0, 0),
        list_input({{0.43, {1, 0, 0}}, {0.37, {0, 1, 1}}, {0.2, {1, -1, 0.5}}}),
    };
    for (const OrientationInput& in : inputs) {
        for (OrientationFamily& f : const_cast<OrientationInput&>(in).families) normalize(f.n);
        SCOPED_TRACE(in.tensor ? "tensor" : "list");
        Cell cell;
        Packing packing;
        std::string message;
        ASSERT_TRUE(make_cell(64, fibres(0.1, 6, 120, &in), &cell, &packing, &message)) << message;
        double asked[3][3], realized[3][3], measured[3][3] = {{0}};
        if (in.tensor) {
            std::copy(&in.a[0][0], &in.a[0][0] + 9, &asked[0][0]);
        } else {
            double A[81];
            family_moments(in.families, asked, A);
        }
        orientation_tensor(packing.axes, realized);
        std::vector<int> label;
        expect_voxels_of_the_packing(cell, packing, &label);
        for (const auto& p : measured_axes(cell, packing, label))
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++) measured[i][j] += p[i] * p[j] / 120;
        double worst_realized = 0, worst_measured = 0;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                EXPECT_NEAR(realized[i][j], asked[i][j], 0.02);
                EXPECT_NEAR(measured[i][j], asked[i][j], 0.01);
                worst_realized = std::max(worst_realized, std::fabs(realized[i][j] - asked[i][j]));
                worst_measured = std::max(worst_measured, std::fabs(measured[i][j] - asked[i][j]));
            }
        std::printf("%s: realized tensor within %.2g of the asked one, measured from the voxels within %.2g\n",
                    in.tensor ? "tensor" : "list", worst_realized, worst_measured);
        // A seed gives the same cell.
        Cell again;
        ASSERT_TRUE(make_cell(64, fibres(0.1, 6, 120, &in), &again, &message)) << message;
        EXPECT_EQ(again.phase, cell.phase);
    }
}

TEST(OrientedCell, FractionToOneVoxelGapsKeptThroughEveryImage)
{
    const OrientationInput iso = tensor_input(1.0 / 3, 1.0 / 3, 1.0 / 3);
    const OrientationInput list = list_input({{0.5, {1, 0, 0}}, {0.5, {0, 0, 1}}});
    struct Case {
        int N;
        double v, ar;
        int particles;
        const OrientationInput* in;
        double gap;
    };
    // Fibres longer than half the cell (images other than the nearest), platelets, a gap of 0.
    const Case cases[] = {{48, 0.1, 10, 30, &iso, -1}, {40, 0.12, 0.3, 20, &iso, -1}, {40, 0.15, 4, 25, &list, 0},
                          {32, 0.1, 3, 12, &list, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("N " + std::to_string(c.N) + " ar " + std::to_string(c.ar));
        Cell cell;
        Packing packing;
        std::string message;
        ParticleSpec wanted = fibres(c.v, c.ar, c.particles, c.in);
        wanted.gap = c.gap;
        ASSERT_TRUE(make_cell(c.N, wanted, &cell, &packing, &message)) << message;
        const double voxels = inclusion_fraction(cell) * cell.phase.size();
        EXPECT_LE(std::fabs(voxels - c.v * cell.phase.size()), 1.0);
        std::vector<int> label;
        expect_voxels_of_the_packing(cell, packing, &label);
        const double smallest = 2 * std::min(packing.radius, packing.half_length);
        EXPECT_GE(packing.gap, (c.gap < 0 ? 0.05 : c.gap) * smallest * (1 - 1e-12));
        for (int p = 0; p < c.particles; p++)
            for (int q = p + 1; q < c.particles; q++)
                for (int image = 0; image < 27; image++) {
                    double d[3];
                    for (int i = 0; i < 3; i++) {
                        const int shift = (i == 0 ? image % 3 : i == 1 ? (image / 3) % 3 : image / 9) - 1;
                        d[i] = packing.centres[3 * q + i] - packing.centres[3 * p + i] + shift;
                    }
                    const double apart = spheroid_distance(d, &packing.axes[3 * p], &packing.axes[3 * q],
                                                           packing.radius, packing.half_length);
                    ASSERT_GT(apart, 0);
                    ASSERT_GE(apart, packing.gap * (1 - 1e-9));
                }
    }
}

// Every pair of particles, through each of the 27 images, proved at least
// the packing's gap apart by spheroids_apart.
void expect_gap_through_every_image(const Packing& packing)
{
    const size_t count = packing.centres.size() / 3;
    for (size_t p = 0; p < count; p++)
        for (size_t q = p + 1; q < count; q++)
            for (int image = 0; image < 27; image++) {
                double d[3];
                for (int i = 0; i < 3; i++) {
                    const int shift = (i == 0 ? image % 3 : i == 1 ? (image / 3) % 3 : image / 9) - 1;
                    d[i] = packing.centres[3 * q + i] - packing.centres[3 * p + i] + shift;
                }
                ASSERT_TRUE(spheroids_apart(d, &packing.axes[3 * p], &packing.axes[3 * q], packing.radius,
                                            packing.half_length, packing.gap))
                    << "particles " << p << " and " << q << ", image " << image;
            }
}

TEST(OrientedCell, MigrationPlacesWhereAdditionJams)
{
    // A fraction at which addition jams for this shape, even with 40 rounds
    // of shaking (of 40 it placed 31 of the 3-D random ones and 36 of the
    // skin's): migration places the rest, every pair holding the gap and the
    // grid separation.
    const OrientationInput iso = tensor_input(1.0 / 3, 1.0 / 3, 1.0 / 3);
    const OrientationInput skin = tensor_input(0.78, 0.17, 0.05);
    for (const OrientationInput* in : {&iso, &skin}) {
        SCOPED_TRACE(in == &iso ? "3-D random" : "skin");
        const ParticleSpec wanted = fibres(0.3, 4, 40, in);
        Cell cell;
        Packing packing;
        std::string message;
        ASSERT_TRUE(make_cell(24, wanted, &cell, &packing, &message)) << message;
        EXPECT_GT(packing.migrated, 0);
        const double voxels = inclusion_fraction(cell) * cell.phase.size();
        EXPECT_LE(std::fabs(voxels - wanted.v * cell.phase.size()), 1.0);
        std::vector<int> label;
        expect_voxels_of_the_packing(cell, packing, &label);
        EXPECT_GE(packing.gap, 0.05 * 2 * std::min(packing.radius, packing.half_length));
        expect_gap_through_every_image(packing);
        // Migration moves centres only: the axes are the sample's, whose
        // <p p> is the tensor asked (to rounding).
        double realized[3][3];
        orientation_tensor(packing.axes, realized);
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) EXPECT_NEAR(realized[i][j], in->a[i][j], 1e-12);
        Cell again;
        ASSERT_TRUE(make_cell(24, wanted, &again, &message)) << message;
        EXPECT_EQ(again.phase, cell.phase);
    }
}

TEST(ParticleCounts, FewestThatFitAndTheAutomaticCount)
{
    // The length of a particle with the gap, 2 max(1, ar) (3 v / (4 pi ar K))^(1/3)
    // (1 + gap) at the placement scale 1.01, below a length from K on.
    const OrientationInput iso = tensor_input(1.0 / 3, 1.0 / 3, 1.0 / 3);
    for (double ar : {0.3, 1.0, 10.0, 20.0})
        for (double v : {0.1, 0.2}) {
            const ParticleSpec wanted = fibres(v, ar, 30, &iso);
            auto length = [&](int K) { return 1.01 * 2 * std::max(1.0, ar) * std::cbrt(3 * v / (4 * pi * ar * K)) * 1.05; };
            for (double limit : {1.0, 0.5}) {
                const int K = fewest_particles(wanted, limit);
                EXPECT_LT(length(K), limit);
                if (K > 1) {
                    EXPECT_GE(length(K - 1), limit * (1 - 1e-12));
                }
            }
            EXPECT_EQ(fewest_auto_particles(wanted), std::max(30, fewest_particles(wanted, 0.5)));
        }
    // Too long: the message names the fewest that are not, and those are placed.
    Cell cell;
    std::string message;
    ParticleSpec wanted = fibres(0.1, 10, 10, &iso);
    ASSERT_FALSE(make_cell(48, wanted, &cell, &message));
    const int fewest = fewest_particles(wanted, 1);
    EXPECT_NE(message.find("longer than the cell (side 1); take " + std::to_string(fewest) + " particles or more"),
              std::string::npos)
        << message;
    wanted.particles = fewest;
    EXPECT_TRUE(make_cell(48, wanted, &cell, &message)) << message;
    // --particles auto: 30 or the fewest below half the cell long, placed at the first try here.
    wanted.auto_particles = true;
    Packing packing;
    ASSERT_TRUE(make_cell(48, wanted, &cell, &packing, &message)) << message;
    EXPECT_EQ(packing.centres.size() / 3, static_cast<size_t>(fewest_auto_particles(wanted)));
    EXPECT_EQ(cell_summary(48, wanted, packing).front().rfind("Particles: " + std::to_string(fewest_auto_particles(wanted)), 0),
              0u);
}

TEST(CellSummary, OrientationLinesAndTheWarningUnderFourVoxels)
{
    const OrientationInput list = list_input({{0.75, {1, 0, 0}}, {0.25, {0, 1, 0}}});
    Cell cell;
    Packing packing;
    std::string message;
    // 40 particles of ar 3 at 10 %: diameter 2 (3 0.1 / (4 pi 3 40))^(1/3) = 0.117, 2.8 voxels of 24, 4 of 35.
    const ParticleSpec wanted = fibres(0.1, 3, 40, &list);
    ASSERT_TRUE(make_cell(24, wanted, &cell, &packing, &message)) << message;
    const std::vector<std::string> lines = cell_summary(24, wanted, packing);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Orientation asked    (a11 a22 a33 a12 a13 a23):  0.7500  0.2500  0.0000  0.0000  0.0000  0.0000");
    EXPECT_EQ(lines[1], "Orientation realized (a11 a22 a33 a12 a13 a23):  0.7500  0.2500  0.0000  0.0000  0.0000  0.0000 "
                        "(2 families, particles per family: 30 10)");
    const double across = 2 * packing.radius * 24;
    EXPECT_NEAR(across, 2 * std::cbrt(3 * 0.1 / (4 * pi * 3 * 40)) * 24, 0.05);
    const int grid = static_cast<int>(std::ceil(4 * 24 / across));
    EXPECT_EQ(lines[2].rfind("WARNING: the particles are 2.8 voxels across", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("--grid " + std::to_string(grid) + " makes them 4"), std::string::npos) << lines[2];
    // 4 voxels across or more: no warning; without a distribution no orientation lines.
    ParticleSpec aligned = wanted;
    aligned.orientation = nullptr;
    ASSERT_TRUE(make_cell(56, aligned, &cell, &packing, &message)) << message;
    EXPECT_TRUE(cell_summary(56, aligned, packing).empty());
}

}  // namespace
