#include "loading/study_start.h"

#include "global.h"
#include "io/command_line.h"
#include "io/orientation_file.h"
#include "io/progress.h"
#include "io/result_file.h"
#include "loading/loading.h"
#include "variant.h"

namespace MFH_PROGRAM {

std::vector<OrientationFamily> start_study(const MATPROP* matrprop, const MATPROP* inclprop, int phase_columns,
                                           int composite_columns)
{
    const bool composite = homogenization_kind == Homogenization::on;
    // The variants are the composite's: a run of the matrix alone keeps the fixed steps.
    const MATPROP* phases[] = {matrprop, inclprop};
    resolve_relaxation_spectra(composite && resolves_relaxation_spectra() ? shortest_relaxation_time(phases, 2) : 0);
    const bool distribution = !orientation_path.empty();
    std::vector<OrientationFamily> families;
    if (distribution && homogenization_kind != Homogenization::other)
        families = read_run_orientation(orientation_path.c_str(), composite);
    // The families' table: 1 + 16 columns per family.
    warn_study_result_size(tf / getdt(), composite, phase_columns, composite_columns, large_output_allowed,
                           distribution ? 1 + 16 * static_cast<int>(families.size()) : 0);
    open_study_result_files(filenameprefix, composite, distribution);
    return families;
}

}  // namespace MFH_PROGRAM
