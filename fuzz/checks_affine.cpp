// What a file accepted by halvorn's reader must give, whatever it held.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "global.h"
#include "readinput.h"

namespace {

bool terminated(const char* word, size_t size) { return std::memchr(word, '\0', size) != nullptr; }

bool is(const char* word, const char* value) { return std::strcmp(word, value) == 0; }

// Reads every entry so that a wrong allocation size shows as an overflow.
void touch_spectra(const MATPROP* p)
{
    FUZZ_CHECK(p->nbrGi >= 0 && p->nbrGi <= max_input_count);
    FUZZ_CHECK(p->nbrKj >= 0 && p->nbrKj <= max_input_count);
    volatile double sum = 0;
    for (int i = 0; i <= p->nbrGi; i++) sum = sum + p->Gi[i];
    for (int i = 0; i < p->nbrGi; i++) sum = sum + p->gi[i];
    for (int j = 0; j <= p->nbrKj; j++) sum = sum + p->Kj[j];
    for (int j = 0; j < p->nbrKj; j++) sum = sum + p->skj[j];
}

bool zero(const double* x) { return x[0] == 0 && x[1] == 0 && x[2] == 0 && x[3] == 0 && x[4] == 0 && x[5] == 0; }

}  // namespace

void check_input(const MATPROP* matr, const MATPROP* incl)
{
    FUZZ_CHECK(terminated(matr->behavior, sizeof matr->behavior));
    FUZZ_CHECK(terminated(incl->behavior, sizeof incl->behavior));
    for (const char* word : {homogenization, homogmodel, computestrs, history, load, macroop, finddstrn1numsch})
        FUZZ_CHECK(terminated(word, 256));
    touch_spectra(matr);
    touch_spectra(incl);
    FUZZ_CHECK(max_nbrGi == (matr->nbrGi > incl->nbrGi ? matr->nbrGi : incl->nbrGi));
    FUZZ_CHECK(max_nbrKj == (matr->nbrKj > incl->nbrKj ? matr->nbrKj : incl->nbrKj));
    const double v_matrix = 1 - incl->v;
    FUZZ_CHECK(matr->v == v_matrix || (matr->v != matr->v && v_matrix != v_matrix));  // NaN in, NaN out
    FUZZ_CHECK(matr->ar == 0 && matr->orient[0] == 0 && matr->orient[1] == 0 && matr->orient[2] == 0);
    FUZZ_CHECK(is(computestrs, "fromlocalstrs"));
    FUZZ_CHECK(is(macroop, "alliso") || is(macroop, "Piso") || is(macroop, "Eshiso"));
    FUZZ_CHECK(!(is(macroop, "alliso") && (is(homogmodel, "Voigt") || is(homogmodel, "Reuss"))));
    FUZZ_CHECK(is(finddstrn1numsch, "NR") || is(finddstrn1numsch, "FP"));
    FUZZ_CHECK(nbrcolloc >= 2 && nbrcolloc <= max_input_count);
    FUZZ_CHECK(nbrtimesteps >= 1);
    FUZZ_CHECK(!(is(history, "creep") && is(load, "biaxial1_2")));
    FUZZ_CHECK(is(history, "relaxation") || zero(initstrn));
    FUZZ_CHECK(is(history, "creep") || zero(initstrs));
}
