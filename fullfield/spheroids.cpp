// The distance between two identical spheroids of any orientation: whether
// they overlap (the contact function of Perram and Wertheim, J. Comput.
// Phys. 58 (1985) 409), and when they do not, the distance of their surfaces
// bracketed between a lower bound from a separating direction and an upper
// bound from a pair of surface points, closed by Newton's method.
#include <algorithm>
#include <cmath>

#include "fullfield/cell.h"

namespace {

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A spheroid of semi-axes (radius, radius, half_length) about the axis a, a unit vector.
struct Body {
    const double* a;
    double r2, c2;  // radius^2, half_length^2
};

// M u with M = r^2 I + (c^2 - r^2) a a: the spheroid is {M^(1/2) x : |x| <= 1}
// and its support function along u is sqrt(u . M u).
void shape_times(const Body& b, const double u[3], double Mu[3])
{
    const double au = dot(b.a, u);
    for (int i = 0; i < 3; i++) Mu[i] = b.r2 * u[i] + (b.c2 - b.r2) * au * b.a[i];
}

// M^-1 as a matrix: (x - centre) . M^-1 (x - centre) <= 1 inside.
void inverse_shape(const Body& b, double A[3][3])
{
    const double k = 1 / b.c2 - 1 / b.r2;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) A[i][j] = (i == j ? 1 / b.r2 : 0.0) + k * b.a[i] * b.a[j];
}

double quadratic_form(const double A[3][3], const double x[3])
{
    double q = 0;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) q += x[i] * A[i][j] * x[j];
    return q;
}

// Solves S x = f for a symmetric positive definite S (Cholesky); S is overwritten.
void solve_spd(double S[3][3], const double f[3], double x[3])
{
    double L[3][3] = {};
    for (int j = 0; j < 3; j++) {
        double d = S[j][j];
        for (int k = 0; k < j; k++) d -= L[j][k] * L[j][k];
        L[j][j] = std::sqrt(std::max(d, 1e-300));
        for (int i = j + 1; i < 3; i++) {
            double s = S[i][j];
            for (int k = 0; k < j; k++) s -= L[i][k] * L[j][k];
            L[i][j] = s / L[j][j];
        }
    }
    double y[3];
    for (int i = 0; i < 3; i++) {
        double s = f[i];
        for (int k = 0; k < i; k++) s -= L[i][k] * y[k];
        y[i] = s / L[i][i];
    }
    for (int i = 2; i >= 0; i--) {
        double s = y[i];
        for (int k = i + 1; k < 3; k++) s -= L[k][i] * x[k];
        x[i] = s / L[i][i];
    }
}

// The contact function of Perram and Wertheim for the bodies at 0 and d:
// with q_i the level of a point in body i (1 on its surface),
// F(l) = min over x of l q_1(x) + (1 - l) q_2(x) is concave in l, its slope
// q_1 - q_2 at the minimizer x_l, and its maximum over l the square of the
// scale (about the centres) at which the bodies touch.
struct Contact {
    double A1[3][3], A2[3][3], A2d[3];
    const double* d;
    Contact(const Body& p, const Body& q, const double* d_) : d(d_)
    {
        inverse_shape(p, A1);
        inverse_shape(q, A2);
        for (int i = 0; i < 3; i++) A2d[i] = dot(A2[i], d);
    }
    // The minimizer x_l and its levels.
    void at(double l, double x[3], double* q1, double* q2) const
    {
        double S[3][3], f[3];
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) S[i][j] = l * A1[i][j] + (1 - l) * A2[i][j];
            f[i] = (1 - l) * A2d[i];
        }
        solve_spd(S, f, x);
        const double xd[3] = {x[0] - d[0], x[1] - d[1], x[2] - d[2]};
        *q1 = quadratic_form(A1, x);
        *q2 = quadratic_form(A2, xd);
    }
};

// Whether the bodies at 0 and d share a point; when they do not, a
// direction n across a plane that separates them: bisection on the slope of
// F towards its maximum, where q_1 = q_2 = F. A minimizer with both levels
// below 1 is a common point. One with both at 1 or more lies where the level
// surfaces through it touch, their common normal n = A_1 x_l, and the plane
// through it normal to n has each body on its own side. What stays
// undecided after the bisection touches to rounding, and counts as
// overlapping.
bool overlap(const Body& p, const Body& q, const double d[3], double n[3])
{
    const Contact contact(p, q, d);
    double lo = 0, hi = 1;
    for (int iteration = 0; iteration < 60; iteration++) {
        const double l = 0.5 * (lo + hi);
        double x[3], q1, q2;
        contact.at(l, x, &q1, &q2);
        if (q1 < 1 && q2 < 1) return true;
        if (q1 >= 1 && q2 >= 1) {
            for (int i = 0; i < 3; i++) n[i] = dot(contact.A1[i], x);
            const double norm = std::sqrt(dot(n, n));
            for (int i = 0; i < 3; i++) n[i] /= norm;
            return false;
        }
        if (q1 > q2)
            lo = l;
        else
            hi = l;
    }
    return true;
}

// The closest points of the segments s a1 (|s| <= h) and d + t a2 (|t| <= h):
// the difference second minus first.
void segment_offset(const double d[3], const double a1[3], const double a2[3], double h, double w[3])
{
    const double b = dot(a1, a2), e = dot(a1, d), f = dot(a2, d);
    const double den = 1 - b * b;
    // The unclamped minimizer, then each parameter clamped with the other re-solved.
    double s = den > 1e-12 ? (e - b * f) / den : 0.0;
    s = std::clamp(s, -h, h);
    double t = std::clamp(b * s - f, -h, h);
    s = std::clamp(b * t + e, -h, h);
    for (int i = 0; i < 3; i++) w[i] = d[i] + t * a2[i] - s * a1[i];
}

// Values of the dual function at u: with x(u) the point of body 1 (at 0)
// farthest along u and y(u) the point of body 2 (at d) farthest along -u,
// g(u) = u . (y - x) = u . d - |u|_M1 - |u|_M2. For |u| = 1, g is a lower
// bound of the distance (the bodies lie on either side of a slab of that
// width) and |y - x| an upper bound.
struct Dual {
    double g;
    double x[3], y[3];
    double s1, s2;           // |u|_M1, |u|_M2
    double Mu1[3], Mu2[3];
};

void evaluate(const Body& p, const Body& q, const double d[3], const double u[3], Dual* v)
{
    shape_times(p, u, v->Mu1);
    shape_times(q, u, v->Mu2);
    v->s1 = std::sqrt(dot(u, v->Mu1));
    v->s2 = std::sqrt(dot(u, v->Mu2));
    for (int i = 0; i < 3; i++) {
        v->x[i] = v->Mu1[i] / v->s1;
        v->y[i] = d[i] - v->Mu2[i] / v->s2;
    }
    v->g = dot(u, d) - v->s1 - v->s2;
}

// The bracket [lower, upper] of the distance of two bodies known to be apart.
// phi(u) = g(u) - |u|^2 / 2 is strongly concave, its maximizer the difference
// of the closest points, y - x, and its maximum half the squared distance:
// Newton's method with a backtracking line search. Stops when lower reaches
// accept_at, when upper falls below reject_below, or when the bracket is
// within tolerance.
struct Bracket {
    double lower = 0, upper = 1e300;
};

Bracket distance_bracket(const Body& p, const Body& q, const double d[3], const double n[3], double accept_at,
                         double reject_below, double tolerance)
{
    Bracket b;
    // From the separating direction n, at the slab's width: phi only rises
    // from there, so the iterates keep away from 0, where phi has a kink.
    double u[3];
    {
        Dual at_n;
        evaluate(p, q, d, n, &at_n);
        const double width = std::max(at_n.g, 1e-9 * std::sqrt(std::min(p.r2, p.c2)));
        for (int i = 0; i < 3; i++) u[i] = width * n[i];
    }
    Dual v;
    evaluate(p, q, d, u, &v);
    for (int iteration = 0; iteration < 100; iteration++) {
        const double norm = std::sqrt(dot(u, u));
        double gap[3];
        for (int i = 0; i < 3; i++) gap[i] = v.y[i] - v.x[i];
        b.lower = std::max(b.lower, v.g / norm);
        b.upper = std::min(b.upper, std::sqrt(dot(gap, gap)));
        if (b.lower >= accept_at || b.upper < reject_below || b.upper - b.lower <= tolerance) break;
        // -Hessian of phi: I + sum over the bodies of (M - M u (M u)^T / s^2) / s.
        double H[3][3], grad[3], step[3];
        for (int i = 0; i < 3; i++) {
            grad[i] = gap[i] - u[i];
            for (int j = 0; j < 3; j++) {
                const double I = i == j ? 1.0 : 0.0;
                const double M1 = p.r2 * I + (p.c2 - p.r2) * p.a[i] * p.a[j];
                const double M2 = q.r2 * I + (q.c2 - q.r2) * q.a[i] * q.a[j];
                H[i][j] = I + (M1 - v.Mu1[i] * v.Mu1[j] / (v.s1 * v.s1)) / v.s1 +
                          (M2 - v.Mu2[i] * v.Mu2[j] / (v.s2 * v.s2)) / v.s2;
            }
        }
        solve_spd(H, grad, step);
        const double phi = v.g - 0.5 * norm * norm, slope = dot(grad, step);
        double t = 1;
        Dual w;
        double trial[3];
        for (;;) {
            for (int i = 0; i < 3; i++) trial[i] = u[i] + t * step[i];
            evaluate(p, q, d, trial, &w);
            if (w.g - 0.5 * dot(trial, trial) >= phi + 1e-4 * t * slope || t < 1e-12) break;
            t *= 0.5;
        }
        if (t < 1e-12) break;
        std::copy(trial, trial + 3, u);
        v = w;
    }
    return b;
}

}  // namespace

double spheroid_distance(const double d[3], const double axis1[3], const double axis2[3], double radius,
                         double half_length)
{
    const Body p{axis1, radius * radius, half_length * half_length}, q{axis2, radius * radius, half_length * half_length};
    double n[3];
    if (overlap(p, q, d, n)) return 0;
    const Bracket b = distance_bracket(p, q, d, n, 1e300, -1, 1e-13 * std::max(radius, half_length));
    return 0.5 * (b.lower + b.upper);
}

bool spheroids_apart(const double d[3], const double axis1[3], const double axis2[3], double radius,
                     double half_length, double gap)
{
    const double dd = std::sqrt(dot(d, d));
    if (dd >= 2 * std::max(radius, half_length) + gap) return true;
    // The inscribed balls are already closer than the gap.
    if (dd < 2 * std::min(radius, half_length) + gap) return false;
    // A prolate spheroid lies in the capsule of its radius about the segment
    // of half length half_length - radius on its axis.
    if (half_length > radius) {
        double w[3];
        segment_offset(d, axis1, axis2, half_length - radius, w);
        const double apart = std::sqrt(dot(w, w)) - 2 * radius;
        if (apart > 0 && apart >= gap) return true;
    }
    const Body p{axis1, radius * radius, half_length * half_length}, q{axis2, radius * radius, half_length * half_length};
    double n[3];
    if (overlap(p, q, d, n)) return false;
    const Bracket b = distance_bracket(p, q, d, n, gap, gap, 1e-13 * std::max(radius, half_length));
    return b.lower > 0 && b.lower >= gap;
}

double contact_scale(const double d[3], const double axis1[3], const double axis2[3], double radius,
                     double half_length, double gradient[3])
{
    const Body p{axis1, radius * radius, half_length * half_length}, q{axis2, radius * radius, half_length * half_length};
    const Contact contact(p, q, d);
    // Every F(l) is at most the maximum: the largest met is a lower bound.
    double lo = 0, hi = 1, largest = 0, x_best[3] = {0, 0, 0}, l_best = 0.5;
    for (int iteration = 0; iteration < 50; iteration++) {
        const double l = 0.5 * (lo + hi);
        double x[3], q1, q2;
        contact.at(l, x, &q1, &q2);
        const double F = l * q1 + (1 - l) * q2;
        if (F > largest) {
            largest = F;
            l_best = l;
            std::copy(x, x + 3, x_best);
        }
        if (q1 > q2)
            lo = l;
        else
            hi = l;
    }
    const double t = std::sqrt(largest);
    if (gradient) {
        // At the maximum (envelope theorem): dF/dd = 2 (1 - l) A_2 (d - x_l), and t = F^(1/2).
        const double dx[3] = {d[0] - x_best[0], d[1] - x_best[1], d[2] - x_best[2]};
        for (int i = 0; i < 3; i++) gradient[i] = t > 0 ? (1 - l_best) * dot(contact.A2[i], dx) / t : 0.0;
    }
    return t;
}
