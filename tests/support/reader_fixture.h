// The fixture of the input-reader tests of either program: a fresh folder,
// filenameprefix pointing into it, and the two phase records, released after
// each test. Built against the program's own headers (its folder first on the
// include path), like the shared code.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "global.h"
#include "readinput.h"
#include "tests/support/run_program.h"

class ReadInput : public ::testing::Test {
protected:
    std::string dir = make_temp_dir();
    MATPROP matr{};
    MATPROP incl{};

    void SetUp() override { std::snprintf(filenameprefix, sizeof filenameprefix, "%s/case", dir.c_str()); }
    void TearDown() override { release(); }
    void release()
    {
        freematprop(&matr);
        freematprop(&incl);
    }
    std::string datfile() const { return dir + "/case.dat"; }
    void write(const std::string& text) { write_file(datfile(), text); }
    // What readinput prints.
    std::string read(const std::string& text)
    {
        write(text);
        return capture_stdout([&] { readinput(&matr, &incl); });
    }
    // The start of the line of a stop that names the file.
    std::string fatal_in() const { return "FATAL ERROR: in the input file " + datfile() + ", "; }
};
