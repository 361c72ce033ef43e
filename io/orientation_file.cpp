#include "io/orientation_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "io/result_file.h"
#include "tensor/fatal.h"

namespace {

struct Refusal {
    std::string text;
};

// "in the orientation file F, <what> (line N)"
[[noreturn]] void refuse(const std::string& path, int line, const std::string& what)
{
    throw Refusal{"in the orientation file " + path + ", " + what + " (line " + std::to_string(line) + ")"};
}

// A finite number, the whole token.
bool number(const std::string& token, double* x)
{
    if (token.empty()) return false;
    errno = 0;
    char* end = nullptr;
    *x = std::strtod(token.c_str(), &end);
    return end && *end == '\0' && errno != ERANGE && std::isfinite(*x);
}

double read_number(const std::string& path, int line, const std::string& token, const char* what)
{
    double x;
    if (!number(token, &x)) refuse(path, line, std::string(what) + " must be a finite number, found '" + token + "'");
    return x;
}

void read_tensor(const std::string& path, int line, const std::vector<std::string>& words, OrientationInput* in)
{
    if (words.size() != 7 && words.size() != 8)
        refuse(path, line,
               "a tensor line is 'tensor a11 a22 a33 a12 a13 a23 [closure]', found " +
                   std::to_string(words.size() - 1) + " values");
    static const char* const names[6] = {"a11", "a22", "a33", "a12", "a13", "a23"};
    double c[6];
    for (int k = 0; k < 6; k++) c[k] = read_number(path, line, words[k + 1], names[k]);
    const double trace = c[0] + c[1] + c[2];
    if (std::fabs(trace - 1) > 1e-6) {
        char text[128];
        std::snprintf(text, sizeof text, "the tensor's trace a11 + a22 + a33 must be 1 within 1e-6, found %.9g", trace);
        refuse(path, line, text);
    }
    // Every entry of a positive semi-definite tensor of trace 1 lies within
    // [-1, 1]; an off-diagonal one far past that would overflow the
    // eigenvalues into NaN (which the test below refuses too, less clearly).
    for (int k = 3; k < 6; k++)
        if (std::fabs(c[k]) > 1 + 1e-6) {
            char text[192];
            std::snprintf(text, sizeof text,
                          "the tensor must be positive semi-definite with trace 1, which puts every entry within "
                          "[-1, 1], found %s = %.9g",
                          names[k], c[k]);
            refuse(path, line, text);
        }
    const double a[3][3] = {{c[0], c[3], c[4]}, {c[3], c[1], c[5]}, {c[4], c[5], c[2]}};
    double values[3], R[3][3];
    symmetric_eigen(a, values, R);
    if (!(values[2] >= -1e-6)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the tensor must be positive semi-definite (eigenvalues >= -1e-6), found the eigenvalue %.9g",
                      values[2]);
        refuse(path, line, text);
    }
    // Within the tolerances: the nearest tensor of trace 1 with no negative eigenvalue.
    double sum = 0;
    for (double& v : values) sum += (v = std::fmax(v, 0.0));
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            in->a[i][j] = 0;
            for (int k = 0; k < 3; k++) in->a[i][j] += R[i][k] * values[k] / sum * R[j][k];
        }
    in->tensor = true;
    if (words.size() == 8) {
        if (!closure_of_word(words[7].c_str(), &in->closure))
            refuse(path, line, "the closure must be one of 'hybrid', 'orf', 'orw', found '" + words[7] + "'");
        in->closure_named = true;
    }
}

OrientationFamily read_family(const std::string& path, int line, const std::vector<std::string>& words)
{
    if (words.size() != 4)
        refuse(path, line,
               "a family line is 'w n1 n2 n3' (a weight and a direction), found " + std::to_string(words.size()) +
                   " values");
    OrientationFamily f;
    f.w = read_number(path, line, words[0], "the weight w");
    if (!(f.w > 0)) refuse(path, line, "the weight w must be positive, found '" + words[0] + "'");
    static const char* const names[3] = {"n1", "n2", "n3"};
    double largest = 0;
    for (int k = 0; k < 3; k++) {
        f.n[k] = read_number(path, line, words[k + 1], names[k]);
        largest = std::max(largest, std::fabs(f.n[k]));
    }
    if (!(largest > 0)) refuse(path, line, "the direction (n1, n2, n3) must not be zero");
    // Scaled by its largest component first, so that the squares of a huge or tiny
    // finite direction neither overflow nor vanish.
    double norm = 0;
    for (double& c : f.n) {
        c /= largest;
        norm += c * c;
    }
    norm = std::sqrt(norm);
    for (double& c : f.n) c /= norm;
    return f;
}

}  // namespace

std::string orientation_path;

bool read_orientation_file(const char* path, OrientationInput* in, std::string* error)
{
    *in = OrientationInput{};
    in->path = path;
    std::ifstream file(path);
    if (!file) {
        *error = std::string("the orientation file ") + path + " cannot be opened";
        return false;
    }
    try {
        std::string text;
        int line = 0, tensor_line = 0, family_line = 0;
        while (std::getline(file, text)) {
            line++;
            const size_t hash = text.find('#');
            if (hash != std::string::npos) text.erase(hash);
            std::istringstream words_of(text);
            std::vector<std::string> words;
            for (std::string w; words_of >> w;) words.push_back(w);
            if (words.empty()) continue;
            if (words[0] == "tensor") {
                if (tensor_line) refuse(path, line, "a file holds one tensor line, found a second one");
                if (family_line) refuse(path, line, "a file holds a tensor line or family lines, found both");
                tensor_line = line;
                read_tensor(path, line, words, in);
            } else {
                if (tensor_line) refuse(path, line, "a file holds a tensor line or family lines, found both");
                family_line = line;
                in->families.push_back(read_family(path, line, words));
            }
        }
        if (!tensor_line && !family_line) {
            *error = std::string("in the orientation file ") + path + ", no tensor line and no family line";
            return false;
        }
        if (family_line) {
            double sum = 0;
            for (const OrientationFamily& f : in->families) sum += f.w;
            in->weight_sum = sum;
            for (OrientationFamily& f : in->families) f.w /= sum;
        }
    } catch (const Refusal& r) {
        *error = r.text;
        return false;
    }
    return true;
}

std::vector<OrientationFamily> orientation_families(const OrientationInput& in, FamilyFit* fit)
{
    if (!in.tensor) {
        if (fit) {
            *fit = FamilyFit{};
            fit->families = in.families;
        }
        return in.families;
    }
    double A[81];
    closure_fourth_order(in.closure, in.a, A);
    FamilyFit f = fit_families(in.a, A);
    if (fit) *fit = f;
    return f.families;
}

int drop_negligible_families(std::vector<OrientationFamily>* families)
{
    double heaviest = 0;
    for (const OrientationFamily& f : *families) heaviest = std::fmax(heaviest, f.w);
    std::vector<OrientationFamily> kept;
    double sum = 0;
    for (const OrientationFamily& f : *families)
        if (f.w >= negligible_weight * heaviest) {
            kept.push_back(f);
            sum += f.w;
        }
    const int dropped = static_cast<int>(families->size() - kept.size());
    if (dropped > 0) {
        for (OrientationFamily& f : kept) f.w /= sum;
        *families = kept;
    }
    return dropped;
}

std::vector<OrientationFamily> read_run_orientation(const char* path, bool composite)
{
    OrientationInput in;
    std::string error;
    if (!read_orientation_file(path, &in, &error)) fatal("FATAL ERROR: %s\n", error.c_str());
    if (!composite) {
        std::printf("NOTE: the orientation file %s is not used: homogenization \"off\" computes the matrix alone\n",
                    path);
        return {};
    }
    FamilyFit fit;
    std::vector<OrientationFamily> families = orientation_families(in, &fit);
    if (weights_renormalized(in))
        std::printf("NOTE: the weights of the orientation file %s sum to %.9g: each is divided by the sum\n", path,
                    in.weight_sum);
    const int dropped = drop_negligible_families(&families);
    if (dropped > 0)
        std::printf("NOTE: %d famil%s of the orientation file %s weigh%s less than %g of the heaviest: left out\n",
                    dropped, dropped == 1 ? "y" : "ies", path, dropped == 1 ? "s" : "", negligible_weight);
    if (in.tensor)
        std::printf("NOTE: the orientation tensor of %s, closure %s (%s%s): %zu families, whose second moment is a "
                    "within %.1e and whose fourth moment is the closure's within %.1e\n",
                    path, closure_word(in.closure), closure_source(in.closure), in.closure_named ? "" : ", the default",
                    families.size(), fit.a_error, fit.A_error);
    std::printf("NOTE: with --orientation the orient angles of the inclusions in the input file are read and "
                "checked, and not used: the %zu famil%s of %s give the axes\n",
                families.size(), families.size() == 1 ? "y" : "ies", path);
    return families;
}

std::string orientation_file_help()
{
    std::string text =
        "The orientation file of --orientation ('#' starts a comment), either one line\n"
        "  tensor a11 a22 a33 a12 a13 a23 [closure]\n"
        "(symmetric, positive semi-definite, trace 1), turned into at most 24 families\n"
        "that reproduce a and the closure's fourth-order tensor, or one line per family\n"
        "  w n1 n2 n3\n"
        "(a weight and an axis). Each family is a composite of aligned inclusions; the\n"
        "composites are averaged at a common strain. The closures:\n";
    for (Closure c : {Closure::hybrid, Closure::orf, Closure::orw})
        text += std::string("  ") + closure_word(c) + std::string(8 - std::string(closure_word(c)).size(), ' ') +
                closure_source(c) + (c == default_closure ? " (default)" : "") + "\n";
    return text;
}

std::string families_header(int count)
{
    static const char* const columns[16] = {"w",         "n1",        "n2",        "n3",
                                            "strn[0]",   "strn[1]",   "strn[2]",   "strs[0]",
                                            "strs[1]",   "strs[2]",   "strn[3](eng.)", "strn[4](eng.)",
                                            "strn[5](eng.)", "strs[3](true)", "strs[4](true)", "strs[5](true)"};
    std::string header = "#1: time";
    int column = 2;
    for (int k = 1; k <= count; k++)
        for (const char* c : columns)
            header += "  #" + std::to_string(column++) + ": f" + std::to_string(k) + "." + c;
    return header + "\n";
}

void write_families_line(FILE* f, double time, const std::vector<OrientationFamily>& families,
                         const double* const* strn, const double* const* strs)
{
    std::vector<double> col(1 + 16 * families.size());
    col[0] = time;
    for (size_t k = 0; k < families.size(); k++) {
        double* c = &col[1 + 16 * k];
        c[0] = families[k].w;
        for (int i = 0; i < 3; i++) c[1 + i] = families[k].n[i];
        strain_stress_columns(strn[k], strs[k], c + 4);
    }
    write_line(f, col.data(), static_cast<int>(col.size()), "\n");
}
