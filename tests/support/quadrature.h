// Double-exponential (exp-sinh) quadrature on [0, inf) in long double, for
// integrands that are smooth on the open half-line and decay algebraically or
// exponentially: t = exp((pi/2) sinh u) maps it to the whole line, where the
// trapezoidal rule converges doubly exponentially. An independent check on the
// closed forms of the code under test.
#pragma once

#include <cmath>

template <typename F>
long double integrate_half_line(F f, long double step = 1.0L / 64, long double u_max = 6.5L)
{
    const long double half_pi = 1.5707963267948966192313216916397514L;
    long double sum = 0.0L;
    const int n = static_cast<int>(u_max / step);
    for (int i = -n; i <= n; i++) {
        const long double u = i * step;
        const long double t = std::exp(half_pi * std::sinh(u));
        const long double dt = t * half_pi * std::cosh(u);
        if (t == 0.0L || !std::isfinite(t)) continue;
        const long double term = f(t) * dt;
        if (std::isfinite(term)) sum += term;
    }
    return sum * step;
}
