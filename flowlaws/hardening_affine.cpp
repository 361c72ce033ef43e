#include "flowlaws/hardening_affine.h"

#include <cmath>
#include <cstdio>

#include "flowlaws/flowlaws.h"
#include "matprop.h"
#include "tensor/fatal.h"

namespace {
// Slope of K p^n at p = 0, infinite in theory for n < 1: n > 1 gives 0, n = 1
// gives K, n < 1 the slope at p = 1e-10. The narrow band left between those
// tests is reported and given the n = 1 value, so no caller reads an unset slope.
double power_law_slope_at_zero(double K, double n)
{
    if (n > 1.0000000001) return 0.0;
    if (std::fabs(n - 1) < 1e-10) return K * n;
    if (0 < n && n < 0.9999999999) return K * n / std::pow(1e-10, 1 - n);
    std::printf("Bad choice of hardening exponent with the Power law hardening model\n");
    return K * n;
}
}  // namespace

void compute_R(double p, int chhard, double hardmod, double hardexp, double yldstrs, double* Rp, double* dRdp)
{
    if (p < 0 || hardexp <= 0)
        fatal("Invalid parameter(s) for the hardening law in function compute_R:\np: %g, hardmod: %g, hardesp: %g\n", p,
              hardmod, hardexp);
    const double K = hardmod, n = hardexp, sy = yldstrs;
    switch (chhard) {
    case 1:  // power law K p^n
        if (n > 1)
            std::printf("WARNING: Exponent of the power law hardening function should be inferior to 1 to be "
                        "physical (Varnholt p168/177)!\n");
        if (p == 0) {
            *Rp = 0.0;
            *dRdp = power_law_slope_at_zero(K, n);
        } else {
            *Rp = K * std::pow(p, n);
            *dRdp = *Rp * n / p;
        }
        return;
    case 2:  // exponential saturation K (1 - exp(-n p))
        *Rp = K * (1 - std::exp(-n * p));
        *dRdp = n * K * std::exp(-n * p);
        return;
    case 3:  // yield-stress-scaled power law sy ((1 + K p)^n - 1)
        *Rp = sy * (std::pow(1 + K * p, n) - 1);
        *dRdp = n * K * sy * std::pow(1 + K * p, n - 1);
        return;
    default: fatal("parameter chhard invalid in function compute_R\n");
    }
}

void hardening_of_material(double p, const MATPROP* mat, double* Rp, double* dRdp)
{
    compute_R(p, mat->hardmodel, mat->hardmodulus, mat->hardexp, mat->yldstrs, Rp, dRdp);
}
