// Initial elastic state of the composite and the t = 0+ limit values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "global.h"
#include "limit_values.h"
#include "micromech/initialstate_affine.h"
#include "state.h"
#include "tensor/matrix.h"
#include "tensor/tensor.h"
#include "tests/affine/micromech_support.h"
#include "tests/support/run_program.h"

namespace {

// One phase with Hooke constants (young, nu) and, for the t = 0+ limits, one
// shear and one bulk Prony branch on top of long-term moduli.
struct Phase {
    double Gi[2], gi[1] = {5.0}, Kj[2], skj[1] = {8.0};
    MATPROP mat{};
    Phase(double young, double nu, double v, double ar, double branch_share = 0.25)
    {
        const double mu = young / (2 * (1 + nu)), k = young / (3 * (1 - 2 * nu));
        // Instantaneous moduli are those of (young, nu); the branches carry a share.
        Gi[0] = (1 - branch_share) * mu;
        Gi[1] = branch_share * mu;
        Kj[0] = (1 - branch_share) * k;
        Kj[1] = branch_share * k;
        mat.young = young;
        mat.nu = nu;
        mat.v = v;
        mat.ar = ar;
        mat.nbrGi = 1;
        mat.Gi = Gi;
        mat.gi = gi;
        mat.nbrKj = 1;
        mat.Kj = Kj;
        mat.skj = skj;
    }
    Phase(const Phase&) = delete;
};

// The records, lim and lim1B_eps of one composite start.
struct Start {
    STATEMACRO macro;
    STATE matr, incl;
    double** lim1B;
    double*** lim;
    Start()
    {
        nbrcolloc = 3;
        max_nbrGi = 1;
        max_nbrKj = 1;
        mallocstatemacro(&macro);
        mallocstate(&matr);
        mallocstate(&incl);
        mallocmatrix(&lim1B, 6, 6);
        mallocmatrix3D(&lim, 8, 6, 6);
    }
    ~Start()
    {
        freestatemacro(&macro);
        freestate(&matr);
        freestate(&incl);
        freematrix(lim1B, 6);
        freematrix3D(lim, 8, 6);
    }
    void run(const Phase& m, const Phase& i) { initialstate(&m.mat, &i.mat, &macro, &matr, &incl, lim1B, lim); }
};

void prescribe(const double* strn, const double* strs)
{
    for (int i = 0; i < 6; i++) {
        initstrn[i] = strn ? strn[i] : 0.0;
        initstrs[i] = strs ? strs[i] : 0.0;
    }
}

const double strain[6] = {1e-3, -3e-4, -2e-4, 2e-4, 0.0, 1e-4};
const double stress[6] = {50.0, -10.0, 5.0, 8.0, -3.0, 0.0};

// Isotropic law sigma = 3k vol(e) + 2 mu dev(e).
void iso_law(double k, double mu, const double* e, double* s)
{
    const double tr3 = (e[0] + e[1] + e[2]) / 3;
    for (int i = 0; i < 6; i++) s[i] = 2 * mu * e[i];
    for (int i = 0; i < 3; i++) s[i] += 3 * k * tr3 - 2 * mu * tr3;
}

double hs_bulk(double k0, double mu0, double k1, double v1)
{
    return k0 + v1 / (1 / (k1 - k0) + 3 * (1 - v1) / (3 * k0 + 4 * mu0));
}
double hs_shear(double k0, double mu0, double mu1, double v1)
{
    return mu0 + v1 / (1 / (mu1 - mu0) + 6 * (1 - v1) * (k0 + 2 * mu0) / (5 * mu0 * (3 * k0 + 4 * mu0)));
}

// The test composite: glass spheres in epoxy, MPa.
constexpr double E0 = 3000, nu0 = 0.35, E1 = 70000, nu1 = 0.2, v1 = 0.3;
const double k0 = E0 / (3 * (1 - 2 * nu0)), mu0 = E0 / (2 * (1 + nu0));
const double k1 = E1 / (3 * (1 - 2 * nu1)), mu1 = E1 / (2 * (1 + nu1));

void expect_vec_near(const double* a, const double* b, double tol, const char* what)
{
    for (int i = 0; i < 6; i++) EXPECT_NEAR(a[i], b[i], tol) << what << " " << i;
}

}  // namespace

// Strain prescribed: the macro strain is it exactly, the phase strains average
// to it, and the macro stress is that of the Hashin-Shtrikman moduli
// (Mori-Tanaka with spheres).
TEST(InitialState, StrainPrescription)
{
    set_schemes("Mori-Tanaka", "Eshiso");
    Phase matr(E0, nu0, 1 - v1, 0), incl(E1, nu1, v1, 1.0);
    Start st;
    prescribe(strain, nullptr);
    st.run(matr, incl);
    for (int i = 0; i < 6; i++) EXPECT_EQ(st.macro.strn[i], strain[i]);

    double avg[6], expected[6];
    addtens2(1 - v1, st.matr.strn, v1, st.incl.strn, avg);
    expect_vec_near(avg, strain, 1e-18, "strain average");  // ~1e-3 strains, a few roundings
    iso_law(hs_bulk(k0, mu0, k1, v1), hs_shear(k0, mu0, mu1, v1), strain, expected);
    expect_vec_near(st.macro.strs, expected, 1e-12 * 100, "macro stress");
    addtens2(1 - v1, st.matr.strs, v1, st.incl.strs, avg);
    expect_vec_near(avg, st.macro.strs, 1e-12 * 100, "stress average");
    iso_law(k0, mu0, st.matr.strn, expected);
    expect_vec_near(st.matr.strs, expected, 1e-12 * 100, "matrix law");
}

TEST(InitialState, StressPrescription)
{
    set_schemes("Mori-Tanaka", "Eshiso");
    Phase matr(E0, nu0, 1 - v1, 0), incl(E1, nu1, v1, 1.0);
    Start st;
    prescribe(nullptr, stress);
    st.run(matr, incl);
    for (int i = 0; i < 6; i++) EXPECT_EQ(st.macro.strs[i], stress[i]);

    double avg[6], back[6];
    addtens2(1 - v1, st.matr.strs, v1, st.incl.strs, avg);
    expect_vec_near(avg, stress, 1e-13 * 50, "stress average");
    addtens2(1 - v1, st.matr.strn, v1, st.incl.strn, avg);
    expect_vec_near(avg, st.macro.strn, 1e-17, "strain average");
    iso_law(hs_bulk(k0, mu0, k1, v1), hs_shear(k0, mu0, mu1, v1), st.macro.strn, back);
    expect_vec_near(back, stress, 1e-12 * 50, "macro law");
    iso_law(k1, mu1, st.incl.strn, back);
    expect_vec_near(back, st.incl.strs, 1e-12 * 50, "inclusion law");
}

TEST(InitialState, StrainOverridesStressAndNothingLeavesRecordsAlone)
{
    set_schemes("Mori-Tanaka", "Eshiso");
    Phase matr(E0, nu0, 1 - v1, 0), incl(E1, nu1, v1, 1.0);
    Start only_strain, both, none;
    prescribe(strain, nullptr);
    only_strain.run(matr, incl);
    prescribe(strain, stress);
    both.run(matr, incl);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(both.macro.strs[i], only_strain.macro.strs[i]);
        EXPECT_EQ(both.matr.strn[i], only_strain.matr.strn[i]);
        EXPECT_EQ(both.incl.strs[i], only_strain.incl.strs[i]);
    }

    prescribe(nullptr, nullptr);
    for (double* v : {none.macro.strn, none.macro.strs, none.matr.strn, none.matr.strs, none.incl.strn,
                      none.incl.strs})
        for (int i = 0; i < 6; i++) v[i] = 7.0;
    none.run(matr, incl);
    for (double* v : {none.macro.strn, none.macro.strs, none.matr.strn, none.matr.strs, none.incl.strn,
                      none.incl.strs})
        for (int i = 0; i < 6; i++) EXPECT_EQ(v[i], 7.0);
    // The limits are computed all the same: C_macro(0+) of the instantaneous moduli.
    EXPECT_NEAR(bulk_of(none.lim[4]), hs_bulk(k0, mu0, k1, v1), 1e-12 * k1);
    EXPECT_NEAR(shear_of(none.lim[4]), hs_shear(k0, mu0, mu1, v1), 1e-12 * mu1);
}

TEST(InitialState, DegenerateComposites)
{
    Start same_phases, voigt, all_inclusions;
    prescribe(strain, nullptr);

    set_schemes("Mori-Tanaka", "Eshiso");
    Phase m(E0, nu0, 1 - v1, 0), i_same(E0, nu0, v1, 2.0);
    same_phases.run(m, i_same);
    expect_vec_near(same_phases.matr.strn, strain, 1e-18, "same phases, matrix");
    expect_vec_near(same_phases.incl.strn, strain, 1e-18, "same phases, inclusions");
    expect_vec_near(same_phases.incl.strs, same_phases.macro.strs, 1e-12, "same phases, stress");
    for (int a = 0; a < 6; a++)
        for (int b = 0; b < 6; b++) EXPECT_EQ(same_phases.lim[0][a][b], a == b ? 1.0 : 0.0);

    set_schemes("Voigt", "Eshiso");
    Phase i_glass(E1, nu1, v1, 1.0);
    voigt.run(m, i_glass);
    expect_vec_near(voigt.matr.strn, strain, 1e-18, "Voigt, matrix");
    expect_vec_near(voigt.incl.strn, strain, 1e-18, "Voigt, inclusions");

    set_schemes("Mori-Tanaka", "Eshiso");
    Phase m_none(E0, nu0, 0.0, 0), i_all(E1, nu1, 1.0, 1.0);
    all_inclusions.run(m_none, i_all);
    expect_vec_near(all_inclusions.matr.strn, strain, 1e-18, "v0 = 0, matrix");
    expect_vec_near(all_inclusions.incl.strn, strain, 1e-18, "v0 = 0, inclusions");
}

// ---- limit values ----

TEST(Limits, IdenticalPhasesAreJudgedByYoungAndNu)
{
    set_schemes("Mori-Tanaka", "Eshiso");
    Phase m(E0, nu0, 0.7, 0), near(E0 + 0.5, nu0 + 0.0005, 0.3, 1.0, 0.6);  // other Prony split
    Start st;
    limtimeindpt(&m.mat, &near.mat, st.lim1B, st.lim);
    Mat6 C0 = hooke_E_nu(E0, nu0);
    for (int a = 0; a < 6; a++)
        for (int b = 0; b < 6; b++) {
            EXPECT_EQ(st.lim[0][a][b], a == b ? 1.0 : 0.0);
            EXPECT_NEAR(st.lim[4][a][b], C0[a][b], 1e-12 * E0);
        }
    const double Cm0[6] = {1, 2, 3, 4, 5, 6}, Cm1[6] = {-1, 0, 2, 0, 1, 3};
    st.lim[2][0][0] = 9.0;
    lim1aeps(&m.mat, &near.mat, st.lim1B, Cm0, Cm1, st.lim);
    for (int i = 0; i < 6; i++) EXPECT_EQ(st.lim[2][0][i], 0.0);
    lim1eigenstrnratemacro(&m.mat, &near.mat, Cm0, Cm1, st.lim);
    double mean[6], expected[6];
    addtens2(0.3, Cm1, 0.7, Cm0, mean);
    contraction42(C0, mean, expected);
    expect_vec_near(st.lim[6][0], expected, 1e-12 * E0, "rate, identical phases");

    // A young difference of exactly 1 makes them different; with the same
    // instantaneous stiffness C1 - C0 then has no inverse.
    Phase one_more(E0 + 1, nu0, 0.3, 1.0), same_moduli(E0, nu0, 0.3, 1.0);
    same_moduli.mat.young = E0 + 1;
    limtimeindpt(&m.mat, &one_more.mat, st.lim1B, st.lim);
    EXPECT_GT(std::fabs(st.lim[0][0][0] - 1.0), 1e-6);
    EXPECT_FATAL(lim1aeps(&m.mat, &same_moduli.mat, st.lim1B, Cm0, Cm1, st.lim),
                 "Singular temp4 in lim1aeps in ombrel");
}

TEST(Limits, NoInclusionsAndEqualInitialStressTerms)
{
    set_schemes("Mori-Tanaka", "Eshiso");
    Phase m(E0, nu0, 1.0, 0), none(E1, nu1, 0.0, 3.0);
    Start st;
    limtimeindpt(&m.mat, &none.mat, st.lim1B, st.lim);
    const Mat6 C0 = hooke_E_nu(E0, nu0);
    EXPECT_LT(max_abs_diff(st.lim[0], st.lim1B), 1e-15);
    EXPECT_LT(max_abs_diff(st.lim[4], C0), 1e-12 * E0);

    Phase incl(E1, nu1, 0.3, 3.0);
    m.mat.v = 0.7;
    limtimeindpt(&m.mat, &incl.mat, st.lim1B, st.lim);
    const double Cm[6] = {3, -1, 2, 0.5, 0, 1};
    lim1aeps(&m.mat, &incl.mat, st.lim1B, Cm, Cm, st.lim);
    for (int i = 0; i < 6; i++) EXPECT_EQ(st.lim[2][0][i], 0.0);
}

TEST(Limits, SingularOperatorsStop)
{
    // Reuss with C1 = -C0 at v1 = 1/2: B = -I and vol1 B + vol0 I = 0.
    set_schemes("Reuss", "Eshiso");
    Phase m(E0, nu0, 0.5, 0), negative(E0, nu0, 0.5, 1.0);
    for (double* x : {&negative.Gi[0], &negative.Gi[1], &negative.Kj[0], &negative.Kj[1]}) *x = -*x;
    negative.mat.young = E0 + 10;
    Start st;
    EXPECT_FATAL(limtimeindpt(&m.mat, &negative.mat, st.lim1B, st.lim),
                 "Singular temp1 tensor in limtimeindpt in ombrel");
    const double Cm[6] = {1, 0, 0, 0, 0, 0};
    EXPECT_FATAL(lim1eigenstrnratemacro(&m.mat, &negative.mat, Cm, Cm, st.lim),
                 "Singular lim[4] in lim1eigenstrnratemacro in ombrel");  // lim[4] still zero
}
