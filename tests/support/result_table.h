// Test helper: a result table of either program read back from its file.
#pragma once

#include <cstdio>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

struct ResultTable {
    std::string header;
    std::vector<std::string> lines;           // data lines as written
    std::vector<std::vector<double>> values;  // the same, parsed; column k at index k - 1
};

inline std::vector<std::string> split_tabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::stringstream ss(line);
    while (std::getline(ss, field, '\t')) fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.push_back("");  // a trailing tab shows as an empty field
    return fields;
}

inline ResultTable read_result_table(const std::string& path)
{
    ResultTable t;
    std::stringstream ss(read_file(path));
    std::getline(ss, t.header);
    for (std::string line; std::getline(ss, line);) {
        t.lines.push_back(line);
        std::vector<double> row;
        for (const std::string& f : split_tabs(line)) row.push_back(f.empty() ? 0.0 : std::stod(f));
        t.values.push_back(row);
    }
    return t;
}

// What write puts into a fresh file.
inline std::string written(const std::function<void(FILE*)>& write)
{
    const std::string path = make_temp_dir() + "/line.res";
    FILE* f = std::fopen(path.c_str(), "w");
    write(f);
    std::fclose(f);
    return read_file(path);
}

// One value as "%e" prints a finite one.
inline const std::regex& e_format()
{
    static const std::regex format("-?[0-9]\\.[0-9]{6}e[-+][0-9]{2}");
    return format;
}
