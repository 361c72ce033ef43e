// The command line both programs share: --help, --version, --fields, refused
// options, and the listing of what the reader takes from each example.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/io/bundled.h"
#include "tests/support/program_files.h"
#include "tests/support/run_program.h"

namespace {

constexpr double time_limit = 30;  // seconds; nothing here computes a study

std::string first_word(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    return word;
}

}  // namespace

TEST(CommandLine, HelpAndVersionAnswerWithoutReadingAnything)
{
    for (const Program& p : programs()) {
        const std::string dir = make_temp_dir();
        const RunResult help = run_program(p.exe, {"--help"}, dir, time_limit);
        EXPECT_EQ(help.exit_code, 0) << p.name;
        EXPECT_EQ(help.output.rfind(std::string("Usage: ") + p.name + " [prefix]\n", 0), 0u) << help.output;
        EXPECT_NE(help.output.find("docs/input_reference.md"), std::string::npos) << help.output;
        const RunResult version = run_program(p.exe, {"--version"}, dir, time_limit);
        EXPECT_EQ(version.exit_code, 0) << p.name;
        EXPECT_EQ(version.output.rfind(std::string(p.name) + " ", 0), 0u) << version.output;
        EXPECT_EQ(lines_of(version.output).size(), 1u) << version.output;
    }
}

TEST(CommandLine, MissingInputFile)
{
    for (const Program& p : programs()) {
        const std::string dir = make_temp_dir();
        const RunResult r = run_program(p.exe, {"nothere"}, dir, time_limit);
        EXPECT_EQ(r.exit_code, 1) << p.name;
        EXPECT_EQ(r.output, "\n The file nothere.dat cannot be opened, check that the file currently exists. \n");
        EXPECT_TRUE(files_in(dir).empty()) << p.name;
    }
}

// An unknown option is refused, not taken as a prefix ("-x.dat").
TEST(CommandLine, OtherOptionsAreRefused)
{
    for (const Program& p : programs()) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"-x"}, {"--fields", "-v"}, {"study", "--verbose"}}) {
            const std::string dir = make_temp_dir();
            const RunResult r = run_program(p.exe, args, dir, time_limit);
            EXPECT_EQ(r.exit_code, 1) << p.name << " " << args.back();
            const std::string bad = args.back();
            EXPECT_EQ(r.output, "FATAL ERROR: unknown option '" + bad + "' (" + p.name + " --help lists the options)\n");
        }
    }
}

// Every value listed by --fields stands first on the line the listing names,
// in every example: the line count of the reader and the file agree.
TEST(CommandLine, FieldsListEachValueWhereItStands)
{
    for (const Program& p : programs()) {
        const std::vector<std::string> names = examples_in(p.examples);
        EXPECT_FALSE(names.empty()) << p.name;
        for (const std::string& name : names) {
            const std::string text = read_file(std::string(p.examples) + "/" + name + ".dat");
            const RunResult r = run_program(p.exe, {"--fields", std::string(p.examples) + "/" + name}, ".", time_limit);
            EXPECT_EQ(r.exit_code, 0) << p.name << " " << name << "\n" << r.output;
            const std::vector<std::string> file_lines = lines_of(text);
            for (const InputField& f : listed_fields(r.output)) {
                ASSERT_TRUE(f.line >= 1 && static_cast<size_t>(f.line) <= file_lines.size()) << name << ": " << f.what;
                EXPECT_EQ(first_word(file_lines[f.line - 1]), f.token) << name << ": " << f.what;
            }
        }
    }
}
