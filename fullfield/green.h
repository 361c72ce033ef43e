// The Green operator of the rotated staggered-grid finite differences on a
// periodic unit cell, applied frequency by frequency to a transformed field.
//
// Displacements live at the voxel corners, strains and stresses at the voxel
// centres, and a derivative along j is the mean of the four corner
// differences along the voxel's edges parallel to j. Its symbol is i r(q),
// with the real modified frequency
//   r_j = 2 n_j sin(pi q_j / n_j) prod_{m != j} cos(pi q_m / n_m),
// so the Green operator of an isotropic reference medium (lambda0, mu0) is
//   Gamma0(q) tau = sym(r (r . C0 . r)^-1 (tau r)),
// which depends on r / |r| only. Unlike the continuous operator it does not
// ring around stiff particles. Where r vanishes at a non-zero frequency (two or
// more indices at the Nyquist frequency of an even grid) no displacement
// makes a strain, so the compatible fields have no part there and Gamma0 is 0.
#pragma once

#include "fullfield/fft.h"

#include <vector>

struct ReferenceMedium {
    double lambda = 0;
    double mu = 0.5;  // with lambda 0: C0 the identity of the 6-vectors
};

// Per axis j and index i of that axis (frequency q = i, or i - n_j past
// n_j / 2): 2 n_j sin(pi q / n_j) and cos(pi q / n_j), the cosine exactly 0
// at the Nyquist frequency.
struct RotatedFrequencies {
    std::vector<double> sine[3];
    std::vector<double> cosine[3];
};

void make_frequencies(const int n[3], RotatedFrequencies& freq);

// The zero frequency, where the mean strain is unknown on the held slots:
// mean eps = map (mean tau - target), map the 6 x 6 embedding of the inverse
// of C0 restricted to the held slots (zero rows and columns elsewhere), the
// C0-orthogonal projection onto uniform held strains. With it the operator of
// the step's linear system stays self-adjoint in the C0 inner product.
struct ZeroFrequency {
    double map[36];
    double target[6];
};

void held_block(const ReferenceMedium& ref, const bool held[6], ZeroFrequency& zero);

// In place on the spectrum of a work field: eps = scale Gamma0 tau at every
// non-zero frequency, and the zero frequency by `zero` (in means, so scale
// 1 / nvox brings the inverse transform back to the field itself).
void apply_green(const FieldTransforms& fft, const RotatedFrequencies& freq, const ReferenceMedium& ref,
                 const ZeroFrequency& zero, double scale, double* spectrum);

// From the spectrum of a stress field: the mean stress, the mean square of
// the field and the mean square of its orthogonal projection onto compatible
// fluctuations (the identity reference), which vanishes exactly when the
// field is in equilibrium; all in real-space means (Parseval).
struct StressMeasures {
    double mean[6];
    double mean_square;
    double compatible_mean_square;
};

void measure_stress(const FieldTransforms& fft, const RotatedFrequencies& freq, const double* spectrum,
                    StressMeasures& out);
