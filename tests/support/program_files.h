// Test helpers for the tests that run a program on an input file: the files a
// run leaves, line counts, input texts with one value changed, and a run that
// must stop before writing anything.
#pragma once

#include <gtest/gtest.h>
#include <dirent.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/support/run_program.h"

inline std::set<std::string> files_in(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) names.insert(e->d_name);
        closedir(d);
    }
    names.erase(".");
    names.erase("..");
    return names;
}

inline int count_lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The text with the first value of one line changed: the line that starts
// with `value` followed by white space.
inline std::string with_value(std::string text, const std::string& value, const std::string& replacement)
{
    const size_t at = text.find("\n" + value + " ");
    EXPECT_NE(at, std::string::npos) << value;
    if (at != std::string::npos) text.replace(at + 1, value.size(), replacement);
    return text;
}

// The line number (from 1) of the first line that starts with `head`, 0 when none does.
inline int line_starting(const std::string& text, const std::string& head)
{
    int line = 1;
    for (size_t at = 0; at < text.size(); line++) {
        if (text.compare(at, head.size(), head) == 0) return line;
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return 0;
}

// exe run on `text` as case.dat in a fresh folder stops with exactly `message`
// (the values read before the stop, which follow it, aside) and status 1
// before any result file exists.
inline void expect_stop_before_any_result(const char* exe, const std::string& text, const std::string& message,
                                          double time_limit, const char* what)
{
    const std::string dir = make_temp_dir();
    write_file(dir + "/case.dat", text);
    const RunResult r = run_program(exe, {"case"}, dir, time_limit);
    EXPECT_EQ(r.exit_code, 1) << what;
    EXPECT_EQ(without_read_so_far(r.output), message) << what;
    EXPECT_EQ(files_in(dir), std::set<std::string>{"case.dat"}) << what;
}
