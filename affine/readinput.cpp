// The positional input file of halvorn. Two primitives read it: a value (white
// space passed over, then one token) and a line skip (up to and including the
// next line end). Every value but the first of a block is preceded by one skip,
// which ends the previous value's line, so anything after a value on its line
// is a comment. Unreadable input stops the run with one line naming the file
// and the value that was due.
#include "readinput.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "global.h"
#include "tensor/fatal.h"
#include "tensor/tensor.h"

namespace {

struct InputFile {
    FILE* file;
    const char* name;
};

// Long tokens are cut in messages: the line must stay readable.
constexpr int shown_token = 40;

bool streq(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

[[noreturn]] void endoffile(const InputFile& in, const char* what)
{
    fatal("FATAL ERROR: the input file %s ends before %s\n", in.name, what);
}

// False when the file ends before a line end.
bool skipline(const InputFile& in)
{
    int c;
    while ((c = std::getc(in.file)) != EOF)
        if (c == '\n') return true;
    return false;
}

void skiplines(const InputFile& in, int n, const char* what)
{
    for (int i = 0; i < n; i++)
        if (!skipline(in)) endoffile(in, what);
}

std::string readtoken(const InputFile& in, const char* what)
{
    int c;
    do
        c = std::getc(in.file);
    while (c != EOF && std::isspace(c));
    if (c == EOF) endoffile(in, what);
    std::string token;
    do {
        token += static_cast<char>(c);
        c = std::getc(in.file);
    } while (c != EOF && !std::isspace(c));
    // The white character ends the token and belongs to what follows (a line end
    // is the next skip's to consume).
    if (c != EOF) std::ungetc(c, in.file);
    return token;
}

[[noreturn]] void badtoken(const InputFile& in, const char* what, const char* expected, const std::string& token)
{
    fatal("FATAL ERROR: in the input file %s, %s must be %s, found '%.*s'\n", in.name, what, expected, shown_token,
          token.c_str());
}

void readword(const InputFile& in, char* word, size_t size, const char* what)
{
    const std::string token = readtoken(in, what);
    if (token.find('\0') != std::string::npos) badtoken(in, what, "a word of text", token);
    if (token.size() >= size)
        fatal("FATAL ERROR: in the input file %s, %s must have at most %zu characters, found '%.*s...'\n", in.name,
              what, size - 1, shown_token, token.c_str());
    std::memcpy(word, token.c_str(), token.size() + 1);
}

double readreal(const InputFile& in, const char* what)
{
    const std::string token = readtoken(in, what);
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    if (end != token.c_str() + token.size()) badtoken(in, what, "a real number", token);
    return value;
}

long readlong(const InputFile& in, const char* what, int base, const char* expected)
{
    const std::string token = readtoken(in, what);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(token.c_str(), &end, base);
    if (end != token.c_str() + token.size() || errno == ERANGE || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        badtoken(in, what, expected, token);
    return value;
}

int readint(const InputFile& in, const char* what)
{
    return static_cast<int>(readlong(in, what, 10, "a decimal integer"));
}

void checkrange(const InputFile& in, const char* what, long value, long lowest, long highest)
{
    if (value < lowest || value > highest)
        fatal("FATAL ERROR: in the input file %s, %s must be between %ld and %ld, found %ld\n", in.name, what,
              lowest, highest, value);
}

// nbrGi and nbrKj take a base prefix: "0x" hexadecimal, a leading 0 octal.
int readcount(const InputFile& in, const char* what)
{
    const long n = readlong(in, what, 0, "an integer");
    checkrange(in, what, n, 0, max_input_count);
    return static_cast<int>(n);
}

// The value on the next line.
double nextreal(const InputFile& in, const char* what)
{
    skiplines(in, 1, what);
    return readreal(in, what);
}

int nextint(const InputFile& in, const char* what)
{
    skiplines(in, 1, what);
    return readint(in, what);
}

void nextword(const InputFile& in, char* word, size_t size, const char* what)
{
    skiplines(in, 1, what);
    readword(in, word, size, what);
}

// "young of the matrix", "Gi[2] of the inclusions".
std::string named(const char* field, const char* phase) { return std::string(field) + " of the " + phase; }

std::string named(const char* field, int index, const char* phase)
{
    return std::string(field) + "[" + std::to_string(index) + "] of the " + phase;
}

double* allocreals(int n) { return static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double))); }

// One spectrum: the count (on the next line), count+1 moduli, count times.
// The arrays go into the record before anything else is read, so the record
// owns them whatever happens next.
void readspectrum(const InputFile& in, const char* phase, const char* countname, const char* modname,
                  const char* timename, int* count, double** moduli, double** times)
{
    skiplines(in, 1, named(countname, phase).c_str());
    *count = readcount(in, named(countname, phase).c_str());
    *moduli = allocreals(*count + 1);
    *times = allocreals(*count);
    for (int i = 0; i <= *count; i++) (*moduli)[i] = nextreal(in, named(modname, i, phase).c_str());
    for (int i = 0; i < *count; i++) (*times)[i] = nextreal(in, named(timename, i, phase).c_str());
}

// One free line, then the shear and the bulk spectra.
void readspectra(const InputFile& in, MATPROP* prop, const char* phase)
{
    skiplines(in, 1, named("nbrGi", phase).c_str());
    readspectrum(in, phase, "nbrGi", "Gi", "gi", &prop->nbrGi, &prop->Gi, &prop->gi);
    readspectrum(in, phase, "nbrKj", "Kj", "skj", &prop->nbrKj, &prop->Kj, &prop->skj);
}

void readhardening(const InputFile& in, MATPROP* prop, const char* phase)
{
    prop->hardmodel = nextint(in, named("hardmodel", phase).c_str());
    prop->hardmodulus = nextreal(in, named("hardmodulus", phase).c_str());
    prop->hardexp = nextreal(in, named("hardexp", phase).c_str());
}

void readviscosity(const InputFile& in, MATPROP* prop, const char* phase)
{
    prop->viscmodel = nextint(in, named("viscmodel", phase).c_str());
    prop->visccoef = nextreal(in, named("visccoef", phase).c_str());
    prop->viscexp1 = nextreal(in, named("viscexp1", phase).c_str());
    prop->viscexp2 = nextreal(in, named("viscexp2", phase).c_str());
}

void readelasticity(const InputFile& in, MATPROP* prop, const char* phase)
{
    prop->young = nextreal(in, named("young", phase).c_str());
    prop->nu = nextreal(in, named("nu", phase).c_str());
    prop->yldstrs = nextreal(in, named("yldstrs", phase).c_str());
}

void readmatrix(const InputFile& in, MATPROP* matr)
{
    const char* phase = "matrix";
    skiplines(in, 6, named("behavior", phase).c_str());
    readword(in, matr->behavior, sizeof matr->behavior, named("behavior", phase).c_str());
    readelasticity(in, matr, phase);
    readhardening(in, matr, phase);
    readviscosity(in, matr, phase);
    readspectra(in, matr, phase);
}

// The inclusions give v and ar right after yldstrs.
void readinclusions(const InputFile& in, MATPROP* incl)
{
    const char* phase = "inclusions";
    skiplines(in, 3, named("behavior", phase).c_str());
    readword(in, incl->behavior, sizeof incl->behavior, named("behavior", phase).c_str());
    readelasticity(in, incl, phase);
    incl->v = nextreal(in, named("v", phase).c_str());
    incl->ar = nextreal(in, named("ar", phase).c_str());
    readhardening(in, incl, phase);
    readviscosity(in, incl, phase);
    readspectra(in, incl, phase);
}

void readorientation(const InputFile& in, MATPROP* incl)
{
    skiplines(in, 3, "orient[0] of the inclusions");
    incl->orient[0] = readreal(in, "orient[0] of the inclusions");
    incl->orient[1] = nextreal(in, "orient[1] of the inclusions");
    incl->orient[2] = nextreal(in, "orient[2] of the inclusions");
}

void readscheme(const InputFile& in)
{
    skiplines(in, 3, "homogenization");
    readword(in, homogenization, sizeof homogenization, "homogenization");
    nextword(in, homogmodel, sizeof homogmodel, "homogmodel");
    nextword(in, computestrs, sizeof computestrs, "computestrs");
    if (!streq(computestrs, "fromlocalstrs"))
        fatal("FATAL ERROR in function readinput of file ombrel\nComputing the macroscopic stress must be "
              "'fromlocalstrs'; option 'fromconvol' has been removed\n");
}

void readloading(const InputFile& in)
{
    skiplines(in, 3, "history");
    readword(in, history, sizeof history, "history");
    nextword(in, load, sizeof load, "load");
    strnratio = nextreal(in, "strnratio");
    nbrcycles = nextreal(in, "nbrcycles");
    skiplines(in, 3, "strnrate");
    strnrate = readreal(in, "strnrate");
    tf = nextreal(in, "tf");
    skiplines(in, 1, "the initial-value line");
}

bool isoneof(const char* word, const char* a, const char* b, const char* c, const char* d = "")
{
    return streq(word, a) || streq(word, b) || streq(word, c) || (*d && streq(word, d));
}

// The seven (history, load) pairs whose initial-value line holds a number.
bool hasinitialvalue()
{
    if (streq(history, "relaxation")) return isoneof(load, "strain", "uniaxial_1", "biaxial1_2", "shear_12");
    if (streq(history, "creep")) return isoneof(load, "uniaxial_1", "triaxial", "shear_12");
    return false;
}

// Shear inputs are tensor components, stored with the factor root2. The
// pure-strain relaxation uses a fixed contraction 0.45, not nu.
void setinitialvalue(double value, double nu)
{
    const double e = value;
    const double s = value;
    if (streq(history, "relaxation")) {
        if (streq(load, "strain")) {
            initstrn[0] = e;
            initstrn[1] = initstrn[2] = -0.45 * e;
        } else if (streq(load, "uniaxial_1")) {
            initstrn[0] = e;
            initstrn[1] = initstrn[2] = -nu * e;
        } else if (streq(load, "biaxial1_2")) {
            initstrn[0] = e;
            initstrn[1] = e / strnratio;
            initstrn[2] = -nu * e;
        } else {
            initstrn[3] = root2 * e;
        }
    } else {
        if (streq(load, "uniaxial_1")) {
            initstrs[0] = s;
        } else if (streq(load, "triaxial")) {
            initstrs[0] = initstrs[1] = initstrs[2] = s;
        } else {
            initstrs[3] = root2 * s;
        }
    }
}

// False when the file ends on the skipped initial-value line itself: that file
// ends right after the line, as one ending in the skips that follow it.
bool readinitialvalue(const InputFile& in, double nu)
{
    for (int i = 0; i < 6; i++) initstrn[i] = initstrs[i] = 0;
    if (!hasinitialvalue()) return skipline(in);
    setinitialvalue(readreal(in, "the initial value"), nu);
    return true;
}

void setmatrixgeometry(MATPROP* matr, const MATPROP* incl)
{
    matr->v = 1 - incl->v;
    matr->ar = 0;
    matr->orient[0] = matr->orient[1] = matr->orient[2] = 0;
}

void checkloading()
{
    if (streq(history, "creep") && streq(load, "biaxial1_2"))
        fatal("FATAL ERROR: Incompatible parameters: creep history with biaxial1_2\n");
    if (streq(homogenization, "on") && streq(history, "relaxation"))
        std::printf("WARNING - Results in relaxation with heterogeneous materials are not validated\n");
}

void setnumericaldefaults()
{
    std::strcpy(macroop, "Eshiso");
    s0 = 100000;
    sM = 1e10;
    nbrcolloc = 20;
    testtime = 0;
    nbrtimesteps = 100;
    std::strcpy(finddstrn1numsch, "FP");
}

void readmacroop(const InputFile& in)
{
    readword(in, macroop, sizeof macroop, "macroop");
    if (!isoneof(macroop, "Eshiso", "Piso", "alliso"))
        fatal("FATAL ERROR: macroop in input file must be 'alliso' or 'Piso' or 'Eshiso'\n");
    if (streq(macroop, "alliso") && (streq(homogmodel, "Voigt") || streq(homogmodel, "Reuss"))) {
        std::printf("WARNING: Incompatible choice of parameters macroop and homogmodel\nWith Voigt or Reuss, macroop "
                    "is AUTOMATICALLY set to Eshiso so that all the computations are made with the anisotropic "
                    "tangent operators\n");
        std::strcpy(macroop, "Eshiso");
    }
}

// The collocation spacing divides by nbrcolloc - 1, and a time-step count
// below 1 would run the loading backwards for ever.
void readnumerics(const InputFile& in)
{
    readmacroop(in);
    s0 = nextreal(in, "s0");
    sM = nextreal(in, "sM");
    nbrcolloc = nextint(in, "nbrcolloc");
    checkrange(in, "nbrcolloc", nbrcolloc, 2, max_input_count);
    testtime = nextreal(in, "testtime");
    nbrtimesteps = nextint(in, "nbrtimesteps");
    checkrange(in, "nbrtimesteps", nbrtimesteps, 1, std::numeric_limits<int>::max());
    nextword(in, finddstrn1numsch, sizeof finddstrn1numsch, "finddstrn1numsch");
    if (!streq(finddstrn1numsch, "NR") && !streq(finddstrn1numsch, "FP"))
        fatal("FATAL ERROR: in input file, numerical scheme to find the correct strain increments must be 'NR' "
              "(Newton-Raphson) or 'FP' (Fix-point\n");
}

bool skipbeforenumerics(const InputFile& in)
{
    for (int i = 0; i < 3; i++)
        if (!skipline(in)) return false;
    return true;
}

}  // namespace

void freematprop(MATPROP* prop)
{
    std::free(prop->Gi);
    std::free(prop->gi);
    std::free(prop->Kj);
    std::free(prop->skj);
    prop->Gi = prop->gi = prop->Kj = prop->skj = nullptr;
}

// A phase that is not "VEVP" enters the composite's linearization box through
// young and nu but its t = 0+ limit values through its Prony data: say so when
// the two instantaneous moduli disagree.
static void warnelasticmismatch(const MATPROP* prop, const char* phase)
{
    if (streq(prop->behavior, "VEVP")) return;
    const double G = prop->young / (2 * (1 + prop->nu)), K = prop->young / (3 * (1 - 2 * prop->nu));
    double G0 = 0, K0 = 0;
    for (int i = 0; i <= prop->nbrGi; i++) G0 += prop->Gi[i];
    for (int j = 0; j <= prop->nbrKj; j++) K0 += prop->Kj[j];
    if (std::fabs(G0 - G) > 1e-6 * std::fabs(G) || std::fabs(K0 - K) > 1e-6 * std::fabs(K))
        std::printf("WARNING: the %s phase is computed with young and nu (G = %g, K = %g) but its limit values "
                    "with its relaxation spectra (G(0) = %g, K(0) = %g)\n",
                    phase, G, K, G0, K0);
}

void readinput(MATPROP* matr, MATPROP* incl)
{
    *matr = MATPROP{};
    *incl = MATPROP{};
    const std::string filename = std::string(filenameprefix) + ".dat";
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(filename.c_str(), "r"), std::fclose);
    if (!file) fatal("\n The file %s cannot be opened, check that the file currently exists. \n", filename.c_str());
    const InputFile in = {file.get(), filename.c_str()};

    readmatrix(in, matr);
    readinclusions(in, incl);
    readorientation(in, incl);
    readscheme(in);
    readloading(in);
    const bool more = readinitialvalue(in, matr->nu);
    setmatrixgeometry(matr, incl);
    checkloading();
    // A file may end here: the numerical section then takes its defaults.
    if (more && skipbeforenumerics(in))
        readnumerics(in);
    else
        setnumericaldefaults();
    max_nbrGi = matr->nbrGi > incl->nbrGi ? matr->nbrGi : incl->nbrGi;
    max_nbrKj = matr->nbrKj > incl->nbrKj ? matr->nbrKj : incl->nbrKj;
    if (streq(homogenization, "on")) {
        warnelasticmismatch(matr, "matrix");
        warnelasticmismatch(incl, "inclusion");
    }
}
