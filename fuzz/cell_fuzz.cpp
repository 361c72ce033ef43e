// The cell-file reader of fullfield on arbitrary file contents: a cell read is
// whole and writes back to itself; a refusal is one line and leaves no cell.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fullfield/cell.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = work_dir() + "/cell", copy = work_dir() + "/copy";
    write_bytes(file, data, size);
    const int free_fd = lowest_free_fd();
    Cell cell;
    std::string message;
    if (read_cell(file.c_str(), &cell, &message)) {
        FUZZ_CHECK(cell.n[0] >= 1 && cell.n[1] >= 1 && cell.n[2] >= 1);
        FUZZ_CHECK(cell.phase.size() == static_cast<size_t>(cell.n[0]) * cell.n[1] * cell.n[2]);
        for (unsigned char p : cell.phase) FUZZ_CHECK(p <= 1);
        for (const char* suffix : {".raw", ".vti"}) {
            Cell back;
            const std::string path = copy + suffix;
            FUZZ_CHECK(write_cell(path.c_str(), cell, &message));
            FUZZ_CHECK(read_cell(path.c_str(), &back, &message));
            FUZZ_CHECK(back.phase == cell.phase);
            unlink(path.c_str());
        }
    } else {
        FUZZ_CHECK(message.rfind("the cell file " + file + " ", 0) == 0);
        FUZZ_CHECK(message.find('\n') == std::string::npos);
        FUZZ_CHECK(cell.phase.empty());
    }
    FUZZ_CHECK(lowest_free_fd() == free_fd);
    unlink(file.c_str());
    return 0;
}
