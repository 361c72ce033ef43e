#!/usr/bin/env python3
"""drevik's standard incremental-secant step in linear viscoelasticity,
emulated in shear (the matrix law with its branches, the residual state over
dt / dt_ratio, the reloading over dt, the Mori-Tanaka constraint of the step
moduli on every increment), against drevik's files and the exact
Mori-Tanaka relaxation (Talbot inversion). docs/viscoelastic_secant.md shows
what it prints.

    bench/lve_secant_emulation.py build/drevik [workdir]
"""
import os
import subprocess
import sys
import tempfile

def inp(name, tf=200, dt_ratio=1, secform=1):
    m = """~\n~\n~\n~\n~\n~\n3000\n0.35\n1e9\n1\n500\n0\n1\n1\n100\n3\n0\n~\n2\n500\n311.1111111111111\n20\n80\n1\n833.3333333333334\n40\n~\n~\n72000\n0.22\n1e9\n0.25\n1\n1\n0.001\n0\n1\n1\n1\n1\n0\n~\n0\n0\n~\n~\n0\n0\n0\n~\n~\non\nMori-Tanaka\nfromlocal\n%d\n%g\n~\n~\nrelaxation\nshear_12\n1\n1\n~\n~\n0\n%g\n0.005\n~\n~\n1\nEshiso\n0\n40\nFP\n""" % (secform, dt_ratio, tf)
    open(name + ".dat", "w").write(m)
import cmath
import math
G0 = 3000/(2*1.35); K0 = 3000/(3*(1-0.7))
GB = [(500.0, 20.0), (311.1111111111111, 80.0)]; KB = [(833.3333333333334, 40.0)]
Ginf = G0 - sum(g for g, _ in GB); Kinf = K0 - sum(k for k, _ in KB)
E1, n1 = 72000.0, 0.22
mu1 = E1/(2*(1+n1)); k1 = E1/(3*(1-2*n1)); v1 = 0.25; v0 = 1 - v1
gam = 0.01; e = gam/2  # tensor shear strain held

def carson(inf, br, s): return inf + sum(m*t*s/(1+t*s) for m, t in br)
def Lmu(k0, m0): return m0*(9*k0+8*m0)/(6*(k0+2*m0))   # Hill constraint in shear
def mt_mu(k0, m0):
    L = Lmu(k0, m0); B = (m0+L)/(mu1+L); A = B/(v0+v1*B)
    return m0 + v1*(mu1-m0)*A, A
def talbot(f, t, M=32):
    r = 2*M/(5*t); s0 = 0.5*(f(complex(r, 0))/r).real*math.exp(r*t)
    for k in range(1, M):
        th = k*math.pi/M; cot = math.cos(th)/math.sin(th); s = r*th*complex(cot, 1)
        s0 += (cmath.exp(t*s)*f(s)/s*complex(1, th+(th*cot-1)*cot)).real
    return r/M*s0
def exact(t): return talbot(lambda s: mt_mu(carson(Kinf, KB, s), carson(Ginf, GB, s))[0], t)*gam
def step_mod(inf, br, h): return inf + sum(m*t/h*(1-math.exp(-h/t)) for m, t in br)

def scheme(tf, du_ratio, memory=False):
    """Shear relaxation, tensor components: phases eps0, eps1, branch stresses
    S_i of the matrix. Each step: unload over du to zero macro stress with the
    step moduli of du, then reload over dt; the interaction on every increment
    is -2 L(step modulus) d(eps1 - eps0) (memoryless). Returns [(t, tau)]."""
    dt = tf/100.0; du = dt/du_ratio
    # initial elastic state, branches loaded instantly
    mu, A = mt_mu(K0, G0)
    e1 = A*e; e0 = (e - v1*e1)/v0
    S = [2*g*e0 for g, _ in GB]
    s0 = 2*G0*e0; s1 = 2*mu1*e1
    out = [(0.0, v0*s0+v1*s1)]
    for n in range(1, 101):
        # unloading over du: matrix law ds0 = 2 mu~(du) de0 + beta0, beta0 = sum (exp(-du/t)-1) S
        def solve(h, rhs_macro, beta0, beta1=0.0):
            """increments (de0, de1) with v0 de0 + v1 de1 = rhs_macro and
            (2mu1 de1 + beta1) - (2m de0 + beta0) = -2L(de1 - de0)"""
            m = step_mod(Ginf, GB, h); k = step_mod(Kinf, KB, h); L = Lmu(k, m)
            # (2mu1+2L) de1 - (2m+2L) de0 = beta0 - beta1
            a, b = -(2*m+2*L), (2*mu1+2*L)
            # de0 = (rhs - v1 de1)/v0
            de1 = (beta0 - beta1 - a*rhs_macro/v0)/(b - a*v1/v0)
            return (rhs_macro - v1*de1)/v0, de1, m
        beta_u = sum((math.exp(-du/t)-1)*Si for (g, t), Si in zip(GB, S))
        m_u = step_mod(Ginf, GB, du); k_u = step_mod(Kinf, KB, du)
        # macro unloading strain: solve with unknown macro de such that macro stress -> 0
        # linear in de: stress(de) = s + Cm de + Bm; get Cm, Bm from two solves
        def macro_stress(de):
            d0, d1, m = solve(du, de, beta_u)
            return v0*(s0 + 2*m*d0 + beta_u) + v1*(s1 + 2*mu1*d1), d0, d1
        f0 = macro_stress(0.0)[0]; f1 = macro_stress(1e-3)[0]
        de_u = -f0/((f1-f0)/1e-3)
        _, d0u, d1u = macro_stress(de_u)
        s0r = s0 + 2*m_u*d0u + beta_u; s1r = s1 + 2*mu1*d1u
        # reloading over dt from the residual state back to the held strain: macro de = -de_u
        m = step_mod(Ginf, GB, dt)
        Bp0 = (2*m_u - 2*m)*(-d0u) + sum((math.exp(-dt/t)-math.exp(-du/t))*Si for (g, t), Si in zip(GB, S))
        d0r, d1r, _ = solve(dt, -de_u, Bp0)
        d0 = d0u + d0r; d1 = d1u + d1r
        s0 = s0r + 2*m*d0r + Bp0; s1 = s1r + 2*mu1*d1r
        S = [math.exp(-dt/t)*Si + 2*g*t/dt*(1-math.exp(-dt/t))*d0 for (g, t), Si in zip(GB, S)]
        e0 += d0; e1 += d1
        out.append((n*dt, v0*s0 + v1*s1))
    return out

def drevik(name):
    rows = [l.split() for l in open(name + "_macro.res") if not l.startswith("#")]
    return {round(float(r[0]), 6): float(r[10]) for r in rows}


exe = os.path.abspath(sys.argv[1])
os.chdir(sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp())
for tf in (200, 100, 50):
    for r in (1, 2, 4):
        inp("r_tf%d_d%d" % (tf, r), tf, r)
inp("r_sf0", 200, 1, 0)
for f in sorted(os.listdir(".")):
    if f.endswith(".dat"):
        subprocess.run([exe, f[:-4]], stdout=subprocess.DEVNULL, check=True)

print("t   exact   | dt_ratio 1: drevik emulated  | dt_ratio 2: drevik emulated | dt halved (tf 100, dt_ratio 1)")
em1 = dict((round(t, 6), v) for t, v in scheme(200, 1)); em2 = dict((round(t, 6), v) for t, v in scheme(200, 2))
d1 = drevik("r_tf200_d1"); d2 = drevik("r_tf200_d2"); h1 = drevik("r_tf100_d1"); q1 = drevik("r_tf50_d1")
for t in (2, 20, 50, 100, 200):
    ex = exact(t)
    h = "%+.2f%%" % (100*(h1[t]/ex-1)) if t in h1 else ""
    q = "%+.2f%%" % (100*(q1[t]/ex-1)) if t in q1 else ""
    print("%3g %.5f | %.6f %.6f (%+.2f%%) | %.6f %.6f (%+.2f%%) | %s %s" % (t, ex, d1[t], em1[t], 100*(d1[t]/ex-1), d2[t], em2[t], 100*(d2[t]/ex-1), h, q))
sf = drevik("r_sf0")
print("secant_formulation 0, dt_ratio 1: t=20 %.5f, 200 %.5f" % (sf[20], sf[200]))
print("dt_ratio and step:")
for tf in (200, 100, 50):
    for r in (1, 2, 4):
        d = drevik("r_tf%d_d%d" % (tf, r))
        print("dt %g dt_ratio %d: " % (tf/100, r) + "  ".join("t=%g %+.2f%%" % (t, 100*(d[t]/exact(t)-1)) for t in (20, 50, 100, 200) if t in d))
