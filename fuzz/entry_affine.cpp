// halvorn under the entry harness: its two drivers as stubs.
#include "fuzz/entry_fuzz.h"
#include "homog.h"

const char* const program_name = "halvorn";

void evpnohomog(const MATPROP* matrprop, const char* output_file)
{
    volatile double sum = matrprop->Gi[matrprop->nbrGi] + matrprop->Kj[matrprop->nbrKj];
    (void)sum;
    runs.push_back(output_file);
}

void evphomog(const MATPROP*, const MATPROP*) { runs.push_back("composite"); }
