// The start of a study that both programs share, once its input is read.
// Built per program.
#pragma once

#include <vector>

#include "matprop.h"
#include "micromech/orientation.h"

namespace MFH_PROGRAM {

// The steps the composite's variant follows (the shortest relaxation time
// of the phases, when the variant resolves the spectra), the families of
// --orientation (none without it), the warning on the size of the result
// tables and the result files. phase_columns, composite_columns: the
// program's columns of a phase's table and of the composite's.
std::vector<OrientationFamily> start_study(const MATPROP* matrprop, const MATPROP* inclprop, int phase_columns,
                                           int composite_columns);

}  // namespace MFH_PROGRAM
