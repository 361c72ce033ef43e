// Isotropic fourth-order tensors and scalar invariants of second-order ones,
// in the storage of tensor.h.
#pragma once

// lambda = E nu / ((1 + nu)(1 - 2 nu)), mu = E / (2 (1 + nu)); nu = 0.5 is fatal.
void compute_Hooke(double E, double nu, double** C);

double trace(const double* tens2);
void dev(const double* tens2, double* dev_tens2);  // output may be the input
double vonmises(const double* tens2);
double eqstrn(const double* tens2);  // sqrt(2/3 e':e')

// 1 when A has the isotropic pattern within an absolute 0.01.
int isisotropic(const double* const* A);
// Isotropic projection: 3k = I_vol::A, 2mu = (I_dev::A)/5. tensiso may be tensani.
void extractiso(const double* const* tensani, double** tensiso);
