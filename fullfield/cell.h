// The periodic cell of the full-field solver: a unit cube of voxels, each of
// one phase, either generated (identical spheroids placed by random sequential
// addition) or read from a file.
//
// Voxel index idx = x + n[0] * (y + n[1] * z): x fastest (VTK ImageData order;
// FFTW plans are made with dims {n[2], n[1], n[0]}).
#pragma once

#include <string>
#include <vector>

#include "io/orientation_file.h"

struct Cell {
    int n[3] = {0, 0, 0};
    std::vector<unsigned char> phase;  // 0 matrix, 1 inclusion, one per voxel
};

struct ParticleSpec {
    double v;            // target inclusion volume fraction
    double ar;           // aspect ratio: length along the axis of revolution / diameter
    double orient[3];    // Euler angles (degrees) of the inclusion axis, as in the programs' input
    int particles = 30;  // identical spheroids
    double gap = -1;     // minimum gap between surfaces, as a fraction of the smallest diameter; < 0: default 0.05
    unsigned seed = 1;
    // The distribution of the axes (--orientation); null: every axis from orient.
    const OrientationInput* orientation = nullptr;
    // Choose the count (--particles auto, fewest_auto_particles's rule); particles is then ignored.
    bool auto_particles = false;
};

// Random sequential addition with periodic images, no two particles closer
// than the gap (and none touching on the grid: no voxel of one face-adjacent
// to a voxel of another, through the periodic boundary too), the voxel
// fraction matching v to one voxel. Particles of several axes go on, where
// addition jams, by sequential addition and migration: each further one put
// where it overlaps least and the particles pushed apart until all hold. false with *message set (one line) when
// it cannot: the largest fraction reached, a particle longer than the cell,
// parameters out of range. Particles of one axis are tested for the gap in
// the meridian plane (spheroid_gap), of two axes by spheroids_apart.
bool make_cell(int N, const ParticleSpec& wanted, Cell* cell, std::string* message);

// The geometry behind a generated cell: every particle is the spheroid of
// semi-axes (radius, radius, half_length), axis of revolution axes[3p..3p+2]
// (a unit vector), around its centre (in [0, 1)^3, the cell being the unit
// cube).
struct Packing {
    double axis[3] = {1, 0, 0};          // the axis of every particle without a distribution
    std::vector<double> axes;            // 3 per particle
    std::vector<int> family_counts;      // of a list of families: particles per family, in the file's order
    double radius = 0, half_length = 0;  // as voxelized (the fraction-matching scale included)
    double gap = 0;                      // the smallest distance between surfaces that was enforced
    std::vector<double> centres;         // 3 per particle
    int migrated = 0;                    // placed by migration, once addition jammed (particles of several axes)
};

// make_cell with the placement returned as well (packing may be null).
bool make_cell(int N, const ParticleSpec& wanted, Cell* cell, Packing* packing, std::string* message);

// The global axis of revolution of inclusions at Euler angles phi, theta, psi
// (degrees), as the mean-field programs rotate them; false for theta outside
// [0, 180].
bool inclusion_axis(const double orient[3], double axis[3]);

// Distance between the surfaces of two identical, equally oriented spheroids
// (semi-axes radius, radius, half_length; axis of revolution `axis`, a unit
// vector) whose centres differ by d; 0 when they overlap or touch.
double spheroid_gap(const double d[3], const double axis[3], double radius, double half_length);

// The same for two identical spheroids of axes axis1 and axis2 (unit vectors)
// whose centres differ by d (second minus first), to 1e-13 of the larger
// semi-axis; 0 when they overlap or touch.
double spheroid_distance(const double d[3], const double axis1[3], const double axis2[3], double radius,
                         double half_length);

// Whether their surfaces are apart by gap or more (and they do not touch),
// decided by a proof either way: a separating slab at least gap wide, or a
// common point or two surface points closer than gap; a distance within
// 1e-13 of the larger semi-axis of gap that neither proves counts as too close.
bool spheroids_apart(const double d[3], const double axis1[3], const double axis2[3], double radius,
                     double half_length, double gap);

// The scale about their centres at which two such spheroids touch (from
// the contact function of Perram and Wertheim; within 1e-12 below it), and
// its gradient with respect to d when gradient is not null.
double contact_scale(const double d[3], const double axis1[3], const double axis2[3], double radius,
                     double half_length, double gradient[3] = nullptr);

// ---- Axes from a distribution (fullfield/particle_axes.cpp) ----

// Particles per family for count particles: floor(w count) each, and the
// ones left to the largest remainders (ties to the earlier family).
std::vector<int> family_counts(const std::vector<OrientationFamily>& families, int count);

// count axes (3 each) of the angular central Gaussian distribution, the
// direction of a Gaussian vector of covariance B, with B such that the axes'
// <p p> is a (to 1e-14; B returned, trace not normalized). The Gaussian
// directions are stratified: the spherical Fibonacci points under a random
// rotation. The axes are shuffled; seed fixes them.
void angular_gaussian_axes(const double a[3][3], int count, unsigned seed, std::vector<double>* axes, double B[3][3]);

// The axes of count particles in their order of placement: a list's
// families (counts per family from family_counts, shuffled), or a tensor's
// angular central Gaussian sample (counts left empty).
void particle_axes(const OrientationInput& in, int count, unsigned seed, std::vector<double>* axes,
                   std::vector<int>* counts);

// <p p> of axes (3 per particle).
void orientation_tensor(const std::vector<double>& axes, double a[3][3]);

// ---- Particle counts ----

// The fewest particles at wanted's v, ar and gap whose length along the axis
// of revolution, gap included and at the placement scale, is below length
// (as a fraction of the cell side).
int fewest_particles(const ParticleSpec& wanted, double length);

// The smallest diameter (in cell units, the cell a unit cube) of `particles`
// identical spheroids of aspect ratio ar filling the fraction v.
double smallest_diameter(double v, double ar, int particles);

// The first count --particles auto tries: the fewest, at least 30, whose
// length with the gap is at most half the cell side.
int fewest_auto_particles(const ParticleSpec& wanted);

// The lines fullfield prints about a generated cell on a grid of N: the count
// chosen by --particles auto, the orientation asked and realized, and a
// WARNING when the particles are under 4 voxels across.
std::vector<std::string> cell_summary(int N, const ParticleSpec& wanted, const Packing& packing);

// --cell FILE: the raw layout (a first line "phase-map NX NY NZ", then NX*NY*NZ
// bytes of 0 or 1, x fastest) or VTK ImageData (.vti, a "phase" point or cell
// array, ascii or raw appended). false with *message naming the file and what
// was expected on anything unreadable.
bool read_cell(const char* path, Cell* cell, std::string* message);
bool write_cell(const char* path, const Cell& cell, std::string* message);  // by extension: .vti or raw

double inclusion_fraction(const Cell& cell);
