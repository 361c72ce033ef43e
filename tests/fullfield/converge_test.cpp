// The estimate of --converge on sequences whose limit is known: a mean that
// does not change with the grid (a laminate's, exact on every grid), an
// exact h sequence, h^p sequences of other orders, seed spreads, noise; and
// the grids it picks from the particle size (the count --particles auto
// takes) and the memory budget.
#include "fullfield/converge.h"
#include "fullfield/cell.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double h[3] = {1.0 / 16, 1.0 / 24, 1.0 / 32};
const double no_spread[3] = {0, 0, 0};

TEST(ConvergeEstimate, AMeanTheGridLeavesHasNoUncertainty)
{
    const double mean[3] = {51.25, 51.25, 51.25};
    const GridEstimate e = estimate_from_grids(h, mean, no_spread, 3);
    EXPECT_DOUBLE_EQ(e.value, 51.25);
    EXPECT_EQ(e.extrapolation, 0.0);
    EXPECT_EQ(e.uncertainty, 0.0);
}

// f = f0 + c h^p: the estimate is the least-squares line in h, exact for p =
// 1; the order the grids show is p, so the extrapolation uncertainty is the
// line's distance to f0 exactly and the band reaches the limit.
TEST(ConvergeEstimate, TheBandReachesTheLimitOfAPowerSequence)
{
    const double f0 = 46.5, c = -80;
    for (double p : {0.6, 1.0, 1.5, 2.0, 2.9}) {
        double mean[3];
        for (int g = 0; g < 3; g++) mean[g] = f0 + c * std::pow(h[g], p);
        const GridEstimate e = estimate_from_grids(h, mean, no_spread, 3);
        SCOPED_TRACE(p);
        if (p == 1.0) {
            EXPECT_NEAR(e.value, f0, 1e-12 * f0);
            EXPECT_NEAR(e.extrapolation, 0, 1e-10);
        }
        // Bisection to 2^-100 of the order; the rest is rounding of the means.
        EXPECT_NEAR(e.extrapolation, std::fabs(e.value - f0), 1e-9 * f0);
        EXPECT_GE(e.uncertainty + 1e-9 * f0, std::fabs(e.value - f0));
    }
}

// The seed part is the standard error of the estimate as a linear function
// of the grids' means: checked against its derivatives, by differences.
TEST(ConvergeEstimate, TheSeedSpreadEntersAsTheErrorOfTheEstimate)
{
    const double mean[3] = {49.7, 48.9, 48.1}, sd[3] = {0.5, 0.4, 0.2};
    const GridEstimate e = estimate_from_grids(h, mean, sd, 3);
    double variance = 0;
    for (int g = 0; g < 3; g++) {
        double moved[3] = {mean[0], mean[1], mean[2]};
        moved[g] += 1e-3;
        const double w = (estimate_from_grids(h, moved, no_spread, 3).value - e.value) / 1e-3;
        variance += w * w * sd[g] * sd[g] / 3;
    }
    EXPECT_NEAR(e.seeds, std::sqrt(variance), 1e-6);
    EXPECT_DOUBLE_EQ(e.uncertainty, e.extrapolation + 2 * e.seeds);
}

// Means that go up and down, or steps that show an order outside [1/2, 3]
// (equal steps on unequal grid steps, as seed noise makes them), show no
// order: the whole extrapolation counts.
TEST(ConvergeEstimate, NoOrderShowsTheWholeExtrapolation)
{
    const double up_and_down[3] = {50.0, 49.0, 49.5}, equal_steps[3] = {61.82, 60.55, 59.28},
                 order_four[3] = {40 + std::pow(h[0], 4), 40 + std::pow(h[1], 4), 40 + std::pow(h[2], 4)};
    for (const double* mean : {up_and_down, equal_steps, order_four}) {
        const GridEstimate e = estimate_from_grids(h, mean, no_spread, 3);
        EXPECT_DOUBLE_EQ(e.extrapolation, std::fabs(e.value - mean[2]));
    }
}

TEST(ConvergeGrids, FromTheSmallestDiameterAndTheBudget)
{
    // Spheres: 2 (3 v / (4 pi K))^(1/3); fibres of aspect ratio 20 take their diameter.
    EXPECT_NEAR(smallest_diameter(0.3, 1, 30), 0.26730092351439516, 1e-15);
    EXPECT_NEAR(smallest_diameter(0.1, 20, 100), 0.04570781497340834, 1e-15);
    struct Case {
        double diameter;
        int asked;
        double budget;
        int grids[3];
        bool limited;
    } cases[] = {
        {0.2673, 0, 1e12, {16, 24, 32}, false},   // 30 voxels needed: 32, the least finest grid
        {0.2673, 64, 1e12, {32, 48, 64}, false},  // asked for
        {0.0457, 0, 1e12, {88, 132, 176}, false}, // 175.1 voxels needed
        {0.0457, 0, 64e6, {20, 30, 40}, true},    // 40^3 kB
    };
    for (const Case& c : cases) {
        const ConvergeGrids g = converge_grids(c.diameter, c.asked, c.budget, 1000);
        SCOPED_TRACE(c.diameter);
        for (int k = 0; k < 3; k++) EXPECT_EQ(g.grid[k], c.grids[k]);
        EXPECT_EQ(g.limited, c.limited);
    }
}

TEST(ConvergeGrids, PlannedForTheCountOfParticlesAuto)
{
    // 15 % fibres of aspect ratio 10: --particles auto takes the fewest short
    // enough for the cell (hundreds), not the default 30 of the options, and
    // the finest grid puts 8 voxels across that count's fibres.
    FullfieldOptions o;
    const double v = 0.15, ar = 10;
    EXPECT_EQ(planned_particles(o, v, ar), o.particles);
    o.auto_particles = true;
    ParticleSpec wanted{v, ar, {0, 0, 0}};
    wanted.gap = o.gap;
    const int count = planned_particles(o, v, ar);
    EXPECT_EQ(count, fewest_auto_particles(wanted));
    EXPECT_GT(count, o.particles);
    const double diameter = smallest_diameter(v, ar, count);
    EXPECT_GE(converge_grids(diameter, 0, 1e15, 1000).grid[2] * diameter, 8.0);
}

}  // namespace
