/*
 * Runs the same calculation on three grids with several seeds each and estimates from the
 * resulting tables the value on an infinitely fine grid, with an uncertainty. converge_study
 * drives it: the smallest particle diameter and the memory budget fix the grids, then each run
 * writes to its own log while stdout is redirected, and its table is read back. The tables lie
 * grid after grid and seed after seed, and later indexing relies on that order. Every rank takes
 * part in the runs, but only the first one reads tables and writes the estimate.
 */
#include "fullfield/converge.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "fullfield/cell.h"
#include "fullfield/ranks.h"
#include "io/result_file.h"
#include "tensor/fatal.h"

namespace {

// At least 2, since the standard deviation over the seeds divides by seed_count - 1.
constexpr int seed_count = 3;
// What the study holds per voxel, about 0.8 kB without Prony branches (the
// states at both ends of the step, the increment, stress and last increment
// fields, the three work fields of the solver, the packed tangent), with room.
constexpr double bytes_per_voxel_estimate = 1000;
// The order of the names is the column order of the tables: the shear strains come after the
// normal stresses, so the stresses sit at 3 to 5 and 9 to 11.
constexpr int quantities = 12;  // the strain and stress columns of the composite table
const char* const quantity_names[quantities] = {"strn[0]", "strn[1]", "strn[2]", "strs[0]",
                                                "strs[1]", "strs[2]", "strn[3](eng.)", "strn[4](eng.)",
                                                "strn[5](eng.)", "strs[3](true)", "strs[4](true)", "strs[5](true)"};

// Nearest even integer, halves going away from zero: 13 gives 2 * lround(6.5) = 14.
int even(double x) { return 2 * static_cast<int>(std::lround(x / 2)); }

// Per row of a composite table: the time, then the 12 strain and stress columns.
using Table = std::vector<std::vector<double>>;

Table read_table(const std::string& path)
{
    std::ifstream in(path);
    if (!in) fatal("FATAL ERROR: --converge: the table %s of a run cannot be read\n", path.c_str());
    Table rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::vector<double> row(1 + quantities);
        for (double& v : row) fields >> v;
        // One check after the loop is enough, because a failed extraction leaves the stream failed
        // for the fields after it. Columns beyond the 13th are ignored.
        if (!fields) fatal("FATAL ERROR: --converge: the table %s holds a short line\n", path.c_str());
        rows.push_back(row);
    }
    if (rows.empty()) fatal("FATAL ERROR: --converge: the table %s holds no line\n", path.c_str());
    return rows;
}

// Column q of a table at time t, linear between its rows (a run that halved
// its steps has other times).
double at_time(const Table& rows, double t, int q)
{
    // Times outside the table take its first or last row; nothing is extrapolated. q counts the
    // time as column 0, so callers pass 1 + the quantity's index.
    if (t <= rows.front()[0]) return rows.front()[q];
    for (size_t k = 1; k < rows.size(); k++)
        if (t <= rows[k][0]) {
            const double t0 = rows[k - 1][0], t1 = rows[k][0];
            const double w = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
            return (1 - w) * rows[k - 1][q] + w * rows[k][q];
        }
    return rows.back()[q];
}

// The messages of a run go to its log; a fatal one to the terminal as well.
int terminal_out = -1;
void back_to_terminal()
{
    // Flushing first sends what is still buffered to the log; after dup2 it would land on the
    // terminal.
    std::fflush(stdout);
    if (terminal_out >= 0) dup2(terminal_out, 1);
}

// Redirects descriptor 1 for the lifetime of the object, on the first rank only. The saved
// terminal is the single global terminal_out, so two of these must not be alive at once: the
// second would save the first one's log as the terminal.
struct RunLog {
    explicit RunLog(const std::string& path)
    {
        if (!first_rank()) return;
        std::fflush(stdout);
        terminal_out = dup(1);
        std::FILE* log = std::fopen(path.c_str(), "w");
        if (!log) fatal("FATAL ERROR: --converge: cannot write %s\n", path.c_str());
        dup2(fileno(log), 1);
        // Descriptor 1 keeps the log open after this close.
        std::fclose(log);
        set_fatal_prologue(back_to_terminal);
    }
    ~RunLog()
    {
        if (terminal_out < 0) return;
        set_fatal_prologue(nullptr);
        back_to_terminal();
        close(terminal_out);
        terminal_out = -1;
    }
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;
};

std::string run_prefix(const std::string& prefix, int grid, unsigned seed)
{
    return prefix + "_g" + std::to_string(grid) + "_s" + std::to_string(seed);
}

}  // namespace

// The count that sets the particle diameter, and through it the grids. The axes are left at zero,
// as the automatic count depends on v, ar and gap only.
int planned_particles(const FullfieldOptions& o, double v, double ar)
{
    if (!o.auto_particles) return o.particles;
    ParticleSpec wanted{v, ar, {0, 0, 0}};
    wanted.gap = o.gap;
    return fewest_auto_particles(wanted);
}

// Picks three increasing even grids near 1/2, 3/4 and 1 times the finest, when that is even. A
// finest_asked of 0 or less means choose it here, for 8 voxels across the diameter: 0.1 gives 80,
// hence 40, 60 and 80.
ConvergeGrids converge_grids(double diameter, int finest_asked, double bytes_budget, double bytes_per_voxel)
{
    ConvergeGrids g;
    int finest = finest_asked;
    if (finest <= 0) {
        // The 1e-9 keeps a quotient that rounds to just above a whole number from being raised by
        // one, which could cost a further step of 8.
        const int across = static_cast<int>(std::ceil(8 / diameter - 1e-9));
        finest = std::max(32, (across + 7) / 8 * 8);
    }
    finest = std::min(finest, 1024);
    // The budget is not enforced below this loop's floor: it stops lowering once the finest grid
    // is 16 or less.
    while (finest > 16 && std::pow(static_cast<double>(finest), 3) * bytes_per_voxel > bytes_budget) {
        finest -= 8;
        g.limited = true;
    }
    g.grid[0] = std::max(4, even(finest / 2.0));
    // The + 2 keeps the grids distinct even when tiny (a finest of 4 gives 4, 6, 8); equal grids
    // would give zero denominators in estimate_from_grids.
    g.grid[1] = std::max(g.grid[0] + 2, even(3 * finest / 4.0));
    g.grid[2] = std::max(g.grid[1] + 2, finest);
    return g;
}

// Fits a least-squares line to the means against the voxel size h and takes its value at h = 0. h
// must run from coarse to fine with distinct entries.
GridEstimate estimate_from_grids(const double h[3], const double mean[3], const double sd[3], int seeds)
{
    GridEstimate e;
    const double hm = (h[0] + h[1] + h[2]) / 3, fm = (mean[0] + mean[1] + mean[2]) / 3;
    double shh = 0, shf = 0;
    for (int g = 0; g < 3; g++) {
        shh += (h[g] - hm) * (h[g] - hm);
        shf += (h[g] - hm) * (mean[g] - fm);
    }
    e.value = fm - shf / shh * hm;
    // The intercept is sum_g w_g mean_g: its standard error from the seeds'.
    double var = 0;
    for (int g = 0; g < 3; g++) {
        // For grids in the ratio 1/2 : 3/4 : 1 the weights are about -1.21, 0.64 and 1.57. They
        // sum to 1, and the finest grid's scatter counts most.
        const double w = 1.0 / 3 - hm * (h[g] - hm) / shh;
        var += w * w * sd[g] * sd[g] / std::max(seeds, 1);
    }
    e.seeds = std::sqrt(var);
    const double d1 = mean[0] - mean[1], d2 = mean[1] - mean[2];
    const double scale = std::max({std::fabs(mean[0]), std::fabs(mean[1]), std::fabs(mean[2])});
    // Also catches means that are all zero, where d1 / d2 would be 0 / 0.
    if (std::fabs(d1) <= 1e-12 * scale && std::fabs(d2) <= 1e-12 * scale) {
        e.extrapolation = 0;  // no grid dependence
    } else {
        // The order p with (h0^p - h1^p) / (h1^p - h2^p) = d1 / d2 (the ratio
        // grows with p), by bisection; then Richardson's limit. Means that
        // go up and down, or an order outside [1/2, 3] (seed noise, grids
        // short of the asymptotic range), show none.
        auto ratio = [&](double p) {
            return (std::pow(h[0], p) - std::pow(h[1], p)) / (std::pow(h[1], p) - std::pow(h[2], p));
        };
        const double target = d1 / d2, lowest = 0.5, highest = 3;
        // For grids in the ratio 1/2 : 3/4 : 1, ratio runs from about 1.68 at order 1/2 to 4.11 at
        // order 3. Outside that, the distance from the fitted value to the finest mean serves as
        // the error.
        if (d1 * d2 <= 0 || target < ratio(lowest) || target > ratio(highest)) {
            e.extrapolation = std::fabs(e.value - mean[2]);
        } else {
            double lo = lowest, hi = highest;
            for (int k = 0; k < 100; k++) {
                const double p = 0.5 * (lo + hi);
                (ratio(p) < target ? lo : hi) = p;
            }
            const double p = 0.5 * (lo + hi);
            const double h1p = std::pow(h[1], p), h2p = std::pow(h[2], p);
            // With mean = F + C h^p, d2 is C (h1^p - h2^p), so this subtracts C h2^p from the
            // finest mean. Means 13, 11, 10 at h = 2, 4/3, 1 give p = 1 and the limit 7, the same
            // as the line, so the extrapolation error is 0.
            const double richardson = mean[2] - d2 * h2p / (h1p - h2p);
            e.extrapolation = std::fabs(e.value - richardson);
        }
    }
    e.uncertainty = e.extrapolation + 2 * e.seeds;
    return e;
}

int converge_study(const FullfieldOptions& o, double v, double ar, int (*study)(const FullfieldOptions*))
{
    const double diameter = smallest_diameter(v, ar, planned_particles(o, v, ar));
    const ConvergeGrids grids = converge_grids(diameter, o.grid_given ? o.grid : 0, o.memory_budget * 1e9,
                                               bytes_per_voxel_estimate);
    std::printf("Convergence study: grids %d, %d and %d, seeds %u to %u; %.1f voxels across the smallest particle "
                "diameter on the finest grid%s\n",
                grids.grid[0], grids.grid[1], grids.grid[2], o.seed, o.seed + seed_count - 1,
                diameter * grids.grid[2], grids.limited ? " (the memory budget allows no finer one)" : "");
    std::fflush(stdout);
    std::vector<Table> tables;  // grid after grid, seed after seed
    for (int grid : grids.grid)
        for (int k = 0; k < seed_count; k++) {
            FullfieldOptions run = o;
            run.converge = false;
            run.grid = grid;
            run.seed = o.seed + k;
            run.output_prefix = run_prefix(o.prefix, grid, run.seed);
            run.field_times.clear();
            run.save_cell_file.clear();
            const auto t0 = std::chrono::steady_clock::now();
            {
                // The inner block ends the redirection before the progress line below is printed.
                const RunLog log(run.output_prefix + ".log");
                study(&run);
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            std::printf("  grid %d, seed %u: %.1f s (%s.log)\n", grid, run.seed, seconds, run.output_prefix.c_str());
            std::fflush(stdout);
            if (first_rank()) tables.push_back(read_table(run.output_prefix + "_macro.res"));
        }
    if (!first_rank()) return 0;

    const std::string name = o.prefix + "_estimate.res";
    const ResultFile f(name.c_str(), "w");
    std::fputs("#1: time", f.f);
    int column = 2;
    // strs[0], then strs_unc[0] and strs_g32[0]: the tools' clean names strs_11, strs_unc_11, strs_g32_11.
    for (const char* q : quantity_names) {
        // Splits after the four-letter name so the suffix goes before the index: strn[3](eng.)
        // becomes strn_unc[3](eng.).
        const std::string label = q, base = label.substr(0, 4), rest = label.substr(4);
        std::fprintf(f.f, "  #%d: %s  #%d: %s_unc%s", column, q, column + 1, base.c_str(), rest.c_str());
        column += 2;
        for (int grid : grids.grid) std::fprintf(f.f, "  #%d: %s_g%d%s", column++, base.c_str(), grid, rest.c_str());
    }
    std::fputs("\n", f.f);
    double h[3];
    for (int g = 0; g < 3; g++) h[g] = 1.0 / grids.grid[g];
    const Table& reference = tables[2 * seed_count];  // the finest grid's first seed: its times
    std::vector<double> line;
    GridEstimate last[quantities];
    double last_mean[quantities][3];
    for (const std::vector<double>& row : reference) {
        const double t = row[0];
        line.assign(1, t);
        for (int q = 0; q < quantities; q++) {
            double mean[3], sd[3];
            for (int g = 0; g < 3; g++) {
                double values[seed_count], sum = 0;
                for (int k = 0; k < seed_count; k++) sum += values[k] = at_time(tables[g * seed_count + k], t, 1 + q);
                mean[g] = sum / seed_count;
                double ss = 0;
                for (double x : values) ss += (x - mean[g]) * (x - mean[g]);
                sd[g] = std::sqrt(ss / (seed_count - 1));
            }
            const GridEstimate e = estimate_from_grids(h, mean, sd, seed_count);
            // Five numbers per quantity, in the header's order: estimate, uncertainty, three grid
            // means. With the time a line holds 61.
            line.push_back(e.value);
            line.push_back(e.uncertainty);
            line.insert(line.end(), mean, mean + 3);
            last[q] = e;
            std::copy(mean, mean + 3, last_mean[q]);
        }
        write_line(f.f, line.data(), static_cast<int>(line.size()), "\n");
    }
    // The stress the loading drives most, at the end.
    int driven = 3;
    for (int q : {3, 4, 5, 9, 10, 11})
        if (std::fabs(last[q].value) > std::fabs(last[driven].value)) driven = q;
    // Prints twice the seeds' standard error, so the two parts in brackets add up to the
    // uncertainty.
    std::printf("Estimate at t = %g: %s %.4g +- %.2g (grid extrapolation %.2g, seeds %.2g); the grids' means %.4g, "
                "%.4g, %.4g\nWritten: %s\n",
                reference.back()[0], quantity_names[driven], last[driven].value, last[driven].uncertainty,
                last[driven].extrapolation, 2 * last[driven].seeds, last_mean[driven][0], last_mean[driven][1],
                last_mean[driven][2], name.c_str());
    return 0;
}
