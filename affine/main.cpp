// halvorn [prefix]: reads prefix.dat and computes the matrix alone ("off") or
// the matrix alone, the inclusions alone and the composite ("on").
#include <cstdio>
#include <cstring>

#include "global.h"
#include "homog.h"
#include "readinput.h"
#include "tensor/fatal.h"

namespace {

// The longest suffix, "_mtxonly.res", and the terminating character must fit
// in the 256-character names.
constexpr size_t max_prefix = 243;

// None: the program's name; exactly one: the argument; more: the empty prefix.
void setprefix(int argc, char* argv[])
{
    const char* prefix = argc < 2 ? "halvorn" : argc == 2 ? argv[1] : "";
    const size_t length = std::strlen(prefix);
    if (length > max_prefix)
        fatal("FATAL ERROR: the file prefix has %zu characters, at most %zu are allowed\n", length, max_prefix);
    std::memcpy(filenameprefix, prefix, length + 1);
}

void runhomogeneous(const MATPROP* prop, const char* suffix, const char* done)
{
    char outputfile[256];
    std::snprintf(outputfile, sizeof outputfile, "%s%s", filenameprefix, suffix);
    evpnohomog(prop, outputfile);
    std::printf("%s\n", done);
}

void runstudy(MATPROP* matrprop, MATPROP* inclprop)
{
    readinput(matrprop, inclprop);
    if (std::strcmp(homogenization, "off") == 0) {
        runhomogeneous(matrprop, ".res", "Resolution of the homogeneous problem successfully achieved");
    } else if (std::strcmp(homogenization, "on") == 0) {
        runhomogeneous(matrprop, "_mtxonly.res", "Resolution of the matrix alone successfully achieved");
        runhomogeneous(inclprop, "_iclonly.res", "Resolution of the inclusions alone successfully achieved");
        evphomog(matrprop, inclprop);
        std::printf("\nResolution of the heterogeneous problem successfully achieved\n");
    } else {
        fatal("FATAL ERROR: Bad choice of the homogenization parameter in the input file\n");
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    setprefix(argc, argv);
    MATPROP matrprop = {};
    MATPROP inclprop = {};
    // A fatal stop may unwind instead of ending the process (the fuzzing
    // build): the records' arrays are released on that way out as well.
    try {
        runstudy(&matrprop, &inclprop);
    } catch (...) {
        freematprop(&matrprop);
        freematprop(&inclprop);
        throw;
    }
    freematprop(&matrprop);
    freematprop(&inclprop);
    return 0;
}
