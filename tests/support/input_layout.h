// A complete positional input file from a layout with named slots, rendered
// bare, with comments and free text everywhere the reader must ignore them,
// or with extra empty lines before the values. Each program's fixture gives
// its own layout and default slots.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace input_layout {

using Slots = std::map<std::string, std::string>;

// {NAME} slots filled from the map; slot values may hold slots of their own,
// so fill until nothing is left.
inline std::string fill(std::string text, const Slots& slots)
{
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& [name, value] : slots) {
            const std::string key = "{" + name + "}";
            for (size_t at; (at = text.find(key)) != std::string::npos; changed = true) text.replace(at, key.size(), value);
        }
    }
    return text;
}

enum class Style { bare, commented, spaced };

// Free lines of the layout start with '~'. Bare: free lines empty.
// Commented: free lines hold text and numbers, every value line a comment.
// Spaced: an empty line before every value line but the initial-value line
// (slot INITIAL, a whole line when skipped).
inline std::string render(const std::string& layout, const Slots& slots, Style style)
{
    std::istringstream lines(fill(layout, slots));
    const std::string initial = fill("{INITIAL}", slots);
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

// The text with its line ends written as CR LF, as by another system.
inline std::string with_crlf(const std::string& text)
{
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Where each line of text begins (a last line end starts no line).
inline std::vector<size_t> line_starts(const std::string& text)
{
    std::vector<size_t> starts = {0};
    for (size_t i = 0; i + 1 < text.size(); i++)
        if (text[i] == '\n') starts.push_back(i + 1);
    return starts;
}

// A spectrum as written: the count token, then nmoduli moduli from
// first_modulus up by 1, then count times first_time, 2 first_time, ...
inline std::string spectrum(const std::string& count_token, int count, int nmoduli, double first_modulus,
                            double first_time)
{
    std::ostringstream s;
    s << count_token;
    for (int i = 0; i < nmoduli; i++) s << "\n" << first_modulus + i;
    for (int i = 0; i < count; i++) s << "\n" << first_time * (i + 1);
    return s.str();
}

}  // namespace input_layout
