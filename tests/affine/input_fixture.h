// A complete halvorn input file with named slots, rendered bare, with comments
// and free text everywhere the reader must ignore them, or with extra empty
// lines before the values.
#pragma once

#include <map>
#include <sstream>
#include <string>

namespace fixture {

// Free lines start with '~'; {NAME} slots are filled from the fields. Where
// three line skips follow a value, the first ends the value's line, so two
// free lines stand between.
inline const char* const layout = R"(~header 1
~header 2
~header 3
~header 4
~header 5
~header 6
{MBEHAVIOR}
70000
0.3
100
1
500
0.4
{MVISCMODEL}
1000
2
0.5
~
{MSPECTRA}
~
~
{IBEHAVIOR}
400000
0.2
3000
{IV}
5
1
0
1
1
100
2
0
~
{ISPECTRA}
~
~
10
20
30
~
~
{HOMOGENIZATION}
{HOMOGMODEL}
{COMPUTESTRS}
~
~
{HISTORY}
{LOAD}
{STRNRATIO}
2
~
~
0.001
{TF}
{INITIAL}
{TAIL})";

// Two free lines and one empty line after the initial-value line suit every
// history: a value read leaves its line's rest as the first of three skips.
inline const char* const numerical_section = R"(~
~

{MACROOP}
200000
2e10
{NBRCOLLOC}
7.5
{NBRTIMESTEPS}
{SCHEME}
~anything after is ignored
)";

// count token as written, then the moduli and times it announces.
inline std::string spectrum(const std::string& count_token, int count, double first_modulus, double first_time)
{
    std::ostringstream s;
    s << count_token;
    for (int i = 0; i <= count; i++) s << "\n" << first_modulus + i;
    for (int i = 0; i < count; i++) s << "\n" << first_time * (i + 1);
    return s.str();
}

struct Fields {
    std::map<std::string, std::string> slot = {
        {"MBEHAVIOR", "EVP"},
        {"MVISCMODEL", "1"},
        {"MSPECTRA", spectrum("2", 2, 1000, 0.5) + "\n" + spectrum("1", 1, 2000, 7)},
        {"IBEHAVIOR", "EP"},
        {"IV", "0.3"},
        {"ISPECTRA", spectrum("0", 0, 3000, 1) + "\n" + spectrum("3", 3, 4000, 2)},
        {"HOMOGENIZATION", "off"},
        {"HOMOGMODEL", "Mori-Tanaka"},
        {"COMPUTESTRS", "fromlocalstrs"},
        {"HISTORY", "monotonic"},
        {"LOAD", "uniaxial_1"},
        {"STRNRATIO", "-0.5"},
        {"TF", "10"},
        {"INITIAL", "0.01"},
        {"TAIL", numerical_section},
        {"MACROOP", "Piso"},
        {"NBRCOLLOC", "12"},
        {"NBRTIMESTEPS", "50"},
        {"SCHEME", "NR"},
    };
    std::string& operator[](const std::string& name) { return slot[name]; }
};

inline std::string fill(std::string text, const Fields& fields)
{
    // The tail holds slots of its own, so fill until nothing is left.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& [name, value] : fields.slot) {
            const std::string key = "{" + name + "}";
            for (size_t at; (at = text.find(key)) != std::string::npos; changed = true) text.replace(at, key.size(), value);
        }
    }
    return text;
}

enum class Style { bare, commented, spaced };

// Bare: free lines empty. Commented: free lines hold text and numbers, every
// value line a comment. Spaced: an empty line before every value line but the
// initial-value line (which is a whole line when skipped).
inline std::string render(const Fields& fields, Style style)
{
    std::istringstream lines(fill(layout, fields));
    const std::string initial = fill("{INITIAL}", fields);
    std::ostringstream out;
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (!first) out << "\n";
        first = false;
        const bool free_line = !line.empty() && line[0] == '~';
        const bool value_line = !free_line && !line.empty() && line != initial;
        if (free_line) {
            out << (style == Style::commented ? "  free text 3.5 -1 FATAL ERROR on\t" + line.substr(1) : "");
        } else {
            if (style == Style::spaced && value_line) out << "\n\t\n";
            out << line;
            if (style == Style::commented && !line.empty()) out << "\t  12 % comment 0.5 after the value";
        }
    }
    out << "\n";
    return out.str();
}

}  // namespace fixture
