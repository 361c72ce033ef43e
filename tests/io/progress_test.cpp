// Progress lines and the result-size warning.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "io/progress.h"
#include "tests/support/run_program.h"

// Off a terminal nothing is printed; on one, the line is redrawn in place
// (carriage return, clear, no line end) once the period has passed, and at
// every step after step marks, which would otherwise wrap it.
TEST(Progress, OneLineRedrawnOnATerminalOnly)
{
    Progress p;
    progress_start(&p, "case.res", 20);
    p.shown = false;
    p.last -= std::chrono::seconds(10);
    EXPECT_EQ(capture_stdout([&] { progress_update(&p, 5); }), "");
    p.shown = true;
    const std::string line = capture_stdout([&] { progress_update(&p, 5); });
    EXPECT_EQ(line.rfind("\r\033[K... case.res: 25 % of the loading (t = 5), ", 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(capture_stdout([&] { progress_update(&p, 6); }), "");  // within the period
    p.after_marks = true;
    EXPECT_EQ(capture_stdout([&] { progress_update(&p, 7); }).rfind("\r\033[K... case.res: 35 % ", 0), 0u);
    const std::string end = capture_stdout([&] { progress_end(&p); });
    EXPECT_EQ(end.rfind("\r\033[K... case.res: done in ", 0), 0u);
    EXPECT_EQ(end.back(), '\n');
}

// 14 bytes per "%e" value and its separator, one line per step and the time-0 line.
TEST(Progress, ResultSizeAndItsWarning)
{
    EXPECT_DOUBLE_EQ(result_bytes(99, {23, 19}), 100 * 42 * 14.0);
    EXPECT_EQ(capture_stdout([] { warn_result_size(0.9e9, 1e6, false); }), "");
    // Off a terminal (as here) the warning goes to standard error.
    EXPECT_EQ(capture_stdout([] { warn_result_size(2.5e9, 8e6, false); }), "");
    const std::string warning = "WARNING: this run will write about 2.5 GB of result files (8000000 steps); lower "
                                "nbrtimesteps for smaller files\n";
    EXPECT_EXIT(
        {
            warn_result_size(2.5e9, 8e6, false);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^" + regex_literal(warning) + "$");
    EXPECT_FATAL(warn_result_size(1.01e10, 3e7, false),
                 "FATAL ERROR: this run would write about 10.1 GB of result files (30000000 steps), more than 10 GB: "
                 "lower nbrtimesteps, or give --large-output to write them all the same\n");
    // --large-output: past the limit too, a warning only.
    EXPECT_EXIT(
        {
            warn_result_size(1.01e10, 3e7, true);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "WARNING: this run will write about 10.1 GB");
}

namespace {

struct Program {
    const char* name;
    const char* exe;
    const char* examples;
    const char* homogeneous_example;  // with "nbrtimesteps" standing first on its line
    const char* composite_example;
};
const Program programs[] = {
    {"halvorn", HALVORN_EXE, HALVORN_EXAMPLES_DIR, "ep_uniaxial_tension", "mt_spheres_tension"},
    {"drevik", DREVIK_EXE, DREVIK_EXAMPLES_DIR, "vevp_uniaxial_tension", "composite_spheres_tension"}};

std::string with_steps(std::string text, const std::string& steps)
{
    const size_t end = text.find("nbrtimesteps");
    const size_t begin = text.rfind('\n', end) + 1;
    const size_t digits = text.find_first_not_of("0123456789", begin);
    text.replace(begin, digits - begin, steps);
    return text;
}

}  // namespace

// The warning comes before the first step: here the result file cannot be
// opened (a folder has its name), so the run stops right after it. One line
// of 23 (halvorn) or 36 (drevik) values of 14 bytes per step.
TEST(Progress, BothProgramsWarnOfLargeResultsBeforeTheirFirstStep)
{
    const char* const sizes[] = {"3.2", "5.0"};
    for (int k = 0; k < 2; k++) {
        const Program& p = programs[k];
        const std::string dir = make_temp_dir();
        const std::string text = read_file(std::string(p.examples) + "/" + p.homogeneous_example + ".dat");
        write_file(dir + "/case.dat", with_steps(text, "10000000"));
        ASSERT_EQ(mkdir((dir + "/case.res").c_str(), 0700), 0);
        const RunResult r = run_program(p.exe, {"case"}, dir, 30);
        EXPECT_EQ(r.exit_code, 1) << p.name;
        EXPECT_EQ(r.output, std::string("WARNING: this run will write about ") + sizes[k] +
                                " GB of result files (10000000 steps); lower nbrtimesteps for smaller files\n"
                                "FATAL ERROR: the result file case.res cannot be opened for writing\n")
            << p.name;
    }
}

// On a terminal each of the three runs of a composite study closes with its
// total time, in the order of the runs; with its output captured the study
// prints its specified lines alone (no "... " line).
TEST(Progress, EachRunOfAStudyReportsItsTimeOnATerminalOnly)
{
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        const std::string dir = make_temp_dir();
        write_file(dir + "/study.dat", read_file(std::string(p.examples) + "/" + p.composite_example + ".dat"));
        const RunResult shown = run_program_on_terminal(p.exe, {"study"}, dir, 60);
        ASSERT_EQ(shown.exit_code, 0) << shown.output;
        size_t at = 0;
        for (const char* line : {"\033[K... study_mtxonly.res: done in ", "\nResolution of the matrix alone",
                                 "\033[K... study_iclonly.res: done in ", "\nResolution of the inclusions alone",
                                 "\033[K... composite: done in ", "\nResolution of the heterogeneous problem"}) {
            at = ("\n" + shown.output).find(line, at);
            ASSERT_NE(at, std::string::npos) << line << " in\n" << shown.output;
        }
        const RunResult captured = run_program(p.exe, {"study"}, dir, 60);
        ASSERT_EQ(captured.exit_code, 0) << captured.output;
        EXPECT_EQ(captured.output.find("... "), std::string::npos) << captured.output;
    }
}
