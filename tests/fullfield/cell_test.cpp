// The generated cell: axis, gaps, fraction, separation on the grid, seeds, refusals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fullfield/cell.h"
#include "tensor/rotation.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The first row of P = Z(psi) X(theta) Z(phi), written out (the inclusions'
// axis of revolution in global components).
void axis_closed_form(const double orient[3], double a[3])
{
    const double f = orient[0] * pi / 180, t = orient[1] * pi / 180, p = orient[2] * pi / 180;
    a[0] = std::cos(f) * std::cos(p) - std::sin(f) * std::cos(t) * std::sin(p);
    a[1] = std::sin(f) * std::cos(p) + std::cos(f) * std::cos(t) * std::sin(p);
    a[2] = std::sin(t) * std::sin(p);
}

TEST(CellAxis, IsTheMeanFieldProgramsInclusionAxis)
{
    const double orients[][3] = {{0, 0, 0}, {90, 0, 0}, {0, 90, 90}, {90, 30, 90}, {17, 63, -41}, {200, 150, 10}};
    for (const auto& o : orients) {
        SCOPED_TRACE(std::to_string(o[0]) + " " + std::to_string(o[1]) + " " + std::to_string(o[2]));
        double a[3], expected[3];
        ASSERT_TRUE(inclusion_axis(o, a));
        axis_closed_form(o, expected);
        // The sign of an axis is no property of a spheroid.
        const double sign = a[0] * expected[0] + a[1] * expected[1] + a[2] * expected[2] < 0 ? -1 : 1;
        // 1e-6: the rotation clips entries below 1e-6 and uses pi to 8 digits.
        for (int i = 0; i < 3; i++) EXPECT_NEAR(sign * a[i], expected[i], 1e-6);
        // Taken back to local components by the programs' rotation, axis (x) axis is e1 (x) e1.
        const double aa[6] = {a[0] * a[0], a[1] * a[1], a[2] * a[2], std::sqrt(2.0) * a[0] * a[1],
                              std::sqrt(2.0) * a[1] * a[2], std::sqrt(2.0) * a[0] * a[2]};
        double local[6];
        rotatetens2gloloc(aa, o[0], o[1], o[2], local);
        EXPECT_NEAR(local[0], 1, 1e-6);
        for (int i = 1; i < 6; i++) EXPECT_NEAR(local[i], 0, 1e-6);
    }
    const double zero[3] = {0, 0, 0};
    double a[3];
    ASSERT_TRUE(inclusion_axis(zero, a));
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[2], 0);
    const double bad[3] = {0, 190, 0};
    EXPECT_FALSE(inclusion_axis(bad, a));
}

// Distance from (rho, z) to the ellipse of semi-axes (2 radius, 2 half_length)
// by dense sampling: an independent truth for the gap of two spheroids.
double sampled_gap(double rho, double z, double radius, double half_length)
{
    double best = 1e300;
    const int samples = 400000;
    for (int i = 0; i <= samples; i++) {
        const double t = 0.5 * pi * i / samples;
        best = std::min(best, std::hypot(rho - 2 * radius * std::cos(t), z - 2 * half_length * std::sin(t)));
    }
    return best;
}

TEST(CellGeometry, GapOfTwoSpheroidsIsTheDistanceOfTheirSurfaces)
{
    const double e1[3] = {1, 0, 0};
    // Closed forms: spheres, end to end, side by side.
    const double d_sphere[3] = {0.3, 0.4, 0};
    EXPECT_NEAR(spheroid_gap(d_sphere, e1, 0.1, 0.1), 0.5 - 0.2, 1e-12);
    const double d_ends[3] = {1.1, 0, 0};
    EXPECT_NEAR(spheroid_gap(d_ends, e1, 0.05, 0.5), 0.1, 1e-12);
    const double d_sides[3] = {0, 0, 0.13};
    EXPECT_NEAR(spheroid_gap(d_sides, e1, 0.05, 0.5), 0.03, 1e-12);
    const double d_inside[3] = {0.5, 0.05, 0};
    EXPECT_EQ(spheroid_gap(d_inside, e1, 0.05, 0.5), 0);
    // Oblique offsets, prolate and oblate, against the sampled ellipse
    // (sampling error (2 pi a / n)^2 / (8 R) is below 1e-10 here).
    const double tilted[3] = {0.6, 0.8, 0};
    const double cases[][4] = {// d along the axis, d across, radius, half_length
                               {0.5, 0.2, 0.05, 0.25},   {0.3, 0.3, 0.05, 0.25}, {0.9, 0.15, 0.02, 0.2},
                               {0.05, 0.12, 0.05, 0.25}, {0.1, 0.3, 0.12, 0.03}, {0.2, 0.05, 0.12, 0.03}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c[0]) + " " + std::to_string(c[1]));
        // A point at c[0] along the axis and c[1] across it (along z).
        const double d[3] = {c[0] * tilted[0], c[0] * tilted[1], c[1]};
        EXPECT_NEAR(spheroid_gap(d, tilted, c[2], c[3]), sampled_gap(c[1], c[0], c[2], c[3]), 1e-9);
    }
}

// Face-connected components of the inclusion voxels, through the periodic
// boundary, with the second moment of each about its own centroid (summed,
// in cell lengths squared), from the voxels' unwrapped positions.
struct Components {
    int count = 0;
    double M[3][3] = {{0}};
};

Components components(const Cell& cell)
{
    const int nx = cell.n[0], ny = cell.n[1], nz = cell.n[2];
    std::vector<int> mark(cell.phase.size(), 0);
    std::vector<std::array<int, 4>> stack;  // voxel, unwrapped x, y, z
    Components result;
    for (size_t start = 0; start < cell.phase.size(); start++) {
        if (!cell.phase[start] || mark[start]) continue;
        result.count++;
        mark[start] = 1;
        const int s = static_cast<int>(start);
        stack.push_back({s, s % nx, (s / nx) % ny, s / (nx * ny)});
        std::vector<std::array<double, 3>> positions;
        while (!stack.empty()) {
            const auto v = stack.back();
            stack.pop_back();
            positions.push_back({(v[1] + 0.5) / nx, (v[2] + 0.5) / ny, (v[3] + 0.5) / nz});
            const int steps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (const auto& d : steps) {
                const int x = v[1] + d[0], y = v[2] + d[1], z = v[3] + d[2];
                const int w = (x % nx + nx) % nx + nx * ((y % ny + ny) % ny + ny * ((z % nz + nz) % nz));
                if (cell.phase[w] && !mark[w]) {
                    mark[w] = 1;
                    stack.push_back({w, x, y, z});
                }
            }
        }
        double mean[3] = {0, 0, 0};
        for (const auto& r : positions)
            for (int i = 0; i < 3; i++) mean[i] += r[i] / positions.size();
        for (const auto& r : positions)
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++) result.M[i][j] += (r[i] - mean[i]) * (r[j] - mean[j]);
    }
    return result;
}

ParticleSpec wanted(double v, double ar, int particles, unsigned seed = 1, double theta = 0)
{
    ParticleSpec s;
    s.v = v;
    s.ar = ar;
    s.orient[0] = 90;
    s.orient[1] = theta;
    s.orient[2] = 90;
    s.particles = particles;
    s.seed = seed;
    return s;
}

TEST(CellGeneration, FractionToOneVoxelParticlesApartAndSeparateOnTheGrid)
{
    struct Case {
        int N;
        double v, ar;
        int particles;
        double theta;
        double gap = -1;
    };
    const Case cases[] = {{24, 0.3, 1, 12, 0, 0}, {32, 0.15, 2, 12, 0, 0.3},{32, 0.2, 1, 30, 0},  {64, 0.2, 1, 30, 0},  {64, 0.3, 1, 30, 0}, {64, 0.2, 5, 20, 0},
                          {48, 0.15, 5, 20, 30}, {64, 0.08, 10, 20, 0}, {40, 0.1, 0.4, 12, 45}, {20, 0.25, 1, 3, 0},
                          {16, 0.007, 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("N " + std::to_string(c.N) + " v " + std::to_string(c.v) + " ar " + std::to_string(c.ar) +
                     " particles " + std::to_string(c.particles));
        Cell cell;
        Packing packing;
        std::string message;
        ParticleSpec asked = wanted(c.v, c.ar, c.particles, 1, c.theta);
        asked.gap = c.gap;
        ASSERT_TRUE(make_cell(c.N, asked, &cell, &packing, &message)) << message;
        ASSERT_EQ(cell.n[0], c.N);
        ASSERT_EQ(cell.phase.size(), static_cast<size_t>(c.N) * c.N * c.N);
        const double voxels = inclusion_fraction(cell) * cell.phase.size();
        EXPECT_LE(std::fabs(voxels - c.v * cell.phase.size()), 1.0);
        // Particles that touched on the grid would merge into one component.
        EXPECT_EQ(components(cell).count, c.particles);
        // The gap asked (by default 5 % of the smallest diameter) between every pair, through every image.
        const double smallest = 2 * std::min(packing.radius, packing.half_length);
        EXPECT_GE(packing.gap, (c.gap < 0 ? 0.05 : c.gap) * smallest * (1 - 1e-12));
        ASSERT_EQ(packing.centres.size(), 3u * c.particles);
        for (int p = 0; p < c.particles; p++)
            for (int q = p + 1; q < c.particles; q++)
                for (int image = 0; image < 27; image++) {
                    const double d[3] = {packing.centres[3 * q] - packing.centres[3 * p] + image % 3 - 1,
                                         packing.centres[3 * q + 1] - packing.centres[3 * p + 1] + (image / 3) % 3 - 1,
                                         packing.centres[3 * q + 2] - packing.centres[3 * p + 2] + image / 9 - 1};
                    const double apart = spheroid_gap(d, packing.axis, packing.radius, packing.half_length);
                    ASSERT_GT(apart, 0);
                    ASSERT_GE(apart, packing.gap);
                }
    }
}

TEST(CellGeneration, VoxelsOfFibresLieAlongTheInclusionAxis)
{
    // Second moment of the inclusion voxels about their particles' centres:
    // its principal axis is the fibres' axis, its ratio ar^2.
    for (double theta : {0.0, 30.0}) {
        SCOPED_TRACE(theta);
        Cell cell;
        Packing packing;
        std::string message;
        const int N = 64;
        ASSERT_TRUE(make_cell(N, wanted(0.15, 5, 10, 3, theta), &cell, &packing, &message)) << message;
        const Components parts = components(cell);
        ASSERT_EQ(parts.count, 10);
        const auto& M = parts.M;
        // The axis expected: in the 1-3 plane at theta from axis 1.
        const double orient[3] = {90, theta, 90};
        double a[3];
        axis_closed_form(orient, a);
        EXPECT_NEAR(a[1], 0, 1e-15);
        const double t[3] = {-a[2], 0, a[0]}, y[3] = {0, 1, 0};
        auto moment = [&](const double u[3]) {
            double m = 0;
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++) m += u[i] * M[i][j] * u[j];
            return m;
        };
        // Voxels of diameter-5 particles: 15 % on the ratio 25 of a spheroid.
        EXPECT_NEAR(moment(a) / moment(t), 25, 25 * 0.15);
        EXPECT_NEAR(moment(a) / moment(y), 25, 25 * 0.15);
        double cross = 0;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) cross += a[i] * M[i][j] * t[j];
        EXPECT_LT(std::fabs(cross) / moment(a), 0.02);  // principal axis within about a degree
    }
}

TEST(CellGeneration, SeedGivesTheSameCellAnotherSeedAnother)
{
    Cell a, b, c;
    std::string message;
    ASSERT_TRUE(make_cell(32, wanted(0.2, 1, 30, 7), &a, &message)) << message;
    ASSERT_TRUE(make_cell(32, wanted(0.2, 1, 30, 7), &b, &message)) << message;
    ASSERT_TRUE(make_cell(32, wanted(0.2, 1, 30, 8), &c, &message)) << message;
    EXPECT_EQ(a.phase, b.phase);
    EXPECT_NE(a.phase, c.phase);
}

TEST(CellGeneration, RefusesWhatItCannotBuild)
{
    Cell cell;
    std::string message;
    // 60 % of spheres is past random addition's jamming fraction (about 38 %).
    EXPECT_FALSE(make_cell(32, wanted(0.6, 1, 10), &cell, &message));
    int placed = 0, count = 0;
    double reached = 0, asked = 0;
    ASSERT_EQ(std::sscanf(message.c_str(), "random addition placed %d of %d particles (the largest inclusion fraction "
                                           "reached is %lf, %lf asked)", &placed, &count, &reached, &asked), 4)
        << message;
    EXPECT_EQ(count, 10);
    EXPECT_GE(placed, 5);
    EXPECT_LT(placed, 10);
    EXPECT_NEAR(reached, 0.6 * placed / 10, 1e-4);
    EXPECT_EQ(asked, 0.6);
    EXPECT_TRUE(cell.phase.empty());
    // Two fibres of aspect ratio 10 at 20 %: 2.7 long in a cell of side 1.
    EXPECT_FALSE(make_cell(32, wanted(0.2, 10, 2), &cell, &message));
    EXPECT_NE(message.find("longer than the cell"), std::string::npos) << message;
    const char* fragments[] = {"fraction", "aspect ratio", "number of particles", "theta"};
    ParticleSpec bad[4] = {wanted(1.0, 1, 5), wanted(0.2, 0, 5), wanted(0.2, 1, 0), wanted(0.2, 1, 5, 1, 181)};
    for (int i = 0; i < 4; i++) {
        EXPECT_FALSE(make_cell(32, bad[i], &cell, &message));
        EXPECT_NE(message.find(fragments[i]), std::string::npos) << message;
    }
    EXPECT_TRUE(make_cell(16, wanted(0, 1, 30), &cell, &message));
    EXPECT_EQ(inclusion_fraction(cell), 0);
}

}  // namespace
