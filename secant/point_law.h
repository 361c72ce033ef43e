// One material point of a phase of drevik: the law the homogeneous driver
// runs (the residual state of a viscoelastic unloading over the step, the
// return mapping from it, the Prony branches advanced), as one call on
// storage the caller owns. The same declarations
// exist for halvorn in affine/point_law.h, so a caller compiled against either
// program's headers (the full-field solver) calls its program's law.
//
// A point's state is one flat block of point_state_size() doubles:
//   strn[6] strs[6] p pstrn[6], then max_nbrGi rows of 6 (Si), then max_nbrKj
//   rows of 6 (Sigma_Hj).
// point_view aims a STATE at such a block; the law reads and writes only the
// arrays of that layout (the second-order scalars of STATE are scratch).
// Thread safety: the law reads the run parameters and writes only its
// arguments, so distinct points may be stepped concurrently.
#pragma once

#include "matprop.h"
#include "state.h"

int point_state_size();
// rows: caller storage for point_view_rows() row pointers, kept as long as view is used.
int point_view_rows();
void point_view(double* block, double** rows, STATE* view);

// The start of a relaxation or creep at this point: the strain strn imposed
// instantly, strs its instantaneous Hooke stress, the Prony branches loaded,
// p and pstrn zero.
void point_impose(const MATPROP* mat, const double* strn, STATE* st);

// One step of length dt from tn for the strain increment dstrn: tau gets the
// end state (strn, strs, p, pstrn, branches). tangent (36 doubles, row-major,
// or nullptr): d strs / d dstrn of the step, in the 6-vector convention of
// tensor/, closed form where the step stays elastic or viscoelastic, forward
// differences where it flows. 1: converged; 0: the return mapping failed
// (tau unusable; the caller halves the step).
int point_step(const MATPROP* mat, const STATE* tn, double dt, const double* dstrn, STATE* tau, double* tangent);
