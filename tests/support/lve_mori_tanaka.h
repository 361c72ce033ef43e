// Exact answers of a Mori-Tanaka composite of isotropic phases with spherical
// inclusions, elastic or linear viscoelastic. By the correspondence principle
// a linear viscoelastic composite is the elastic one with the Laplace-Carson
// moduli k*(s), mu*(s) of its phases; for Prony phases these are rational in
// s, so the effective relaxation and creep functions are sums of exponentials,
// obtained here by inverting the closed forms numerically on the fixed Talbot
// contour (J. Abate, P. P. Valko, Int. J. Numer. Meth. Engng 60, 2004: about
// ten correct digits with 32 nodes for functions whose poles lie on the
// negative real axis). Nothing here uses the programs' own micromechanics.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace lve {

using cplx = std::complex<double>;

// A modulus G(t) = long_term + sum_i moduli[i] exp(-t / times[i]).
struct Prony {
    double long_term = 0;
    std::vector<double> moduli, times;

    double instantaneous() const
    {
        double m = long_term;
        for (double x : moduli) m += x;
        return m;
    }
    double at_time(double t) const
    {
        double m = long_term;
        for (size_t i = 0; i < moduli.size(); i++) m += moduli[i] * std::exp(-t / times[i]);
        return m;
    }
    // Laplace-Carson transform s L[G](s).
    cplx at(cplx s) const
    {
        cplx m = long_term;
        for (size_t i = 0; i < moduli.size(); i++) m += moduli[i] * times[i] * s / (1.0 + times[i] * s);
        return m;
    }
};

// Mori-Tanaka for spheres: concentration factors of the inclusion strain
// (volumetric A_k, deviatoric A_mu) and the effective moduli; T is double or
// std::complex<double>.
template <class T>
struct MoriTanaka {
    T A_k, A_mu, k, mu;
};

template <class T>
MoriTanaka<T> mori_tanaka_spheres(T k0, T mu0, T k1, T mu1, double v1)
{
    const double v0 = 1 - v1;
    const T alpha = 3.0 * k0 / (3.0 * k0 + 4.0 * mu0);
    const T beta = 6.0 * (k0 + 2.0 * mu0) / (5.0 * (3.0 * k0 + 4.0 * mu0));
    const T B_k = 1.0 / (1.0 + alpha * (k1 - k0) / k0);
    const T B_mu = 1.0 / (1.0 + beta * (mu1 - mu0) / mu0);
    MoriTanaka<T> mt;
    mt.A_k = B_k / (v0 + v1 * B_k);
    mt.A_mu = B_mu / (v0 + v1 * B_mu);
    mt.k = k0 + v1 * (k1 - k0) * mt.A_k;
    mt.mu = mu0 + v1 * (mu1 - mu0) * mt.A_mu;
    return mt;
}

template <class T>
T young_of(T k, T mu)
{
    return 9.0 * k * mu / (3.0 * k + mu);
}

// f(t) from its Laplace-Carson transform fstar(s) = s F(s).
template <class Fstar>
double talbot_inverse(const Fstar& fstar, double t, int M = 32)
{
    const double pi = 3.14159265358979323846;
    const double r = 2.0 * M / (5.0 * t);
    double sum = 0.5 * std::real(fstar(cplx(r, 0)) / r) * std::exp(r * t);
    for (int k = 1; k < M; k++) {
        const double theta = k * pi / M;
        const double cot = std::cos(theta) / std::sin(theta);
        const cplx s = r * theta * cplx(cot, 1.0);
        const cplx dsdtheta_over_i(1.0, theta + (theta * cot - 1.0) * cot);
        sum += std::real(std::exp(t * s) * fstar(s) / s * dsdtheta_over_i);
    }
    return r / M * sum;
}

// A composite of a Prony matrix (k0, mu0) and Prony or elastic spheres.
struct Composite {
    Prony k0, mu0, k1, mu1;
    double v1;

    MoriTanaka<cplx> at(cplx s) const { return mori_tanaka_spheres(k0.at(s), mu0.at(s), k1.at(s), mu1.at(s), v1); }
    // Effective relaxation moduli at time t.
    double shear_relaxation(double t) const
    {
        return talbot_inverse([this](cplx s) { return at(s).mu; }, t);
    }
    double young_relaxation(double t) const
    {
        return talbot_inverse([this](cplx s) { const auto mt = at(s); return young_of(mt.k, mt.mu); }, t);
    }
    // Uniaxial creep compliance: strain of a unit axial stress held from t = 0.
    double uniaxial_creep(double t) const
    {
        return talbot_inverse([this](cplx s) { const auto mt = at(s); return 1.0 / young_of(mt.k, mt.mu); }, t);
    }
    // The same for the matrix alone.
    double matrix_young_relaxation(double t) const
    {
        return talbot_inverse([this](cplx s) { return young_of(k0.at(s), mu0.at(s)); }, t);
    }
    double matrix_uniaxial_creep(double t) const
    {
        return talbot_inverse([this](cplx s) { return 1.0 / young_of(k0.at(s), mu0.at(s)); }, t);
    }
};

}  // namespace lve
