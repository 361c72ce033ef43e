// The command line of both programs: `program [prefix]`, plus --help,
// --version and --fields. Compiled once for both programs.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

#include "io/input.h"

struct ProgramInfo {
    const char* name;   // the program's own name, also its default prefix
    const char* usage;  // the text of --help
};

enum class EntryAction {
    run,          // compute the study of prefix.dat
    list_fields,  // read prefix.dat and list every value read, computing nothing
    done,         // --help or --version answered
};

// Set by --large-output: a run may write more than 10 GB of result files.
extern bool large_output_allowed;

// The longest suffix, "_mtxonly.res", and the terminating character must fit
// in the 256-character file names.
constexpr size_t max_prefix = 243;

// The prefix rule: no argument gives the program's name, exactly one is copied
// unchanged, two or more give the empty prefix (so ".dat" is read). An option
// comes first (--fields, then --large-output, or either alone) and the same
// rule applies to what follows it. Any other
// argument that starts with '-' is refused, as is a prefix over max_prefix
// characters: both are fatal.
EntryAction read_command_line(int argc, char* argv[], const ProgramInfo& info, char* prefix, size_t size);

// While a listing is on, a fatal stop prints the values read before its message.
void begin_field_listing(const std::vector<InputField>* fields);
void end_field_listing();

// The entry of both programs: the command line, then the listing of the
// values read (--fields) or the study, with both phase records released on
// every way out, a fatal stop that unwinds (the fuzzing build) included.
// readinput fills the records (and the log, when given); study reads and
// computes.
template <class Record>
int program_entry(int argc, char* argv[], const ProgramInfo& info, char* prefix, size_t size,
                  void (*readinput)(Record*, Record*, std::vector<InputField>*), void (*study)(Record*, Record*),
                  void (*release)(Record*))
{
    const EntryAction action = read_command_line(argc, argv, info, prefix, size);
    if (action == EntryAction::done) return 0;
    Record matrprop = {};
    Record inclprop = {};
    try {
        if (action == EntryAction::list_fields) {
            std::vector<InputField> fields;
            begin_field_listing(&fields);
            readinput(&matrprop, &inclprop, &fields);
            end_field_listing();
            printfields(stdout, fields);
        } else {
            study(&matrprop, &inclprop);
        }
    } catch (...) {
        end_field_listing();
        release(&matrprop);
        release(&inclprop);
        throw;
    }
    release(&matrprop);
    release(&inclprop);
    return 0;
}
