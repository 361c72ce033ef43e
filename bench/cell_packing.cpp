// The largest inclusion fraction the cell generator reaches: for each shape,
// fractions in steps of 0.01 until three seeds in a row fail, at a grid of 64.
// Build: cmake --build build --target cell_packing_bench; run: build/fullfield/cell_packing_bench
#include <chrono>
#include <cstdio>
#include <string>

#include "fullfield/cell.h"

int main()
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
                const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
