// Progress lines and the result-size warning.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "io/progress.h"
#include "tests/support/run_program.h"

// Off a terminal nothing is printed; on one, a line once the period has passed.
TEST(Progress, LinesOnlyOnATerminalAndNotMoreOftenThanThePeriod)
{
    Progress p;
    progress_start(&p, "case.res", 20);
    p.shown = false;
    p.last -= std::chrono::seconds(10);
    EXPECT_EQ(capture_stdout([&] { progress_update(&p, 5); }), "");
    p.shown = true;
    EXPECT_EQ(capture_stdout([&] { progress_update(&p, 5); }).rfind("... case.res: 25 % of the loading, ", 0), 0u);
    EXPECT_EQ(capture_stdout([&] { progress_update(&p, 6); }), "");  // within the period
}

// 14 bytes per "%e" value and its separator, one line per step and the time-0 line.
TEST(Progress, ResultSizeAndItsWarning)
{
    EXPECT_DOUBLE_EQ(result_bytes(99, {23, 19}), 100 * 42 * 14.0);
    EXPECT_EQ(capture_stdout([] { warn_result_size(0.9e9, 1e6); }), "");
    EXPECT_EQ(capture_stdout([] { warn_result_size(2.5e9, 8e6); }),
              "WARNING: this run will write about 2.5 GB of result files (8000000 steps); lower nbrtimesteps for "
              "smaller files\n");
}

// The warning comes before the first step: here the result file cannot be
// opened (a folder has its name), so the run stops right after it.
TEST(Progress, HalvornWarnsOfLargeResultsBeforeItsFirstStep)
{
    const std::string dir = make_temp_dir();
    std::string text = read_file(std::string(HALVORN_EXAMPLES_DIR) + "/ep_uniaxial_tension.dat");
    const size_t at = text.find("\n100         nbrtimesteps");
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 1, 3, "10000000");
    write_file(dir + "/case.dat", text);
    ASSERT_EQ(mkdir((dir + "/case.res").c_str(), 0700), 0);
    const RunResult r = run_program(HALVORN_EXE, {"case"}, dir, 30);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "WARNING: this run will write about 3.2 GB of result files (10000000 steps); lower "
                        "nbrtimesteps for smaller files\nFATAL ERROR: the result file case.res cannot be opened for "
                        "writing\n");
}
