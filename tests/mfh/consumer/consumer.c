/* Opens the material given on the command line (the header is plain C) and
   takes one elastic step: prints the axial stress and stiffness, as
   umat_caller.f90 does through the user material. */
#include <mfh.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    char message[1024];
    mfh_material* m = argc > 1 ? mfh_open(argv[1], NULL, message, sizeof message) : NULL;
    if (!m) {
        printf("no material: %s\n", argc > 1 ? message : "no file given");
        return 1;
    }
    double* state = calloc((size_t)mfh_state_size(m), sizeof(double));
    const double strain[6] = {0}, d[6] = {1e-4, 0, 0, 0, 0, 0};
    double stress[6], tangent[36];
    int status = mfh_initial_state(m, 0, state);
    if (status == MFH_CONVERGED) status = mfh_step(m, state, strain, d, 0, 0.1, state, stress, tangent);
    if (status == MFH_CONVERGED) printf("s11 %14.6e D11 %14.6e\n", stress[0], tangent[0]);
    free(state);
    mfh_close(m);
    return status;
}
