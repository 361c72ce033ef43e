// What the entry harness needs of the program under test, from its
// entry_<variant>.cpp: its name, its main (renamed in this build), the runs
// of a composite study and the stubs of its drivers, which record into runs.
#pragma once

#include <string>
#include <vector>

extern const char* const program_name;
int program_main(int argc, char* argv[]);

// What the drivers were asked to compute, in order: result file names, or
// "composite".
extern std::vector<std::string> runs;

// The runs of homogenization "on", and whether that mode completes.
std::vector<std::string> study_runs(const std::string& prefix);
extern const bool study_completes;
