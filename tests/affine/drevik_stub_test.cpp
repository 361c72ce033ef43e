// drevik cannot run a study yet and must say so with a failing status.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

TEST(DrevikProgram, SaysItIsNotCompleteAndFails)
{
    const RunResult r = run_program(DREVIK_EXE, {}, make_temp_dir(), 10);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("not complete yet"), std::string::npos) << r.output;
}
