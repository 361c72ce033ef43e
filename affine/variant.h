// Variants of the affine scheme beyond the specified one, chosen on the
// command line (halvorn --affine-variant NAME). The input file and the default
// stay the specified scheme.
#pragma once

enum class AffineVariant {
    // Each step predicts the inclusion strain at its end from the whole
    // history, concentrated with the kernels of the current linearization.
    specified,
    // Each step adds to the inclusion strain reached at tn the change over the
    // step of that prediction: F(tau) - F(tn), both made with the current
    // linearization, on the history to tau and to tn. Past increments keep the
    // concentration they were given; with a linearization that does not
    // change this is the specified scheme.
    incremental,
};

extern AffineVariant affine_variant;

// The names --affine-variant accepts, one per line with what each selects,
// for --help.
extern const char affine_variant_help[];

// Sets affine_variant from its name ("recommended" included); false for a name
// that is none of them.
bool select_affine_variant(const char* name);

inline bool prediction_incremental() { return affine_variant == AffineVariant::incremental; }
