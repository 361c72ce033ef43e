// Input files of both programs for the full-field study tests: a polymer
// matrix (halvorn: EVP or VEVP; drevik: with or without Prony terms), and
// no inclusions, glass-like elastic ones or ones identical to the matrix,
// under the loading of a case. Free lines hold "~"; after the initial-value
// line two free lines and an empty one suit every history.
#pragma once

#include <sstream>
#include <string>

namespace study_inputs
{

struct Loading {
    const char* history;
    const char* load;
    const char* initial;  // the initial-value line (relaxation strain, creep stress) or "-"
    double strnrate;
    double tf;
    int steps;          // monotonic and cyclic only
    double cycles = 1;  // cyclic only
};

enum class Inclusions { none, glass, like_matrix };

// The loading block, laid out alike in both files: history, load, strnratio
// 2, nbrcycles, the rate, tf and the initial-value line, then two free lines
// and an empty one.
inline std::string loading_block(const Loading& l)
{
    std::ostringstream in;
    in << l.history << "\n"
       << l.load << "\n2\n"
       << l.cycles << "\n~\n~\n"
       << l.strnrate << "\n"
       << l.tf << "\n"
       << l.initial << "\n~\n~\n\n";
    return in.str();
}

// halvorn: a polymer matrix (EVP, or VEVP with one shear and one bulk term).
inline std::string halvorn(const Loading& l, Inclusions incl, bool vevp_matrix)
{
    const std::string matrix_law =
        std::string(vevp_matrix ? "VEVP" : "EVP") + "\n3000\n0.35\n30\n1\n300\n1\n1\n1e-2\n2\n0";
    const std::string matrix_spectra =
        vevp_matrix ? "1\n700\n400\n5\n1\n2000\n1333.3333\n20" : "0\n1111.1111\n0\n3333.3333";
    std::ostringstream in;
    const bool same = incl == Inclusions::like_matrix;
    in << "~\n~\n~\n~\n~\n~\n" << matrix_law << "\n~\n" << matrix_spectra << "\n~\n~\n";
    if (same)
        in << (vevp_matrix ? "VEVP" : "EVP") << "\n3000\n0.35\n30\n0.3\n1\n1\n300\n1\n1\n1e-2\n2\n0\n~\n"
           << matrix_spectra << "\n";
    else
        in << "EVP\n70000\n0.22\n1e12\n"
           << (incl == Inclusions::none ? "0" : "0.3")
           << "\n1\n1\n0\n1\n1\n1e-2\n2\n0\n~\n0\n28688.525\n0\n41666.667\n";
    in << "~\n~\n0\n0\n0\n~\n~\non\nMori-Tanaka\nfromlocalstrs\n~\n~\n"
       << loading_block(l) << "Piso\n0\n0\n12\n-1\n"
       << l.steps << "\nNR\n";
    return in.str();
}

// drevik: a polymer matrix (one shear and one bulk Prony term when
// viscoelastic).
inline std::string drevik(const Loading& l, Inclusions incl, bool viscoelastic_matrix)
{
    const std::string matrix_law = "3000\n0.35\n30\n1\n500\n0\n1\n1\n1e2\n3\n0";
    const std::string matrix_spectra = viscoelastic_matrix ? "1\n400\n5\n1\n1000\n20" : "0\n0";
    std::ostringstream in;
    in << "~\n~\n~\n~\n~\n~\n" << matrix_law << "\n~\n" << matrix_spectra << "\n~\n~\n";
    if (incl == Inclusions::like_matrix)
        in << "3000\n0.35\n30\n0.3\n1\n1\n500\n0\n1\n1\n1e2\n3\n0\n~\n" << matrix_spectra << "\n";
    else
        in << "72000\n0.22\n1e6\n"
           << (incl == Inclusions::none ? "0" : "0.3") << "\n1\n1\n0\n0\n1\n1\n1e-3\n1\n0\n~\n0\n0\n";
    in << "~\n~\n0\n0\n0\n~\n~\non\nMori-Tanaka\nfromlocal\n1\n1\n~\n~\n"
       << loading_block(l) << "1\nEshiso\n-1\n"
       << l.steps << "\nFP\n";
    return in.str();
}

}  // namespace study_inputs
