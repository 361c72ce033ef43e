// Operations that only drevik's build of the algebra has.
#pragma once

void compute_I(double** I);
void compute_Ivol(double** I_vol);
void compute_Idev(double** I_dev);  // 1 I + (-1) I_vol
// The same two projectors as constants, built once (for the hot paths).
const double* const* Ivol_tensor();
const double* const* Idev_tensor();
// Clears vect[i] for every integer i from 0 while i < size (a real count).
void zero_vect(double size, double* vect);
double contraction242(const double* A, const double* const* I, const double* B);  // A : (I : B)
