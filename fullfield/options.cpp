#include "fullfield/options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "io/entry.h"
#include "io/input.h"
#include "tensor/fatal.h"

#ifndef MFH_VERSION
#define MFH_VERSION "unknown"
#endif

namespace {

const char usage[] =
    "Usage: fullfield PREFIX [options]\n"
    "       fullfield --help | --version\n"
    "\n"
    "The full-field answer of a study of halvorn or drevik: the composite of\n"
    "PREFIX.dat solved on a periodic cell of voxels by FFT, every voxel running\n"
    "the program's own phase law. Writes the composite result files of that\n"
    "program (PREFIX_macro.res, PREFIX_inmtx.res, PREFIX_inicl.res) and\n"
    "PREFIX_ffstd.res, the spread of the fields in each phase.\n"
    "\n"
    "Options:\n"
    "  --format halvorn|drevik  layout of PREFIX.dat (default: found from the file)\n"
    "  --grid N                 voxels along each edge of the cell (default 64)\n"
    "  --particles K            spheroids in the cell (default 30)\n"
    "  --gap G                  minimum gap between particle surfaces, as a fraction\n"
    "                           of the smallest particle diameter (default 0.05)\n"
    "  --seed S                 seed of the particle placement (default 1)\n"
    "  --cell FILE              read the voxel phase map of FILE instead\n"
    "  --save-cell FILE         write the cell of the run to FILE\n"
    "  --tolerance T            rms equilibrium residual over the mean stress at\n"
    "                           which a step has converged (default 1e-6)\n"
    "  -j N                     threads (default: all cores)\n"
    "  --fields T1,T2,...       write the strain, stress and p fields at these\n"
    "                           times as PREFIX_t<T>.vti\n"
    "\n"
    "The options and the cell are described in README.md, the input values that\n"
    "fullfield uses in docs/input_reference.md.\n";

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

[[noreturn]] void bad_value(const char* option, const char* value, const char* expected)
{
    fatal("FATAL ERROR: option %s: '%s' is not %s (fullfield --help lists the options)\n", option, value, expected);
}

long whole_number(const char* option, const char* text, long lowest, long highest, const char* expected)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < lowest || value > highest)
        bad_value(option, text, expected);
    return value;
}

double real_number(const char* option, const char* text, const char* expected)
{
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value)) bad_value(option, text, expected);
    return value;
}

std::vector<double> times_list(const char* option, const char* text)
{
    std::vector<double> times;
    const char* start = text;
    for (;;) {
        const char* comma = std::strchr(start, ',');
        const std::string item = comma ? std::string(start, comma) : std::string(start);
        const double t = real_number(option, item.c_str(), "a list of times separated by commas");
        if (t < 0) bad_value(option, item.c_str(), "a time of 0 or more");
        times.push_back(t);
        if (!comma) break;
        start = comma + 1;
    }
    return times;
}

}  // namespace

OptionsAction read_fullfield_options(int argc, char* argv[], FullfieldOptions* o)
{
    bool have_prefix = false;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (is(arg, "--help") || is(arg, "-h")) {
            std::fputs(usage, stdout);
            return OptionsAction::done;
        }
        if (is(arg, "--version")) {
            std::printf("fullfield %s\n", MFH_VERSION);
            return OptionsAction::done;
        }
        if (arg[0] != '-') {
            if (have_prefix)
                fatal("FATAL ERROR: two input prefixes, '%s' and '%s': fullfield reads one study\n", o->prefix.c_str(),
                      arg);
            if (std::strlen(arg) > max_prefix)
                fatal("FATAL ERROR: the file prefix has %zu characters, at most %zu are allowed\n", std::strlen(arg),
                      max_prefix);
            o->prefix = arg;
            have_prefix = true;
            continue;
        }
        const bool known = is(arg, "--format") || is(arg, "--grid") || is(arg, "--particles") || is(arg, "--gap") ||
                           is(arg, "--seed") || is(arg, "--cell") || is(arg, "--save-cell") || is(arg, "--tolerance") ||
                           is(arg, "-j") || is(arg, "--fields");
        if (!known) fatal("FATAL ERROR: unknown option '%s' (fullfield --help lists the options)\n", arg);
        if (i + 1 >= argc) fatal("FATAL ERROR: option %s needs a value (fullfield --help lists the options)\n", arg);
        const char* value = argv[++i];
        if (is(arg, "--format")) {
            if (is(value, "halvorn"))
                o->format = InputFormat::halvorn;
            else if (is(value, "drevik"))
                o->format = InputFormat::drevik;
            else
                bad_value(arg, value, "halvorn or drevik");
        } else if (is(arg, "--grid")) {
            o->grid = static_cast<int>(whole_number(arg, value, 2, 1024, "a number of voxels from 2 to 1024"));
        } else if (is(arg, "--particles")) {
            o->particles = static_cast<int>(whole_number(arg, value, 1, 100000, "a number of particles from 1"));
        } else if (is(arg, "--gap")) {
            o->gap = real_number(arg, value, "a gap of 0 or more");
            if (o->gap < 0) bad_value(arg, value, "a gap of 0 or more");
        } else if (is(arg, "--seed")) {
            o->seed = static_cast<unsigned>(whole_number(arg, value, 0, 4294967295L, "a seed from 0 to 4294967295"));
        } else if (is(arg, "--cell")) {
            o->cell_file = value;
        } else if (is(arg, "--save-cell")) {
            o->save_cell_file = value;
        } else if (is(arg, "--tolerance")) {
            o->tolerance = real_number(arg, value, "a positive tolerance below 1");
            if (!(o->tolerance > 0 && o->tolerance < 1)) bad_value(arg, value, "a positive tolerance below 1");
        } else if (is(arg, "-j")) {
            o->threads = static_cast<int>(whole_number(arg, value, 1, 4096, "a number of threads from 1"));
        } else {
            o->field_times = times_list(arg, value);
        }
    }
    if (!have_prefix) fatal("FATAL ERROR: no input prefix: fullfield PREFIX [options] reads PREFIX.dat\n");
    if (o->threads == 0) o->threads = static_cast<int>(std::thread::hardware_concurrency());
    if (o->threads < 1) o->threads = 1;
    return OptionsAction::run;
}

InputFormat detect_input_format(const std::string& prefix)
{
    // The reader's own opener gives the programs' message for a missing file.
    InputReading reading(prefix.c_str(), nullptr);
    skiplines(reading.in, 6, "the law word or E0 of the matrix");
    const std::string first = readtoken(reading.in, "the law word or E0 of the matrix");
    char* end = nullptr;
    std::strtod(first.c_str(), &end);
    const bool number = end != first.c_str() && *end == '\0';
    return number ? InputFormat::drevik : InputFormat::halvorn;
}
