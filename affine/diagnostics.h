// Diagnostic files of one chosen instant (testtime), under the folder
// "results" of the working directory.
#pragma once

#include <cstdio>

// Opens results/<name>, creating the folder when missing. When the file still
// cannot be opened, prints one WARNING line naming it and returns null: the
// caller skips that diagnostic and the run goes on.
FILE* open_diagnostic(const char* name, const char* mode);
