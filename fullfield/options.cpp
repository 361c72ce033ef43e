#include "fullfield/options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/entry.h"
#include "io/input.h"
#include "tensor/fatal.h"

namespace {

const char about[] =
    "\n"
    "The full-field answer of a study of halvorn or drevik: the composite of\n"
    "PREFIX.dat solved on a periodic cell of voxels by FFT, every voxel running\n"
    "the program's own phase law. Writes the composite result files of that\n"
    "program (PREFIX_macro.res, PREFIX_inmtx.res, PREFIX_inicl.res) and\n"
    "PREFIX_ffstd.res, the spread of the fields in each phase.\n";
const char epilogue[] =
    "\n"
    "The options and the cell are described in README.md, the input values that\n"
    "fullfield uses in docs/input_reference.md.\n";

FullfieldOptions& options_of(CommandChoice* chosen) { return *static_cast<FullfieldOptions*>(chosen->options); }

// "" and *into set when text is a whole number from lowest to highest;
// otherwise what was expected.
template <class Whole>
std::string whole_number(const char* text, long long lowest, long long highest, const char* expected, Whole* into)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < lowest || value > highest)
        return not_taken(text, expected);
    *into = static_cast<Whole>(value);
    return "";
}

bool real_number(const char* text, double* value)
{
    char* end = nullptr;
    errno = 0;
    *value = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0 && std::isfinite(*value);
}

// "" and *into set when text is a real number that accepted takes; otherwise
// what was expected.
std::string real_option(const char* text, bool (*accepted)(double), const char* expected, double* into)
{
    double value = 0;
    if (!real_number(text, &value) || !accepted(value)) return not_taken(text, expected);
    *into = value;
    return "";
}

const OptionWord<InputFormat> input_formats[] = {
    {"halvorn", InputFormat::halvorn, "halvorn's layout"},
    {"drevik", InputFormat::drevik, "drevik's layout"},
};

std::string set_format(const char* value, CommandChoice* chosen)
{
    if (select_word(input_formats, value, &options_of(chosen).format)) return "";
    return not_taken(value, words_list(input_formats));
}

// The --save-fields times, separated by commas, each 0 or more.
std::string set_field_times(const char* text, CommandChoice* chosen)
{
    std::vector<double> times;
    const char* start = text;
    for (;;) {
        const char* comma = std::strchr(start, ',');
        const std::string item = comma ? std::string(start, comma) : std::string(start);
        double t = 0;
        if (!real_number(item.c_str(), &t)) return not_taken(item.c_str(), "a list of times separated by commas");
        if (t < 0) return not_taken(item.c_str(), "a time of 0 or more");
        times.push_back(t);
        if (!comma) break;
        start = comma + 1;
    }
    options_of(chosen).field_times = times;
    return "";
}

CommandLine fullfield_command_line()
{
    using C = CommandChoice;
    return {
        "fullfield",
        "PREFIX [options]",
        about,
        {
            {"--format", "halvorn|drevik", "layout of PREFIX.dat (default: found from the file)", set_format},
            {"--grid", "N", "voxels along each edge of the cell (default 64)",
             [](const char* v, C* c) {
                 options_of(c).grid_given = true;
                 return whole_number(v, 2, 1024, "a number of voxels from 2 to 1024", &options_of(c).grid);
             }},
            {"--particles", "K|auto",
             "spheroids in the cell (default 30); auto: the fewest,\nat least 30, below half the cell long, that fit",
             [](const char* v, C* c) {
                 options_of(c).auto_particles = std::strcmp(v, "auto") == 0;
                 if (options_of(c).auto_particles) return std::string();
                 return whole_number(v, 1, 100000, "a number of particles from 1 or auto", &options_of(c).particles);
             }},
            {"--orientation", "FILE",
             "the inclusion axes as a distribution: a tensor or\nfamilies (see docs/input_reference.md); the input's\n"
             "orient angles are then ignored",
             [](const char* v, C* c) {
                 options_of(c).orientation_file = v;
                 return std::string();
             }},
            {"--gap", "G",
             "minimum gap between particle surfaces, as a fraction\nof the smallest particle diameter (default 0.05)",
             [](const char* v, C* c) {
                 return real_option(v, [](double g) { return g >= 0; }, "a gap of 0 or more", &options_of(c).gap);
             }},
            {"--seed", "S", "seed of the particle placement (default 1)",
             [](const char* v, C* c) {
                 return whole_number(v, 0, 4294967295LL, "a seed from 0 to 4294967295", &options_of(c).seed);
             }},
            {"--cell", "FILE", "read the voxel phase map of FILE instead",
             [](const char* v, C* c) {
                 options_of(c).cell_file = v;
                 return std::string();
             }},
            {"--save-cell", "FILE", "write the cell of the run to FILE",
             [](const char* v, C* c) {
                 options_of(c).save_cell_file = v;
                 return std::string();
             }},
            {"--tolerance", "T",
             "rms equilibrium residual over the mean stress at\nwhich a step has converged (default 1e-6)",
             [](const char* v, C* c) {
                 return real_option(v, [](double t) { return t > 0 && t < 1; }, "a positive tolerance below 1",
                                    &options_of(c).tolerance);
             }},
            {"-j", "N", "threads of each process (default: the CPUs it may\nuse, shared among the MPI ranks given the same)",
             [](const char* v, C* c) {
                 return whole_number(v, 1, 4096, "a number of threads from 1", &options_of(c).threads);
             }},
            {"--save-fields", "T1,T2,...",
             "write the strain, stress and p fields at these\ntimes as PREFIX_t<T>.vti", set_field_times},
            {"--converge", nullptr,
             "run the study on three grids by three seeds and write\nPREFIX_estimate.res, the grid-converged composite\n"
             "with its uncertainty (--grid: the finest grid)",
             [](const char*, C* c) {
                 options_of(c).converge = true;
                 return std::string();
             }},
            {"--memory", "GB", "memory the finest grid of --converge may take\n(default 8)",
             [](const char* v, C* c) {
                 return real_option(v, [](double g) { return g > 0; }, "a positive number of gigabytes",
                                    &options_of(c).memory_budget);
             }},
            {fields_option.name, nullptr,
             "list every value read from PREFIX.dat (line, field,\nvalue), as halvorn and drevik do, computing nothing",
             fields_option.set},
            help_option,
            short_help_option,
            version_option,
        },
        epilogue,
    };
}

}  // namespace

EntryAction read_fullfield_options(int argc, char* argv[], FullfieldOptions* o)
{
    const CommandLine line = fullfield_command_line();
    CommandChoice chosen;
    chosen.options = o;
    std::vector<std::string> positional;
    const EntryAction action = read_options(argc, argv, line, &chosen, &positional);
    if (answered(action)) return action;
    const char* prefix = single_prefix(line, positional);
    if (!prefix) fatal("FATAL ERROR: no input prefix: fullfield PREFIX [options] reads PREFIX.dat\n");
    o->prefix = input_prefix(prefix);
    if (o->converge && !o->cell_file.empty())
        fatal("FATAL ERROR: option --converge: it generates the cell on each grid and takes no --cell\n");
    return action;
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
