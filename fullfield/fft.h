// Real-to-complex transforms of 6-component fields, in place, planned once.
// A work field holds the 6 components one after another, each in FFTW's
// padded in-place layout: rows along x of padded_x = 2 (n0/2 + 1) doubles,
// voxel (x, y, z) at x + padded_x (y + n1 z); after the forward transform the
// same storage holds the half spectrum, frequency (x, y, z) with x <= n0/2 at
// complex index x + (n0/2 + 1) (y + n1 z). z is the slowest index, so the data
// splits into slabs along z as distributed transforms expect.
#pragma once

struct FieldTransforms {
    int n[3] = {0, 0, 0};
    int padded_x = 0;       // doubles per row of a real component
    long nvox = 0;          // n0 n1 n2
    long component = 0;     // doubles per component: padded_x n1 n2, rounded up (see layout_transforms)
    int threads = 1;
    void* forward = nullptr;  // plans of the 6 components at once
    void* inverse = nullptr;
};

// Sets n, padded_x, nvox, component.
void layout_transforms(const int n[3], FieldTransforms& fft);

// count work fields of 6 components in one block aligned for the plans,
// field k at block + k * field_stride(fft); released by free_work_fields.
// The components and the fields start at different offsets within a page,
// so the streams of a voxel loop do not evict one another from the cache.
long field_stride(const FieldTransforms& fft);
double* alloc_work_fields(const FieldTransforms& fft, int count);
void free_work_fields(double* block);

// Plans both directions over `work` (a field of a laid-out fft, whose
// content is overwritten). threads >= 1. False when FFTW cannot plan.
bool plan_transforms(int threads, FieldTransforms& fft, double* work);
void destroy_transforms(FieldTransforms& fft);

// In place on any work field: forward gives the unnormalized half spectrum,
// inverse brings it back times nvox.
void forward_transform(const FieldTransforms& fft, double* field);
void inverse_transform(const FieldTransforms& fft, double* field);
