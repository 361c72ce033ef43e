// Loading programme: nominal step, strain rate and trial strain increment of
// every history and mode, and the stress-control residual and Newton
// correction of the modes that prescribe stress components. Reads the run
// parameters of this program's global.h.
#pragma once

namespace MFH_PROGRAM {

// A relaxation history applies strnrate up to this time (absolute), then holds the strain.
constexpr double relaxation_ramp_end = 10.0;

double getdt();

// Steps of a relaxation or a creep: the program's fixed count
// (relaxation_creep_steps), or with a variant that resolves the phases'
// relaxation spectra as many as make a step no longer than a quarter of the
// shortest relaxation time, at most max_spectrum_refinement times the fixed
// count: the piecewise-linear strain of a step then follows the composite's
// own relaxation to some 2e-4 (the error goes as the square of the step). A shortest time of 0 or none (infinity) keeps the fixed
// count.
constexpr int max_spectrum_refinement = 50;
void resolve_relaxation_spectra(double shortest_time);
double getstrnrate(double tn);
void getdstrn(double strnrate, double dt, double nu, double* dstrn);

// Which loop a driver runs: fully strain driven ("strain", "shear_12" outside
// creep), or under stress control ("uniaxial_1", "biaxial1_2", "triaxial", and
// every creep). A loading that is neither is a bad input.
bool strain_driven_loading();
bool stress_controlled_loading();

double resuniax(const double* strs);
void corruniax(const double* strs, const double* const* C, double* corrstrn);
// Whether corruniax reads column c of C: a driver that measures C by
// perturbing the strain increment need perturb only those components.
bool corruniax_uses_column(int c);

void computestrslinel(double young, double nu, const double* strn, double* strs);
// The start of a relaxation (the imposed strain initstrn and its Hooke
// stress) or of a creep (the imposed stress initstrs and its Hooke strain);
// false, and strn, strs untouched, for the other histories.
bool imposed_initial_state(double young, double nu, double* strn, double* strs);
void computestrnlinel(double young, double nu, const double* strs, double* strn);

}  // namespace MFH_PROGRAM
