// Material properties of one phase of halvorn (matrix or inclusions).
#pragma once

struct Matprop {
    char behavior[10];  // "VEVP" = viscoelastic-viscoplastic; else EP (viscmodel 0) or EVP
    double young;
    double nu;
    double yldstrs;
    int hardmodel;
    double hardmodulus;
    double hardexp;
    int viscmodel;  // 0 = rate-independent plasticity
    double visccoef;
    double viscexp1;
    double viscexp2;
    double v;          // volume fraction; the matrix gets 1 - v of the inclusions
    double ar;         // aspect ratio of the spheroids; 0 for the matrix
    double orient[3];  // Euler angles (degrees) of the inclusion axis
    int nbrGi;
    double* Gi;  // nbrGi + 1: Gi[0] long-term shear modulus, then the branch moduli
    double* gi;  // nbrGi relaxation times; gi[i] belongs to Gi[i + 1]
    int nbrKj;
    double* Kj;   // nbrKj + 1: Kj[0] long-term bulk modulus, then the branch moduli
    double* skj;  // nbrKj relaxation times; skj[j] belongs to Kj[j + 1]
};
using MATPROP = Matprop;
