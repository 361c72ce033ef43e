#pragma once

#include "matprop.h"

// Reads filenameprefix + ".dat" into both records and the run parameters.
void readinput(MATPROP* matr, MATPROP* incl);
