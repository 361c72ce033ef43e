// halvorn [options] [prefix]: reads prefix.dat and computes the matrix alone
// ("off") or the matrix alone, the inclusions alone and the composite ("on").
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

namespace halvorn {

namespace {

const char about[] =
    "\n"
    "Mean-field homogenization of a two-phase composite, phases linearized by the\n"
    "affine method in the Laplace-Carson domain.\n"
    "\n"
    "Reads prefix.dat in the working directory (no argument: halvorn.dat).\n"
    "homogenization \"off\": writes prefix.res (the matrix alone).\n"
    "homogenization \"on\":  writes prefix_mtxonly.res, prefix_iclonly.res (each\n"
    "  phase alone), prefix_macro.res, prefix_inmtx.res, prefix_inicl.res (the\n"
    "  composite and its two phases), and diagnostic files under results/ at the\n"
    "  step of testtime.\n";

std::string set_variant(const char* name, CommandChoice*)
{
    return select_affine_variant(name) ? "" : not_taken(name, affine_variant_list);
}

const CommandOption variant_option = {"--affine-variant", "NAME",
                                      "how the composite concentrates its history (below)", set_variant};

void runhomogeneous(const MATPROP* prop, const char* suffix, const char* done)
{
    // The prefix has at most max_prefix characters: the name fits 256.
    const std::string outputfile = std::string(filenameprefix) + suffix;
    evpnohomog(prop, outputfile.c_str());
    std::printf("%s\n", done);
}

void runstudy(MATPROP* matrprop, MATPROP* inclprop)
{
    readinput(matrprop, inclprop);
    // The columns of a phase's result table, 23, and of the composite's, 19.
    const std::vector<OrientationFamily> families = start_study(matrprop, inclprop, 23, 19);
    if (homogenization_kind == Homogenization::off) {
        runhomogeneous(matrprop, ".res", "Resolution of the homogeneous problem successfully achieved");
    } else if (homogenization_kind == Homogenization::on) {
        runhomogeneous(matrprop, "_mtxonly.res", "Resolution of the matrix alone successfully achieved");
        runhomogeneous(inclprop, "_iclonly.res", "Resolution of the inclusions alone successfully achieved");
        if (!orientation_path.empty())
            evphomog_families(matrprop, inclprop, families, family_threads);
        else
            evphomog(matrprop, inclprop);
        std::printf("\nResolution of the heterogeneous problem successfully achieved\n");
    } else {
        fatal("FATAL ERROR: Bad choice of the homogenization parameter in the input file\n");
    }
}

}  // namespace

int run_program(int argc, char* argv[])
{
    affine_variant = AffineVariant::specified;
    const CommandLine line =
        mean_field_command_line("halvorn", about, variant_option, affine_variant_help + affine_variant_guide);
    return program_entry<MATPROP>(argc, argv, line, filenameprefix, sizeof filenameprefix, readinput, runstudy,
                                  freematprop);
}

}  // namespace halvorn

int main(int argc, char* argv[]) { return halvorn::run_program(argc, argv); }
