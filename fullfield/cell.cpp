#include "fullfield/cell.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <random>

#include "tensor/rotation.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double default_gap = 0.05;

// Placement and voxelization scale: particles are placed at a slightly larger
// size than asked and shrunk afterwards to the size whose voxel count is the
// target; shrinking keeps every gap and every grid separation. When the
// placed size is too small to reach the target it grows and the placement
// is redone.
constexpr double first_placement_scale = 1.01;
constexpr int placement_rounds = 8;

// Doubles from the 64-bit Mersenne Twister, whose output sequence is fixed by
// the standard (the distributions are not): a seed gives the same cell with any standard library.
struct Uniform {
    std::mt19937_64 engine;
    explicit Uniform(unsigned seed) : engine(seed) {}
    double operator()() { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }
};

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Distance from (y0, y1), y0, y1 >= 0 and outside the ellipse, to the ellipse
// of semi-axes e0 >= e1 > 0: the closest point's Lagrange parameter found by
// bisection (the function below is monotone in it), after D. Eberly,
// "Distance from a point to an ellipse, an ellipsoid, or a hyperellipsoid".
double outside_distance_sorted(double e0, double e1, double y0, double y1)
{
    if (y1 <= 0) {
        const double numer = e0 * y0, denom = e0 * e0 - e1 * e1;
        if (numer < denom) {
            const double x0 = numer / denom;
            return std::hypot(e0 * x0 - y0, e1 * std::sqrt(std::max(0.0, 1 - x0 * x0)));
        }
        return std::fabs(y0 - e0);
    }
    if (y0 <= 0) return std::fabs(y1 - e1);
    const double z0 = y0 / e0, z1 = y1 / e1, r0 = (e0 / e1) * (e0 / e1), n0 = r0 * z0;
    double s0 = z1 - 1, s1 = std::hypot(n0, z1) - 1;
    for (int i = 0; i < 200; i++) {
        const double s = 0.5 * (s0 + s1);
        if (s == s0 || s == s1) break;
        const double g = (n0 / (s + r0)) * (n0 / (s + r0)) + (z1 / (s + 1)) * (z1 / (s + 1)) - 1;
        if (g > 0)
            s0 = s;
        else if (g < 0)
            s1 = s;
        else {
            s0 = s1 = s;
            break;
        }
    }
    const double s = 0.5 * (s0 + s1);
    return std::hypot(r0 * y0 / (s + r0) - y0, y1 / (s + 1) - y1);
}

// The spheroids of one cell: all the same shape and axis.
struct Shape {
    double axis[3];
    double radius, half_length;
};

// Squared level of the point r (relative to a centre) in the spheroid's own
// metric: inside the spheroid scaled by s when the level is at most s^2.
double level2(const Shape& shape, const double r[3])
{
    const double z = dot(r, shape.axis), rho2 = std::max(0.0, dot(r, r) - z * z);
    return rho2 / (shape.radius * shape.radius) + z * z / (shape.half_length * shape.half_length);
}

// Visits the voxels whose centres lie in the spheroid at centre c scaled by s,
// through the periodic boundary: f(voxel index, level). The spheroid is
// shorter than the cell, so no voxel is visited twice.
template <class F>
void for_each_voxel(int N, const Shape& shape, double s, const double c[3], F f)
{
    int lo[3], hi[3];
    for (int i = 0; i < 3; i++) {
        const double b2 = shape.radius * shape.radius, c2 = shape.half_length * shape.half_length;
        const double extent = s * std::sqrt(b2 + (c2 - b2) * shape.axis[i] * shape.axis[i]);
        lo[i] = static_cast<int>(std::ceil((c[i] - extent) * N - 0.5));
        hi[i] = static_cast<int>(std::floor((c[i] + extent) * N - 0.5));
    }
    const double s2 = s * s;
    for (int z = lo[2]; z <= hi[2]; z++)
        for (int y = lo[1]; y <= hi[1]; y++)
            for (int x = lo[0]; x <= hi[0]; x++) {
                const double r[3] = {(x + 0.5) / N - c[0], (y + 0.5) / N - c[1], (z + 0.5) / N - c[2]};
                const double q2 = level2(shape, r);
                if (q2 > s2) continue;
                const int wx = (x % N + N) % N, wy = (y % N + N) % N, wz = (z % N + N) % N;
                f(wx + N * (wy + N * wz), q2);
            }
}

// Whether a particle at c keeps the gap from every placed particle but `skip`, through every periodic image.
bool keeps_gap(const Shape& placed, double gap, const std::vector<double>& centres, const double c[3], size_t skip)
{
    const double reach = 2 * std::max(placed.radius, placed.half_length) + gap;
    // With minimal-image differences, every other image is at least 1/2 away.
    const int shifts = reach <= 0.5 ? 0 : 1;
    for (size_t p = 0; p < centres.size(); p += 3) {
        if (p == 3 * skip) continue;
        double d0[3];
        for (int i = 0; i < 3; i++) {
            d0[i] = c[i] - centres[p + i];
            d0[i] -= std::nearbyint(d0[i]);
        }
        for (int i = -shifts; i <= shifts; i++)
            for (int j = -shifts; j <= shifts; j++)
                for (int k = -shifts; k <= shifts; k++) {
                    const double d[3] = {d0[0] + i, d0[1] + j, d0[2] + k};
                    if (dot(d, d) >= reach * reach) continue;
                    // Overlapping bodies are at 0, so a gap of 0 still keeps them apart.
                    const double apart = spheroid_gap(d, placed.axis, placed.radius, placed.half_length);
                    if (apart <= 0 || apart < gap) return false;
                }
    }
    return true;
}

// No voxel of the particle at c at or beside (through a face, periodically) a voxel of another particle.
bool apart_on_grid(int N, const Shape& shape, double s, const double c[3], const std::vector<int>& owner)
{
    bool apart = true;
    for_each_voxel(N, shape, s, c, [&](int idx, double) {
        if (!apart) return;
        const int x = idx % N, y = (idx / N) % N, z = idx / (N * N);
        const int neighbours[7] = {idx,
                                   (x + 1) % N + N * (y + N * z),
                                   (x + N - 1) % N + N * (y + N * z),
                                   x + N * ((y + 1) % N + N * z),
                                   x + N * ((y + N - 1) % N + N * z),
                                   x + N * (y + N * ((z + 1) % N)),
                                   x + N * (y + N * ((z + N - 1) % N))};
        for (int m : neighbours)
            if (owner[m] >= 0) apart = false;
    });
    return apart;
}

// Random sequential addition. When a particle finds no room, the placed ones
// are shaken (random moves that keep every gap and grid separation, a
// hard-particle Monte Carlo sweep) to open space, and addition is tried again.
class Placement {
public:
    Placement(int N, const Shape& shape, double s, double gap, unsigned seed)
        : N_(N), shape_(shape), s_(s), gap_(gap), uniform_(seed), owner_(static_cast<size_t>(N) * N * N, -1),
          placed_{{shape.axis[0], shape.axis[1], shape.axis[2]}, s * shape.radius, s * shape.half_length},
          step_(gap + 1.0 / N)
    {
    }

    // The number of particles placed, count when all found room.
    int add(int count, std::vector<double>* centres)
    {
        centres_.clear();
        for (int p = 0; p < count; p++) {
            bool done = false;
            for (int round = 0; round < shaking_rounds && !done; round++) {
                if (round > 0)
                    for (int sweep = 0; sweep < sweeps_per_round; sweep++) shake();
                done = insert(p);
            }
            if (!done) {
                *centres = centres_;
                return p;
            }
        }
        *centres = centres_;
        return count;
    }

private:
    static constexpr int attempts_per_round = 2000;
    static constexpr int shaking_rounds = 40;
    static constexpr int sweeps_per_round = 3;

    bool fits(const double c[3], size_t skip) const
    {
        return keeps_gap(placed_, gap_, centres_, c, skip) && apart_on_grid(N_, shape_, s_, c, owner_);
    }

    void mark(const double c[3], int value)
    {
        for_each_voxel(N_, shape_, s_, c, [&](int idx, double) { owner_[idx] = value; });
    }

    bool insert(int p)
    {
        for (int attempt = 0; attempt < attempts_per_round; attempt++) {
            double c[3];
            for (double& ci : c) ci = uniform_();
            if (!fits(c, static_cast<size_t>(-1))) continue;
            mark(c, p);
            centres_.insert(centres_.end(), c, c + 3);
            return true;
        }
        return false;
    }

    // One move tried per particle; the step keeps about a third of the moves.
    void shake()
    {
        const size_t count = centres_.size() / 3;
        size_t accepted = 0;
        for (size_t p = 0; p < count; p++) {
            double* old = &centres_[3 * p];
            double c[3];
            for (int i = 0; i < 3; i++) {
                c[i] = old[i] + step_ * (2 * uniform_() - 1);
                c[i] -= std::floor(c[i]);
            }
            mark(old, -1);
            if (fits(c, p)) {
                std::copy(c, c + 3, old);
                accepted++;
            }
            mark(old, static_cast<int>(p));
        }
        if (count == 0) return;
        const double rate = static_cast<double>(accepted) / count;
        if (rate < 0.2) step_ *= 0.7;
        if (rate > 0.5) step_ = std::min(2 * step_, 0.25);
    }

    int N_;
    Shape shape_;
    double s_, gap_;
    Uniform uniform_;
    std::vector<int> owner_;
    Shape placed_;
    double step_;
    std::vector<double> centres_;
};

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    char line[400];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    return line;
}

bool check_wanted(int N, const ParticleSpec& wanted, std::string* message)
{
    if (N < 1 || N > 1024) *message = format("the grid must have 1 to 1024 voxels a side, not %d", N);
    else if (!(wanted.v >= 0 && wanted.v < 1)) *message = format("the inclusion fraction must lie in [0, 1), not %g", wanted.v);
    else if (!(wanted.ar > 0 && std::isfinite(wanted.ar))) *message = format("the aspect ratio must be positive, not %g", wanted.ar);
    else if (wanted.particles < 1) *message = format("the number of particles must be at least 1, not %d", wanted.particles);
    else if (!(wanted.gap < 1 && std::isfinite(wanted.gap)))
        *message = format("the gap must be below 1 (a fraction of the smallest diameter), not %g", wanted.gap);
    else
        return true;
    return false;
}

}  // namespace

bool inclusion_axis(const double orient[3], double axis[3])
{
    if (!(orient[1] >= 0 && orient[1] <= 180)) return false;
    // The axis of revolution is local axis 1: e1 (x) e1 taken to global
    // components by the programs' own rotation is axis (x) axis (Mandel).
    const double e1e1[6] = {1, 0, 0, 0, 0, 0};
    double A[6];
    rotatetens2locglo(e1e1, orient[0], orient[1], orient[2], A);
    const int k = static_cast<int>(std::max_element(A, A + 3) - A);
    // Off-diagonal (i, j) of A in Mandel slots: (0,1) -> 3, (1,2) -> 4, (0,2) -> 5.
    auto off = [&](int i, int j) {
        if (i == j) return A[i];
        const int slot = (i + j == 1) ? 3 : (i + j == 3) ? 4 : 5;
        return A[slot] / std::sqrt(2.0);
    };
    const double ak = std::sqrt(A[k]);
    double norm = 0;
    for (int i = 0; i < 3; i++) {
        axis[i] = off(k, i) / ak;
        norm += axis[i] * axis[i];
    }
    for (int i = 0; i < 3; i++) axis[i] /= std::sqrt(norm);
    return true;
}

// Two identical, equally oriented convex bodies A + x and A + y are as far
// apart as y - x is from A - A, which is A scaled by 2 for a spheroid: a point
// to ellipse distance in the meridian plane.
double spheroid_gap(const double d[3], const double axis[3], double radius, double half_length)
{
    const double z = std::fabs(dot(d, axis)), rho = std::sqrt(std::max(0.0, dot(d, d) - z * z));
    const double e_rho = 2 * radius, e_z = 2 * half_length;
    if ((rho / e_rho) * (rho / e_rho) + (z / e_z) * (z / e_z) <= 1) return 0;
    return e_rho >= e_z ? outside_distance_sorted(e_rho, e_z, rho, z) : outside_distance_sorted(e_z, e_rho, z, rho);
}

namespace {

bool generate(int N, const ParticleSpec& wanted, Cell* cell, Packing* packing, std::string* message)
{
    if (!check_wanted(N, wanted, message)) return false;
    Shape shape;
    if (!inclusion_axis(wanted.orient, shape.axis)) {
        *message = format("the Euler angle theta must lie in [0, 180], not %g", wanted.orient[1]);
        return false;
    }
    const long long nvox = static_cast<long long>(N) * N * N;
    const long long target = std::llround(wanted.v * static_cast<double>(nvox));
    cell->n[0] = cell->n[1] = cell->n[2] = N;
    cell->phase.assign(static_cast<size_t>(nvox), 0);
    Packing result;
    std::copy(shape.axis, shape.axis + 3, result.axis);
    if (target == 0) {
        if (packing) *packing = result;
        return true;
    }
    const int K = wanted.particles;
    shape.radius = std::cbrt(3 * wanted.v / (4 * pi * wanted.ar * K));
    shape.half_length = wanted.ar * shape.radius;
    // The gap scales with the particles, so that it holds at their final size.
    const double gap_fraction = wanted.gap < 0 ? default_gap : wanted.gap;
    const double length = 2 * std::max(shape.radius, shape.half_length);

    double s = first_placement_scale;
    for (int round = 0; round < placement_rounds; round++) {
        const double reach = s * length * (1 + gap_fraction);
        if (reach >= 1) {
            *message = format("%d particles at an inclusion fraction of %g and aspect ratio %g are %.3g long, gap "
                              "included: longer than the cell (side 1); take more particles or a lower fraction",
                              K, wanted.v, wanted.ar, reach);
            return false;
        }
        const double gap = gap_fraction * 2 * std::min(shape.radius, shape.half_length) * s;
        const int placed = Placement(N, shape, s, gap, wanted.seed).add(K, &result.centres);
        if (placed < K) {
            *message = format("random addition placed %d of %d particles (the largest inclusion fraction reached is "
                              "%.4g, %g asked); lower the fraction, the gap or the number of particles",
                              placed, K, wanted.v * placed / K, wanted.v);
            return false;
        }
        // Levels of every voxel of a placed particle; the target-th smallest sets the final scale.
        std::vector<double> levels;
        for (int p = 0; p < K; p++)
            for_each_voxel(N, shape, s, &result.centres[3 * p], [&](int, double q2) { levels.push_back(std::sqrt(q2)); });
        if (static_cast<long long>(levels.size()) < target) {
            s *= 1.01 * std::cbrt(static_cast<double>(target) / std::max<size_t>(levels.size(), 1));
            continue;
        }
        std::sort(levels.begin(), levels.end());
        const double final_scale =
            static_cast<long long>(levels.size()) == target ? s : 0.5 * (levels[target - 1] + levels[target]);
        for (int p = 0; p < K; p++)
            for_each_voxel(N, shape, final_scale, &result.centres[3 * p], [&](int idx, double) { cell->phase[idx] = 1; });
        result.radius = final_scale * shape.radius;
        result.half_length = final_scale * shape.half_length;
        result.gap = gap;
        if (packing) *packing = result;
        return true;
    }
    *message = format("the voxels of %d particles cannot be matched to the inclusion fraction %g on a grid of %d^3: "
                      "take a finer grid or fewer particles",
                      K, wanted.v, N);
    return false;
}

}  // namespace

bool make_cell(int N, const ParticleSpec& wanted, Cell* cell, Packing* packing, std::string* message)
{
    *cell = Cell();
    const bool made = generate(N, wanted, cell, packing, message);
    if (!made) *cell = Cell();
    return made;
}

bool make_cell(int N, const ParticleSpec& wanted, Cell* cell, std::string* message)
{
    return make_cell(N, wanted, cell, nullptr, message);
}

double inclusion_fraction(const Cell& cell)
{
    if (cell.phase.empty()) return 0;
    size_t count = 0;
    for (unsigned char p : cell.phase) count += p != 0;
    return static_cast<double>(count) / static_cast<double>(cell.phase.size());
}
