// halvorn's composite as a material point: its build of the library's entries
// (mfh/variant.h). The step is the composite driver's own (composite_step.h).
//
// A point's state: the header (mfh_point), olddt, olddstrn1[6], then the
// records at time 0 and at the start of the step, each the composite's, the
// matrix's and the inclusions' (the convolution integrals of the affine scheme
// run from time 0).
#include <memory>
#include <string>

#include "collocation.h"
#include "composite_step.h"
#include "global.h"
#include "loading/owned_state.h"
#include "mfh/point_common.h"
#include "mfh/variant.h"
#include "readinput.h"
#include "tensor/matrix.h"
#include "tensor/tensor.h"

using namespace mfh_point;

namespace {

#define RUN_PARAMETERS(X)                                                                                           \
    X(homogenization) X(homogmodel) X(computestrs) X(history) X(load) X(macroop) X(strnratio) X(strnrate) X(tf)   \
    X(initstrn) X(initstrs) X(s0) X(sM) X(testtime) X(nbrcycles) X(nbrcolloc) X(nbrtimesteps) X(filenameprefix) \
    X(finddstrn1numsch) X(max_nbrGi) X(max_nbrKj)

struct RunParameters {
    RUN_PARAMETERS(MFH_DECLARE_PARAMETER)
};
void save(RunParameters* p) { RUN_PARAMETERS(MFH_SAVE_PARAMETER) }
void load(const RunParameters& p) { RUN_PARAMETERS(MFH_LOAD_PARAMETER) }

// The records of one instant; made and released under the material's run
// parameters (their row counts).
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
    io.vec(s->instrnrate, 6);
    io.rows(s->intgexp, nbrcolloc);
    io.rows(s->intstrsexp, nbrcolloc);
    io.vec(s->pstrn, 6);
    io.rows(s->Si, max_nbrGi);
    io.rows(s->Sigma_Hj, max_nbrKj);
}
template <class Io>
void transfer(Io& io, STATEMACRO* s)
{
    io.vec(s->strn, 6);
    io.vec(s->strs, 6);
    io.vec(s->eigenstrn, 6);
    io.vec(s->intstrn, 6);
    io.rows(s->intstrnexp, nbrcolloc);
}
template <class Io>
void transfer(Io& io, const CompositeRecords& r)
{
    transfer(io, r.macro);
    transfer(io, r.matr);
    transfer(io, r.incl);
}
// The point's state past its header.
template <class Io>
void transfer(Io& io, double& olddt, double* olddstrn1, const CompositeRecords& t0, const CompositeRecords& tn)
{
    io.scalar(olddt);
    io.vec(olddstrn1, 6);
    transfer(io, t0);
    transfer(io, tn);
}

struct Records {
    Instant t0, tn, tau, pert;
    Mat6 lim1H;
    double*** lim;
    Records() { mallocmatrix3D(&lim, 8, 6, 6); }
    ~Records() { freematrix3D(lim, 8, 6); }
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
};

struct Material {
    RunParameters run;
    MATPROP matr{}, incl{};
    std::unique_ptr<Records> rec;
    int size = 0;
    // The last step, for the resolves of its tangent.
    double tn = 0, dt = 0, guess[6] = {}, guess_dt = 1;

    CompositeFrame frame() { return {&matr, &incl, rec->t0.records(), rec->lim, rec->lim1H}; }
    Material() { save(&run); }
    ~Material()
    {
        load(run);  // the records' row counts
        rec.reset();
        freematprop(&matr);
        freematprop(&incl);
    }
};

Material* of(void* m) { return static_cast<Material*>(m); }

int state_size_of(Material* m)
{
    Count count;
    double olddt = 0, olddstrn1[6];
    transfer(count, olddt, olddstrn1, m->rec->t0.records(), m->rec->tn.records());
    return state_header + count.n;
}

void* open(const char* prefix, char* message, std::size_t size)
{
    auto m = std::make_unique<Material>();
    const int status = guarded(message, size, [&] {
        if (!set_prefix(prefix, message, size)) return MFH_FAILED;
        readinput(&m->matr, &m->incl);
        if (!composite_on(prefix, message, size)) return MFH_FAILED;
        testtime = 0;  // a material point writes no diagnostic files
        check_collocation();
        save(&m->run);
        m->rec = std::make_unique<Records>();
        const double zero[6] = {0, 0, 0, 0, 0, 0};
        composite_start(m->frame(), zero, zero);  // the limit values
        m->size = state_size_of(m.get());
        return MFH_CONVERGED;
    });
    if (status != MFH_CONVERGED) return nullptr;
    const bool chosen = s0 == 0 && sM == 0;
    write_message(message, size,
                  std::string(prefix) + ".dat (halvorn): the loading section is not used by a material point" +
                      (chosen ? "; its times place the collocation points (s0 = sM = 0)" : ""));
    return m.release();
}

void close(void* material)
{
    delete of(material);
}

int state_size(const void* material) { return static_cast<const Material*>(material)->size; }

int initial_state(void* material, int with_initial_values, double* state, char* message, std::size_t size)
{
    Material* m = of(material);
    load(m->run);
    return guarded(message, size, [&] {
        if (!with_initial_values) drop_initial_values();
        composite_start(m->frame(), initstrn, initstrs);
        Records& r = *m->rec;
        copystatemacro(r.t0.macro.get(), r.tn.macro.get());
        copystate(r.t0.matr.get(), r.tn.matr.get());
        copystate(r.t0.incl.get(), r.tn.incl.get());
        state[0] = MFH_HALVORN;
        state[1] = m->size;
        Pack pack{state + state_header};
        double olddt = 1, olddstrn1[6] = {0, 0, 0, 0, 0, 0};
        transfer(pack, olddt, olddstrn1, r.t0.records(), r.tn.records());
        return MFH_CONVERGED;
    });
}

int step(void* material, const double* state_tn, const double* dstrn, double tn, double dt, double* state_tau,
         double* strs, char* message, std::size_t size)
{
    Material* m = of(material);
    load(m->run);
    if (check_header(state_tn, MFH_HALVORN, m->size, message, size) != MFH_CONVERGED) return MFH_FAILED;
    return guarded(message, size, [&] {
        Records& r = *m->rec;
        double olddt, olddstrn1[6];
        Unpack unpack{state_tn + state_header};
        transfer(unpack, olddt, olddstrn1, r.t0.records(), r.tn.records());
        const CompositeFrame frame = m->frame();
        if (!composite_solve(frame, r.tn.records(), tn, dt, dstrn, olddstrn1, olddt, r.tau.records()) ||
            !all_finite(r.tau.macro->strs, 6)) {
            write_message(message, size, "a phase's return mapping did not converge: cut the step");
            return MFH_CUT_STEP;
        }
        copyvect(r.tau.macro->strs, strs, 6);
        // The resolves of the tangent start from the increment just found, as
        // the driver's perturbed solves do.
        addtens2(1.0, r.tau.incl->strn, -1.0, r.tn.incl->strn, m->guess);
        m->guess_dt = dt;
        m->tn = tn;
        m->dt = dt;
        composite_finish(frame, r.tn.records(), dt, r.tau.records(), olddstrn1, &olddt);
        state_tau[0] = MFH_HALVORN;
        state_tau[1] = m->size;
        Pack pack{state_tau + state_header};
        transfer(pack, olddt, olddstrn1, r.t0.records(), r.tau.records());
        return MFH_CONVERGED;
    });
}

int resolve(void* material, const double* dstrn, double* strs, char* message, std::size_t size)
{
    Material* m = of(material);
    load(m->run);
    return guarded(message, size, [&] {
        Records& r = *m->rec;
        if (!composite_solve(m->frame(), r.tn.records(), m->tn, m->dt, dstrn, m->guess, m->guess_dt,
                             r.pert.records()) ||
            !all_finite(r.pert.macro->strs, 6))
            return MFH_CUT_STEP;
        copyvect(r.pert.macro->strs, strs, 6);
        return MFH_CONVERGED;
    });
}

int averages(void* material, const double* state, double* out, char* message, std::size_t size)
{
    Material* m = of(material);
    load(m->run);
    if (check_header(state, MFH_HALVORN, m->size, message, size) != MFH_CONVERGED) return MFH_FAILED;
    Records& r = *m->rec;
    double olddt, olddstrn1[6];
    Unpack unpack{state + state_header};
    transfer(unpack, olddt, olddstrn1, r.t0.records(), r.pert.records());
    write_averages(r.pert.records(), out);
    return MFH_CONVERGED;
}

const MfhEntries entries = {open, close, state_size, initial_state, step, resolve, averages};

}  // namespace

extern "C" const MfhEntries* mfh_halvorn_entries() { return &entries; }
