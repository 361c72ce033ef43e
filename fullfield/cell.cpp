#include "fullfield/cell.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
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

// The spheroids of one cell: all the same shape, each with its own axis.
struct Shape {
    double radius, half_length;
};

// Squared level of the point r (relative to a centre) in the spheroid's own
// metric: inside the spheroid scaled by s when the level is at most s^2.
double level2(const Shape& shape, const double axis[3], const double r[3])
{
    const double z = dot(r, axis), rho2 = std::max(0.0, dot(r, r) - z * z);
    return rho2 / (shape.radius * shape.radius) + z * z / (shape.half_length * shape.half_length);
}

// The roots of alpha t^2 + 2 beta t + gamma = 0 (alpha > 0), the double root
// when there are none: where the level along a line reaches s^2.
void span(double alpha, double beta, double gamma, double* from, double* to)
{
    const double root = std::sqrt(std::max(0.0, beta * beta - alpha * gamma));
    *from = (-beta - root) / alpha;
    *to = (-beta + root) / alpha;
}

// The voxel indices from the offset `from` to `to` (along one axis, from a
// centre at c) widened by a voxel each way, within [lo, hi].
void index_span(double c, double from, double to, int N, int lo, int hi, int* first, int* last)
{
    *first = std::max(lo, static_cast<int>(std::floor((c + from) * N - 0.5)) - 1);
    *last = std::min(hi, static_cast<int>(std::ceil((c + to) * N - 0.5)) + 1);
}

// Visits the voxels whose centres lie in the spheroid at centre c scaled by s,
// through the periodic boundary, while f(voxel index, level) returns true.
// The spheroid is shorter than the cell, so no voxel is visited twice.
template <class F>
void for_each_voxel(int N, const Shape& shape, const double axis[3], double s, const double c[3], F f)
{
    int lo[3], hi[3];
    for (int i = 0; i < 3; i++) {
        const double b2 = shape.radius * shape.radius, c2 = shape.half_length * shape.half_length;
        const double extent = s * std::sqrt(b2 + (c2 - b2) * axis[i] * axis[i]);
        lo[i] = static_cast<int>(std::ceil((c[i] - extent) * N - 0.5));
        hi[i] = static_cast<int>(std::floor((c[i] + extent) * N - 0.5));
    }
    const double s2 = s * s;
    // Only the rows that the spheroid reaches, and of each row only its span
    // (the roots of the level, a quadratic, widened by a voxel; the level of
    // each voxel decides): a tilted fibre fills a small part of its box.
    // The level is r . A r with A = I / b^2 + k axis axis.
    const double b2 = shape.radius * shape.radius, k = 1 / (shape.half_length * shape.half_length) - 1 / b2;
    const double A[3][3] = {{1 / b2 + k * axis[0] * axis[0], k * axis[0] * axis[1], k * axis[0] * axis[2]},
                            {k * axis[1] * axis[0], 1 / b2 + k * axis[1] * axis[1], k * axis[1] * axis[2]},
                            {k * axis[2] * axis[0], k * axis[2] * axis[1], 1 / b2 + k * axis[2] * axis[2]}};
    for (int z = lo[2]; z <= hi[2]; z++) {
        const double rz = (z + 0.5) / N - c[2];
        // The slice's ellipse: the level minimized over x, a quadratic in y.
        double from, to;
        span(A[1][1] - A[0][1] * A[0][1] / A[0][0], (A[1][2] - A[0][1] * A[0][2] / A[0][0]) * rz,
             (A[2][2] - A[0][2] * A[0][2] / A[0][0]) * rz * rz - s2, &from, &to);
        int y0, y1;
        index_span(c[1], from, to, N, lo[1], hi[1], &y0, &y1);
        for (int y = y0; y <= y1; y++) {
            const double ry = (y + 0.5) / N - c[1];
            span(A[0][0], A[0][1] * ry + A[0][2] * rz, A[1][1] * ry * ry + 2 * A[1][2] * ry * rz + A[2][2] * rz * rz - s2,
                 &from, &to);
            int x0, x1;
            index_span(c[0], from, to, N, lo[0], hi[0], &x0, &x1);
            for (int x = x0; x <= x1; x++) {
                const double r[3] = {(x + 0.5) / N - c[0], (y + 0.5) / N - c[1], (z + 0.5) / N - c[2]};
                const double q2 = level2(shape, axis, r);
                if (q2 > s2) continue;
                const int wx = (x % N + N) % N, wy = (y % N + N) % N, wz = (z % N + N) % N;
                if (!f(wx + N * (wy + N * wz), q2)) return;
            }
        }
    }
}

bool same_axis(const double a[3], const double b[3])
{
    return (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) || (a[0] == -b[0] && a[1] == -b[1] && a[2] == -b[2]);
}

// The placed particles by the bins their axes pass: each particle lies in
// the capsule of radius `radius` about the segment of half length `half`
// on its axis, and two particles can come within the gap only when their
// capsules do, within `width` = 2 radius + gap of each other's segments.
// Points along each segment at most 0.9 width apart lie each within 0.45
// width of any point of it, so two segments within width have points less
// than 1.9 width apart: in the same or adjacent bins of 2 width. Without
// three bins a side, one bin holds every particle.
class Bins {
public:
    Bins(double radius, double half, double gap)
        : width_(2 * radius + gap), half_(half), n_(std::max(1, static_cast<int>(std::floor(1 / (2 * width_)))))
    {
        if (n_ < 3) n_ = 1;
        const double spacing = 0.9 * width_;
        points_ = 1 + static_cast<int>(std::ceil(2 * half_ / spacing));
        bins_.resize(static_cast<size_t>(n_) * n_ * n_);
        seen_bin_.assign(bins_.size(), 0);
    }

    void add(int p, const double c[3], const double axis[3])
    {
        if (static_cast<size_t>(p) >= seen_.size()) seen_.resize(p + 1, 0);
        for_points(c, axis, [&](size_t b) {
            if (bins_[b].empty() || bins_[b].back() != p) bins_[b].push_back(p);
        });
    }

    void remove(int p, const double c[3], const double axis[3])
    {
        for_points(c, axis, [&](size_t b) {
            std::vector<int>& in = bins_[b];
            const auto at = std::find(in.begin(), in.end(), p);
            if (at != in.end()) in.erase(at);
        });
    }

    // The particles that may come within the gap of one of axis `axis` at c.
    void near(const double c[3], const double axis[3], std::vector<int>* found)
    {
        found->clear();
        if (n_ == 1) {
            *found = bins_[0];
            return;
        }
        stamp_++;
        size_t last = bins_.size();
        for_points(c, axis, [&](size_t b) {
            if (b == last) return;
            last = b;
            const int x = static_cast<int>(b % n_), y = static_cast<int>((b / n_) % n_), z = static_cast<int>(b / (n_ * n_));
            for (int i = -1; i <= 1; i++)
                for (int j = -1; j <= 1; j++)
                    for (int k = -1; k <= 1; k++) {
                        const size_t m = wrap(x + i) + n_ * (wrap(y + j) + static_cast<size_t>(n_) * wrap(z + k));
                        if (seen_bin_[m] == stamp_) continue;
                        seen_bin_[m] = stamp_;
                        for (int q : bins_[m])
                            if (seen_[q] != stamp_) {
                                seen_[q] = stamp_;
                                found->push_back(q);
                            }
                    }
        });
    }

private:
    size_t wrap(int i) const { return static_cast<size_t>(i < 0 ? i + n_ : i >= n_ ? i - n_ : i); }
    int index(double x) const
    {
        x -= std::floor(x);
        return std::min(n_ - 1, static_cast<int>(x * n_));
    }

    // f(bin) for each point of the segment of a particle at c (a bin may come twice).
    template <class F>
    void for_points(const double c[3], const double axis[3], F f) const
    {
        if (n_ == 1) return f(0);
        for (int k = 0; k < points_; k++) {
            const double t = points_ == 1 ? 0.0 : half_ * (2.0 * k / (points_ - 1) - 1);
            size_t b = 0;
            for (int i = 2; i >= 0; i--) b = b * n_ + index(c[i] + t * axis[i]);
            f(b);
        }
    }

    double width_, half_;
    int n_, points_ = 1;
    std::vector<std::vector<int>> bins_;
    std::vector<unsigned> seen_, seen_bin_;  // the stamp of the last query that met a particle, a bin
    unsigned stamp_ = 0;
};

// Whether a particle of axis `axis` at c keeps the gap from the placed
// particles `near` but `skip`, through every periodic image.
bool keeps_gap(const Shape& placed, double gap, const std::vector<double>& centres, const std::vector<double>& axes,
               const double c[3], const double axis[3], size_t skip, const std::vector<int>& near)
{
    const double reach = 2 * std::max(placed.radius, placed.half_length) + gap;
    // With minimal-image differences, every other image is at least 1/2 away.
    const int shifts = reach <= 0.5 ? 0 : 1;
    for (int q : near) {
        const size_t p = 3 * static_cast<size_t>(q);
        if (p == 3 * skip) continue;
        double d0[3];
        for (int i = 0; i < 3; i++) {
            d0[i] = c[i] - centres[p + i];
            d0[i] -= std::nearbyint(d0[i]);
        }
        const double* other = &axes[p];
        const bool parallel = same_axis(axis, other);
        for (int i = -shifts; i <= shifts; i++)
            for (int j = -shifts; j <= shifts; j++)
                for (int k = -shifts; k <= shifts; k++) {
                    const double d[3] = {d0[0] + i, d0[1] + j, d0[2] + k};
                    if (dot(d, d) >= reach * reach) continue;
                    if (!parallel) {
                        if (!spheroids_apart(d, other, axis, placed.radius, placed.half_length, gap)) return false;
                        continue;
                    }
                    // Overlapping bodies are at 0, so a gap of 0 still keeps them apart.
                    const double apart = spheroid_gap(d, axis, placed.radius, placed.half_length);
                    if (apart <= 0 || apart < gap) return false;
                }
    }
    return true;
}

// The particle of each voxel, -1 for none, and a bit per voxel for "some":
// the bits of a grid fit in a cache where its owners do not.
class Owners {
public:
    explicit Owners(size_t voxels) : owner_(voxels, -1), taken_((voxels + 63) / 64, 0) {}
    void set(int idx, int p)
    {
        owner_[idx] = p;
        const uint64_t bit = uint64_t{1} << (idx & 63);
        taken_[idx >> 6] = p >= 0 ? taken_[idx >> 6] | bit : taken_[idx >> 6] & ~bit;
    }
    // Whether the voxel belongs to a particle other than self.
    bool other(int idx, int self) const { return (taken_[idx >> 6] >> (idx & 63) & 1) && owner_[idx] != self; }

private:
    std::vector<int> owner_;
    std::vector<uint64_t> taken_;
};

// No voxel of particle `self` at c at or beside (through a face,
// periodically) a voxel of another particle. Its voxels deeper than a voxel
// inside it (at a level below s - 1 / (N times the smallest semi-axis)) have
// their neighbours inside it, and it keeps the gap from the others: only the
// outer ones are looked at.
bool apart_on_grid(int N, const Shape& shape, const double axis[3], double s, const double c[3],
                   const Owners& owner, int self)
{
    const double deep = s - 1.000001 / (N * std::min(shape.radius, shape.half_length));
    const double deep2 = deep > 0 ? deep * deep : -1;
    bool apart = true;
    for_each_voxel(N, shape, axis, s, c, [&](int idx, double q2) {
        if (q2 < deep2) return true;
        const int x = idx % N, y = (idx / N) % N, z = idx / (N * N);
        const int neighbours[7] = {idx,
                                   (x + 1) % N + N * (y + N * z),
                                   (x + N - 1) % N + N * (y + N * z),
                                   x + N * ((y + 1) % N + N * z),
                                   x + N * ((y + N - 1) % N + N * z),
                                   x + N * (y + N * ((z + 1) % N)),
                                   x + N * (y + N * ((z + N - 1) % N))};
        for (int m : neighbours)
            if (owner.other(m, self)) apart = false;
        return apart;
    });
    return apart;
}

// Random sequential addition. When a particle finds no room, the placed ones
// are shaken (random moves that keep every gap and grid separation, a
// hard-particle Monte Carlo sweep) to open space, and addition is tried again.
class Placement {
public:
    // axes: 3 per particle, in the order of addition.
    Placement(int N, const Shape& shape, const std::vector<double>& axes, double s, double gap, unsigned seed)
        : N_(N), shape_(shape), axes_(axes), s_(s), gap_(gap), uniform_(seed),
          owner_(static_cast<size_t>(N) * N * N), placed_{s * shape.radius, s * shape.half_length},
          step_(gap + 1.0 / N),
          bins_(placed_.radius, std::max(0.0, placed_.half_length - placed_.radius), std::max(gap, 1.0001 / N)),
          axial_step_(step_)
    {
        for (size_t p = 1; p < axes.size() / 3; p++)
            if (!same_axis(axis(0), axis(p))) several_axes_ = true;
    }

    // The number of particles placed, count when all found room. Particles
    // of several axes go on by migration from the first that addition finds
    // no room for in rounds_before_migration rounds: migration goes further
    // than shaking, in far less time (planar random fibres of aspect ratio
    // 20 at 20 %: placed in 46 s, where 40 rounds of shaking jammed after
    // 205 s). A cell that addition fills within those rounds is the cell it
    // was.
    int add(int count, std::vector<double>* centres)
    {
        centres_.clear();
        most_looks_ = looks_per_particle * static_cast<long long>(count);
        for (int p = 0; p < count; p++) {
            bool done = false;
            const int rounds = several_axes_ ? rounds_before_migration : shaking_rounds;
            for (int round = 0; round < rounds && !done && !migrating_; round++) {
                if (round > 0)
                    for (int sweep = 0; sweep < sweeps_per_round; sweep++) shake();
                done = insert(p);
            }
            if (!done && several_axes_) {
                migrating_ = true;
                done = migrate(p);
                migrated_ += done;
            }
            if (!done) {
                *centres = centres_;
                return p;
            }
        }
        *centres = centres_;
        return count;
    }

    // The particles that migration placed.
    int migrated() const { return migrated_; }

private:
    static constexpr int attempts_per_round = 2000;
    static constexpr int shaking_rounds = 40;
    static constexpr int sweeps_per_round = 3;
    static constexpr int rounds_before_migration = 4;
    static constexpr int migration_candidates = 200;
    static constexpr int migration_passes = 2000;
    // The work of migration bounded (by a count, so that a seed still gives
    // the same cell on every machine): a jam is refused in about a minute at
    // worst, where the dense cells it places take under 550 looks a particle.
    static constexpr long long looks_per_particle = 600;

    const double* axis(size_t p) const { return &axes_[3 * p]; }

    // Whether particle p fits at c (p itself skipped when it is placed).
    bool fits(const double c[3], size_t p)
    {
        bins_.near(c, axis(p), &near_);
        return keeps_gap(placed_, gap_, centres_, axes_, c, axis(p), p, near_) &&
               apart_on_grid(N_, shape_, axis(p), s_, c, owner_, static_cast<int>(p));
    }

    void mark(size_t p, const double c[3], int value)
    {
        for_each_voxel(N_, shape_, axis(p), s_, c, [&](int idx, double) { return owner_.set(idx, value), true; });
    }

    bool insert(int p)
    {
        for (int attempt = 0; attempt < attempts_per_round; attempt++) {
            double c[3];
            for (double& ci : c) ci = uniform_();
            if (!fits(c, static_cast<size_t>(p))) continue;
            mark(static_cast<size_t>(p), c, p);
            centres_.insert(centres_.end(), c, c + 3);
            bins_.add(p, c, axis(p));
            return true;
        }
        return false;
    }

    // Moves particle p to c when it fits there (its own voxels are no obstacle).
    bool move(size_t p, const double c[3])
    {
        if (!fits(c, p)) return false;
        double* old = &centres_[3 * p];
        mark(p, old, -1);
        bins_.remove(static_cast<int>(p), old, axis(p));
        bins_.add(static_cast<int>(p), c, axis(p));
        std::copy(c, c + 3, old);
        mark(p, old, static_cast<int>(p));
        return true;
    }

    // A step that keeps about a third of the moves.
    static void adapt(double rate, double largest, double* step)
    {
        if (rate < 0.2) *step *= 0.7;
        if (rate > 0.5) *step = std::min(2 * *step, largest);
    }

    // One move tried per particle, in any direction; among particles of
    // several axes a second along its own axis, where a fibre among others
    // finds room far sooner.
    void shake()
    {
        const size_t count = centres_.size() / 3;
        size_t accepted = 0, slid = 0;
        for (size_t p = 0; p < count; p++) {
            double c[3];
            for (int i = 0; i < 3; i++) {
                c[i] = centres_[3 * p + i] + step_ * (2 * uniform_() - 1);
                c[i] -= std::floor(c[i]);
            }
            accepted += move(p, c);
            if (!several_axes_) continue;
            const double t = axial_step_ * (2 * uniform_() - 1);
            for (int i = 0; i < 3; i++) {
                c[i] = centres_[3 * p + i] + t * axis(p)[i];
                c[i] -= std::floor(c[i]);
            }
            slid += move(p, c);
        }
        if (count == 0) return;
        adapt(static_cast<double>(accepted) / count, 0.25, &step_);
        if (several_axes_) adapt(static_cast<double>(slid) / count, placed_.half_length, &axial_step_);
    }

    // Beyond this distance of their surfaces two particles have no voxels
    // side by side (face neighbours' centres are 1 / N apart).
    double voxel_gap() const { return 1.0001 / N_; }

    // No voxel of particle p at c at or beside (through a face, periodically)
    // a voxel of q, the two keeping the gap: as apart_on_grid, of q alone and
    // from the geometry, as migration leaves the grid's marks behind. A
    // point of q lies within its largest semi-axis of q's centre, under 1/2:
    // the nearest image of the difference is the one to test.
    bool apart_on_grid_from(int p, const double c[3], int q) const
    {
        const double deep = s_ - 1.000001 / (N_ * std::min(shape_.radius, shape_.half_length));
        const double deep2 = deep > 0 ? deep * deep : -1;
        const double* cq = &centres_[3 * static_cast<size_t>(q)];
        static const int steps[7][3] = {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        // A voxel beside q has its centre within a voxel of q: inside q
        // grown by 1 / N, so inside q scaled by `near`.
        const double near = s_ + 1.000001 / (N_ * std::min(shape_.radius, shape_.half_length));
        bool apart = true;
        for_each_voxel(N_, shape_, axis(p), s_, c, [&](int idx, double q2) {
            if (q2 < deep2) return true;
            const int v[3] = {idx % N_, (idx / N_) % N_, idx / (N_ * N_)};
            double r0[3];
            for (int m = 0; m < 3; m++) {
                r0[m] = (v[m] + 0.5) / N_ - cq[m];
                r0[m] -= std::nearbyint(r0[m]);
            }
            if (level2(shape_, axis(q), r0) > near * near) return true;
            for (const auto& step : steps) {
                double r[3];
                for (int m = 0; m < 3; m++) {
                    r[m] = (v[m] + step[m] + 0.5) / N_ - cq[m];
                    r[m] -= std::nearbyint(r[m]);
                }
                if (level2(shape_, axis(q), r) <= s_ * s_) apart = false;
            }
            return apart;
        });
        return apart;
    }

    // The pairs of particle p at c too close (through every image): closer
    // than the gap, or than a voxel with voxels side by side; no more than
    // `most`. Each as the difference of centres, q's minus p's, and q.
    void too_close(int p, const double c[3], std::vector<std::pair<int, std::array<double, 3>>>* pairs,
                   size_t most = static_cast<size_t>(-1))
    {
        pairs->clear();
        looks_++;
        const double far = std::max(gap_, voxel_gap());
        const double reach = 2 * std::max(placed_.radius, placed_.half_length) + far;
        const int shifts = reach <= 0.5 ? 0 : 1;
        bins_.near(c, axis(p), &near_);
        for (int q : near_) {
            if (q == p) continue;
            for (int image = 0; image < (shifts ? 27 : 1); image++) {
                std::array<double, 3> d;
                for (int m = 0; m < 3; m++) {
                    d[m] = centres_[3 * q + m] - c[m];
                    d[m] -= std::nearbyint(d[m]);
                    if (shifts) d[m] += (m == 0 ? image % 3 : m == 1 ? image / 3 % 3 : image / 9) - 1;
                }
                if (dot(d.data(), d.data()) >= reach * reach) continue;
                const double* pa = axis(p);
                const double* qa = axis(q);
                if (spheroids_apart(d.data(), pa, qa, placed_.radius, placed_.half_length, far)) continue;
                if (!spheroids_apart(d.data(), pa, qa, placed_.radius, placed_.half_length, gap_) ||
                    !apart_on_grid_from(p, c, q))
                    pairs->push_back({q, d});
                if (pairs->size() >= most) return;
            }
        }
    }

    // Moves particle a by delta (periodically).
    void shift(int a, const double delta[3])
    {
        double c[3];
        for (int m = 0; m < 3; m++) {
            c[m] = centres_[3 * a + m] + delta[m];
            c[m] -= std::floor(c[m]);
        }
        bins_.remove(a, &centres_[3 * a], axis(a));
        bins_.add(a, c, axis(a));
        std::copy(c, c + 3, &centres_[3 * a]);
    }

    // Particle p, that found no room, put where it is closest to fitting and
    // the particles moved apart (sequential addition and migration, after
    // M. Schneider, Comput. Mech. 59 (2017) 247). Each pass takes the
    // particles that moved in the last one; each of them, against each
    // neighbour too close (too_close), moves with it apart along the
    // gradient of their contact scale t: about the placed size s, t - s is
    // the distance of the surfaces times |grad t| to first order, so the
    // step that brings t to s + 1.2 g |grad t|, g the larger of the gap and
    // a voxel, clears both with room, half to each (a push at most half the
    // smallest semi-axis). Moves are made as they come (Gauss-Seidel), in
    // the order of the particles. A pass that finds no pair
    // has checked every particle moved since its last check. false, the
    // particles back where they were, when pairs are still too close after
    // the last pass or when the looks are spent.
    bool migrate(int p)
    {
        std::vector<std::pair<int, std::array<double, 3>>> pairs;
        // The candidate with the fewest pairs too close.
        double best[3] = {0, 0, 0};
        size_t fewest = static_cast<size_t>(-1);
        for (int k = 0; k < migration_candidates && fewest > 0; k++) {
            double c[3];
            for (double& ci : c) ci = uniform_();
            too_close(p, c, &pairs, fewest);
            if (pairs.size() < fewest) {
                fewest = pairs.size();
                std::copy(c, c + 3, best);
            }
        }
        const std::vector<double> before = centres_;
        centres_.insert(centres_.end(), best, best + 3);
        bins_.add(p, best, axis(p));
        const int count = p + 1;
        const double smallest = std::min(placed_.radius, placed_.half_length);
        std::vector<char> moved(count, 0), active(count, 0), next(count, 0);
        active[p] = 1;
        bool apart = fewest == 0;
        for (int pass = 0; pass < migration_passes && !apart && looks_ < most_looks_; pass++) {
            std::fill(next.begin(), next.end(), 0);
            apart = true;
            for (int a = 0; a < count; a++) {
                if (!active[a]) continue;
                too_close(a, &centres_[3 * a], &pairs);
                double own[3] = {0, 0, 0};
                for (const auto& [q, d] : pairs) {
                    apart = false;
                    double gradient[3];
                    const double t = contact_scale(d.data(), axis(a), axis(q), shape_.radius, shape_.half_length, gradient);
                    const double g2 = dot(gradient, gradient);
                    if (!(g2 > 0)) continue;
                    const double factor = 0.5 * (s_ + 1.2 * std::max(gap_, voxel_gap()) * std::sqrt(g2) - t) / g2;
                    double step[3];
                    for (int m = 0; m < 3; m++) step[m] = factor * gradient[m];
                    limit(0.5 * smallest, step);
                    for (int m = 0; m < 3; m++) own[m] -= step[m];
                    shift(q, step);
                    moved[q] = next[q] = 1;
                }
                if (pairs.empty()) continue;
                limit(0.5 * smallest, own);
                shift(a, own);
                moved[a] = next[a] = 1;
            }
            active.swap(next);
        }
        if (!apart) {
            moved[p] = 1;
            for (int a = 0; a < count; a++)
                if (moved[a]) bins_.remove(a, &centres_[3 * a], axis(a));
            centres_ = before;
            for (int a = 0; a < p; a++)
                if (moved[a]) bins_.add(a, &centres_[3 * a], axis(a));
            return false;
        }
        return true;
    }

    // v shortened to at most length.
    static void limit(double length, double v[3])
    {
        const double norm = std::sqrt(dot(v, v));
        if (norm > length)
            for (int m = 0; m < 3; m++) v[m] *= length / norm;
    }

    int N_;
    Shape shape_;
    std::vector<double> axes_;
    double s_, gap_;
    Uniform uniform_;
    Owners owner_;
    Shape placed_;
    double step_;
    std::vector<double> centres_;
    Bins bins_;
    std::vector<int> near_;  // scratch of fits
    bool several_axes_ = false;
    bool migrating_ = false;  // the grid's marks no longer followed
    int migrated_ = 0;
    long long looks_ = 0, most_looks_ = 0;  // too_close's calls, and the most that migration may make
    double axial_step_;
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
    else if (wanted.particles < 1 && !wanted.auto_particles) *message = format("the number of particles must be at least 1, not %d", wanted.particles);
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

double gap_fraction(const ParticleSpec& wanted) { return wanted.gap < 0 ? default_gap : wanted.gap; }

// The particles' shape for count of them at the fraction v (scale 1).
Shape shape_of(const ParticleSpec& wanted, int count)
{
    Shape shape;
    shape.radius = std::cbrt(3 * wanted.v / (4 * pi * wanted.ar * count));
    shape.half_length = wanted.ar * shape.radius;
    return shape;
}

// The length of a particle with the gap at scale s: what must stay below the cell's side.
double reach_of(const ParticleSpec& wanted, const Shape& shape, double s)
{
    return s * 2 * std::max(shape.radius, shape.half_length) * (1 + gap_fraction(wanted));
}

// The counts --particles auto tries: the first, then 25 % more each time
// addition placed at least auto_close of them.
constexpr int auto_counts = 3;
constexpr double auto_close = 0.95;
constexpr int fewest_auto = 30;

enum class Placed { all, jammed, failed };

// Places count particles of the given axes (3 each). Particles all of one
// axis take the meridian-plane gap test and the moves in any direction only,
// the cell of the input's angles.
Placed place(int N, const ParticleSpec& wanted, int count, const std::vector<double>& axes, Cell* cell,
             Packing* result, std::string* message)
{
    const long long nvox = static_cast<long long>(N) * N * N;
    const long long target = std::llround(wanted.v * static_cast<double>(nvox));
    const int K = count;
    const Shape shape = shape_of(wanted, K);
    // The gap scales with the particles, so that it holds at their final size.
    const double fraction = gap_fraction(wanted);

    double s = first_placement_scale;
    for (int round = 0; round < placement_rounds; round++) {
        const double reach = reach_of(wanted, shape, s);
        if (reach >= 1) {
            *message = format("%d particles at an inclusion fraction of %g and aspect ratio %g are %.3g long, gap "
                              "included: longer than the cell (side 1); take %d particles or more (--particles auto "
                              "chooses a count) or a lower fraction",
                              K, wanted.v, wanted.ar, reach, fewest_particles(wanted, 1));
            return Placed::failed;
        }
        const double gap = fraction * 2 * std::min(shape.radius, shape.half_length) * s;
        Placement placement(N, shape, axes, s, gap, wanted.seed);
        const int placed = placement.add(K, &result->centres);
        result->migrated = placement.migrated();
        if (placed < K) {
            const int short_enough = fewest_particles(wanted, 0.5);
            if (wanted.auto_particles)
                *message = format("random addition placed %d of %d particles (the largest inclusion fraction reached "
                                  "is %.4g, %g asked)",
                                  placed, K, wanted.v * placed / K, wanted.v);
            else if (K < short_enough)
                *message = format("random addition placed %d of %d particles (the largest inclusion fraction reached "
                                  "is %.4g, %g asked); particles longer than half the cell jam: take %d or more "
                                  "(--particles auto chooses a count), or lower the fraction or the gap",
                                  placed, K, wanted.v * placed / K, wanted.v, short_enough);
            else
                *message = format("random addition placed %d of %d particles (the largest inclusion fraction reached is "
                                  "%.4g, %g asked); lower the fraction, the gap or the number of particles",
                                  placed, K, wanted.v * placed / K, wanted.v);
            return Placed::jammed;
        }
        // Levels of every voxel of a placed particle; the target-th smallest sets the final scale.
        std::vector<double> levels;
        for (int p = 0; p < K; p++)
            for_each_voxel(N, shape, &axes[3 * p], s, &result->centres[3 * p],
                           [&](int, double q2) { return levels.push_back(std::sqrt(q2)), true; });
        if (static_cast<long long>(levels.size()) < target) {
            s *= 1.01 * std::cbrt(static_cast<double>(target) / std::max<size_t>(levels.size(), 1));
            continue;
        }
        std::sort(levels.begin(), levels.end());
        const double final_scale =
            static_cast<long long>(levels.size()) == target ? s : 0.5 * (levels[target - 1] + levels[target]);
        for (int p = 0; p < K; p++)
            for_each_voxel(N, shape, &axes[3 * p], final_scale, &result->centres[3 * p],
                           [&](int idx, double) { return cell->phase[idx] = 1, true; });
        result->axes = axes;
        result->radius = final_scale * shape.radius;
        result->half_length = final_scale * shape.half_length;
        result->gap = gap;
        return Placed::all;
    }
    *message = format("the voxels of %d particles cannot be matched to the inclusion fraction %g on a grid of %d^3: "
                      "take a finer grid or fewer particles",
                      K, wanted.v, N);
    return Placed::failed;
}

bool generate(int N, const ParticleSpec& wanted, Cell* cell, Packing* packing, std::string* message)
{
    if (!check_wanted(N, wanted, message)) return false;
    Packing result;
    // With a distribution the input's angles are not used.
    if (!wanted.orientation && !inclusion_axis(wanted.orient, result.axis)) {
        *message = format("the Euler angle theta must lie in [0, 180], not %g", wanted.orient[1]);
        return false;
    }
    const long long nvox = static_cast<long long>(N) * N * N;
    const long long target = std::llround(wanted.v * static_cast<double>(nvox));
    cell->n[0] = cell->n[1] = cell->n[2] = N;
    cell->phase.assign(static_cast<size_t>(nvox), 0);
    if (target == 0) {
        if (packing) *packing = result;
        return true;
    }
    auto axes_of = [&](int count, std::vector<double>* axes) {
        if (wanted.orientation) return particle_axes(*wanted.orientation, count, wanted.seed, axes, &result.family_counts);
        axes->clear();
        for (int p = 0; p < count; p++) axes->insert(axes->end(), result.axis, result.axis + 3);
    };
    std::vector<double> axes;
    if (!wanted.auto_particles) {
        axes_of(wanted.particles, &axes);
        if (place(N, wanted, wanted.particles, axes, cell, &result, message) != Placed::all) return false;
        if (packing) *packing = result;
        return true;
    }
    // More of them help addition only when it jammed close to the end.
    const int first = fewest_auto_particles(wanted);
    double count = first;
    for (int attempt = 1; attempt <= auto_counts; attempt++, count = std::ceil(1.25 * count)) {
        const int K = static_cast<int>(count);
        axes_of(K, &axes);
        const Placed placed = place(N, wanted, K, axes, cell, &result, message);
        if (placed == Placed::failed) return false;
        if (placed == Placed::all) {
            if (packing) *packing = result;
            return true;
        }
        if (attempt == auto_counts || static_cast<double>(result.centres.size() / 3) < auto_close * K) {
            *message = format("--particles auto: %s, %d count%s tried from %d; lower the fraction or the gap",
                              message->c_str(), attempt, attempt == 1 ? "" : "s", first);
            return false;
        }
    }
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

int fewest_particles(const ParticleSpec& wanted, double length)
{
    // reach is proportional to count^(-1/3): the count at which it is length,
    // then the whole counts about it.
    const double at_one = reach_of(wanted, shape_of(wanted, 1), first_placement_scale);
    double count = std::max(1.0, std::floor(std::pow(at_one / length, 3)));
    while (count > 1 && reach_of(wanted, shape_of(wanted, static_cast<int>(count) - 1), first_placement_scale) < length)
        count--;
    while (reach_of(wanted, shape_of(wanted, static_cast<int>(count)), first_placement_scale) >= length) count++;
    return static_cast<int>(count);
}

double smallest_diameter(double v, double ar, int particles)
{
    if (!(v > 0) || !(ar > 0) || particles < 1) return 1.0;
    const double radius = std::cbrt(3 * v / (4 * pi * ar * particles));
    return 2 * radius * std::min(1.0, ar);
}

int fewest_auto_particles(const ParticleSpec& wanted) { return std::max(fewest_auto, fewest_particles(wanted, 0.5)); }

namespace {

// One tensor as its six components in the order of the orientation file.
std::string tensor_words(const double a[3][3])
{
    const double c[6] = {a[0][0], a[1][1], a[2][2], a[0][1], a[0][2], a[1][2]};
    std::string words;
    for (double x : c) words += format(" %7.4f", std::fabs(x) < 5e-5 ? 0.0 : x);
    return words;
}

}  // namespace

std::vector<std::string> cell_summary(int N, const ParticleSpec& wanted, const Packing& packing)
{
    std::vector<std::string> lines;
    const int count = static_cast<int>(packing.centres.size() / 3);
    if (count == 0) return lines;
    if (wanted.auto_particles) {
        const int first = fewest_auto_particles(wanted);
        if (count == first)
            lines.push_back(format("Particles: %d (--particles auto: the fewest, at least %d, less than half the cell's "
                                   "side long)",
                                   count, fewest_auto));
        else
            lines.push_back(format("Particles: %d (--particles auto: more than the %d less than half the cell's side "
                                   "long, on which addition jammed)",
                                   count, first));
    }
    if (wanted.orientation) {
        const OrientationInput& in = *wanted.orientation;
        double asked[3][3], realized[3][3];
        if (in.tensor) {
            std::copy(&in.a[0][0], &in.a[0][0] + 9, &asked[0][0]);
        } else {
            std::vector<double> A(81);
            family_moments(in.families, asked, A.data());
        }
        orientation_tensor(packing.axes, realized);
        lines.push_back("Orientation asked    (a11 a22 a33 a12 a13 a23):" + tensor_words(asked));
        std::string how;
        if (in.tensor) {
            how = format(" (%d axes of the angular central Gaussian distribution)", count);
        } else {
            how = format(" (%d families, particles per family:", static_cast<int>(packing.family_counts.size()));
            for (int n : packing.family_counts) how += format(" %d", n);
            how += ")";
        }
        lines.push_back("Orientation realized (a11 a22 a33 a12 a13 a23):" + tensor_words(realized) + how);
    }
    const double across = 2 * std::min(packing.radius, packing.half_length) * N;
    if (across < 4) {
        // Under 4 shown as such (3.97 is "3.9", not "4").
        const double shown = std::min(across, 3.9);
        const double grid = std::ceil(4 * N / across);
        const std::string remedy = grid <= 1024 ? format("--grid %d makes them 4 voxels across", static_cast<int>(grid))
                                                : std::string("no grid up to 1024 makes them 4 voxels across: take "
                                                              "fewer particles");
        lines.push_back(format("WARNING: the particles are %.2g voxels across (their smallest diameter), under 4: "
                               "the cell comes out stiffer than the composite; %s",
                               shown, remedy.c_str()));
    }
    return lines;
}
