// What the cell generator reaches and what it costs.
//   aligned: the largest inclusion fraction for each shape, in steps of 0.01
//            until three seeds in a row fail, at a grid of 64.
//   fibres:  the generation time of 300 fibres of aspect ratio 20 (3-D random,
//            planar random and a skin layer's orientation tensors) on 128^3,
//            4 voxels across at 10 %.
//   auto:    what --particles auto picks for aspect ratios 10, 20, 30 at 10,
//            15 and 20 % (3-D random, planar random, a skin layer), on the
//            grid that makes the particles 4 voxels across, and the time.
// Build: cmake --build build --target cell_packing_bench
// Run:   build/fullfield/cell_packing_bench [aligned|fibres|auto]... [3-D|planar|skin]...
//        (all three tables without one named; only the distributions named, when some are)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fullfield/cell.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

OrientationInput tensor(double a11, double a22, double a33)
{
    OrientationInput in;
    in.tensor = true;
    in.a[0][0] = a11, in.a[1][1] = a22, in.a[2][2] = a33;
    return in;
}

void aligned()
{
    struct Shape {
        double ar;
        int particles;
        double theta;
    };
    const Shape shapes[] = {{1, 30, 0}, {1, 20, 0}, {5, 30, 0}, {5, 20, 0}, {10, 30, 0}, {10, 20, 0}, {5, 20, 30}};
    std::printf("ar  particles  theta  largest v (seed 1, 2, 3)  seconds per cell there  what stops it\n");
    for (const Shape& s : shapes) {
        double best[3] = {0, 0, 0}, seconds = 0;
        std::string stop[3];
        for (unsigned seed = 1; seed <= 3; seed++)
            for (int percent = 1; percent < 70; percent++) {
                ParticleSpec wanted{percent / 100.0, s.ar, {90, s.theta, 90}, s.particles, -1, seed};
                Cell cell;
                std::string message;
                const auto t0 = std::chrono::steady_clock::now();
                const bool ok = make_cell(64, wanted, &cell, &message);
                const double t = seconds_since(t0);
                if (!ok) {
                    stop[seed - 1] = message.substr(0, message.find(' ', message.find(' ') + 1));
                    break;
                }
                best[seed - 1] = wanted.v;
                seconds = t;
            }
        std::printf("%-3g %-10d %-6g %.2f %.2f %.2f          %-22.3f  %s / %s / %s\n", s.ar, s.particles, s.theta, best[0],
                    best[1], best[2], seconds, stop[0].c_str(), stop[1].c_str(), stop[2].c_str());
    }
}

struct Distribution {
    const char* name;
    OrientationInput in;
};

// The skin layer of a moulded plaque: mostly along the flow, nearly planar.
const Distribution distributions[] = {{"3-D random", tensor(1.0 / 3, 1.0 / 3, 1.0 / 3)},
                                      {"planar random", tensor(0.5, 0.5, 0)},
                                      {"skin", tensor(0.75, 0.2, 0.05)}};

// One generation; the line of the table.
void report(int N, const ParticleSpec& wanted, const char* name)
{
    Cell cell;
    Packing packing;
    std::string message;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = make_cell(N, wanted, &cell, &packing, &message);
    const double t = seconds_since(t0);
    const int count = static_cast<int>(packing.centres.size() / 3);
    if (ok)
        std::printf("%-14s ar %-3g v %-5g N %-4d %6d particles, %4.1f voxels across  %8.1f s\n", name, wanted.ar,
                    wanted.v, N, count, 2 * std::min(packing.radius, packing.half_length) * N, t);
    else
        std::printf("%-14s ar %-3g v %-5g N %-4d refused after %.1f s: %s\n", name, wanted.ar, wanted.v, N, t,
                    message.c_str());
    std::fflush(stdout);
}

// The distributions named on the command line; all without one.
std::vector<std::string> only;

bool wanted_distribution(const char* name)
{
    if (only.empty()) return true;
    for (const std::string& word : only)
        if (std::strncmp(name, word.c_str(), word.size()) == 0) return true;
    return false;
}

void fibres()
{
    std::printf("300 fibres of aspect ratio 20 on 128^3 (seed 1)\n");
    for (const Distribution& d : distributions)
        for (double v : {0.1, 0.15}) {
            if (!wanted_distribution(d.name)) continue;
            ParticleSpec wanted{v, 20, {0, 0, 0}, 300, -1, 1};
            wanted.orientation = &d.in;
            report(128, wanted, d.name);
        }
}

void automatic()
{
    std::printf("--particles auto (seed 1), on the grid that makes the particles 4 voxels across\n");
    for (const Distribution& d : distributions)
        for (double ar : {10.0, 20.0, 30.0}) {
            if (!wanted_distribution(d.name)) continue;
            for (double v : {0.1, 0.15, 0.2}) {
                ParticleSpec wanted{v, ar, {0, 0, 0}, 30, -1, 1};
                wanted.orientation = &d.in;
                wanted.auto_particles = true;
                const int first = fewest_auto_particles(wanted);
                const double diameter = smallest_diameter(v, ar, first);
                report(static_cast<int>(std::ceil(4 / diameter)), wanted, d.name);
            }
        }
}

}  // namespace

int main(int argc, char* argv[])
{
    int tables = 0;
    for (int i = 1; i < argc; i++) {
        const std::string word = argv[i];
        if (word == "aligned" || word == "fibres" || word == "auto")
            tables++;
        else
            only.push_back(word);
    }
    const bool all = tables == 0;
    auto asked = [&](const char* name) {
        for (int i = 1; i < argc; i++)
            if (std::strcmp(argv[i], name) == 0) return true;
        return all;
    };
    if (asked("aligned")) aligned();
    if (asked("fibres")) fibres();
    if (asked("auto")) automatic();
}
