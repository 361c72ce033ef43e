// The stress-controlled step the drivers share, on a solve whose answer is
// known: a linear elastic material (one Newton correction meets the
// prescribed components exactly), a solve that fails until the step is short
// enough, and one that never meets them.
#include <gtest/gtest.h>

#include <string>

#include "global.h"
#include "loading/stress_control.h"
#include "tensor/isotropic.h"
#include "tensor/matrix.h"
#include "tensor/tensor.h"
#include "tests/support/run_program.h"
#include "variant_support.h"

namespace {

// stress = Hooke(E, nu) dstrn into one of three slots.
struct Elastic {
    Mat6 C;
    double strs[3][6];
    int solves = 0;
    Elastic() { compute_Hooke(1000.0, 0.3, C); }
    const double* operator()(const double* dstrn, int slot)
    {
        solves++;
        contraction42(C, dstrn, strs[slot]);
        return strs[slot];
    }
};

StressControl control_of(bool central)
{
    StressControl c;
    c.toltensiontest = 1e-9;
    c.relax_every = 0;
    c.relax_message = "";
    c.max_passes = 10;
    c.axial_share = 1e-5;
    c.central = central;
    c.read_columns_only = false;
    c.give_up = [](double, double) { return std::string("gave up\n"); };
    return c;
}

}  // namespace

// Uniaxial tension of a linear material: the measured tangent is exact (to
// the rounding of the differences), so one correction leaves the lateral
// stresses at rounding level and the lateral strains at -nu times the axial one.
TEST(StressControlStep, OneCorrectionMeetsALinearMaterial)
{
    RunParameters params("monotonic", "uniaxial_1");
    for (bool central : {false, true}) {
        Elastic solve;
        double dstrn[6] = {1e-3, 0, 0, 0, 0, 0};
        stress_controlled_step(control_of(central), std::ref(solve), [] { FAIL() << "no halving expected"; }, dstrn);
        EXPECT_EQ(solve.solves, central ? 1 + 12 + 1 : 1 + 6 + 1);
        EXPECT_DOUBLE_EQ(dstrn[0], 1e-3);
        // The differences of a linear map are exact to about 1e-12 relative.
        EXPECT_NEAR(dstrn[1], -0.3e-3, 1e-14);
        EXPECT_NEAR(dstrn[2], -0.3e-3, 1e-14);
        EXPECT_NEAR(solve.strs[0][0], 1.0, 1e-10);  // E times the axial strain
    }
}

// The tangent columns the correction reads are enough: measured alone, they
// give the same correction with fewer solves (columns 1 and 2 for uniaxial
// tension, 0 to 2 for uniaxial creep).
TEST(StressControlStep, MeasuringTheColumnsReadGivesTheSameStep)
{
    struct Case {
        const char* history;
        int columns;
    };
    for (const Case c : {Case{"monotonic", 2}, Case{"creep", 3}}) {
        RunParameters params(c.history, "uniaxial_1");
        initstrs[0] = 1;
        double all[6] = {1e-3, 0, 0, 0, 0, 0}, read[6] = {1e-3, 0, 0, 0, 0, 0};
        Elastic every, some;
        stress_controlled_step(control_of(false), std::ref(every), [] { FAIL() << "no halving expected"; }, all);
        StressControl control = control_of(false);
        control.read_columns_only = true;
        stress_controlled_step(control, std::ref(some), [] { FAIL() << "no halving expected"; }, read);
        EXPECT_EQ(some.solves, every.solves - (6 - c.columns)) << c.history;
        for (int k = 0; k < 6; k++) EXPECT_EQ(read[k], all[k]) << c.history << " slot " << k;
    }
}

// A solve that fails at the nominal step is retried at half length until it
// succeeds; the step then goes on from the halved increment.
TEST(StressControlStep, FailedSolvesHalveTheStep)
{
    RunParameters params("monotonic", "uniaxial_1");
    Elastic elastic;
    double dt = 1, dstrn[6] = {1e-3, 0, 0, 0, 0, 0};
    int halvings = 0;
    auto solve = [&](const double* d, int slot) -> const double* { return dt > 0.3 ? nullptr : elastic(d, slot); };
    auto halve = [&] {
        halvings++;
        dt /= 2;
        dstrn[0] = 1e-3 * dt;
        dstrn[1] = dstrn[2] = 0;
    };
    stress_controlled_step(control_of(false), solve, halve, dstrn);
    EXPECT_EQ(halvings, 2);
    EXPECT_DOUBLE_EQ(dstrn[0], 0.25e-3);
    EXPECT_NEAR(dstrn[1], -0.3 * 0.25e-3, 1e-15);
}

// The halving floor 1e-10 + tn/1e6 ends a step that cannot converge.
TEST(StressControlStep, HalvingStopsAtItsFloor)
{
    double dt = 6e-6;  // at tn = 1 the floor is 1.0001e-6
    const std::string warn = "WARNING: Automatic adaptation of the time-step at tn=1 - dt=";
    EXPECT_EQ(capture_stdout([&] { halve_step(1, &dt, true); }), warn + "3e-06\n");
    EXPECT_EQ(capture_stdout([&] { halve_step(1, &dt, false); }), warn + "3e-06\n");
    EXPECT_DOUBLE_EQ(dt, 1.5e-6);
    EXPECT_FATAL(halve_step(1, &dt, true), warn + "7.5e-07\nFATAL ERROR: Cannot converge at tn=1 - Infinitely "
                                                  "small time-step:7.5e-07\n");
}

// A residual that never falls: the tolerance relaxes every so many passes,
// then the pass limit stops the run with the driver's own report.
TEST(StressControlStep, RelaxesItsToleranceThenGivesUp)
{
    RunParameters params("monotonic", "uniaxial_1");
    double strs[6] = {0, 5, 5, 0, 0, 0};
    auto stuck = [&](const double*, int) -> const double* { return strs; };
    StressControl c = control_of(false);
    c.relax_every = 3;
    c.relax_message = "relaxed to %g\n";
    c.max_passes = 4;
    c.give_up = [](double res, double tol) {
        char text[64];
        std::snprintf(text, sizeof text, "stuck: res %g tol %g\n", res, tol);
        return std::string(text);
    };
    double dstrn[6] = {1e-3, 0, 0, 0, 0, 0};
    EXPECT_FATAL(stress_controlled_step(c, stuck, [] {}, dstrn), "relaxed to 1e-08\nrelaxed to 1e-07\nstuck: res 10 tol 1e-07\n");
}
