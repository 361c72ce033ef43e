#include "io/result_file.h"

#include "tensor/fatal.h"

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
