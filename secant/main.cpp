// drevik [options] [prefix]: reads prefix.dat and computes the matrix alone
// ("off") or the matrix alone, the inclusions alone and the composite ("on").
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <ctime>

#include "global.h"
#include "homog.h"
#include "io/entry.h"
#include "io/progress.h"
#include "io/orientation_file.h"
#include "io/result_file.h"
#include "loading/loading.h"
#include "loading/study_start.h"
#include "readinput.h"
#include "tensor/fatal.h"
#include "variant.h"

namespace drevik {

namespace {

const char about[] =
    "\n"
    "Mean-field homogenization of a two-phase composite, phases linearized by the\n"
    "incremental-secant method from residual states.\n"
    "\n"
    "Reads prefix.dat in the working directory (no argument: drevik.dat).\n"
    "homogenization \"off\": writes prefix.res (the matrix alone) and the processor\n"
    "  time it took.\n"
    "homogenization \"on\":  writes prefix_mtxonly.res, prefix_iclonly.res (each\n"
    "  phase alone), then prefix_macro.res, prefix_inmtx.res, prefix_inicl.res\n"
    "  (the composite and its two phases) and the processor time of the composite.\n";

std::string set_variant(const char* name, CommandChoice*)
{
    return select_secant_variant(name) ? "" : not_taken(name, secant_variant_list);
}

const CommandOption variant_option = {"--secant-variant", "NAME",
                                      "the scheme of the composite (below; the input file is\nthe same for all)",
                                      set_variant};

// Seconds of processor time between two readings of the process clock.
double cpu_seconds(std::clock_t start, std::clock_t end)
{
    const double microseconds = static_cast<double>(end - start) * (1000000.0 / CLOCKS_PER_SEC);
    return microseconds / 1000000;
}

void runhomogeneous(const MATPROP* prop, const char* suffix)
{
    // The prefix has at most max_prefix characters: the name fits 256.
    const std::string outputfile = std::string(filenameprefix) + suffix;
    nohomog(prop, outputfile.c_str());
}

void runstudy(MATPROP* matrprop, MATPROP* inclprop)
{
    readinput(matrprop, inclprop);
    // The columns of a phase's result table, 36, and of the composite's, 29.
    const std::vector<OrientationFamily> families = start_study(matrprop, inclprop, 36, 29);
    if (homogenization_kind == Homogenization::off) {
        const std::clock_t start = std::clock();
        runhomogeneous(matrprop, ".res");
        const std::clock_t end = std::clock();
        std::printf("Resolution of the homogeneous problem successfully achieved, CPU time used : %g s\n",
                    cpu_seconds(start, end));
    } else if (homogenization_kind == Homogenization::on) {
        runhomogeneous(matrprop, "_mtxonly.res");
        std::printf("Resolution of the matrix alone successfully achieved\n");
        runhomogeneous(inclprop, "_iclonly.res");
        std::printf("Resolution of the inclusions alone successfully achieved\n");
        const std::clock_t start = std::clock();
        if (!orientation_path.empty())
            homog_families(matrprop, inclprop, families, family_threads);
        else
            homog(matrprop, inclprop);
        const std::clock_t end = std::clock();
        std::printf("\nResolution of the heterogeneous problem successfully achieved, CPU time used : %g s\n",
                    cpu_seconds(start, end));
    } else {
        fatal("FATAL ERROR: Bad choice of the homogenization parameter in the input file\n");
    }
}

}  // namespace

int run_program(int argc, char* argv[])
{
    secant_variant = SecantVariant::standard;
    const CommandLine line =
        mean_field_command_line("drevik", about, variant_option, secant_variant_names + secant_variant_guide);
    return program_entry<MATPROP>(argc, argv, line, filenameprefix, sizeof filenameprefix, readinput, runstudy,
                                  freematprop);
}

}  // namespace drevik

int main(int argc, char* argv[]) { return drevik::run_program(argc, argv); }
