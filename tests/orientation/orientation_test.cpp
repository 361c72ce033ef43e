// Orientation distributions against independent truth: the closures at the
// states they are exact for (isotropic, aligned), the identity A_ijkk = a_ij
// and frame invariance; families whose moments are the tensor asked for; the
// Euler angles of an axis through the programs' own rotation; the file.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "io/orientation_file.h"
#include "micromech/orientation.h"
#include "tensor/matrix.h"
#include "tensor/rotation.h"
#include "tensor/tensor.h"
#include "tests/support/run_program.h"

namespace {

double delta(int i, int j) { return i == j ? 1.0 : 0.0; }

void diagonal(double l1, double l2, double l3, double a[3][3])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) a[i][j] = 0;
    a[0][0] = l1, a[1][1] = l2, a[2][2] = l3;
}

// A rotation matrix from three angles (radians), independent of the
// programs' Euler convention.
void rotation(double x, double y, double z, double R[3][3])
{
    const double Rx[3][3] = {{1, 0, 0}, {0, std::cos(x), -std::sin(x)}, {0, std::sin(x), std::cos(x)}};
    const double Ry[3][3] = {{std::cos(y), 0, std::sin(y)}, {0, 1, 0}, {-std::sin(y), 0, std::cos(y)}};
    const double Rz[3][3] = {{std::cos(z), -std::sin(z), 0}, {std::sin(z), std::cos(z), 0}, {0, 0, 1}};
    double T[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            T[i][j] = 0;
            for (int k = 0; k < 3; k++) T[i][j] += Ry[i][k] * Rx[k][j];
        }
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            R[i][j] = 0;
            for (int k = 0; k < 3; k++) R[i][j] += Rz[i][k] * T[k][j];
        }
}

void rotate2(const double R[3][3], const double a[3][3], double b[3][3])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            b[i][j] = 0;
            for (int k = 0; k < 3; k++)
                for (int l = 0; l < 3; l++) b[i][j] += R[i][k] * R[j][l] * a[k][l];
        }
}

double rotated4(const double R[3][3], const double* A, int i, int j, int k, int l)
{
    double s = 0;
    for (int m = 0; m < 3; m++)
        for (int n = 0; n < 3; n++)
            for (int o = 0; o < 3; o++)
                for (int p = 0; p < 3; p++) s += R[i][m] * R[j][n] * R[k][o] * R[l][p] * A[index4(m, n, o, p)];
    return s;
}

const Closure all_closures[] = {Closure::hybrid, Closure::orf, Closure::orw};

}  // namespace

// At the isotropic state the fourth moment is (d_ij d_kl + d_ik d_jl +
// d_il d_jk) / 15; at the aligned state e1 e1 e1 e1. The hybrid closure is
// exact at both; the fitted closures to their fitting error: their three
// polynomials give 0.19997 to 0.2014 for 1/5 at the isotropic state, and
// Cintra and Tucker's 0.9875, Chung and Kwon's 0.9998 for 1 aligned.
TEST(Closures, AreTheExactMomentsAtTheIsotropicAndAlignedStates)
{
    struct Case {
        Closure c;
        double isotropic, aligned;  // allowed error
    };
    const Case cases[] = {{Closure::hybrid, 1e-15, 1e-15}, {Closure::orf, 1.5e-3, 1.3e-2}, {Closure::orw, 1.5e-3, 3e-4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(closure_word(c.c));
        double a[3][3], A[81];
        diagonal(1.0 / 3, 1.0 / 3, 1.0 / 3, a);
        closure_fourth_order(c.c, a, A);
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                for (int k = 0; k < 3; k++)
                    for (int l = 0; l < 3; l++) {
                        const double iso =
                            (delta(i, j) * delta(k, l) + delta(i, k) * delta(j, l) + delta(i, l) * delta(j, k)) / 15;
                        EXPECT_NEAR(A[index4(i, j, k, l)], iso, c.isotropic) << i << j << k << l;
                    }
        diagonal(1, 0, 0, a);
        closure_fourth_order(c.c, a, A);
        for (int m = 0; m < 81; m++) EXPECT_NEAR(A[m], m == 0 ? 1.0 : 0.0, c.aligned) << m;
    }
}

// Every closure contracts to its second-order tensor, A_ijkk = a_ij, and
// turns with it: closure(R a R^T) = R R R R closure(a).
TEST(Closures, ContractToTheTensorAndTurnWithIt)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (int trial = 0; trial < 20; trial++) {
        double l[3] = {u(random), u(random), u(random)};
        const double s = l[0] + l[1] + l[2];
        double d[3][3], R[3][3], a[3][3];
        diagonal(l[0] / s, l[1] / s, l[2] / s, d);
        rotation(6 * u(random), 6 * u(random), 6 * u(random), R);
        rotate2(R, d, a);
        for (Closure c : all_closures) {
            double A[81], Ad[81];
            closure_fourth_order(c, a, A);
            closure_fourth_order(c, d, Ad);
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++) {
                    double contracted = 0;
                    for (int k = 0; k < 3; k++) contracted += A[index4(i, j, k, k)];
                    EXPECT_NEAR(contracted, a[i][j], 1e-13) << closure_word(c);
                    for (int k = 0; k < 3; k++)
                        for (int m = 0; m < 3; m++)
                            EXPECT_NEAR(A[index4(i, j, k, m)], rotated4(R, Ad, i, j, k, m), 1e-13) << closure_word(c);
                }
        }
    }
}

// The families reproduce the tensor and the default closure's fourth moment
// within 1e-3, with at most 30 families, over the whole triangle of
// eigenvalues (and in turned axes). The tensor to 1e-12: the last least
// squares weighs it 1e10 above the fourth moment, whose misfit is under 1e-3.
TEST(Families, ReproduceTheTensorAndTheClosureOverTheEigenvalueTriangle)
{
    const int n = 10;
    double worst_A = 0;
    size_t most = 0;
    for (int i = 0; i <= n; i++)
        for (int j = 0; j <= n - i; j++) {
            const double l1 = double(i) / n, l2 = double(j) / n, l3 = 1 - l1 - l2;
            double d[3][3], R[3][3], a[3][3], A[81];
            diagonal(l1, l2, l3, d);
            rotation(0.3 * i, 0.7 * j, 1.1, R);
            rotate2(R, d, a);
            closure_fourth_order(default_closure, a, A);
            const FamilyFit fit = fit_families(a, A);
            EXPECT_LT(fit.a_error, 1e-12) << l1 << " " << l2;
            double a_fit[3][3], A_fit[81];
            family_moments(fit.families, a_fit, A_fit);
            double sum = 0;
            for (const OrientationFamily& f : fit.families) {
                sum += f.w;
                EXPECT_GT(f.w, 0);
                EXPECT_NEAR(f.n[0] * f.n[0] + f.n[1] * f.n[1] + f.n[2] * f.n[2], 1, 1e-14);
            }
            EXPECT_NEAR(sum, 1, 1e-14);
            for (int k = 0; k < 81; k++) worst_A = std::fmax(worst_A, std::fabs(A_fit[k] - A[k]));
            most = std::max(most, fit.families.size());
        }
    std::printf("default closure %s: largest error of the fourth moment %.2g, at most %zu families\n",
                closure_word(default_closure), worst_A, most);
    EXPECT_LT(worst_A, 1e-3);
    EXPECT_LE(most, 30u);
}

TEST(Families, OfAnAlignedTensorAreTheAxisAlone)
{
    double a[3][3], A[81];
    diagonal(0, 1, 0, a);
    closure_fourth_order(default_closure, a, A);
    const FamilyFit fit = fit_families(a, A);
    ASSERT_EQ(fit.families.size(), 1u);
    EXPECT_EQ(fit.families[0].w, 1.0);
    EXPECT_EQ(std::fabs(fit.families[0].n[1]), 1.0);
}

// The Euler angles of an axis put the inclusion axis (local 1) on it: the
// programs' own rotation of e1 e1 from local to global axes is n n, to the
// truncated pi and the 1e-6 clipping of that rotation.
TEST(Families, EulerAnglesPutTheInclusionAxisOnTheFamilyAxis)
{
    const double axes[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {-1, 2, 0.5}, {0.3, -0.2, -0.9}, {0, 1, 1}};
    for (const auto& axis : axes) {
        double n[3], norm = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        for (int k = 0; k < 3; k++) n[k] = axis[k] / norm;
        double orient[3];
        euler_angles_of_axis(n, orient);
        EXPECT_GE(orient[1], 0);
        EXPECT_LE(orient[1], 180);
        const double e1e1[6] = {1, 0, 0, 0, 0, 0};
        double nn[6];
        rotatetens2locglo(e1e1, orient[0], orient[1], orient[2], nn);
        const double expected[6] = {n[0] * n[0], n[1] * n[1], n[2] * n[2], root2 * n[0] * n[1], root2 * n[1] * n[2],
                                    root2 * n[0] * n[2]};
        for (int k = 0; k < 6; k++) EXPECT_NEAR(nn[k], expected[k], 2e-6) << k << " axis " << n[0] << n[1] << n[2];
    }
}

// ---- The file -----------------------------------------------------------------

namespace {

struct Read {
    bool ok;
    OrientationInput in;
    std::string error;
};

Read read_text(const std::string& text)
{
    const std::string path = make_temp_dir() + "/orientation.txt";
    write_file(path, text);
    Read r;
    r.ok = read_orientation_file(path.c_str(), &r.in, &r.error);
    const std::string prefix = "in the orientation file " + path + ", ";
    if (r.error.compare(0, prefix.size(), prefix) == 0) r.error = "F, " + r.error.substr(prefix.size());
    return r;
}

}  // namespace

TEST(OrientationFile, ReadsATensorOrFamilies)
{
    {
        const Read r = read_text("# skin layer\n\ntensor 0.7 0.25 0.05 0.1 0 0  # measured\n");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.in.tensor);
        EXPECT_FALSE(r.in.closure_named);
        EXPECT_EQ(r.in.closure, default_closure);
        EXPECT_NEAR(r.in.a[0][0], 0.7, 1e-15);
        EXPECT_NEAR(r.in.a[0][1], 0.1, 1e-15);
        EXPECT_NEAR(r.in.a[1][0], 0.1, 1e-15);
    }
    {
        const Read r = read_text("tensor 0.5 0.5 0 0 0 0 hybrid\n");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.in.closure, Closure::hybrid);
    }
    {
        // Weights summing to 4: normalized, and said so; directions normalized.
        const Read r = read_text("1 2 0 0\n3 0 0 -5\n");
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.in.families.size(), 2u);
        EXPECT_DOUBLE_EQ(r.in.families[0].w, 0.25);
        EXPECT_DOUBLE_EQ(r.in.families[1].w, 0.75);
        EXPECT_DOUBLE_EQ(r.in.families[0].n[0], 1);
        EXPECT_DOUBLE_EQ(r.in.families[1].n[2], -1);
        EXPECT_TRUE(weights_renormalized(r.in));
    }
    {
        const Read r = read_text("0.5 1 0 0\n0.5000001 0 1 0\n");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_FALSE(weights_renormalized(r.in));
    }
    {
        // Directions whose squares overflow or underflow a double are still
        // unit axes: (1, 1e301) is e3 to 1e-301, (3e-200, 0, 4e-200) is (0.6, 0, 0.8).
        const Read r = read_text("1 1 0 1e301\n1 3e-200 0 4e-200\n");
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.in.families.size(), 2u);
        EXPECT_DOUBLE_EQ(r.in.families[0].n[2], 1);
        EXPECT_NEAR(r.in.families[0].n[0], 0, 1e-300);
        EXPECT_DOUBLE_EQ(r.in.families[1].n[0], 0.6);
        EXPECT_DOUBLE_EQ(r.in.families[1].n[2], 0.8);
    }
}

TEST(OrientationFile, RefusesWhatIsNoDistribution)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"tensor 0.7 0.25 0.06 0 0 0\n",
         "F, the tensor's trace a11 + a22 + a33 must be 1 within 1e-6, found 1.01 (line 1)"},
        {"tensor 1.2 -0.1 -0.1 0 0 0\n",
         "F, the tensor must be positive semi-definite (eigenvalues >= -1e-6), found the eigenvalue -0.1 (line 1)"},
        {"tensor 0.5 0.5 0 0.6 0 0\n",
         "F, the tensor must be positive semi-definite (eigenvalues >= -1e-6), found the eigenvalue -0.1 (line 1)"},
        // Found by fuzzing: an entry whose square overflows made NaN eigenvalues that passed the check.
        {"tensor 0.5 0.5 0 1e308 0 0 hybrid\n",
         "F, the tensor must be positive semi-definite with trace 1, which puts every entry within [-1, 1], found "
         "a12 = 1e+308 (line 1)"},
        {"tensor 0.5 0.5 0 0 0\n", "F, a tensor line is 'tensor a11 a22 a33 a12 a13 a23 [closure]', found 5 values (line 1)"},
        {"tensor 0.5 0.5 x 0 0 0\n", "F, a33 must be a finite number, found 'x' (line 1)"},
        {"tensor 0.5 0.5 0 0 0 0 exact\n", "F, the closure must be one of 'hybrid', 'orf', 'orw', found 'exact' (line 1)"},
        {"tensor 1 0 0 0 0 0\ntensor 1 0 0 0 0 0\n", "F, a file holds one tensor line, found a second one (line 2)"},
        {"1 1 0 0\ntensor 1 0 0 0 0 0\n", "F, a file holds a tensor line or family lines, found both (line 2)"},
        {"# nothing\n\n", "F, no tensor line and no family line"},
        {"0 1 0 0\n", "F, the weight w must be positive, found '0' (line 1)"},
        {"1 0 0 0\n", "F, the direction (n1, n2, n3) must not be zero (line 1)"},
        {"1 1 0\n", "F, a family line is 'w n1 n2 n3' (a weight and a direction), found 3 values (line 1)"},
        {"1 nan 0 0\n", "F, n1 must be a finite number, found 'nan' (line 1)"},
    };
    for (const Case& c : cases) {
        const Read r = read_text(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        if (std::string(c.message) == "F, no tensor line and no family line")
            EXPECT_NE(r.error.find("no tensor line and no family line"), std::string::npos) << r.error;
        else
            EXPECT_EQ(r.error, c.message) << c.text;
    }
    OrientationInput in;
    std::string error;
    EXPECT_FALSE(read_orientation_file("/nonexistent/orientation.txt", &in, &error));
    EXPECT_EQ(error, "the orientation file /nonexistent/orientation.txt cannot be opened");
}

// A family weighing less than 1e-12 of the heaviest is no family: it is left
// out and the others' weights sum to 1 again; a list without one is kept as
// it is, to the bit.
TEST(OrientationFile, FamiliesOfNegligibleWeightAreLeftOut)
{
    std::vector<OrientationFamily> f = {{0.5, {1, 0, 0}}, {1e-13, {0, 1, 0}}, {0.5 - 1e-13, {0, 0, 1}}};
    EXPECT_EQ(drop_negligible_families(&f), 1);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].n[0], 1);
    EXPECT_EQ(f[1].n[2], 1);
    EXPECT_NEAR(f[0].w + f[1].w, 1, 1e-16);
    std::vector<OrientationFamily> kept = {{0.25, {1, 0, 0}}, {0.75, {0, 1, 0}}};
    EXPECT_EQ(drop_negligible_families(&kept), 0);
    EXPECT_EQ(kept[0].w, 0.25);
    EXPECT_EQ(kept[1].w, 0.75);
}
