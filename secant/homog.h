// Drivers of drevik: one homogeneous material (the composite driver comes
// with the homogenization iteration).
#pragma once

#include "matprop.h"

// The response of one homogeneous material (a phase alone) to the loading
// programme, written to output_file.
void nohomog(const MATPROP* matrprop, const char* output_file);
