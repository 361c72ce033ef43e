// What every harness needs: a private work folder, quiet standard output, the
// input bytes in a file, and a loud stop when a check fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Created once per process under $MFH_FUZZ_WORK (scripts/fuzz.sh: inside
// build-fuzz), else /dev/shm or /tmp; removed when the process ends normally.
const std::string& work_dir();

// The programs print warnings and fatal lines; a fuzzing run does not read them.
void quiet_stdout();

// Open files stay invisible to the leak checker (the C library keeps a list of
// them), so a file left open shows as a change of the lowest free descriptor.
int lowest_free_fd();

void write_bytes(const std::string& path, const uint8_t* data, size_t size);

// A text buffer holds a terminated string.
bool terminated(const char* word, size_t size);

// Reports the broken property on standard error and aborts, so the fuzzer keeps the input.
[[noreturn]] void check_failed(const char* what);
#define FUZZ_CHECK(condition) ((condition) ? (void)0 : check_failed(#condition))
