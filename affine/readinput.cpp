// The positional input file of halvorn, read with the primitives of
// io/input.h. Every value but the first of a block is preceded by one skip,
// which ends the previous value's line, so anything after a value on its line
// is a comment.
#include "readinput.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "global.h"
#include "io/checks.h"
#include "io/input.h"
#include "tensor/fatal.h"
#include "tensor/tensor.h"

namespace {

bool streq(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// One free line, then the shear and the bulk spectra.
void readspectra(InputFile& in, MATPROP* prop, const char* phase)
{
    skiplines(in, 1, named("nbrGi", phase).c_str());
    readspectrum(in, phase, {"nbrGi", "Gi", "gi"}, true, &prop->nbrGi, &prop->Gi, &prop->gi);
    readspectrum(in, phase, {"nbrKj", "Kj", "skj"}, true, &prop->nbrKj, &prop->Kj, &prop->skj);
}

void readhardening(InputFile& in, MATPROP* prop, const char* phase)
{
    prop->hardmodel = nextint(in, named("hardmodel", phase).c_str());
    prop->hardmodulus = nextreal(in, named("hardmodulus", phase).c_str());
    prop->hardexp = nextreal(in, named("hardexp", phase).c_str());
}

void readviscosity(InputFile& in, MATPROP* prop, const char* phase)
{
    prop->viscmodel = nextint(in, named("viscmodel", phase).c_str());
    prop->visccoef = nextreal(in, named("visccoef", phase).c_str());
    prop->viscexp1 = nextreal(in, named("viscexp1", phase).c_str());
    prop->viscexp2 = nextreal(in, named("viscexp2", phase).c_str());
}

void readelasticity(InputFile& in, MATPROP* prop, const char* phase)
{
    prop->young = nextreal(in, named("young", phase).c_str());
    prop->nu = nextreal(in, named("nu", phase).c_str());
    prop->yldstrs = nextreal(in, named("yldstrs", phase).c_str());
}

void readmatrix(InputFile& in, MATPROP* matr)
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
void readinclusions(InputFile& in, MATPROP* incl)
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

void readorientation(InputFile& in, MATPROP* incl)
{
    skiplines(in, 3, "orient[0] of the inclusions");
    incl->orient[0] = readreal(in, "orient[0] of the inclusions");
    incl->orient[1] = nextreal(in, "orient[1] of the inclusions");
    incl->orient[2] = nextreal(in, "orient[2] of the inclusions");
}

void readscheme(InputFile& in)
{
    skiplines(in, 3, "homogenization");
    readword(in, homogenization, sizeof homogenization, "homogenization");
    nextword(in, homogmodel, sizeof homogmodel, "homogmodel");
    nextword(in, computestrs, sizeof computestrs, "computestrs");
    check_word(log_of(in), "computestrs", computestrs, {"fromlocalstrs"},
               "FATAL ERROR in function readinput of file ombrel\nComputing the macroscopic stress must be "
               "'fromlocalstrs'; option 'fromconvol' has been removed\n");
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

void readloading(InputFile& in)
{
    skiplines(in, 3, "history");
    readword(in, history, sizeof history, "history");
    nextword(in, load, sizeof load, "load");
    checkloadingwords(in);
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
bool readinitialvalue(InputFile& in, double nu)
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

// The collocation spacing divides by nbrcolloc - 1, and a time-step count
// below 1 would run the loading backwards for ever.
void readnumerics(InputFile& in)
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
    check_word(log_of(in), "finddstrn1numsch", finddstrn1numsch, {"NR", "FP"},
               "FATAL ERROR: in input file, numerical scheme to find the correct strain increments must be 'NR' "
               "(Newton-Raphson) or 'FP' (Fix-point\n");
}

bool skipbeforenumerics(InputFile& in)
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

// The ranges in which a phase can be computed; each stop comes before any
// computation, with the message the computation would otherwise give.
static void checkphase(const InputLog& log, const MATPROP* p, const char* phase)
{
    check_interval(log, named("young", phase), p->young, positive, "positive", nullptr);
    if (p->nu == 0.5) reject(log, named("nu", phase), "between -1 and 0.5, both excluded", "nu = 0.5, Impossible to compute lambda\n");
    check_interval(log, named("nu", phase), p->nu, {-1, 0.5, true, true}, "between -1 and 0.5, both excluded",
                   nullptr);
    // Every return mapping scales its residual by the yield stress.
    check_interval(log, named("yldstrs", phase), p->yldstrs, positive, "positive", nullptr);
    if (p->hardmodel < 1 || p->hardmodel > 3)
        reject(log, named("hardmodel", phase), "1, 2 or 3", "parameter chhard invalid in function compute_R\n");
    if (!(p->hardexp > 0)) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "Invalid parameter(s) for the hardening law in function compute_R:\np: %g, hardmod: %g, "
                      "hardesp: %g\n",
                      0.0, p->hardmodulus, p->hardexp);
        reject(log, named("hardexp", phase), "positive", message);
    }
    const bool vevp = streq(p->behavior, "VEVP");
    if (p->viscmodel < (vevp ? 1 : 0) || p->viscmodel > 4)
        reject(log, named("viscmodel", phase), vevp ? "1, 2, 3 or 4 for a VEVP phase" : "0, 1, 2, 3 or 4",
               "parameter choice_viscoplastic invalid in function computevisc in ombrel\n");
    if (p->viscmodel == 2 || p->viscmodel == 3) {
        const char* message = p->viscmodel == 2
                                  ? "Invalid value of the creep coefficient (must be > 0) or creep exponent1 (must be "
                                    "> 0) in the 3 parameters creep function\n"
                                  : "Invalid value of the creep coefficient (must be > 0) or creep exponent1 (must be "
                                    "> 0) in the 2 parameters creep function\n";
        check_interval(log, named("visccoef", phase), p->visccoef, positive, "positive", message);
        check_interval(log, named("viscexp1", phase), p->viscexp1, positive, "positive", message);
    }
    for (int i = 0; i < p->nbrGi; i++)
        check_interval(log, named("gi", i, phase), p->gi[i], positive, "positive", nullptr);
    for (int j = 0; j < p->nbrKj; j++)
        check_interval(log, named("skj", j, phase), p->skj[j], positive, "positive", nullptr);
}

// What a composite run needs of the inclusions and the scheme.
static void checkcomposite(const InputLog& log, const MATPROP* incl)
{
    check_word(log, "homogmodel", homogmodel, {"Mori-Tanaka", "Voigt", "Reuss", "three_phases", "interp"},
               "FATAL ERROR: In compute_strain_concentr in file ombrel - Bad choice of homogenization model in "
               "input file\n");
    check_interval(log, "v of the inclusions", incl->v, {0, 1, false, true}, "at least 0 and below 1", nullptr);
    check_interval(log, "ar of the inclusions", incl->ar, positive, "positive", nullptr);
    if (!(incl->orient[1] >= 0 && incl->orient[1] <= 180)) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "FATAL ERROR: function rotatetens2 received invalid Euler angles \n Execution aborted because "
                      "theta=%g.  It should be included in the range [0 180]\n",
                      incl->orient[1]);
        reject(log, "orient[1] of the inclusions", "between 0 and 180", message);
    }
    if (streq(homogmodel, "three_phases")) {
        if (std::fabs(incl->ar - 1) > 1e-6)
            reject(log, "ar of the inclusions", "1 (spheres) with three_phases",
                   "Incompatible choice of homogenization model with aspect ration of inclusions\nthree_phases "
                   "homog. model must be a composite reinforced with spheres\n");
        if (incl->v == 0)
            reject(log, "v of the inclusions", "above 0 with three_phases",
                   "FATAL ERROR: three_phases homog. model needs a nonzero volume fraction of inclusions in "
                   "compute_strain_concentr in ombrel\n");
    }
}

static void checkstudy(const InputLog& log, const MATPROP* matr, const MATPROP* incl)
{
    check_word(log, "homogenization", homogenization, {"on", "off"},
               "FATAL ERROR: Bad choice of the homogenization parameter in the input file\n");
    checkphase(log, matr, "matrix");
    if (!streq(homogenization, "on")) return;
    checkphase(log, incl, "inclusions");
    checkcomposite(log, incl);
}

void readinput(MATPROP* matr, MATPROP* incl) { readinput(matr, incl, nullptr); }

void readinput(MATPROP* matr, MATPROP* incl, std::vector<InputField>* fields)
{
    *matr = MATPROP{};
    *incl = MATPROP{};
    const std::string filename = std::string(filenameprefix) + ".dat";
    const std::unique_ptr<FILE, int (*)(FILE*)> file(open_input_file(filename.c_str()), std::fclose);
    std::vector<InputField> log;
    InputFile in = {file.get(), filename.c_str()};
    in.fields = fields ? fields : &log;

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
    checkstudy(log_of(in), matr, incl);
    max_nbrGi = matr->nbrGi > incl->nbrGi ? matr->nbrGi : incl->nbrGi;
    max_nbrKj = matr->nbrKj > incl->nbrKj ? matr->nbrKj : incl->nbrKj;
    if (streq(homogenization, "on")) {
        warnelasticmismatch(matr, "matrix");
        warnelasticmismatch(incl, "inclusion");
    }
}
