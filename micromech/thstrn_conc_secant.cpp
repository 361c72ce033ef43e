// drevik's eigenstress operators: each phase reads stress = C strain + Beta.
#include "micromech/micromech.h"
#include "micromech/thstrn_conc.h"

void compute_thstrn_conc(const double* const* C0, const double* Beta0, const double* const* C1, const double* Beta1,
                         double v1, const double* const* B_eps, double** A_eps, double* a_eps)
{
    thstrn_conc(C0, C1, v1, B_eps, A_eps, a_eps,
                [&](const double* const*, const double* const*, double* q) { addtens2(1.0, Beta1, -1.0, Beta0, q); });
}

// Beta_macro = v0 Beta0 + v1 Beta1 + v1 (C1all - C0all) a_eps; equal phases
// give the volume average of the phase terms.
void homog_tens_thel(const double* const* C0, const double* Beta0, const double* const* C1, const double* Beta1,
                     double v1, const double* const* B_eps, double** Cmacro, double* Beta_macro)
{
    const double v0 = 1 - v1;
    Mat6 C0all, C1all;
    compute_C0all_C1all(C0, C1, C0all, C1all);
    addtens2(v1, Beta1, v0, Beta0, Beta_macro);
    if (equal_phases(C0all, C1all)) {
        addtens4(1.0, C0all, 0.0, nullptr, Cmacro);
        return;
    }
    Mat6 K;
    homog_stiffness(C0all, C1all, v1, B_eps, Cmacro, K);

    Mat6 A_eps, D1;
    double a_eps[6], D1a[6];
    compute_thstrn_conc(C0all, Beta0, C1all, Beta1, v1, B_eps, A_eps, a_eps);
    addtens4(1.0, C1all, -1.0, C0all, D1);
    contraction42(D1, a_eps, D1a);
    addtens2(1.0, Beta_macro, v1, D1a, Beta_macro);
}
