// Result tables of halvorn: one tab-separated "%e" line per instant.
#pragma once

#include <cstdio>

#include "state.h"

extern const char header_phase_homogeneous[];  // result file of a homogeneous run
extern const char header_phase_composite[];    // _inmtx.res and _inicl.res
extern const char header_macro[];              // _macro.res

// Opens a result file, or stops the program naming it: a run never writes
// through a file it could not open.
FILE* open_result_file(const char* name, const char* mode);

void fprintres(FILE* pfile, double time, const STATE* st);
void fprintresmacro(FILE* pfile, double time, const STATEMACRO* stmacro);
