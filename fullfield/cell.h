// The periodic cell of the full-field solver: a unit cube of voxels, each of
// one phase, either generated (identical spheroids placed by random sequential
// addition) or read from a file.
//
// Voxel index idx = x + n[0] * (y + n[1] * z): x fastest (VTK ImageData order;
// FFTW plans are made with dims {n[2], n[1], n[0]}).
#pragma once

#include <string>
#include <vector>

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
};

// Random sequential addition with periodic images, no two particles closer
// than the gap (and none touching on the grid: no voxel of one face-adjacent
// to a voxel of another, through the periodic boundary too), the voxel
// fraction matching v to one voxel. false with *message set (one line) when
// it cannot: the largest fraction reached, a particle longer than the cell,
// parameters out of range.
bool make_cell(int N, const ParticleSpec& wanted, Cell* cell, std::string* message);

// The geometry behind a generated cell: every particle is the spheroid of
// semi-axes (radius, radius, half_length), axis of revolution `axis`, around
// its centre (in [0, 1)^3, the cell being the unit cube).
struct Packing {
    double axis[3] = {1, 0, 0};
    double radius = 0, half_length = 0;  // as voxelized (the fraction-matching scale included)
    double gap = 0;                      // the smallest distance between surfaces that was enforced
    std::vector<double> centres;         // 3 per particle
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

// --cell FILE: the raw layout (a first line "phase-map NX NY NZ", then NX*NY*NZ
// bytes of 0 or 1, x fastest) or VTK ImageData (.vti, a "phase" point or cell
// array, ascii or raw appended). false with *message naming the file and what
// was expected on anything unreadable.
bool read_cell(const char* path, Cell* cell, std::string* message);
bool write_cell(const char* path, const Cell& cell, std::string* message);  // by extension: .vti or raw

double inclusion_fraction(const Cell& cell);
