#include "tensor/secant_only.h"

#include "tensor/matrix.h"
#include "tensor/tensor.h"

void compute_I(double** I)
{
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) I[i][j] = (i == j) ? 1.0 : 0.0;
}

void compute_Ivol(double** I_vol)
{
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) I_vol[i][j] = (i < 3 && j < 3) ? 1.0 / 3.0 : 0.0;
}

void compute_Idev(double** I_dev)
{
    Mat6 I, I_vol;
    compute_I(I);
    compute_Ivol(I_vol);
    addtens4(1.0, I, -1.0, I_vol, I_dev);
}

const double* const* Ivol_tensor()
{
    static const Mat6 I_vol = [] {
        Mat6 m;
        compute_Ivol(m);
        return m;
    }();
    return I_vol;
}

const double* const* Idev_tensor()
{
    static const Mat6 I_dev = [] {
        Mat6 m;
        compute_Idev(m);
        return m;
    }();
    return I_dev;
}

void zero_vect(double size, double* vect)
{
    for (int i = 0; i < size; i++) vect[i] = 0.0;
}

double contraction242(const double* A, const double* const* I, const double* B)
{
    double IB[6];
    contraction42(I, B, IB);
    return contraction22(A, IB);
}
