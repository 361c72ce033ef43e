// Run parameters of drevik. Only what the algebra needs exists so far; the
// input reader of this program brings the rest.
#pragma once

// ---- Where drevik's build of the shared subsystems differs from halvorn's ----

// getdt: relaxation and creep histories run a fixed number of steps.
constexpr int relaxation_creep_steps = 100;

// Entry formats of printvect, fprintvect and printmatr/fprintmatr.
constexpr char print_format_printvect[] = "\t %g\t";
constexpr char print_format_fprintvect[] = "\t %g\t";
constexpr char print_format_matr[] = "\t %g\t ";
