// halvorn's initial composite state: the elastic (Hooke) state of a prescribed
// initial macroscopic strain or stress, then the t = 0+ limit values.
#include "micromech/initialstate_affine.h"

#include "global.h"
#include "limit_values.h"
#include "tensor/matrix.h"
#include "micromech/micromech.h"
#include "tensor/isotropic.h"
#include "tensor/tensor.h"

namespace {

struct ElasticConc {
    Mat6 B_eps, Cmacro, A_eps;
};

// B_eps, Cmacro and A_eps of the scheme for stress-free phases.
ElasticConc elastic_conc(const double* const* C0, const double* const* C1, const MATPROP* inclprop, double v1)
{
    ElasticConc ec;
    const double zero[6] = {0, 0, 0, 0, 0, 0};
    double eigenstrnmacro[6], a_eps[6];
    compute_strn_conc(C0, C1, inclprop, ec.B_eps);
    homog_tens_thel(C0, zero, C1, zero, v1, ec.B_eps, ec.Cmacro, eigenstrnmacro);
    compute_thstrn_conc(C0, zero, C1, zero, v1, ec.B_eps, ec.A_eps, a_eps);
    return ec;
}

void from_initstrs(const double* const* C0, const double* const* C1, const MATPROP* inclprop, double v0, double v1,
                   STATEMACRO* macrot0, STATE* matrt0, STATE* inclt0)
{
    copyvect(initstrs, macrot0->strs, 6);
    const ElasticConc ec = elastic_conc(C0, C1, inclprop, v1);
    Mat6 Smacro;
    inverse_or_fatal(ec.Cmacro, Smacro, "FATAL ERROR: Error occured in the inversion of Cmacro in initialstate\n");
    contraction42(Smacro, macrot0->strs, macrot0->strn);

    contraction442(C1, ec.A_eps, macrot0->strn, inclt0->strs);
    if (v0 != 0)
        addtens2(1 / v0, macrot0->strs, -v1 / v0, inclt0->strs, matrt0->strs);
    else
        copyvect(macrot0->strs, matrt0->strs, 6);

    Mat6 S0, S1;
    inverse_or_fatal(C0, S0, "FATAL ERROR: Error occured in the inversion of C0 in initialstate\n");
    inverse_or_fatal(C1, S1, "FATAL ERROR: Error occured in the inversion of C1 in initialstate\n");
    contraction42(S0, matrt0->strs, matrt0->strn);
    contraction42(S1, inclt0->strs, inclt0->strn);
}

void from_initstrn(const double* const* C0, const double* const* C1, const MATPROP* inclprop, double v0, double v1,
                   STATEMACRO* macrot0, STATE* matrt0, STATE* inclt0)
{
    copyvect(initstrn, macrot0->strn, 6);
    const ElasticConc ec = elastic_conc(C0, C1, inclprop, v1);
    contraction42(ec.Cmacro, macrot0->strn, macrot0->strs);

    contraction42(ec.A_eps, macrot0->strn, inclt0->strn);
    contraction42(C1, inclt0->strn, inclt0->strs);
    // Without matrix (v1 = 1) A_eps is the identity and both phases carry the macro strain.
    if (v0 != 0)
        addtens2(1 / v0, macrot0->strn, -v1 / v0, inclt0->strn, matrt0->strn);
    else
        copyvect(inclt0->strn, matrt0->strn, 6);
    contraction42(C0, matrt0->strn, matrt0->strs);
}

}  // namespace

void initialstate(const MATPROP* matrprop, const MATPROP* inclprop, STATEMACRO* macrot0, STATE* matrt0,
                  STATE* inclt0, double** lim1B_eps, double*** lim)
{
    const double v0 = matrprop->v, v1 = inclprop->v;
    Mat6 C0, C1;
    compute_Hooke(matrprop->young, matrprop->nu, C0);
    compute_Hooke(inclprop->young, inclprop->nu, C1);

    // A prescribed strain overrides a prescribed stress.
    if (!isnull(initstrs, 6)) from_initstrs(C0, C1, inclprop, v0, v1, macrot0, matrt0, inclt0);
    if (!isnull(initstrn, 6)) from_initstrn(C0, C1, inclprop, v0, v1, macrot0, matrt0, inclt0);

    limtimeindpt(matrprop, inclprop, lim1B_eps, lim);
}
