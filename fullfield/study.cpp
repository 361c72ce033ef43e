// The study of one program's input on a periodic cell: the program's reader,
// the cell, then the time loop of the composite drivers with every step
// solved full field. Compiled once per program, in its namespace; what
// differs between the programs is in program_*.cpp.
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fullfield/cell.h"
#include "fullfield/mean_loading.h"
#include "fullfield/options.h"
#include "fullfield/program.h"
#include "fullfield/ranks.h"
#include "fullfield/solver.h"
#include "fullfield/voxel_law.h"
#include "fullfield/vtk.h"
#include "global.h"
#include "io/orientation_file.h"
#include "io/result_file.h"
#include "loading/loading.h"
#include "loading/stress_control.h"
#include "loading/time_loop.h"
#include "readinput.h"
#include "tensor/fatal.h"

namespace MFH_PROGRAM {

namespace {

// Both phase records, released on every way out.
struct Phases {
    MATPROP matr{}, incl{};
    Phases() = default;
    Phases(const Phases&) = delete;
    Phases& operator=(const Phases&) = delete;
    ~Phases()
    {
        freematprop(&matr);
        freematprop(&incl);
    }
};

// The solver of the run, destroyed on every way out.
struct OwnedSolver {
    FieldSolver* s;
    OwnedSolver(const int n[3], const SolverOptions& o) : s(create_solver(n, o)) {}
    ~OwnedSolver() { destroy_solver(s); }
    OwnedSolver(const OwnedSolver&) = delete;
    OwnedSolver& operator=(const OwnedSolver&) = delete;
};

// The orientation file of --orientation, read before any result file, with
// the programs' notes.
void read_orientation(const FullfieldOptions& o, OrientationInput* in)
{
    const char* path = o.orientation_file.c_str();
    std::string error;
    if (!read_orientation_file(path, in, &error)) fatal("FATAL ERROR: %s\n", error.c_str());
    if (weights_renormalized(*in))
        std::printf("NOTE: the weights of the orientation file %s sum to %.9g: each is divided by the sum\n", path,
                    in->weight_sum);
    if (!o.cell_file.empty())
        std::printf("NOTE: the orientation file %s is not used: the cell is read from %s\n", path, o.cell_file.c_str());
    else if (in->tensor)
        std::printf("NOTE: with --orientation the orient angles of the inclusions in the input file are read and "
                    "checked, and not used: the tensor of %s gives the axes\n", path);
    else
        std::printf("NOTE: with --orientation the orient angles of the inclusions in the input file are read and "
                    "checked, and not used: the %zu famil%s of %s give the axes\n",
                    in->families.size(), in->families.size() == 1 ? "y" : "ies", path);
}

// The generated cell (or, with --cell, the user's), and the saved copy;
// summary: the lines that describe a generated cell.
Cell study_cell(const FullfieldOptions& o, const MATPROP& incl, std::vector<std::string>* summary)
{
    Cell cell;
    std::string error;
    OrientationInput orientation;
    if (!o.orientation_file.empty()) read_orientation(o, &orientation);
    if (!o.cell_file.empty()) {
        if (!read_cell(o.cell_file.c_str(), &cell, &error)) fatal("FATAL ERROR: %s\n", error.c_str());
    } else if (incl.v == 0) {
        // No inclusions: nothing to place.
        cell.n[0] = cell.n[1] = cell.n[2] = o.grid;
        cell.phase.assign(static_cast<size_t>(o.grid) * o.grid * o.grid, 0);
    } else {
        ParticleSpec wanted{};
        wanted.v = incl.v;
        wanted.ar = incl.ar;
        for (int i = 0; i < 3; i++) wanted.orient[i] = incl.orient[i];
        wanted.particles = o.particles;
        wanted.gap = o.gap;
        wanted.seed = o.seed;
        wanted.orientation = o.orientation_file.empty() ? nullptr : &orientation;
        wanted.auto_particles = o.auto_particles;
        Packing packing;
        if (!make_cell(o.grid, wanted, &cell, &packing, &error)) fatal("FATAL ERROR: %s\n", error.c_str());
        *summary = cell_summary(o.grid, wanted, packing);
    }
    if (!o.save_cell_file.empty() && first_rank() && !write_cell(o.save_cell_file.c_str(), cell, &error))
        fatal("FATAL ERROR: %s\n", error.c_str());
    return cell;
}

// The time-0 state of a relaxation or creep: the imposed mean strain or
// stress solved with the instantaneous Hooke stiffness of each voxel, then
// imposed at every voxel (its Prony branches loaded).
void impose_initial_state(FieldSolver* solver, VoxelStates* states, double* strn, double* strs)
{
    double C[2][36];
    instantaneous_stiffness(states->mat[0], states->block, C[0]);
    instantaneous_stiffness(states->mat[1], states->block, C[1]);
    const long n = states->nvox;
    const unsigned char* phase = states->phase;
    const int threads = states->threads;
    const VoxelLaw hooke = [&](const double* e, double* s, TangentField* tangent) {
        if (tangent) set_shared_tangents(tangent, 2, C[0]);
#pragma omp parallel for num_threads(threads) schedule(static)
        for (long v = 0; v < n; v++) {
            const double* Cv = C[phase[v]];
            for (int i = 0; i < 6; i++) {
                double si = 0;
                for (int j = 0; j < 6; j++) si += Cv[i * 6 + j] * e[j * n + v];
                s[i * n + v] = si;
            }
            if (tangent) set_shared_tangent(tangent, v, phase[v]);
        }
        return true;
    };
    const MeanControl control = initial_control();
    for (int i = 0; i < 6; i++)
        for (long v = 0; v < n; v++) strn[i * n + v] = control.dstrn[i];
    const StepReport report = solve_step(solver, hooke, control, strn, strs);
    if (!report.converged) fatal("FATAL ERROR: Cannot converge at tn=0 - the imposed initial state has no solution\n");
    impose_voxels(states, strn);
}

// The first guess of a step: the last increment field scaled to the new
// nominal increment while the loading keeps its direction, else the uniform
// trial increment; shifted so that its mean is the prescribed one. After
// two equal steps before an equal one (before not null) the increments are
// extrapolated, 2 last - before: the field changes smoothly while the
// matrix flows (the 64^3 benchmark: 27 % fewer conjugate-gradient iterations).
void first_guess(const FieldSolver* solver, const MeanControl& c, double scale, const double* last,
                 const double* before, long n, double* dstrn)
{
#pragma omp parallel for schedule(static)
    for (long k = 0; k < 6 * n; k++) dstrn[k] = before ? 2 * last[k] - before[k] : scale * last[k];
    double means[6], shift[6];
    cell_mean(solver, dstrn, means);
    for (int i = 0; i < 6; i++) shift[i] = c.held[i] ? 0.0 : c.dstrn[i] - means[i];
#pragma omp parallel for schedule(static)
    for (long k = 0; k < 6 * n; k++) dstrn[k] += shift[k / n];
}

// The ratio of the nominal increments of this step and of the last one
// accepted, or 0 when the loading turned (the fluctuation of the last step
// then says nothing about this one).
double guess_scale(double a_now, double dt_now, double a_last, double dt_last)
{
    if (a_last == 0 && a_now == 0) return dt_last > 0 ? dt_now / dt_last : 0.0;
    if (a_last == 0 || a_now / a_last <= 0) return 0.0;
    return a_now / a_last;
}

std::string time_label(double t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", t);
    return text;
}

void write_ffstd(const std::string& name, bool with_header, double time, const CellMeans& m)
{
    const ResultFile f(name.c_str(), with_header ? "w" : "a");
    if (with_header)
        std::fputs("#1: time  #2: strseq_std_mtx  #3: strseq_std_icl  #4: eqstrn_std_mtx  #5: eqstrn_std_icl\n", f.f);
    const double line[5] = {time, m.phase[0].strseq_std, m.phase[1].strseq_std, m.phase[0].eqstrn_std,
                            m.phase[1].eqstrn_std};
    write_line(f.f, line, 5, "\n");
}

// The result tables, written by rank 0 alone.
void write_tables(const std::string& prefix, bool with_headers, double time, const CellMeans& means)
{
    if (!first_rank()) return;
    write_composite_lines(prefix.c_str(), with_headers, time, means);
    write_ffstd(prefix + "_ffstd.res", with_headers, time, means);
}

// One .vti of the cell; among several ranks one piece of it per rank and the
// .pvti that names them.
void write_fields(const std::string& prefix, double t, const Cell& cell, const VoxelStates& states)
{
    const long n = states.nvox;
    std::vector<double> strn(6 * n), strs(6 * n), p(n), phase(n);
    voxel_fields(states, strn.data(), strs.data(), p.data());
    for (long v = 0; v < n; v++) phase[v] = states.phase[v];
    const std::vector<VtkField> fields = {
        {"strain", 6, strn.data()}, {"stress", 6, strs.data()}, {"p", 1, p.data()}, {"phase", 1, phase.data()}};
    const std::string name = prefix + "_t" + time_label(t);
    std::string error;
    if (rank_count() == 1) {
        if (!write_vti((name + ".vti").c_str(), cell.n, fields, &error)) fatal("FATAL ERROR: %s\n", error.c_str());
        return;
    }
    const std::vector<int> first = values_of_ranks(states.first_plane), planes = values_of_ranks(states.planes);
    std::vector<VtkPiece> pieces;
    for (int r = 0; r < rank_count(); r++)
        if (planes[r] > 0) pieces.push_back({name + "_p" + std::to_string(r) + ".vti", first[r], planes[r]});
    const std::string own = name + "_p" + std::to_string(this_rank()) + ".vti";
    if (states.planes > 0 && !write_vti_piece(own.c_str(), cell.n, states.first_plane, states.planes, fields, &error))
        fatal("FATAL ERROR: %s\n", error.c_str());
    if (first_rank() && !write_pvti((name + ".pvti").c_str(), cell.n, pieces, fields, &error))
        fatal("FATAL ERROR: %s\n", error.c_str());
}

// The --save-fields times not yet written that the loading has reached at t.
struct FieldTimes {
    std::vector<double> times;
    std::vector<bool> written;
    void due(double t, double tolerance, std::vector<double>* now)
    {
        now->clear();
        for (size_t k = 0; k < times.size(); k++)
            if (!written[k] && t >= times[k] - tolerance) {
                written[k] = true;
                now->push_back(times[k]);
            }
    }
};

}  // namespace

int fullfield_study(const FullfieldOptions* options)
{
    const FullfieldOptions& o = *options;
    std::memcpy(filenameprefix, o.prefix.c_str(), o.prefix.size() + 1);
    Phases ph;
    readinput(&ph.matr, &ph.incl);
    if (!strain_driven_loading() && !stress_controlled_loading()) fatal("Bad choice of load parameter in input file\n");
    (void)step_control(0, 0, ph.matr.nu);  // a loading with no mode stops here, before any result file
    for (double t : o.field_times)
        if (t > tf + 1e-9 * std::fabs(tf))
            fatal("FATAL ERROR: option --save-fields: the time %g is past the end of the loading, tf = %g\n", t, tf);
    std::fputs(mean_field_only, stdout);

    std::vector<std::string> summary;
    const Cell cell = study_cell(o, ph.incl, &summary);
    std::printf("Cell: %d x %d x %d voxels, inclusion voxel fraction %g (v = %g)\n", cell.n[0], cell.n[1], cell.n[2],
                inclusion_fraction(cell), ph.incl.v);
    for (const std::string& line : summary) std::printf("%s\n", line.c_str());
    std::fflush(stdout);

    SolverOptions so;
    so.tolerance = o.tolerance;
    so.threads = o.threads;
    so.project_guess = false;  // first_guess and the initial state are compatible
    omp_set_num_threads(o.threads);
    const OwnedSolver solver(cell.n, so);
    if (!on_every_rank(solver.s != nullptr))
        fatal("FATAL ERROR: the solver of a %d x %d x %d cell could not be made (transforms or memory)\n", cell.n[0],
              cell.n[1], cell.n[2]);
    // Among several ranks each steps the voxels of its slab of the cell.
    const CellSlab slab = solver_slab(solver.s);
    const long nvox = slab.voxels;
    VoxelStates states;
    init_voxel_states(&states, cell.n, slab, cell.phase.data(), &ph.matr, &ph.incl, o.threads);
    std::vector<double> dstrn(6 * nvox, 0.0), strs(6 * nvox, 0.0), last(6 * nvox, 0.0);

    if (history_kind == History::relaxation || history_kind == History::creep)
        impose_initial_state(solver.s, &states, dstrn.data(), strs.data());
    std::fill(dstrn.begin(), dstrn.end(), 0.0);

    const std::string prefix = o.output_prefix.empty() ? o.prefix : o.output_prefix;
    CellMeans means;
    cell_means(states, &means);
    write_tables(prefix, true, 0.0, means);
    FieldTimes fields{o.field_times, std::vector<bool>(o.field_times.size(), false)};
    std::vector<double> due;
    const double time_tolerance = 1e-9 * std::fabs(tf);
    fields.due(0.0, time_tolerance, &due);
    for (double t : due) write_fields(prefix, t, cell, states);

    long newton = 0, cg = 0;
    // The nominal increments of the last two steps accepted and of the step solved.
    double a_last = 0, a_before = 0, a_solved = 0, dt_last = 0;
    std::vector<double> before(6 * nvox, 0.0);
    StepTime time;
    Stepper stepper;
    stepper.label = "full field";
    stepper.kind = LoopKind::composite;
    stepper.watched = composite_strains(means.strn, means.phase[0].strn, means.phase[1].strn);
    stepper.start = [](double*) {};
    // The cell holds the prescribed mean stresses itself, at the zero frequency.
    stepper.solve = [&](const double*, int) -> const double* {
        const double tn = time.tn, dt = time.dt;
        const MeanControl control = step_control(tn, dt, ph.matr.nu);
        const double a_now = getstrnrate(tn) * dt;
        const bool extrapolate = a_now != 0 && a_now == a_last && a_last == a_before;
        first_guess(solver.s, control, guess_scale(a_now, dt, a_last, dt_last), last.data(),
                    extrapolate ? before.data() : nullptr, nvox, dstrn.data());
        const VoxelLaw law = [&states, dt](const double* d, double* s, TangentField* tangent) {
            return step_voxels(&states, dt, d, s, tangent);
        };
        const StepReport report = solve_step(solver.s, law, control, dstrn.data(), strs.data());
        newton += report.newton;
        cg += report.cg;
        if (!report.converged) return nullptr;
        a_solved = a_now;
        return strs.data();
    };
    stepper.accept = [&](const double*) {
        // The solver's last call of the law was at the converged increment:
        // the end blocks hold the end of the step.
        accept_step(&states);
        std::swap(before, last);
        std::swap(last, dstrn);
        a_before = a_last;
        a_last = a_solved;
        dt_last = time.dt;
        const double t = time.tn + time.dt;
        cell_means(states, &means);
        write_tables(prefix, false, t, means);
        fields.due(t, time_tolerance, &due);
        for (double t_field : due) write_fields(prefix, t_field, cell, states);
        return means.strs;
    };
    const double loop_start = omp_get_wtime();
    time_loop(stepper, &time);
    const double loop_seconds = omp_get_wtime() - loop_start;
    const long peak = largest_over_ranks(peak_memory_bytes());
    if (rank_count() == 1)
        std::printf("\nPeak memory: %.1f MB; Newton iterations: %ld, conjugate-gradient iterations: %ld, %.2f s in the "
                    "time loop\n",
                    peak / 1e6, newton, cg, loop_seconds);
    else
        std::printf("\nPeak memory: %.1f MB per rank (the largest of %d ranks, %d thread%s each); Newton iterations: "
                    "%ld, conjugate-gradient iterations: %ld, %.2f s in the time loop\n",
                    peak / 1e6, rank_count(), o.threads, o.threads == 1 ? "" : "s", newton, cg, loop_seconds);
    std::printf("\nResolution of the heterogeneous problem successfully achieved\n");
    return 0;
}

}  // namespace MFH_PROGRAM
