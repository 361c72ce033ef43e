// drevik's composite as a material point: its build of the library's entries
// (mfh/variant.h). The step is the composite driver's own (composite_step.h).
//
// A point's state: the header (mfh_point), olddt, olddstrn1_r[6], then the
// records at the start of the step, the composite's, the matrix's and the
// inclusions'.
#include <memory>
#include <string>

#include "composite_step.h"
#include "global.h"
#include "loading/owned_state.h"
#include "matprop.h"
#include "mfh/point_common.h"
#include "mfh/variant.h"
#include "readinput.h"
#include "tensor/tensor.h"

using namespace mfh_point;

namespace {

#define RUN_PARAMETERS(X)                                                                                        \
    X(homogenization) X(homogmodel) X(computestrs) X(secant_formulation) X(dt_ratio) X(history) X(load)          \
    X(strnratio) X(nbrcycles) X(strnrate) X(tf) X(initstrn) X(initstrs) X(stat_moment) X(macroop) X(testtime) \
    X(nbrtimesteps) X(finddstrn1numsch) X(filenameprefix) X(max_nbrGi) X(max_nbrKj)

struct RunParameters {
    RUN_PARAMETERS(MFH_DECLARE_PARAMETER)
};
void save(RunParameters* p) { RUN_PARAMETERS(MFH_SAVE_PARAMETER) }
void load(const RunParameters& p) { RUN_PARAMETERS(MFH_LOAD_PARAMETER) }

struct Instant {
    OwnedStatemacro macro;
    OwnedState matr, incl;
    CompositeRecords records() { return {macro.get(), matr.get(), incl.get()}; }
};

template <class Io>
void transfer(Io& io, STATE* s)
{
    io.vec(s->strn, 6);
    io.vec(s->strs, 6);
    io.scalar(s->p);
    io.vec(s->pstrn, 6);
    io.rows(s->Si, max_nbrGi);
    io.rows(s->Sigma_Hj, max_nbrKj);
    io.scalar(s->strs_eq2nd);
    io.scalar(s->dstrs_unload_eq2nd);
}
template <class Io>
void transfer(Io& io, STATEMACRO* s)
{
    io.vec(s->strn, 6);
    io.vec(s->strs, 6);
    io.rows(s->Cmacro, 6);
    io.vec(s->Beta_macro, 6);
}
// The point's state past its header.
template <class Io>
void transfer(Io& io, double& olddt, double* olddstrn1_r, const CompositeRecords& tn)
{
    io.scalar(olddt);
    io.vec(olddstrn1_r, 6);
    transfer(io, tn.macro);
    transfer(io, tn.matr);
    transfer(io, tn.incl);
}

// Made and released under the material's run parameters (their row counts).
struct Records {
    Instant tn, res, tau, pert;
    IterationScratch scratch;
};

struct Material {
    RunParameters run;
    MATPROP matr{}, incl{};
    std::unique_ptr<Records> rec;
    int size = 0;
    // The last step, for the resolves of its tangent.
    CompositeStep last{};
    double olddstrn1_r[6] = {};

    Material() { save(&run); }
    ~Material()
    {
        load(run);
        rec.reset();
        freematprop(&matr);
        freematprop(&incl);
    }
};

Material* of(void* m) { return static_cast<Material*>(m); }

void* open(const char* prefix, char* message, std::size_t size)
{
    auto m = std::make_unique<Material>();
    const int status = guarded(message, size, [&] {
        if (!set_prefix(prefix, message, size)) return MFH_FAILED;
        readinput(&m->matr, &m->incl);
        if (!composite_on(prefix, message, size)) return MFH_FAILED;
        testtime = 0;  // a material point prints no diagnostics
        save(&m->run);
        m->rec = std::make_unique<Records>();
        Count count;
        double olddt = 0, olddstrn1_r[6];
        transfer(count, olddt, olddstrn1_r, m->rec->tn.records());
        m->size = state_header + count.n;
        return MFH_CONVERGED;
    });
    if (status != MFH_CONVERGED) return nullptr;
    write_message(message, size,
                  std::string(prefix) + ".dat (drevik): the loading section is not used by a material point");
    return m.release();
}

void close(void* material) { delete of(material); }

int state_size(const void* material) { return static_cast<const Material*>(material)->size; }

int initial_state(void* material, int with_initial_values, double* state, char* message, std::size_t size)
{
    Material* m = of(material);
    load(m->run);
    return guarded(message, size, [&] {
        if (!with_initial_values) drop_initial_values();
        Records& r = *m->rec;
        composite_start(&m->matr, &m->incl, initstrn, initstrs, r.tn.records());
        state[0] = MFH_DREVIK;
        state[1] = m->size;
        Pack pack{state + state_header};
        double olddt = 1, olddstrn1_r[6] = {0, 0, 0, 0, 0, 0};
        transfer(pack, olddt, olddstrn1_r, r.tn.records());
        return MFH_CONVERGED;
    });
}

int solve(Material* m, const double* dstrn, const CompositeRecords& end)
{
    double dstrn_r[6];
    addtens2(1.0, dstrn, 1.0, m->last.dstrnmacrotn_res, dstrn_r);
    return composite_solve(m->last, dstrn_r, end) && all_finite(end.macro->strs, 6);
}

int step(void* material, const double* state_tn, const double* dstrn, double tn, double dt, double* state_tau,
         double* strs, char* message, std::size_t size)
{
    Material* m = of(material);
    load(m->run);
    if (check_header(state_tn, MFH_DREVIK, m->size, message, size) != MFH_CONVERGED) return MFH_FAILED;
    return guarded(message, size, [&] {
        Records& r = *m->rec;
        double olddt;
        Unpack unpack{state_tn + state_header};
        transfer(unpack, olddt, m->olddstrn1_r, r.tn.records());
        m->last = CompositeStep{&m->matr, &m->incl, r.tn.records(), r.res.records(), tn, dt, dt / dt_ratio, {},
                                m->olddstrn1_r, olddt, &r.scratch};
        composite_unload(m->last);
        if (!solve(m, dstrn, r.tau.records())) {
            write_message(message, size, "a phase's return mapping did not converge: cut the step");
            return MFH_CUT_STEP;
        }
        copyvect(r.tau.macro->strs, strs, 6);
        double olddstrn1_r[6];
        composite_finish(m->last, r.tau.records(), olddstrn1_r);
        state_tau[0] = MFH_DREVIK;
        state_tau[1] = m->size;
        Pack pack{state_tau + state_header};
        double step_dt = dt;
        transfer(pack, step_dt, olddstrn1_r, r.tau.records());
        return MFH_CONVERGED;
    });
}

int resolve(void* material, const double* dstrn, double* strs, char* message, std::size_t size)
{
    Material* m = of(material);
    load(m->run);
    return guarded(message, size, [&] {
        Records& r = *m->rec;
        if (!solve(m, dstrn, r.pert.records())) return MFH_CUT_STEP;
        copyvect(r.pert.macro->strs, strs, 6);
        return MFH_CONVERGED;
    });
}

int averages(void* material, const double* state, double* out, char* message, std::size_t size)
{
    Material* m = of(material);
    load(m->run);
    if (check_header(state, MFH_DREVIK, m->size, message, size) != MFH_CONVERGED) return MFH_FAILED;
    Records& r = *m->rec;
    double olddt, olddstrn1_r[6];
    Unpack unpack{state + state_header};
    transfer(unpack, olddt, olddstrn1_r, r.pert.records());
    write_averages(r.pert.records(), out);
    return MFH_CONVERGED;
}

const MfhEntries entries = {open, close, state_size, initial_state, step, resolve, averages};

}  // namespace

extern "C" const MfhEntries* mfh_drevik_entries() { return &entries; }
