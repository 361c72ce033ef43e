// Isotropic operators and invariants against their closed forms.
#include <gtest/gtest.h>

#include <cmath>

#include "tensor/isotropic.h"
#include "tensor/matrix.h"
#include "tensor/secant_only.h"
#include "tensor/tensor.h"
#include "tests/support/run_program.h"

TEST(Hooke, LameConstantsAndZeroPoisson)
{
    Mat6 C;
    compute_Hooke(210000, 0.3, C);
    const double lambda = 210000 * 0.3 / (1.3 * 0.4), mu = 210000 / 2.6;
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) {
            double expected = 0;
            if (i < 3 && j < 3) expected = lambda;
            if (i == j) expected += 2 * mu;
            EXPECT_NEAR(C[i][j], expected, 1e-9 * lambda);
        }
    compute_Hooke(70000, 0.0, C);
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) EXPECT_EQ(C[i][j], i == j ? 70000.0 : 0.0);
}

TEST(Hooke, PoissonOneHalfStops)
{
    Mat6 C;
    compute_Hooke(1, 0.4999999, C);  // just below 0.5 is accepted
    EXPECT_GT(C[0][1], 1e6);
    EXPECT_FATAL(compute_Hooke(1, 0.5, C), "nu = 0.5, Impossible to compute lambda\n");
}

TEST(Hooke, EqualsTheProjectorForm)
{
    // C = 3k I_vol + 2 mu I_dev, with k = lambda + 2 mu / 3.
    Mat6 C, Iv, Id, R;
    compute_Hooke(1000, 0.25, C);
    compute_Ivol(Iv);
    compute_Idev(Id);
    const double lambda = 400, mu = 400;
    const double k = lambda + 2 * mu / 3;
    addtens4(3 * k, Iv, 2 * mu, Id, R);
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) EXPECT_NEAR(R[i][j], C[i][j], 1e-12 * 1000);
}

TEST(Invariants, UniaxialShearAndIsochoricStates)
{
    const double uni[6] = {-250, 0, 0, 0, 0, 0};
    EXPECT_DOUBLE_EQ(vonmises(uni), 250);
    const double t = 40;
    const double shear[6] = {0, 0, 0, root2 * t, 0, 0};
    EXPECT_NEAR(vonmises(shear), std::sqrt(3.0) * t, 1e-13 * t);
    const double hydro[6] = {7, 7, 7, 0, 0, 0};
    EXPECT_EQ(vonmises(hydro), 0.0);

    const double e = 2e-3;
    const double iso[6] = {e, -e / 2, -e / 2, 0, 0, 0};
    EXPECT_NEAR(eqstrn(iso), e, 1e-15);
    // engineering shear gamma: equivalent strain gamma / sqrt(3)
    const double gamma = 3e-3;
    const double simple[6] = {0, 0, 0, root2 * gamma / 2, 0, 0};
    EXPECT_NEAR(eqstrn(simple), gamma / std::sqrt(3.0), 1e-15);
}

TEST(Invariants, TraceAndDeviatorInPlace)
{
    double s[6] = {1, 2, 6, 4, 5, 6};
    EXPECT_EQ(trace(s), 9.0);
    dev(s, s);
    const double expected[6] = {-2, -1, 3, 4, 5, 6};
    for (int i = 0; i < 6; i++) EXPECT_DOUBLE_EQ(s[i], expected[i]);
    EXPECT_NEAR(trace(s), 0.0, 1e-15);
}

TEST(Isotropy, DetectsThePatternWithinAnAbsoluteHundredth)
{
    Mat6 C;
    compute_Hooke(200000, 0.3, C);
    EXPECT_EQ(isisotropic(C), 1);
    Mat6 P = C;
    P[0][2] += 0.009;
    EXPECT_EQ(isisotropic(P), 1);
    for (double bump : {-0.02, 0.02}) {
        P = C;
        P[1][4] = bump;  // a normal-shear coupling
        EXPECT_EQ(isisotropic(P), 0);
        P = C;
        P[5][2] = bump;  // a shear-normal coupling
        EXPECT_EQ(isisotropic(P), 0);
        P = C;
        P[3][5] = bump;  // a shear-shear coupling
        EXPECT_EQ(isisotropic(P), 0);
        P = C;
        P[4][4] += bump;  // the shear diagonal
        EXPECT_EQ(isisotropic(P), 0);
    }
}

TEST(Isotropy, ProjectionKeepsHookeAndAveragesTheRest)
{
    Mat6 C, P;
    compute_Hooke(3000, 0.2, C);
    extractiso(C, P);
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) EXPECT_NEAR(P[i][j], C[i][j], 1e-12 * 3000);

    Mat6 A;
    A[0][0] = 1;
    extractiso(A, A);  // in place
    // partvol = 1/3 (so 3k = 1/3), partdev = 2/3 (so 2 mu = 2/15)
    const double k3 = 1.0 / 3, mu2 = 2.0 / 15;
    EXPECT_NEAR(A[0][0], k3 / 3 + 2 * mu2 / 3, 1e-15);
    EXPECT_NEAR(A[1][2], k3 / 3 - mu2 / 3, 1e-15);
    EXPECT_NEAR(A[3][3], mu2, 1e-15);
    EXPECT_EQ(A[0][3], 0.0);

    // For an arbitrary operator: 3k = I_vol :: A and 2 mu = (I_dev :: A) / 5.
    Mat6 B, Iv, Id, Bi;
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) B[i][j] = std::sin(1.0 + i + 7 * j);
    compute_Ivol(Iv);
    compute_Idev(Id);
    extractiso(B, Bi);
    EXPECT_NEAR(dcontr44(Iv, Bi), dcontr44(Iv, B), 1e-14);
    EXPECT_NEAR(dcontr44(Id, Bi), dcontr44(Id, B), 1e-14);
    EXPECT_EQ(isisotropic(Bi), 1);
}
