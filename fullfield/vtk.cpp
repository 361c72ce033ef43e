#include "fullfield/vtk.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

#include "fullfield/binary_file.h"

namespace {

// One array of the file: fill(first, count, out) writes the interleaved
// values of voxels [first, first + count) into storage aligned for doubles.
struct Array {
    std::string name, type;
    int components;
    size_t value_bytes;
    std::function<void(size_t, size_t, void*)> fill;
};

std::string component_names(const Array& a)
{
    if (a.components != 6) return "";
    static const char* names[6] = {"11", "22", "33", "12 x sqrt2", "23 x sqrt2", "13 x sqrt2"};
    std::string s;
    for (int c = 0; c < 6; c++) s += " ComponentName" + std::to_string(c) + "=\"" + names[c] + "\"";
    return s;
}

bool write_arrays(const char* path, const int n[3], const std::vector<Array>& arrays, std::string* message)
{
    for (int i = 0; i < 3; i++)
        if (n[i] < 1) {
            *message = "the file " + std::string(path) + " is not written: a grid dimension is below 1";
            return false;
        }
    const size_t nvox = static_cast<size_t>(n[0]) * n[1] * n[2];
    std::FILE* f = open_for_writing(path, message);
    if (!f) return false;
    std::fprintf(f,
                 "<?xml version=\"1.0\"?>\n<VTKFile type=\"ImageData\" version=\"1.0\" byte_order=\"%s\" "
                 "header_type=\"UInt64\">\n  <ImageData WholeExtent=\"0 %d 0 %d 0 %d\" Origin=\"0 0 0\" "
                 "Spacing=\"%.17g %.17g %.17g\">\n    <Piece Extent=\"0 %d 0 %d 0 %d\">\n      <CellData>\n",
                 host_little_endian() ? "LittleEndian" : "BigEndian", n[0], n[1], n[2], 1.0 / n[0], 1.0 / n[1],
                 1.0 / n[2], n[0], n[1], n[2]);
    std::uint64_t offset = 0;
    for (const Array& a : arrays) {
        std::fprintf(f, "        <DataArray type=\"%s\" Name=\"%s\" NumberOfComponents=\"%d\"%s format=\"appended\" "
                        "offset=\"%llu\"/>\n",
                     a.type.c_str(), a.name.c_str(), a.components, component_names(a).c_str(),
                     static_cast<unsigned long long>(offset));
        offset += sizeof(std::uint64_t) + nvox * a.components * a.value_bytes;
    }
    std::fprintf(f, "      </CellData>\n    </Piece>\n  </ImageData>\n  <AppendedData encoding=\"raw\">\n   _");
    constexpr size_t chunk = 1 << 14;
    std::vector<double> buffer;
    for (const Array& a : arrays) {
        const std::uint64_t bytes = nvox * a.components * a.value_bytes;
        std::fwrite(&bytes, sizeof bytes, 1, f);
        buffer.resize(chunk * a.components * a.value_bytes / sizeof(double) + 1);
        for (size_t first = 0; first < nvox; first += chunk) {
            const size_t count = first + chunk <= nvox ? chunk : nvox - first;
            a.fill(first, count, buffer.data());
            std::fwrite(buffer.data(), 1, count * a.components * a.value_bytes, f);
        }
    }
    std::fprintf(f, "\n  </AppendedData>\n</VTKFile>\n");
    return close_written(f, path, message);
}

}  // namespace

bool write_vti(const char* path, const int n[3], const std::vector<VtkField>& fields, std::string* message)
{
    const size_t nvox = static_cast<size_t>(n[0] > 0 ? n[0] : 0) * (n[1] > 0 ? n[1] : 0) * (n[2] > 0 ? n[2] : 0);
    std::vector<Array> arrays;
    for (const VtkField& field : fields) {
        if (field.components < 1 || !field.data) {
            *message = "the file " + std::string(path) + " is not written: the field " + field.name + " has no values";
            return false;
        }
        const double* data = field.data;
        const int components = field.components;
        arrays.push_back({field.name, "Float64", components, sizeof(double),
                          [=](size_t first, size_t count, void* out) {
                              double* values = static_cast<double*>(out);
                              for (size_t v = 0; v < count; v++)
                                  for (int c = 0; c < components; c++)
                                      values[v * components + c] = data[c * nvox + first + v];
                          }});
    }
    return write_arrays(path, n, arrays, message);
}

bool write_vti_bytes(const char* path, const int n[3], const char* name, const unsigned char* data,
                     std::string* message)
{
    const std::vector<Array> arrays = {
        {name, "UInt8", 1, 1, [=](size_t first, size_t count, void* out) { std::memcpy(out, data + first, count); }}};
    return write_arrays(path, n, arrays, message);
}
