// What the writers and readers of the cell's binary files share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

inline bool host_little_endian()
{
    const std::uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// The file opened for writing, or null with *message set.
inline std::FILE* open_for_writing(const char* path, std::string* message)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f) *message = "the file " + std::string(path) + " cannot be opened for writing";
    return f;
}

// Closes f; false with *message set when anything written was lost.
inline bool close_written(std::FILE* f, const char* path, std::string* message)
{
    const bool failed = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || failed) {
        *message = "the file " + std::string(path) + " could not be written completely (disk full?)";
        return false;
    }
    return true;
}
