// The command line both programs share: --help, --version, --fields, refused
// options, and the listing of what the reader takes from each example.
#include <gtest/gtest.h>
#include <dirent.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

constexpr double time_limit = 30;  // seconds; nothing here computes a study

struct Program {
    const char* name;
    const char* exe;
    const char* examples;  // the folder of its bundled inputs
};
const Program programs[] = {{"halvorn", HALVORN_EXE, HALVORN_EXAMPLES_DIR}, {"drevik", DREVIK_EXE, DREVIK_EXAMPLES_DIR}};

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string first_word(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    return word;
}

// The bundled inputs of a program.
std::vector<std::string> examples(const Program& p)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(p.examples)) {
        while (const dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".dat") == 0) names.push_back(n.substr(0, n.size() - 4));
        }
        closedir(d);
    }
    return names;
}

}  // namespace

TEST(CommandLine, HelpAndVersionAnswerWithoutReadingAnything)
{
    for (const Program& p : programs) {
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

// An unknown option is refused, not taken as a prefix ("-x.dat").
TEST(CommandLine, OtherOptionsAreRefused)
{
    for (const Program& p : programs) {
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
    for (const Program& p : programs) {
        int listed = 0;
        for (const std::string& name : examples(p)) {
            const std::string text = read_file(std::string(p.examples) + "/" + name + ".dat");
            const RunResult r = run_program(p.exe, {"--fields", std::string(p.examples) + "/" + name}, ".", time_limit);
            EXPECT_EQ(r.exit_code, 0) << p.name << " " << name << "\n" << r.output;
            listed++;
            const std::vector<std::string> file_lines = lines_of(text);
            for (const std::string& entry : lines_of(r.output)) {
                if (entry.rfind("WARNING", 0) == 0) continue;  // a warning of the reader, as in a run
                std::istringstream in(entry);
                std::string line_no, what, token;
                std::getline(in, line_no, '\t');
                std::getline(in, what, '\t');
                std::getline(in, token);
                const size_t line = std::stoul(line_no);
                ASSERT_TRUE(line >= 1 && line <= file_lines.size()) << name << ": " << entry;
                EXPECT_EQ(first_word(file_lines[line - 1]), token) << name << ": " << entry;
            }
        }
        EXPECT_GT(listed, 0) << p.name;
    }
}
