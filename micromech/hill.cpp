#include <cstring>

#include "global.h"
#include "tensor/matrix.h"
#include "micromech/micromech.h"
#include "tensor/isotropic.h"
#include "tensor/rotation.h"
#include "tensor/tensor.h"

void compute_hill(const double* const* C0, const MATPROP* inclprop, double** P)
{
    Mat6 C0iso, Esh_loc, Esh_glo, S0;
    extractiso(C0, C0iso);
    compute_esh(C0iso, inclprop->ar, Esh_loc);
    rotatetens4locglo(Esh_loc, inclprop->orient[0], inclprop->orient[1], inclprop->orient[2], Esh_glo);

    const bool iso_compliance = std::strcmp(macroop, "alliso") == 0 || std::strcmp(macroop, "Piso") == 0;
    inverse_or_fatal(iso_compliance ? static_cast<const double* const*>(C0iso) : C0, S0,
                     "FATAL ERROR: C0 is singular in compute_hill in ombrel\n");
    contraction44(Esh_glo, S0, P);
}
