#include "variant.h"

#include <cmath>

#include "io/command_line.h"

namespace halvorn {

MFH_RUN_LOCAL AffineVariant affine_variant = AffineVariant::specified;

namespace {

const OptionWord<AffineVariant> affine_variants[] = {
    {"specified", AffineVariant::specified,
     "the whole history concentrated with the current\nlinearization at every step (the default)"},
    {"incremental", AffineVariant::incremental,
     "the inclusion strain reached, plus the change over\nthe step of that prediction"},
    {"incremental-eigenstress", AffineVariant::incremental_eigenstress,
     "incremental, and with \"alliso\" the matrix\neigenstress from its full operator"},
    {"exact-hill", AffineVariant::exact_hill,
     "specified, with the Hill tensor of the full matrix\noperator (Mori-Tanaka) and the eigenstress of\n"
     "incremental-eigenstress"},
    {"incremental-exact-hill", AffineVariant::incremental_exact_hill,
     "incremental-eigenstress with the Hill tensor of\nexact-hill"},
    {"recommended", AffineVariant::incremental_exact_hill,
     "the one the README recommends: incremental-exact-hill"},
};

}  // namespace

const std::string affine_variant_help = words_help(affine_variants);

const char affine_variant_guide[] =
    "\n"
    "Which to use (distances to fullfield; README, \"Choosing the scheme and\n"
    "macroop\"):\n"
    "  tension, spheres or fibres  exact-hill: spheres within 1 %, fibres across\n"
    "                              the load within 2 %, along it 9 to 19 % above,\n"
    "                              random (--orientation) within 9 %\n"
    "  creep                       recommended, where the matrix's average\n"
    "                              stress passes its yield stress: the closest\n"
    "                              (within 9 % of the strain at 45 MPa, up to 37 %\n"
    "                              off at 55 MPa); below it no variant creeps\n"
    "                              enough\n"
    "  strain cycles               incremental-eigenstress: peaks within 5 % for\n"
    "                              spheres, 17 % for fibres\n"
    "  linear viscoelastic phases  any variant: exact to 1e-3, any spectrum\n";
const std::string affine_variant_list = words_list(affine_variants);

bool select_affine_variant(const char* name)
{
    return select_word(affine_variants, name, &affine_variant);
}

double shortest_relaxation_time(const MATPROP* const* phases, int count)
{
    double shortest = INFINITY;
    for (int p = 0; p < count; p++) {
        const MATPROP* m = phases[p];
        for (int i = 0; i < m->nbrGi; i++)
            if (m->Gi[i + 1] != 0) shortest = std::fmin(shortest, m->gi[i]);
        for (int j = 0; j < m->nbrKj; j++)
            if (m->Kj[j + 1] != 0) shortest = std::fmin(shortest, m->skj[j]);
    }
    return shortest;
}

}  // namespace halvorn
