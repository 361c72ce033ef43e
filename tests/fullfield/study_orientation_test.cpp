// fullfield --orientation and --particles auto as a user runs them: the
// reader's refusals (one line, exit 1, no result file), the notes, the cell's
// orientation lines and the warning under 4 voxels across.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fullfield/study_inputs.h"
#include "tests/support/program_files.h"
#include "tests/support/run_program.h"

namespace {

// halvorn's input with glass spheres at 30 %, in tension for 10 steps.
std::string input()
{
    // The loading runs at a rate of 1e-3 for a time of 10, so 10 equal steps reach 1 % strain. The
    // last argument picks the EVP matrix, which has no relaxation terms.
    return study_inputs::halvorn({"monotonic", "uniaxial_1", "-", 1e-3, 10, 10}, study_inputs::Inclusions::glass,
                                 false);
}

// The folder must already exist and hold whatever else the arguments name, such as orient.txt,
// because only case.dat is written here. The "case" argument is the prefix that finds it.
RunResult run_in(const std::string& dir, const std::vector<std::string>& args)
{
    write_file(dir + "/case.dat", input());
    return run_program(FULLFIELD_EXE, args, dir, 60);
}

// Compares whole lines, so a message with extra text before or after it does not count, as it
// would in a substring search. The last line matches even without a line end.
bool has_line(const std::string& output, const std::string& line)
{
    std::istringstream lines(output);
    for (std::string l; std::getline(lines, l);)
        if (l == line) return true;
    return false;
}

TEST(FullfieldOrientation, UnreadableFileStopsWithTheReadersLine)
{
    struct Bad {
        std::string file;  // "" for none
        std::string message;
    };
    const std::vector<Bad> cases = {
        {"", "FATAL ERROR: the orientation file orient.txt cannot be opened"},
        {"tensor 0.5 0.5 0.1 0 0 0\n",
         "FATAL ERROR: in the orientation file orient.txt, the tensor's trace a11 + a22 + a33 must be 1 within 1e-6, "
         "found 1.1 (line 1)"},
        {"# families\n1 1 0 0\n2 0 0 0\n",
         "FATAL ERROR: in the orientation file orient.txt, the direction (n1, n2, n3) must not be zero (line 3)"},
        {"tensor 0.5 0.5 0 0 0 0 linear\n",
         "FATAL ERROR: in the orientation file orient.txt, the closure must be one of 'hybrid', 'orf', 'orw', found "
         "'linear' (line 1)"},
    };
    for (const Bad& b : cases) {
        const std::string dir = make_temp_dir();
        // An empty string leaves the file out altogether, so the first case tests a missing file
        // and not an empty one.
        if (!b.file.empty()) write_file(dir + "/orient.txt", b.file);
        const RunResult r = run_in(dir, {"case", "--orientation", "orient.txt", "--grid", "8", "--particles", "4"});
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_TRUE(has_line(r.output, b.message)) << r.output;
        std::set<std::string> expected = {"case.dat"};
        if (!b.file.empty()) expected.insert("orient.txt");
        // The whole folder is compared, so any file left behind by a refused run fails the test,
        // whatever its name.
        EXPECT_EQ(files_in(dir), expected);
    }
}

TEST(FullfieldOrientation, NotesAndTheOrientationOfTheCell)
{
    const std::string dir = make_temp_dir();
    // Weights 3 and 1 along axes 1 and 2 give a11 = 3/4 and a22 = 1/4. Eight particles split 6 and
    // 2 in exactly that ratio, so the realized tensor equals the asked one to the printed digits.
    write_file(dir + "/orient.txt", "# two families, weights summing to 4\n3 1 0 0\n1 0 1 0\n");
    const RunResult r = run_in(dir, {"case", "--orientation", "orient.txt", "--grid", "16", "--particles", "8", "-j", "2"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const char* const expected[] = {
        "NOTE: the weights of the orientation file orient.txt sum to 4: each is divided by the sum",
        "NOTE: with --orientation the orient angles of the inclusions in the input file are read and checked, and not "
        "used: the 2 families of orient.txt give the axes",
        "Orientation asked    (a11 a22 a33 a12 a13 a23):  0.7500  0.2500  0.0000  0.0000  0.0000  0.0000",
        "Orientation realized (a11 a22 a33 a12 a13 a23):  0.7500  0.2500  0.0000  0.0000  0.0000  0.0000 (2 families, "
        "particles per family: 6 2)",
        "Resolution of the heterogeneous problem successfully achieved",
    };
    for (const char* line : expected) EXPECT_TRUE(has_line(r.output, line)) << line << "\n" << r.output;

    // With --cell the file is read and checked, and said not to be used.
    const std::string other = make_temp_dir();
    write_file(other + "/orient.txt", "tensor 0.5 0.5 0 0 0 0\n");
    // The two phase bytes, 0 and 1, are appended as characters because a zero byte inside the
    // literal would end the string there.
    write_file(other + "/two.cell", std::string("phase-map 2 1 1\n") + '\0' + '\1');
    const RunResult with_cell =
        run_in(other, {"case", "--orientation", "orient.txt", "--cell", "two.cell", "-j", "1"});
    ASSERT_EQ(with_cell.exit_code, 0) << with_cell.output;
    EXPECT_TRUE(has_line(with_cell.output, "NOTE: the orientation file orient.txt is not used: the cell is read from "
                                           "two.cell"))
        << with_cell.output;
    // A substring search is needed here: the tensor's values follow these words on their line, so
    // a whole-line comparison would never match and the check would pass regardless.
    EXPECT_EQ(with_cell.output.find("Orientation asked"), std::string::npos) << with_cell.output;
}

TEST(FullfieldOrientation, AutomaticCountAndTheWarningUnderFourVoxels)
{
    // 30 spheres at 30 % (the fewest --particles auto takes) are 2 (3 0.3 / (4 pi 30))^(1/3) = 0.267
    // of the side across: 3.2 voxels of 12, 4 of 15.
    const std::string dir = make_temp_dir();
    const RunResult r = run_in(dir, {"case", "--particles", "auto", "--grid", "12", "-j", "2"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("\nParticles: 30 (--particles auto"), std::string::npos) << r.output;
    // The suggested grid is the smallest that suffices: 0.267 x 14 is 3.7 voxels, still under 4,
    // and 0.267 x 15 is 4.0.
    EXPECT_TRUE(has_line(r.output, "WARNING: the particles are 3.2 voxels across (their smallest diameter), under 4: "
                                   "the cell comes out stiffer than the composite; --grid 15 makes them 4 voxels "
                                   "across"))
        << r.output;
}

}  // namespace
