// Dense matrices: `double**` is an array of row pointers, each row allocated
// separately; `double***` is a series of such matrices (count x rows x columns).
// New storage is all zeros; the caller that allocates owns and frees, with the
// same counts. Mat6 gives a zeroed 6x6 on the stack for hot paths.
#pragma once

void mallocmatrix(double*** A, int m, int n);
void freematrix(double** A, int m);
void mallocmatrix3D(double**** A, int p, int m, int n);
void freematrix3D(double*** A, int p, int m);

// Crout LU with implicit row scaling. error = 1 when a row is below 1e-14
// everywhere (message printed, `a` untouched) or a pivot is exactly zero
// (silently replaced by 1e-14, `a` holds the factors).
void ludcmp(double** a, int n, int* indx, double* d, int* error);
void lubksb(const double* const* a, int n, const int* indx, double* b);

// y = a^-1 (y must not be a). On error = 1 `y` is untouched and `a` is as
// ludcmp left it; the caller decides what a failure means.
void inverse(double** a, double** y, int* error, int n);

// A zeroed 6x6 matrix on the stack that passes wherever a `double**` is taken.
struct Mat6 {
    double v[6][6] = {};
    double* row[6];
    Mat6() { for (int i = 0; i < 6; i++) row[i] = v[i]; }
    Mat6(const Mat6& o) : Mat6() { *this = o; }
    Mat6& operator=(const Mat6& o)
    {
        for (int i = 0; i < 6; i++)
            for (int j = 0; j < 6; j++) v[i][j] = o.v[i][j];
        return *this;
    }
    operator double**() { return row; }
    operator const double* const*() const { return row; }
    double* operator[](int i) { return v[i]; }
    const double* operator[](int i) const { return v[i]; }
};

Mat6 mat6_copy(const double* const* A);
Mat6 mat6_identity();

// Ainv = A^-1 for a 6x6 A (left untouched), or the program stops with `message`
// printed as given.
void inverse_or_fatal(const double* const* A, double** Ainv, const char* message);
