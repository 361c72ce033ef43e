// Small 6x6 helpers of the micromechanics, on stack matrices (Mat6).
#pragma once

#include "tensor/fatal.h"
#include "tensor/matrix.h"

inline Mat6 mat6_copy(const double* const* A)
{
    Mat6 B;
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) B[i][j] = A[i][j];
    return B;
}

inline Mat6 mat6_identity()
{
    Mat6 I;
    for (int i = 0; i < 6; i++) I[i][i] = 1.0;
    return I;
}

// Ainv = A^-1, or the program stops with `message` (printed as given). A copy is
// inverted, since inverse() may leave its input factored when it fails.
inline void inverse_or_fatal(const double* const* A, double** Ainv, const char* message)
{
    Mat6 work = mat6_copy(A);
    int error = 0;
    inverse(work, Ainv, &error, 6);
    if (error) fatal("%s", message);
}
