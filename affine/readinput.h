#pragma once

#include "matprop.h"

// Reads filenameprefix + ".dat" into both records and the run parameters.
// Both records are cleared first and own the arrays allocated for them as soon
// as they exist, so freematprop releases them after any way out, a fatal stop
// that unwinds included. The file is closed on every way out.
void readinput(MATPROP* matr, MATPROP* incl);

// Releases the relaxation spectra of a record filled by readinput.
void freematprop(MATPROP* prop);

// Largest count accepted for nbrGi, nbrKj and nbrcolloc: each sizes arrays.
constexpr int max_input_count = 10000;
