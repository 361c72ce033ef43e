// fullfield PREFIX --converge: the study on three grids by three seeds of the
// particle placement, and per step the grid-converged estimate of the
// composite's strain and stress with its uncertainty, PREFIX_estimate.res.
// Compiled once; the runs are the study of the input's program.
#pragma once

#include <string>

#include "fullfield/cell.h"
#include "fullfield/options.h"

// The particle count the grids are planned for: options' count, or with
// --particles auto the first count it tries (a jam may add a quarter more,
// a little thinner).
int planned_particles(const FullfieldOptions& options, double v, double ar);

// The grids of the study, coarsest first: N/2, 3N/4 and N, N the finest: the
// one asked for, or the smallest multiple of 8 from 32 up with at least 8
// voxels across the smallest diameter; then no finer than a budget of
// bytes_budget at bytes_per_voxel. limited: the budget made it coarser than
// the rule.
struct ConvergeGrids {
    int grid[3];
    bool limited = false;
};
ConvergeGrids converge_grids(double diameter, int finest_asked, double bytes_budget, double bytes_per_voxel);

// One quantity's estimate from its seed means on grids of voxel size h
// (coarsest first) and the standard deviations of the seeds about them:
// value, the least-squares line in h at h = 0 (bench/grid_convergence.py);
// extrapolation, how far the extrapolation with the order the three grids
// show (Richardson) lies from it, or the whole extrapolation |value - finest
// mean| when they show none (differences of both signs, or an order outside
// [1/2, 3]: seed noise, grids short of the asymptotic range); seeds, the standard
// error of value from the seed spread; uncertainty = extrapolation + 2 seeds.
// Means that do not change with the grid have no extrapolation uncertainty.
struct GridEstimate {
    double value = 0, extrapolation = 0, seeds = 0, uncertainty = 0;
};
GridEstimate estimate_from_grids(const double h[3], const double mean[3], const double sd[3], int seed_count);

// The whole convergence study of options (its grid, when grid_given, the
// finest grid): every run through study (the study of the input's program,
// writing PREFIX_g<N>_s<S>_*.res, its messages in PREFIX_g<N>_s<S>.log), then
// PREFIX_estimate.res. v, ar: the inclusions of the input.
int converge_study(const FullfieldOptions& options, double v, double ar, int (*study)(const FullfieldOptions*));
