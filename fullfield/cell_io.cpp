// Cell files: the raw phase map and VTK ImageData (see docs/input_reference.md,
// "The cell of fullfield").
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "fullfield/binary_file.h"
#include "fullfield/cell.h"
#include "fullfield/vtk.h"

namespace {

// Reads a phase map from a raw or VTK ImageData file into a Cell, and writes one out. read_cell
// loads the whole file into a Reader, picks the parser from the opening text and clears the cell
// again if that parser fails. Each parser finds the dimensions first and stores them through
// set_dimensions, because the expected voxel count and the positions quoted in messages are
// computed from cell->n. The phases then go one by one through add_phase, which refuses values
// other than 0 and 1. Failures in reading end in Reader::fail, which fills the caller's message
// and returns false up the chain.
constexpr char raw_word[] = "phase-map";
// The solver indexes voxels with ints.
constexpr long long max_voxels = 1LL << 30;

// What a message quotes of a file: printable, and short.
std::string excerpt(const std::string& text)
{
    // Longer text is cut here and gets "..." appended, so an excerpt is at most 43 characters.
    constexpr size_t longest = 40;
    std::string s;
    for (size_t i = 0; i < text.size() && i < longest; i++)
        s += std::isprint(static_cast<unsigned char>(text[i])) ? text[i] : '?';
    return text.size() > longest ? s + "..." : s;
}

// Carries what the parsers share: the whole file as bytes, and the caller's message, which is not
// owned and must not be null when fail is called. fail returns false in every case, so a parser
// can report and leave in one return statement.
struct Reader {
    std::string path, text;
    std::string* message;
    // The message is one line whatever the file or its name holds.
    bool fail(const std::string& what) const
    {
        *message = "the cell file " + path + " " + what;
        for (char& c : *message)
            if (c == '\n' || c == '\r') c = '?';
        return false;
    }
};

// Only the characters of s are lowered, so the suffix has to be passed in lower case: ".vti"
// matches "A.VTI", but ".VTI" would match nothing.
bool has_suffix(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

// Must run before voxels, voxel_words or add_phase is used on the cell, since they multiply by or
// divide by cell->n. On a refusal cell->n is left as it was.
bool set_dimensions(const Reader& in, const long long n[3], Cell* cell)
{
    for (int i = 0; i < 3; i++)
        if (n[i] < 1) return in.fail("has a dimension below 1; each of NX, NY, NZ must be at least 1");
    if (n[0] * n[1] > max_voxels || n[0] * n[1] * n[2] > max_voxels)
        return in.fail("has more than 2^30 voxels, more than the solver takes");
    for (int i = 0; i < 3; i++) cell->n[i] = static_cast<int>(n[i]);
    return true;
}

// The voxels of the dimensions set; the phases are stored once the file is known to hold them all.
size_t voxels(const Cell& cell) { return static_cast<size_t>(cell.n[0]) * cell.n[1] * cell.n[2]; }

// Undoes idx = x + n[0] * (y + n[1] * z). With dimensions 4 3 2, idx 17 gives x = 17 % 4 = 1, y =
// (17 / 4) % 3 = 1 and z = 17 / 12 = 1, and back 1 + 4 * (1 + 3 * 1) = 17.
std::string voxel_words(const Cell& cell, size_t idx)
{
    const size_t x = idx % cell.n[0], y = (idx / cell.n[0]) % cell.n[1], z = idx / (static_cast<size_t>(cell.n[0]) * cell.n[1]);
    return "voxel " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
}

// Seventeen significant digits tell any two doubles apart, so a value just off 1 is not quoted as
// 1 in the message that refuses it.
std::string number_words(double value)
{
    char s[64];
    std::snprintf(s, sizeof s, "%.17g", value);
    return s;
}

// Appends the phase of the next voxel.
bool add_phase(const Reader& in, Cell* cell, double value)
{
    // The number of phases stored so far is the index of the voxel being added, so the position
    // needs no counter. A NaN differs from both 0 and 1 and is refused here too, before the cast
    // to a byte.
    if (value != 0 && value != 1)
        return in.fail("holds " + number_words(value) + " at " + voxel_words(*cell, cell->phase.size()) +
                       ": phases are 0 (matrix) or 1 (inclusion)");
    cell->phase.push_back(static_cast<unsigned char>(value));
    return true;
}

// ---- raw: "phase-map NX NY NZ\n" then the bytes ------------------------------

bool read_raw(const Reader& in, Cell* cell)
{
    const size_t eol = in.text.find('\n');
    const std::string expected = "a first line \"phase-map NX NY NZ\"";
    // The limit of 200 characters keeps a file whose first newline lies far inside its data from
    // being taken as having a header.
    if (eol == std::string::npos || eol > 200) return in.fail("has no header line: " + expected + " was expected");
    std::istringstream header(in.text.substr(0, eol));
    std::string word, rest;
    long long n[3];
    // The last extraction has to fail: anything but white space after NZ is refused. A carriage
    // return before the newline counts as white space, so a header with a CR LF ending is
    // accepted.
    if (!(header >> word >> n[0] >> n[1] >> n[2]) || word != raw_word || (header >> rest))
        return in.fail("starts with \"" + excerpt(in.text.substr(0, eol)) + "\": " + expected + " was expected");
    if (!set_dimensions(in, n, cell)) return false;
    const size_t bytes = in.text.size() - eol - 1;
    // The count must match exactly, so even a newline added after the data is refused. For
    // "phase-map 2 2 2" exactly 8 bytes must follow the header's newline.
    if (bytes != voxels(*cell))
        return in.fail("holds " + std::to_string(bytes) + " voxel bytes after its header, " +
                       std::to_string(voxels(*cell)) + " (NX*NY*NZ) were expected");
    cell->phase.reserve(bytes);
    for (size_t i = 0; i < bytes; i++)
        if (!add_phase(in, cell, static_cast<unsigned char>(in.text[eol + 1 + i]))) return false;
    return true;
}

// ---- VTK ImageData ---------------------------------------------------------

// The opening tag <name ...> starting at or after pos in the XML part; npos when none.
size_t find_tag(const std::string& xml, const char* name, size_t pos = 0)
{
    const std::string open = std::string("<") + name;
    // The character after the name must end it, so a search for "Piece" passes over a longer name
    // such as "<Pieces". A name cut off by the end of the text does not match either.
    for (size_t at = xml.find(open, pos); at != std::string::npos; at = xml.find(open, at + 1)) {
        const char next = at + open.size() < xml.size() ? xml[at + open.size()] : '\0';
        if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>' || next == '/') return at;
    }
    return std::string::npos;
}

// The text of the tag starting at `at`, up to its '>'.
std::string tag_text(const std::string& xml, size_t at)
{
    const size_t end = xml.find('>', at);
    return end == std::string::npos ? xml.substr(at) : xml.substr(at, end - at + 1);
}

// The value of attribute key in a tag; false when absent.
bool attribute(const std::string& tag, const char* key, std::string* value)
{
    const std::string k = key;
    for (size_t at = tag.find(k); at != std::string::npos; at = tag.find(k, at + 1)) {
        const char before = at > 0 ? tag[at - 1] : '<';
        size_t eq = at + k.size();
        while (eq < tag.size() && (tag[eq] == ' ' || tag[eq] == '\t')) eq++;
        // White space before the key and "=" after it are required, so looking for "type" does not
        // stop inside "header_type", nor "Extent" inside "WholeExtent".
        if (!(before == ' ' || before == '\t' || before == '\n' || before == '\r') || eq >= tag.size() || tag[eq] != '=')
            continue;
        size_t q = eq + 1;
        while (q < tag.size() && (tag[q] == ' ' || tag[q] == '\t')) q++;
        if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) return false;
        // The closing quote must be of the same kind as the opening one, so a value in double
        // quotes may contain single ones.
        const size_t close = tag.find(tag[q], q + 1);
        if (close == std::string::npos) return false;
        *value = tag.substr(q + 1, close - q - 1);
        return true;
    }
    return false;
}

bool six_integers(const std::string& text, long long e[6])
{
    std::istringstream s(text);
    std::string rest;
    for (int i = 0; i < 6; i++)
        if (!(s >> e[i])) return false;
    // A seventh item of any kind makes the text invalid. When false is returned, e may be partly
    // filled.
    return !(s >> rest);
}

// One scalar type a "phase" array may have: its name in the type attribute, its size in the file,
// and the function turning its bytes, already in host order, into a double.
struct ValueType {
    const char* name;
    size_t bytes;
    double (*read)(const unsigned char*);
};

template <class T>
double read_as(const unsigned char* p)
{
    T v;
    // Copying the bytes avoids reading a T through a pointer that may not be aligned for it.
    std::memcpy(&v, p, sizeof v);
    return static_cast<double>(v);
}

// No entry may be wider than 8 bytes unless the buffer v in read_appended grows with it.
const ValueType value_types[] = {
    {"Int8", 1, read_as<std::int8_t>},     {"UInt8", 1, read_as<std::uint8_t>},   {"Int16", 2, read_as<std::int16_t>},
    {"UInt16", 2, read_as<std::uint16_t>}, {"Int32", 4, read_as<std::int32_t>},   {"UInt32", 4, read_as<std::uint32_t>},
    {"Int64", 8, read_as<std::int64_t>},   {"UInt64", 8, read_as<std::uint64_t>}, {"Float32", 4, read_as<float>},
    {"Float64", 8, read_as<double>},
};

bool read_ascii(const Reader& in, const std::string& xml, size_t tag_at, Cell* cell)
{
    const size_t start = xml.find('>', tag_at);
    const size_t end = xml.find("</DataArray", start);
    if (start == std::string::npos || end == std::string::npos || xml[start - 1] == '/')
        return in.fail("has an ascii \"phase\" DataArray without values (no closing </DataArray>)");
    const std::string values = xml.substr(start + 1, end - start - 1);
    const char* p = values.c_str();
    size_t count = 0;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') p++;
        if (!*p) break;
        char* after;
        const double v = std::strtod(p, &after);
        // 41 characters are passed, one more than excerpt keeps, so that it can see the text goes
        // on and add "..." without a copy of all remaining values.
        if (after == p) return in.fail("has '" + excerpt(std::string(p, std::min<size_t>(std::strlen(p), 41))) + "' among the \"phase\" values: numbers were expected");
        // Values beyond the expected number are counted but not stored, so the phases never
        // outgrow the cell and the message below can still give the full count.
        if (count < voxels(*cell) && !add_phase(in, cell, v)) return false;
        count++;
        p = after;
    }
    if (count != voxels(*cell))
        return in.fail("holds " + std::to_string(count) + " \"phase\" values, " + std::to_string(voxels(*cell)) +
                       " (one per voxel of its extent) were expected");
    return true;
}

bool read_appended(const Reader& in, size_t appended_at, const std::string& file_tag, const std::string& array_tag,
                   Cell* cell)
{
    // The two presets stand when the VTKFile tag lacks these attributes; the other strings stay
    // empty when theirs are missing, and the tests below then refuse them.
    std::string type_name, offset_text, encoding, header_type = "UInt32", byte_order = "LittleEndian";
    attribute(file_tag, "header_type", &header_type);
    attribute(file_tag, "byte_order", &byte_order);
    if (!attribute(tag_text(in.text, appended_at), "encoding", &encoding) || encoding != "raw")
        return in.fail("has appended data encoded \"" + excerpt(encoding) + "\": raw encoding was expected");
    if (header_type != "UInt32" && header_type != "UInt64")
        return in.fail("has header_type \"" + excerpt(header_type) + "\": UInt32 or UInt64 was expected");
    if (byte_order != "LittleEndian" && byte_order != "BigEndian")
        return in.fail("has byte_order \"" + excerpt(byte_order) + "\": LittleEndian or BigEndian was expected");
    attribute(array_tag, "type", &type_name);
    const ValueType* type = nullptr;
    for (const ValueType& t : value_types)
        if (type_name == t.name) type = &t;
    if (!type) return in.fail("has a \"phase\" array of type \"" + excerpt(type_name) + "\": an integer or float type was expected");
    char* end;
    if (!attribute(array_tag, "offset", &offset_text) || offset_text.empty())
        return in.fail("has an appended \"phase\" array without an offset");
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for a bad offset.
    errno = 0;
    const unsigned long long offset = std::strtoull(offset_text.c_str(), &end, 10);
    if (*end || errno || offset_text[0] == '-') return in.fail("has the offset \"" + excerpt(offset_text) + "\": a byte count was expected");
    // The appended bytes start right after the first underscore following the AppendedData tag,
    // and offsets count from there. The search begins at the tag's ">" so that an underscore in an
    // attribute is not taken for the marker.
    const size_t underscore = in.text.find('_', in.text.find('>', appended_at));
    const size_t header_bytes = header_type == "UInt64" ? 8 : 4;
    const bool swap = (byte_order == "LittleEndian") != host_little_endian();
    const size_t size = in.text.size();
    // offset is compared with size first, so size - offset cannot wrap around. Passing this test
    // also keeps the subtraction in the later length test from going below zero.
    if (underscore == std::string::npos || offset > size || underscore + 1 + header_bytes > size - offset)
        return in.fail("ends before the \"phase\" array's appended data: it is truncated");
    const unsigned char* base = reinterpret_cast<const unsigned char*>(in.text.data()) + underscore + 1 + offset;
    // Gives the bytes in host order, reversed when file and host differ. It serves both the length
    // header and the voxel values.
    auto value_at = [&](const unsigned char* p, size_t bytes, unsigned char* out) {
        for (size_t i = 0; i < bytes; i++) out[i] = swap ? p[bytes - 1 - i] : p[i];
    };
    unsigned char h[8] = {0};
    value_at(base, header_bytes, h);
    const double declared = header_bytes == 8 ? read_as<std::uint64_t>(h) : read_as<std::uint32_t>(h);
    const size_t expected = voxels(*cell) * type->bytes;
    // The array is preceded by its length in bytes, not in values: a 2 2 2 cell of Float32 must
    // declare 32. Integers up to 2^53 are exact in a double, so the comparison does not blur sizes
    // of this order.
    if (declared != static_cast<double>(expected))
        return in.fail("declares " + number_words(declared) + " bytes of \"phase\" data, " + std::to_string(expected) +
                       " (one " + type->name + " per voxel of its extent) were expected");
    if (expected > size - (underscore + 1 + offset + header_bytes))
        return in.fail("ends inside the \"phase\" array's appended data: it is truncated");
    unsigned char v[8];
    const size_t count = voxels(*cell);
    cell->phase.reserve(count);
    for (size_t i = 0; i < count; i++) {
        value_at(base + header_bytes + i * type->bytes, type->bytes, v);
        if (!add_phase(in, cell, type->read(v))) return false;
    }
    return true;
}

bool read_vti(const Reader& in, Cell* cell)
{
    // Tags are looked for in the XML before the appended data only: raw bytes may hold anything.
    const size_t appended_at = find_tag(in.text, "AppendedData");
    // Without AppendedData the position is npos and the whole file is taken as XML.
    const std::string xml = in.text.substr(0, appended_at);
    const size_t file_at = find_tag(xml, "VTKFile");
    std::string value;
    const std::string file_tag = file_at == std::string::npos ? "" : tag_text(xml, file_at);
    if (!attribute(file_tag, "type", &value) || value != "ImageData")
        return in.fail("is a VTK file but not of type \"ImageData\" (a .vti file was expected)");
    if (attribute(file_tag, "compressor", &value) && !value.empty())
        return in.fail("is compressed (" + excerpt(value) + "): an uncompressed .vti was expected");
    const size_t image_at = find_tag(xml, "ImageData");
    long long extent[6], piece[6];
    if (image_at == std::string::npos || !attribute(tag_text(xml, image_at), "WholeExtent", &value) ||
        !six_integers(value, extent))
        return in.fail("has no ImageData WholeExtent of six integers");
    const size_t piece_at = find_tag(xml, "Piece");
    // A second Piece is refused, as is a single one whose extent differs from WholeExtent, because
    // the phases are read as one block in the order of the whole grid.
    if (piece_at == std::string::npos || find_tag(xml, "Piece", piece_at + 1) != std::string::npos ||
        !attribute(tag_text(xml, piece_at), "Extent", &value) || !six_integers(value, piece) ||
        !std::equal(piece, piece + 6, extent))
        return in.fail("does not hold one Piece of the whole extent: a single-piece .vti was expected");
    size_t array_at = std::string::npos;
    for (size_t at = find_tag(xml, "DataArray"); at != std::string::npos; at = find_tag(xml, "DataArray", at + 1))
        if (attribute(tag_text(xml, at), "Name", &value) && value == "phase") {
            array_at = at;
            break;
        }
    if (array_at == std::string::npos) return in.fail("has no DataArray named \"phase\"");
    const std::string array_tag = tag_text(xml, array_at);
    const size_t point_at = xml.rfind("<PointData", array_at), cells_at = xml.rfind("<CellData", array_at);
    // The nearest opening tag before the array tells which section it is in: with PointData opened
    // at 300, CellData at 500 and the array at 550, it is a cell array.
    const bool cell_array = cells_at != std::string::npos && (point_at == std::string::npos || cells_at > point_at);
    if (!cell_array && point_at == std::string::npos)
        return in.fail("has its \"phase\" array outside PointData and CellData");
    if (attribute(array_tag, "NumberOfComponents", &value) && value != "1")
        return in.fail("has a \"phase\" array of " + excerpt(value) + " components: one was expected");
    long long n[3];
    // Extents number the grid points, both ends included. "0 3" along an axis means 4 voxels for a
    // point array, but 3 for a cell array, whose values lie between the points.
    for (int i = 0; i < 3; i++) n[i] = extent[2 * i + 1] - extent[2 * i] + (cell_array ? 0 : 1);
    if (!set_dimensions(in, n, cell)) return false;
    std::string format;
    attribute(array_tag, "format", &format);
    if (format == "ascii") return read_ascii(in, xml, array_at, cell);
    if (format == "appended") {
        if (appended_at == std::string::npos) return in.fail("has an appended \"phase\" array but no AppendedData");
        return read_appended(in, appended_at, file_tag, array_tag, cell);
    }
    return in.fail("has a \"phase\" array in format \"" + excerpt(format) + "\": ascii or appended (raw) was expected");
}

}  // namespace

bool read_cell(const char* path, Cell* cell, std::string* message)
{
    Reader in{path, "", message};
    *cell = Cell();
    std::ifstream f(path, std::ios::binary);
    if (!f) return in.fail("cannot be opened");
    in.text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (f.bad()) return in.fail("cannot be read");
    if (in.text.empty()) return in.fail("is empty: a phase map or a .vti file was expected");
    bool ok;
    // Only the prefix is compared here; read_raw checks that the word ends there.
    if (in.text.compare(0, sizeof raw_word - 1, raw_word) == 0)
        ok = read_raw(in, cell);
    else if (in.text.find("<VTKFile", 0) < 4096)
        ok = read_vti(in, cell);
    else
        ok = in.fail("is neither a phase map (a first line \"phase-map NX NY NZ\") nor VTK ImageData (.vti)");
    // A parser may have set dimensions and stored some phases before it failed; the caller gets an
    // empty cell instead of that part.
    if (!ok) *cell = Cell();
    return ok;
}

bool write_cell(const char* path, const Cell& cell, std::string* message)
{
    // Negative dimensions count as 0, so they end in the message below and not in a huge unsigned
    // product.
    const size_t nvox = static_cast<size_t>(cell.n[0] > 0 ? cell.n[0] : 0) * (cell.n[1] > 0 ? cell.n[1] : 0) *
                        (cell.n[2] > 0 ? cell.n[2] : 0);
    if (nvox == 0 || cell.phase.size() != nvox) {
        *message = "the cell written to " + std::string(path) + " has " + std::to_string(cell.phase.size()) +
                   " voxels for its dimensions " + std::to_string(cell.n[0]) + " " + std::to_string(cell.n[1]) +
                   " " + std::to_string(cell.n[2]);
        return false;
    }
    if (has_suffix(path, ".vti")) return write_vti_bytes(path, cell.n, "phase", cell.phase.data(), message);
    std::FILE* f = open_for_writing(path, message);
    if (!f) return false;
    // The newline ends the header for read_raw, and the phases follow as stored, one byte per
    // voxel with x fastest.
    std::fprintf(f, "%s %d %d %d\n", raw_word, cell.n[0], cell.n[1], cell.n[2]);
    std::fwrite(cell.phase.data(), 1, nvox, f);
    return close_written(f, path, message);
}
