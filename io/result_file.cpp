#include "io/result_file.h"

#include "tensor/fatal.h"
#include "tensor/tensor.h"

FILE* open_result_file(const char* name, const char* mode)
{
    FILE* f = std::fopen(name, mode);
    if (f == nullptr) fatal("FATAL ERROR: the result file %s cannot be opened for writing\n", name);
    return f;
}

void write_line(FILE* pfile, const double* values, int count, const char* line_end)
{
    for (int i = 0; i < count; i++) std::fprintf(pfile, i ? "\t%e" : "%e", values[i]);
    std::fputs(line_end, pfile);
}

void strain_stress_columns(const double* strn, const double* strs, double* col)
{
    for (int i = 0; i < 3; i++) {
        col[i] = strn[i];
        col[3 + i] = strs[i];
        col[6 + i] = strn[3 + i] * root2;
        col[9 + i] = strs[3 + i] / root2;
    }
}

void time_strain_stress_columns(double time, const double* strn, const double* strs, double* col)
{
    col[0] = time;
    strain_stress_columns(strn, strs, col + 1);
}
