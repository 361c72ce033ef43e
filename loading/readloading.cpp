#include "loading/readloading.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "global.h"
#include "io/checks.h"
#include "tensor/tensor.h"

namespace {

bool streq(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool isoneof(const char* word, const char* a, const char* b, const char* c, const char* d = "")
{
    return streq(word, a) || streq(word, b) || streq(word, c) || (*d && streq(word, d));
}

// The words of the loading programme, each with the message of the first
// function that would otherwise meet it during the run.
void checkloadingwords(const InputFile& in)
{
    check_word(log_of(in), "history", history, {"monotonic", "cyclic", "relaxation", "creep"},
               "FATAL ERROR: Bad choice of loadin history in input file\n");
    check_word(log_of(in), "load", load, {"strain", "uniaxial_1", "biaxial1_2", "triaxial", "shear_12"},
               "Bad choice of load parameter in input file\n");
    if (streq(history, "creep") && streq(load, "biaxial1_2"))
        reject(log_of(in), "load", "'uniaxial_1', 'triaxial' or 'shear_12' under a creep history",
               "FATAL ERROR: Incompatible parameters: creep history with biaxial1_2\n");
    if (streq(history, "creep") && streq(load, "strain"))
        reject(log_of(in), "load", "'uniaxial_1', 'triaxial' or 'shear_12' under a creep history",
               "FATAL ERROR: Bad choice of loading parameter - Program exited in function resuniax in ombrel\n");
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

}  // namespace

void readorientation(InputFile& in, double* orient)
{
    skiplines(in, 3, "orient[0] of the inclusions");
    orient[0] = readreal(in, "orient[0] of the inclusions");
    orient[1] = nextreal(in, "orient[1] of the inclusions");
    orient[2] = nextreal(in, "orient[2] of the inclusions");
}

void readschemewords(InputFile& in, std::initializer_list<const char*> computestrs_words, const char* message)
{
    skiplines(in, 3, "homogenization");
    readword(in, homogenization, sizeof homogenization, "homogenization");
    nextword(in, homogmodel, sizeof homogmodel, "homogmodel");
    nextword(in, computestrs, sizeof computestrs, "computestrs");
    check_word(log_of(in), "computestrs", computestrs, computestrs_words, message);
}

void readloadingmode(InputFile& in)
{
    skiplines(in, 3, "history");
    readword(in, history, sizeof history, "history");
    nextword(in, load, sizeof load, "load");
    checkloadingwords(in);
    strnratio = nextreal(in, "strnratio");
    nbrcycles = nextreal(in, "nbrcycles");
}

void readloadingtimes(InputFile& in)
{
    skiplines(in, 3, "strnrate");
    strnrate = readreal(in, "strnrate");
    tf = nextreal(in, "tf");
    skiplines(in, 1, "the initial-value line");
}

bool readinitialvalue(InputFile& in, double nu)
{
    for (int i = 0; i < 6; i++) initstrn[i] = initstrs[i] = 0;
    if (!hasinitialvalue()) return skipline(in);
    setinitialvalue(readreal(in, "the initial value"), nu);
    return true;
}

void warnrelaxationcomposite()
{
    if (streq(homogenization, "on") && streq(history, "relaxation"))
        std::printf("WARNING - Results in relaxation with heterogeneous materials are not validated\n");
}

void readmacroop(InputFile& in)
{
    readword(in, macroop, sizeof macroop, "macroop");
    check_word(log_of(in), "macroop", macroop, {"alliso", "Piso", "Eshiso"},
               "FATAL ERROR: macroop in input file must be 'alliso' or 'Piso' or 'Eshiso'\n");
    if (streq(macroop, "alliso") && (streq(homogmodel, "Voigt") || streq(homogmodel, "Reuss"))) {
        std::printf("WARNING: Incompatible choice of parameters macroop and homogmodel\nWith Voigt or Reuss, macroop "
                    "is AUTOMATICALLY set to Eshiso so that all the computations are made with the anisotropic "
                    "tangent operators\n");
        std::strcpy(macroop, "Eshiso");
    }
}

// A time-step count below 1 would run the loading backwards for ever.
void readstepsandscheme(InputFile& in)
{
    testtime = nextreal(in, "testtime");
    nbrtimesteps = nextint(in, "nbrtimesteps");
    checkrange(in, "nbrtimesteps", nbrtimesteps, 1, std::numeric_limits<int>::max());
    nextword(in, finddstrn1numsch, sizeof finddstrn1numsch, "finddstrn1numsch");
    check_word(log_of(in), "finddstrn1numsch", finddstrn1numsch, {"NR", "FP"},
               "FATAL ERROR: in input file, numerical scheme to find the correct strain increments must be 'NR' "
               "(Newton-Raphson) or 'FP' (Fix-point\n");
}
