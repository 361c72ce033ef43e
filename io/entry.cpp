#include "io/entry.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tensor/fatal.h"

#ifndef MFH_VERSION
#define MFH_VERSION "unknown"
#endif

namespace {

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// "halvorn in.dat" names the input file rather than its prefix: when
// in.dat.dat does not exist and in.dat does, the prefix is "in".
void dropdatsuffix(char* prefix)
{
    const std::string given = prefix;
    const std::string suffix = ".dat";
    if (given.size() <= suffix.size() || given.compare(given.size() - suffix.size(), suffix.size(), suffix) != 0)
        return;
    if (exists(given + suffix) || !exists(given)) return;
    const std::string stem = given.substr(0, given.size() - suffix.size());
    std::printf("NOTE: %s%s does not exist: reading %s, as the prefix %s\n", given.c_str(), suffix.c_str(),
                given.c_str(), stem.c_str());
    prefix[stem.size()] = '\0';
}

void setprefix(int nargs, char* args[], const ProgramInfo& info, char* prefix, size_t size)
{
    const char* chosen = nargs == 0 ? info.name : nargs == 1 ? args[0] : "";
    const size_t length = std::strlen(chosen);
    if (length > max_prefix || length >= size)
        fatal("FATAL ERROR: the file prefix has %zu characters, at most %zu are allowed\n", length, max_prefix);
    std::memcpy(prefix, chosen, length + 1);
    dropdatsuffix(prefix);
}

const std::vector<InputField>* listed_fields = nullptr;

void printlisted()
{
    if (listed_fields) printfields(stdout, *listed_fields);
    listed_fields = nullptr;
}

}  // namespace

bool large_output_allowed = false;

void begin_field_listing(const std::vector<InputField>* fields)
{
    listed_fields = fields;
    set_fatal_prologue(printlisted);
}

void end_field_listing()
{
    listed_fields = nullptr;
    set_fatal_prologue(nullptr);
}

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
