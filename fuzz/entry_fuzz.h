// What the entry harness needs of the program under test, from its
// entry_<variant>.cpp: its name, its main (renamed in this build) and the
// stubs of its drivers, which record into runs.
#pragma once

#include <string>
#include <vector>

extern const char* const program_name;
int program_main(int argc, char* argv[]);

// What the drivers were asked to compute, in order: result file names, or
// "composite".
extern std::vector<std::string> runs;

// Takes the program's own options out of the arguments (halvorn:
// --affine-variant NAME, anywhere); false when one is malformed, which the
// program refuses.
bool take_program_options(std::vector<std::string>* args);
