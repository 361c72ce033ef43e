#include "homog_step.h"

#include <cmath>

#include "constbox.h"
#include "global.h"
#include "loading/loading.h"
#include "residual.h"
#include "tensor/tensor.h"
#include "viscoelastic.h"

namespace {
// A flow law that overflows ends its Newton loop on a NaN residual as if it
// had converged: such an end state is a failed update, not a result.
bool finite(const double* strs, double p)
{
    for (int k = 0; k < 6; k++)
        if (!std::isfinite(strs[k])) return false;
    return std::isfinite(p);
}
}  // namespace

void unload_step(HomogeneousStep& s)
{
    compute_residualforhom(s.mat, s.dt, s.tn, s.tn_res);
    addtens2(1, s.tn->strn, -1, s.tn_res->strn, s.dstrn_unload);
}

const double* HomogeneousSolve::operator()(const double* dstrn, int slot)
{
    double* strs = slot == 0 ? s.tau->strs : strspert[slot - 1];
    double* p = slot == 0 ? &s.tau->p : &ppert;
    double* pstrn = slot == 0 ? s.tau->pstrn : pstrnpert;
    double dstrn_r[6], f_pred, dstrseq_pred_r, strs_eq2nd;
    addtens2(1, s.dstrn_unload, 1, dstrn, dstrn_r);
    const int ok = constbox_vevp(s.mat, s.tn, s.tn_res, s.mat, s.tn, s.tn_res, s.dt, s.dt, dstrn_r, dstrn_r, &f_pred,
                                 &dstrseq_pred_r, strs, p, pstrn, &strs_eq2nd);
    return ok && finite(strs, *p) ? strs : nullptr;
}

// The predictor is the material's viscoelastic response only when the
// residual state was reached over the step's own length: a shorter step
// unloads again.
StepHalving step_halving(HomogeneousStep& s)
{
    return [&s] {
        halve_step(s.t, &s.dt, false);
        unload_step(s);
        getdstrn(getstrnrate(s.t), s.dt, s.mat->nu, s.dstrn);
    };
}

void finish_step(const HomogeneousStep& s, STATE* tn)
{
    advance_branches_by(s.mat, tn, s.dt, s.dstrn, s.tau);
    addtens2(1, tn->strn, 1, s.dstrn, s.tau->strn);
    copystate(s.tau, tn);
}

