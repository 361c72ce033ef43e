// One material point of a phase of halvorn: the law the homogeneous driver
// runs (return mapping of the phase's behaviour, then its Prony branches
// advanced), as one call on storage the caller owns. The same declarations
// exist for drevik in secant/point_law.h, so a caller compiled against either
// program's headers (the full-field solver) calls its program's law.
//
// A point's state is one flat block of point_state_size() doubles:
//   strn[6] strs[6] p pstrn[6], then max_nbrGi rows of 6 (Si), then max_nbrKj
//   rows of 6 (Sigma_Hj).
// Thread safety: the law reads the run parameters and writes only its
// arguments, so distinct points may be stepped concurrently.
#pragma once

#include "matprop.h"
#include "state.h"

constexpr int point_strn = 0, point_strs = 6, point_p = 12, point_pstrn = 13, point_branches = 19;
int point_state_size();

// One step of length dt from tn for the strain increment dstrn: tau gets the
// end state (strn, strs, p, pstrn, branches). tangent (36 doubles, row-major,
// or nullptr): d strs / d dstrn of the step, in the 6-vector convention of
// tensor/. 1: converged; 0: the return mapping failed (tau unusable; the
// caller halves the step). point_update is the same law on state records
// (the homogeneous driver's call), point_step on flat blocks.
int point_update(const MATPROP* mat, const STATE* tn, double dt, const double* dstrn, STATE* tau, double* tangent);
int point_step(const MATPROP* mat, const double* tn, double dt, const double* dstrn, double* tau, double* tangent);

// The start of a relaxation or creep at this point: the strain strn imposed
// instantly, strs its instantaneous Hooke stress, the Prony branches loaded,
// p and pstrn zero.
void point_impose(const MATPROP* mat, const double* strn, double* state);
