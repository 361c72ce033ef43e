// Return mappings of one phase over one step (elastic or viscoelastic
// predictor, von Mises test, radial return by Newton). 1: converged or
// elastic; 0: not converged, outputs unusable (the caller halves the step).
#pragma once

#include "matprop.h"
#include "state.h"

int constbox_ep(const MATPROP* material, double dt, const double* strstn, double ptn, const double* dstrn,
                double* strs, double* p, const double* pstrntn, double* pstrn);
int constbox_evp(const MATPROP* material, double dt, const double* strstn, double ptn, const double* dstrn,
                 double* strs, double* p, const double* pstrntn, double* pstrn);
int constbox_vevp(const MATPROP* material, const STATE* tn, double dt, const double* dstrn, double* strs, double* p,
                  double* pstrn);
