// The full-field study run as a user runs it: fullfield on small cells
// against the homogeneous drivers of both programs, the held mean stresses,
// the cell file, and the options of the cell and of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/fullfield/study_inputs.h"
#include "tests/support/program_files.h"
#include "tests/support/result_table.h"
#include "tests/support/run_program.h"

namespace {

using study_inputs::Inclusions;
using study_inputs::Loading;

enum class Program { halvorn, drevik };

const char* exe_of(Program p) { return p == Program::halvorn ? HALVORN_EXE : DREVIK_EXE; }
const char* name_of(Program p) { return p == Program::halvorn ? "halvorn" : "drevik"; }

std::string input_of(Program p, const Loading& l, Inclusions incl)
{
    // halvorn's matrix is viscoelastic where the history lets it show (relaxation, creep).
    const bool prony = std::string(l.history) == "relaxation" || std::string(l.history) == "creep";
    return p == Program::halvorn ? study_inputs::halvorn(l, incl, prony) : study_inputs::drevik(l, incl, prony);
}

// A run of fullfield on case.dat in a fresh folder; the folder.
std::string run_fullfield(const std::string& input, const std::vector<std::string>& options, RunResult* r = nullptr)
{
    const std::string dir = make_temp_dir();
    write_file(dir + "/case.dat", input);
    std::vector<std::string> args = {"case"};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = run_program(FULLFIELD_EXE, args, dir, 60);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    if (r) *r = run;
    return dir;
}

// The largest difference between two tables over columns [first, last] (from
// 1), in units of the allowed one: rel of the larger value plus floor(column).
// Above 1 fails.
template <class Floor>
double worst_difference(const ResultTable& a, const ResultTable& b, int first, int last, double rel, Floor floor)
{
    EXPECT_EQ(a.values.size(), b.values.size());
    double worst = 0;
    for (size_t i = 0; i < std::min(a.values.size(), b.values.size()); i++)
        for (int c = first; c <= last; c++) {
            const double x = a.values[i][c - 1], y = b.values[i][c - 1];
            const double allowed = rel * std::max(std::fabs(x), std::fabs(y)) + floor(c);
            worst = std::max(worst, std::fabs(x - y) / allowed);
        }
    return worst;
}

// Columns 5 to 7 and 11 to 13 hold stresses, and 15 of a phase table the von
// Mises stress; the others strains, p and times.
bool stress_column(int c) { return (c >= 5 && c <= 7) || (c >= 11 && c <= 13) || c == 15; }

struct Mode {
    const char* name;
    Loading loading;
};

// Every history with every load that it can run (creep prescribes no
// "strain" and no "biaxial1_2"): 1e-3 /s, tension to 1 % (10 steps),
// 1.25 cycles of +-1 % (18 steps, yielding both ways; no step ends where a
// symmetric cycle comes back to zero stress), relaxation from 0.5 % then a
// ramp until t = 10, creep at 40 MPa (past the yield stress of 30).
const std::vector<Mode>& modes()
{
    static const std::vector<Mode> all = {
        {"monotonic strain", {"monotonic", "strain", "-", 1e-3, 10, 10}},
        {"monotonic uniaxial_1", {"monotonic", "uniaxial_1", "-", 1e-3, 10, 10}},
        {"monotonic biaxial1_2", {"monotonic", "biaxial1_2", "-", 1e-3, 10, 10}},
        {"monotonic triaxial", {"monotonic", "triaxial", "-", 1e-3, 10, 10}},
        {"monotonic shear_12", {"monotonic", "shear_12", "-", 1e-3, 10, 10}},
        {"cyclic strain", {"cyclic", "strain", "-", 5e-3, 10, 18, 1.25}},
        {"cyclic uniaxial_1", {"cyclic", "uniaxial_1", "-", 5e-3, 10, 18, 1.25}},
        {"cyclic biaxial1_2", {"cyclic", "biaxial1_2", "-", 5e-3, 10, 18, 1.25}},
        {"cyclic triaxial", {"cyclic", "triaxial", "-", 5e-3, 10, 18, 1.25}},
        {"cyclic shear_12", {"cyclic", "shear_12", "-", 5e-3, 10, 18, 1.25}},
        {"relaxation strain", {"relaxation", "strain", "0.005", 1e-4, 20, 1}},
        {"relaxation uniaxial_1", {"relaxation", "uniaxial_1", "0.005", 1e-4, 20, 1}},
        {"relaxation biaxial1_2", {"relaxation", "biaxial1_2", "0.005", 1e-4, 20, 1}},
        {"relaxation triaxial", {"relaxation", "triaxial", "0.002", 1e-4, 20, 1}},
        {"relaxation shear_12", {"relaxation", "shear_12", "0.005", 1e-4, 20, 1}},
        {"creep uniaxial_1", {"creep", "uniaxial_1", "40", 0, 20, 1}},
        {"creep triaxial", {"creep", "triaxial", "40", 0, 20, 1}},
        {"creep shear_12", {"creep", "shear_12", "20", 0, 20, 1}},
    };
    return all;
}

// A cell of one phase is the homogeneous material: fullfield's composite and
// matrix tables equal the homogeneous driver's table of the same program to
// the precision they are printed with (1e-6 of a value, twice the rounding
// of "%e" in either file), fullfield run at a tolerance far below it.
// Where the driver holds stresses it stops its Newton passes once they are
// within its own tolerance delta (0.01 in halvorn, 0.001 in drevik,
// absolute, stress unit of the input), so its stresses may differ by delta
// (its von Mises stress by sqrt(3) delta, from a shear) and its strains and p by what delta drives: delta / 100 MPa,
// the softest response in these cases being the creeping matrix, a few hundred MPa per unit strain (measured: 4e-6 in
// drevik's shear creep for delta = 0.001).
void expect_one_phase_equals_driver(Program p, Inclusions incl, const std::vector<std::string>& options,
                                    const std::vector<std::string>& only = {})
{
    const double driver_tolerance = p == Program::halvorn ? 0.01 : 0.001;
    // Columns of the state in the phase table: halvorn 1-18, drevik 1-22 (the
    // rest are the mean-field scheme's, written as 0 by fullfield).
    const int phase_columns = p == Program::halvorn ? 18 : 22;
    std::printf("%-8s %-24s  worst difference / allowed (macro, matrix)\n", name_of(p), "mode");
    for (const Mode& m : modes()) {
        if (!only.empty() && std::find(only.begin(), only.end(), m.name) == only.end()) continue;
        SCOPED_TRACE(std::string(name_of(p)) + " " + m.name);
        std::string input = input_of(p, m.loading, incl);
        const std::string dir = run_fullfield(input, options);
        const std::string driver_dir = make_temp_dir();
        const size_t on = input.find("\non\n");
        ASSERT_NE(on, std::string::npos);
        write_file(driver_dir + "/case.dat", input.replace(on, 4, "\noff\n"));
        const RunResult driver = run_program(exe_of(p), {"case"}, driver_dir, 60);
        ASSERT_EQ(driver.exit_code, 0) << driver.output;
        const ResultTable expected = read_result_table(driver_dir + "/case.res");
        const ResultTable macro = read_result_table(dir + "/case_macro.res");
        const ResultTable matrix = read_result_table(dir + "/case_inmtx.res");
        const auto floor = [&](int c) {
            return stress_column(c) ? std::sqrt(3.0) * driver_tolerance : driver_tolerance / 100;
        };
        const double w_macro = worst_difference(macro, expected, 1, 13, 1e-6, floor);
        const double w_matrix = worst_difference(matrix, expected, 1, phase_columns, 1e-6, floor);
        std::printf("%-8s %-24s  %.3g, %.3g\n", name_of(p), m.name, w_macro, w_matrix);
        EXPECT_LE(w_macro, 1.0);
        EXPECT_LE(w_matrix, 1.0);
    }
}

class EachProgram : public ::testing::TestWithParam<Program>
{
};

TEST_P(EachProgram, OnePhaseCellEqualsTheHomogeneousDriverInEveryMode)
{
    expect_one_phase_equals_driver(GetParam(), Inclusions::none, {"--grid", "8", "-j", "2", "--tolerance", "1e-10"});
}

// One mode of each history: the cell changes nothing the loading sees.
TEST_P(EachProgram, IdenticalPhasesGiveTheOnePhaseAnswer)
{
    expect_one_phase_equals_driver(
        GetParam(), Inclusions::like_matrix, {"--grid", "8", "--particles", "2", "-j", "2", "--tolerance", "1e-10"},
        {"monotonic biaxial1_2", "cyclic shear_12", "relaxation uniaxial_1", "creep triaxial"});
}

// The slots each loading holds and their value: the lateral stresses of
// uniaxial_1, 33 of biaxial1_2, under creep the prescribed components.
TEST_P(EachProgram, EveryPrescribedMeanStressIsHeld)
{
    struct Held {
        const char* mode;
        std::vector<int> columns;  // stress columns of the macro table
        std::vector<double> target;
    };
    const std::vector<Held> cases = {
        {"monotonic uniaxial_1", {6, 7}, {0, 0}},
        {"monotonic biaxial1_2", {7}, {0}},
        {"cyclic uniaxial_1", {6, 7}, {0, 0}},
        {"relaxation uniaxial_1", {6, 7}, {0, 0}},
        {"creep uniaxial_1", {5, 6, 7}, {40, 0, 0}},
        {"creep triaxial", {5, 6, 7}, {40, 40, 40}},
        {"creep shear_12", {11}, {20}},
    };
    const Program p = GetParam();
    for (const Held& h : cases) {
        const Mode& m =
            *std::find_if(modes().begin(), modes().end(), [&](const Mode& x) { return std::string(x.name) == h.mode; });
        SCOPED_TRACE(std::string(name_of(p)) + " " + h.mode);
        const std::string dir =
            run_fullfield(input_of(p, m.loading, Inclusions::glass), {"--grid", "8", "--particles", "2", "-j", "2"});
        const ResultTable macro = read_result_table(dir + "/case_macro.res");
        ASSERT_GT(macro.values.size(), 2u);
        // Held through the zero frequency, to the solver's tolerance (1e-6
        // of the mean stress) at most. Relaxation starts from the imposed
        // strain, as in the drivers: its time-0 line holds nothing.
        for (size_t i = 1; i < macro.values.size(); i++) {
            double largest = 0;
            for (int c : {5, 6, 7, 11, 12, 13}) largest = std::max(largest, std::fabs(macro.values[i][c - 1]));
            for (size_t k = 0; k < h.columns.size(); k++)
                EXPECT_NEAR(macro.values[i][h.columns[k] - 1], h.target[k], 1e-6 * largest + 1e-9)
                    << "line " << i + 2 << " column " << h.columns[k];
        }
    }
}

// The same cell from a file gives the same run; the run says which input
// values it leaves to the mean-field schemes, and writes the fields asked for.
TEST_P(EachProgram, ACellWrittenAndReadBackGivesTheSameRun)
{
    const Program p = GetParam();
    const std::string input = input_of(p, modes()[1].loading, Inclusions::glass);
    RunResult run;
    const std::string first = run_fullfield(
        input,
        {"--grid", "12", "--particles", "3", "--seed", "7", "--save-cell", "saved.cell", "-j", "2", "--save-fields",
         "0,5"},
        &run);
    const std::string second = run_fullfield(input, {"--cell", first + "/saved.cell", "-j", "2"});
    for (const char* table : {"case_macro.res", "case_inmtx.res", "case_inicl.res", "case_ffstd.res"})
        EXPECT_EQ(read_file(first + "/" + table), read_file(second + "/" + table)) << table;
    const std::string ignored = p == Program::halvorn ? "homogmodel, computestrs, macroop, s0, sM, nbrcolloc"
                                                      : "homogmodel, computestrs, secant_formulation, dt_ratio";
    EXPECT_NE(run.output.find("Read and ignored (used by the mean-field scheme only): homogenization, " + ignored),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\nResolution of the heterogeneous problem successfully achieved\n"), std::string::npos);
    for (const char* vti : {"/case_t0.vti", "/case_t5.vti"}) {
        ASSERT_TRUE(file_exists(first + vti)) << vti;
        for (const char* field : {"strain", "stress", "\"p\"", "phase"})
            EXPECT_NE(read_file(first + vti).find(field), std::string::npos) << vti << " " << field;
    }
    EXPECT_FALSE(file_exists(second + "/case_t0.vti"));
}

namespace {

// One array of a .vti that fullfield wrote (Float64, appended raw data headed
// by its 8-byte size): value c of voxel v at [v * components + c].
std::vector<double> vti_array(const std::string& text, const std::string& name)
{
    const size_t tag = text.find("Name=\"" + name + "\"");
    EXPECT_NE(tag, std::string::npos) << name;
    if (tag == std::string::npos) return {};
    const size_t offset_at = text.find("offset=\"", tag) + 8;
    const size_t offset = std::stoul(text.substr(offset_at, text.find('"', offset_at) - offset_at));
    const size_t data = text.find('_', text.find("<AppendedData")) + 1 + offset;
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text.data() + data, 8);
    std::vector<double> values(bytes / 8);
    std::memcpy(values.data(), text.data() + data + 8, bytes);
    return values;
}

// The von Mises stress and the equivalent strain of 6-vectors whose shear
// slots carry root2 (so that s : s is their dot product).
double deviator_norm2(const double* x)
{
    const double m = (x[0] + x[1] + x[2]) / 3;
    return (x[0] - m) * (x[0] - m) + (x[1] - m) * (x[1] - m) + (x[2] - m) * (x[2] - m) + x[3] * x[3] + x[4] * x[4] +
           x[5] * x[5];
}
double von_mises(const double* s) { return std::sqrt(1.5 * deviator_norm2(s)); }
double equivalent_strain(const double* e) { return std::sqrt(deviator_norm2(e) / 1.5); }

struct Spread {
    double mean = 0, std = 0;
};
// Mean and standard deviation of f over the voxels of one phase.
template <class F>
Spread spread_in_phase(const std::vector<double>& phase, int k, F f)
{
    Spread s;
    long count = 0;
    for (size_t v = 0; v < phase.size(); v++)
        if (phase[v] == k) s.mean += f(v), count++;
    s.mean /= count;
    for (size_t v = 0; v < phase.size(); v++)
        if (phase[v] == k) s.std += (f(v) - s.mean) * (f(v) - s.mean);
    s.std = std::sqrt(s.std / count);
    return s;
}

}  // namespace

// PREFIX_ffstd.res and the phase tables against the fields of the same
// instants (--save-fields): per phase, the standard deviation over its voxels of
// the von Mises stress and of the equivalent strain, and the mean axial
// stress, computed here from the written fields. The tables print 7 digits:
// 1e-6 of the value, and 1e-9 of the mean von Mises stress (or 1e-13 of
// strain) for a spread that rounds to nothing.
TEST_P(EachProgram, TheSpreadAndTheMeansOfEachPhaseAreThoseOfItsFields)
{
    const std::string dir = run_fullfield(input_of(GetParam(), modes()[1].loading, Inclusions::glass),
                                          {"--grid", "10", "--particles", "2", "-j", "2", "--save-fields", "5,10"});
    const ResultTable ffstd = read_result_table(dir + "/case_ffstd.res");
    const ResultTable phase_tables[2] = {read_result_table(dir + "/case_inmtx.res"),
                                         read_result_table(dir + "/case_inicl.res")};
    for (const int t : {5, 10}) {
        SCOPED_TRACE(t);
        const std::string vti = read_file(dir + "/case_t" + std::to_string(t) + ".vti");
        const std::vector<double> strain = vti_array(vti, "strain"), stress = vti_array(vti, "stress"),
                                  phase = vti_array(vti, "phase");
        ASSERT_EQ(phase.size(), 1000u);
        ASSERT_EQ(stress.size(), 6000u);
        ASSERT_EQ(strain.size(), 6000u);
        const size_t line = static_cast<size_t>(t);  // the time-0 line, then one per step of 1 s
        ASSERT_EQ(ffstd.values[line][0], t);
        for (int k = 0; k < 2; k++) {
            SCOPED_TRACE(k == 0 ? "matrix" : "inclusions");
            const Spread vm = spread_in_phase(phase, k, [&](size_t v) { return von_mises(&stress[6 * v]); });
            const Spread eq = spread_in_phase(phase, k, [&](size_t v) { return equivalent_strain(&strain[6 * v]); });
            const Spread s11 = spread_in_phase(phase, k, [&](size_t v) { return stress[6 * v]; });
            EXPECT_NEAR(ffstd.values[line][1 + k], vm.std, 1e-6 * vm.std + 1e-9 * vm.mean);
            EXPECT_NEAR(ffstd.values[line][3 + k], eq.std, 1e-6 * eq.std + 1e-13);
            EXPECT_GT(vm.std, 1e-3 * vm.mean);  // there is a spread to check
            ASSERT_EQ(phase_tables[k].values[line][0], t);
            EXPECT_NEAR(phase_tables[k].values[line][4], s11.mean, 1e-6 * std::fabs(s11.mean));
        }
    }
}

// The voxel loops and the transforms are shared among threads: the answer
// does not depend on how many, beyond the solver's tolerance (1e-6 of the
// mean stress; the tables print 7 digits).
TEST_P(EachProgram, TheThreadCountDoesNotChangeTheAnswer)
{
    const std::string input = input_of(GetParam(), modes()[1].loading, Inclusions::glass);
    const std::string one = run_fullfield(input, {"--grid", "10", "--particles", "2", "-j", "1"});
    const std::string three = run_fullfield(input, {"--grid", "10", "--particles", "2", "-j", "3"});
    for (const char* table : {"/case_macro.res", "/case_inmtx.res", "/case_inicl.res"}) {
        const ResultTable a = read_result_table(one + table), b = read_result_table(three + table);
        EXPECT_LE(worst_difference(a, b, 1, 16, 2e-6, [](int c) { return stress_column(c) ? 1e-6 * 60 : 1e-12; }), 1.0)
            << table;
    }
}

INSTANTIATE_TEST_SUITE_P(FullfieldStudy, EachProgram, ::testing::Values(Program::halvorn, Program::drevik),
                         [](const ::testing::TestParamInfo<Program>& info) { return name_of(info.param); });

// The bundled sphere study in halvorn's layout and its twin in drevik's: the
// two programs' laws of an elasto-viscoplastic phase without relaxation terms
// are the same equations, so the two builds of the study, linked into one
// executable, give one answer (to 1e-5: the return mappings stop at their
// own tolerances).
// An elastic cycle comes back to zero strain and so to a stress of rounding
// size: the step is judged against the stresses the run has reached, not
// against its own rounding, and converges without a halving.
TEST(FullfieldStudy, AStepBackToZeroStressConverges)
{
    std::string input = study_inputs::halvorn({"cyclic", "uniaxial_1", "-", 5e-3, 8, 16, 1}, Inclusions::none, false);
    const std::string soft = "\n3000\n0.35\n30\n";
    const size_t yield = input.find(soft);
    ASSERT_NE(yield, std::string::npos);
    input.replace(yield, soft.size(), "\n3000\n0.35\n1e12\n");
    RunResult run;
    const std::string dir = run_fullfield(input, {"--grid", "8", "-j", "1"}, &run);
    EXPECT_EQ(run.output.find("Automatic adaptation"), std::string::npos) << run.output;
    const ResultTable macro = read_result_table(dir + "/case_macro.res");
    ASSERT_EQ(macro.values.size(), 17u);
    // Back at zero strain: the elastic stress is rounding of a 150 MPa cycle.
    EXPECT_NEAR(macro.values.back()[1], 0.0, 1e-12);
    EXPECT_NEAR(macro.values.back()[4], 0.0, 1e-6);
}

// The cell ends its loading where the programs' drivers do, whatever the scale
// of the times: a loading of 2e-10 s in 10 steps has its 10 steps.
TEST(FullfieldStudy, AShortLoadingRunsEveryStep)
{
    for (Program p : {Program::halvorn, Program::drevik}) {
        SCOPED_TRACE(name_of(p));
        const std::string dir = run_fullfield(input_of(p, {"monotonic", "strain", "-", 1e7, 2e-10, 10}, Inclusions::none),
                                              {"--grid", "4", "-j", "1"});
        const ResultTable macro = read_result_table(dir + "/case_macro.res");
        ASSERT_EQ(macro.values.size(), 11u);
        EXPECT_NEAR(macro.values.back()[0], 2e-10, 1e-24);
    }
}

TEST(FullfieldStudy, BothLayoutsOfOneStudyGiveOneAnswer)
{
    std::string dir[2];
    const char* const layouts[2] = {HALVORN_EXAMPLES_DIR, DREVIK_EXAMPLES_DIR};
    for (int k = 0; k < 2; k++)
        dir[k] = run_fullfield(read_file(std::string(layouts[k]) + "/mt_spheres_tension.dat"),
                               {"--grid", "8", "--particles", "2", "-j", "2"});
    const ResultTable h = read_result_table(dir[0] + "/case_macro.res");
    const ResultTable d = read_result_table(dir[1] + "/case_macro.res");
    ASSERT_EQ(h.values.size(), 41u);
    EXPECT_LE(worst_difference(h, d, 1, 15, 1e-5, [](int c) { return stress_column(c) ? 1e-4 : 1e-12; }), 1.0);
}

// A bad command line or an unreadable input: one clear line, exit 1, no result file.
TEST(FullfieldStudy, BadOptionsAndUnreadableInputStopWithOneLine)
{
    const std::string input = input_of(Program::halvorn, modes()[1].loading, Inclusions::glass);
    struct Bad {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Bad> cases = {
        {{"case", "--grid", "0"}, "FATAL ERROR: option --grid: '0' is not a number of voxels from 2 to 1024"},
        {{"case", "--grid", "8x"}, "FATAL ERROR: option --grid: '8x' is not a number of voxels from 2 to 1024"},
        {{"case", "--grid"}, "FATAL ERROR: option --grid needs a value"},
        {{"case", "--particles", "-3"}, "FATAL ERROR: option --particles: '-3' is not a number of particles from 1 or auto"},
        {{"case", "--gap", "-0.1"}, "FATAL ERROR: option --gap: '-0.1' is not a gap of 0 or more"},
        {{"case", "--tolerance", "2"}, "FATAL ERROR: option --tolerance: '2' is not a positive tolerance below 1"},
        {{"case", "-j", "0"}, "FATAL ERROR: option -j: '0' is not a number of threads from 1"},
        {{"case", "--format", "other"}, "FATAL ERROR: option --format: 'other' is not one of 'halvorn', 'drevik'"},
        {{"case", "--save-fields", "1,x"},
         "FATAL ERROR: option --save-fields: 'x' is not a list of times separated by commas"},
        {{"case", "--save-fields", "1000"},
         "FATAL ERROR: option --save-fields: the time 1000 is past the end of the loading"},
        {{"case", "--frobnicate"}, "FATAL ERROR: unknown option '--frobnicate'"},
        {{"case", "other"}, "FATAL ERROR: extra argument 'other' after the prefix 'case'"},
        {{}, "FATAL ERROR: no input prefix"},
        {{"missing"}, "The file missing.dat cannot be opened"},
        {{"case", "--cell", "nowhere.cell"}, "nowhere.cell"},
        {{"case", "--format", "drevik"}, "case.dat"},
    };
    for (const Bad& b : cases) {
        const std::string dir = make_temp_dir();
        write_file(dir + "/case.dat", input);
        const RunResult r = run_program(FULLFIELD_EXE, b.args, dir, 30);
        std::string shown;
        for (const std::string& a : b.args) shown += a + " ";
        EXPECT_EQ(r.exit_code, 1) << shown << r.output;
        EXPECT_NE(r.output.find(b.message), std::string::npos) << shown << r.output;
        EXPECT_LE(count_lines(r.output), 2) << shown << r.output;  // the missing file's message starts with a line end
        EXPECT_EQ(files_in(dir), std::set<std::string>{"case.dat"}) << shown;
    }
}

}  // namespace
