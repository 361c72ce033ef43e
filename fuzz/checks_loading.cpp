// What any file accepted by either program's reader must give in the run
// parameters both programs share, whatever it held. Built against each
// program's global.h.
#include "fuzz/checks_loading.h"

#include "fuzz/fuzz_support.h"
#include "global.h"

namespace {
bool zero(const double* x) { return x[0] == 0 && x[1] == 0 && x[2] == 0 && x[3] == 0 && x[4] == 0 && x[5] == 0; }
}  // namespace

void check_shared_run_parameters()
{
    for (const char* word : {homogenization, homogmodel, computestrs, history, load, macroop, finddstrn1numsch})
        FUZZ_CHECK(terminated(word, 256));
    FUZZ_CHECK(is(homogenization, "on") || is(homogenization, "off"));
    FUZZ_CHECK(is(macroop, "alliso") || is(macroop, "Piso") || is(macroop, "Eshiso"));
    FUZZ_CHECK(!(is(macroop, "alliso") && (is(homogmodel, "Voigt") || is(homogmodel, "Reuss"))));
    FUZZ_CHECK(is(finddstrn1numsch, "NR") || is(finddstrn1numsch, "FP"));
    FUZZ_CHECK(nbrtimesteps >= 1);
    FUZZ_CHECK(!(is(history, "creep") && (is(load, "biaxial1_2") || is(load, "strain"))));
    FUZZ_CHECK(is(history, "monotonic") || is(history, "cyclic") || is(history, "relaxation") || is(history, "creep"));
    FUZZ_CHECK(is(load, "strain") || is(load, "uniaxial_1") || is(load, "biaxial1_2") || is(load, "triaxial") ||
               is(load, "shear_12"));
    FUZZ_CHECK(is(history, "relaxation") || zero(initstrn));
    FUZZ_CHECK(is(history, "creep") || zero(initstrs));
}
