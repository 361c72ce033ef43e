// The command line of fullfield: what the user chose beside the input file.
// Compiled once; the record is read by the study of either program.
#pragma once

#include <string>
#include <vector>

#include "io/command_line.h"

enum class InputFormat { detect, halvorn, drevik };

struct FullfieldOptions {
    std::string prefix;  // reads prefix.dat, writes prefix_*.res
    InputFormat format = InputFormat::detect;
    int grid = 64;       // voxels along each edge of the generated cell
    int particles = 30;  // spheroids of the generated cell
    bool auto_particles = false;  // --particles auto: the cell chooses the count
    std::string orientation_file;  // --orientation: the distribution of the inclusion axes
    double gap = -1;     // minimum gap between particles; < 0: the generator's default
    unsigned seed = 1;
    std::string cell_file;            // a voxel phase map instead of the generated cell
    std::string save_cell_file;       // where to write the cell of the run (--save-cell)
    double tolerance = 1e-6;          // rms equilibrium residual / norm of the mean stress
    int threads = 0;                  // 0: the CPUs this process may use (fullfield/threads.h)
    std::vector<double> field_times;  // --save-fields: write the fields at these times
    // --converge (fullfield/converge.h)
    bool converge = false;
    bool grid_given = false;      // --grid on the command line: with --converge the finest grid
    double memory_budget = 8;     // GB the finest grid of --converge may take
    std::string output_prefix;    // the result files' prefix when not prefix (the runs of --converge)
};

// Reads the command line (io/command_line.h) into options: run the study,
// list the values read (--fields), or --help and --version answered. A bad
// option, no prefix or more than one stop the program with one line naming
// what is wrong (exit 1).
EntryAction read_fullfield_options(int argc, char* argv[], FullfieldOptions* options);

// The layout of prefix.dat: halvorn's holds the law word of the matrix after
// its six header lines, drevik's a number (E0). Stops naming the file when it
// cannot be read or holds neither.
InputFormat detect_input_format(const std::string& prefix);

// The study of one program's input, in that program's build (fullfield/study.cpp
// compiled once per program); the status of the run (0). fullfield_fields
// lists the values the program's reader takes from the input instead, as the
// program's --fields does (fullfield/fields.cpp).
// fullfield_inclusions: the volume fraction and aspect ratio of the
// inclusions of the input, for the grids of --converge.
namespace halvorn {
int fullfield_study(const FullfieldOptions* options);
int fullfield_fields(const FullfieldOptions* options);
void fullfield_inclusions(const FullfieldOptions* options, double* v, double* ar);
}
namespace drevik {
int fullfield_study(const FullfieldOptions* options);
int fullfield_fields(const FullfieldOptions* options);
void fullfield_inclusions(const FullfieldOptions* options, double* v, double* ar);
}
