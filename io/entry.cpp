#include "io/entry.h"

#include <cstdio>
#include <cstring>

#include "tensor/fatal.h"

#ifndef MFH_VERSION
#define MFH_VERSION "unknown"
#endif

namespace {

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

void setprefix(int nargs, char* args[], const ProgramInfo& info, char* prefix, size_t size)
{
    const char* chosen = nargs == 0 ? info.name : nargs == 1 ? args[0] : "";
    const size_t length = std::strlen(chosen);
    if (length > max_prefix || length >= size)
        fatal("FATAL ERROR: the file prefix has %zu characters, at most %zu are allowed\n", length, max_prefix);
    std::memcpy(prefix, chosen, length + 1);
}

}  // namespace

bool large_output_allowed = false;

EntryAction read_command_line(int argc, char* argv[], const ProgramInfo& info, char* prefix, size_t size)
{
    int first = 1;
    EntryAction action = EntryAction::run;
    if (argc > 1 && (is(argv[1], "--help") || is(argv[1], "-h"))) {
        std::fputs(info.usage, stdout);
        return EntryAction::done;
    }
    if (argc > 1 && is(argv[1], "--version")) {
        std::printf("%s %s\n", info.name, MFH_VERSION);
        return EntryAction::done;
    }
    if (argc > 1 && is(argv[1], "--fields")) {
        action = EntryAction::list_fields;
        first = 2;
    }
    if (argc > first && is(argv[first], "--large-output")) {
        large_output_allowed = true;
        first++;
    }
    for (int i = first; i < argc; i++)
        if (argv[i][0] == '-')
            fatal("FATAL ERROR: unknown option '%s' (%s --help lists the options)\n", argv[i], info.name);
    setprefix(argc - first, argv + first, info, prefix, size);
    return action;
}
