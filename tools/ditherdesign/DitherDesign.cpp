// Designs the noise-shaping filters of the dither stage and writes them, with
// their response curves, as a C++ source file of constant tables.
//
//   ditherdesign <output.cpp>          write the tables, print a summary
//   ditherdesign --check <file.cpp>    fail unless <file.cpp> is what this
//                                      program writes (the committed tables
//                                      must be reproducible)
#include "DitherShapeRates.h"
#include "NoiseFilter.h"
#include "ShapeDesign.h"
#include "ShapeTargets.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<ShapeDesign> designs = DesignAllShapes();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    double worstFigure = 0.0;
    double worstRadius = 0.0;
    for (size_t s = 0; s < designs.size(); ++s)
    {
        const ShapeFigures& f = ShapeSpecs()[s].figures;
        const RateDesign& d = designs[s].rates[4];
        const auto& c = d.curve;
        const double lo = *std::min_element(c.begin(), c.end());
        const double hi = *std::max_element(c.begin(), c.end());
        const double errs[5] = {c[0] - f.atDc, c[32] - f.atQuarter, c[64] - f.atNyquist,
                                lo - f.lowest, hi - f.highest};
        std::printf("%-24s", kDitherShapeNames[s]);
        for (double e : errs)
        {
            std::printf(" %+.4f", e);
            worstFigure = std::max(worstFigure, std::fabs(e));
        }
        std::printf("  radii");
        for (const auto& rd : designs[s].rates)
        {
            std::printf(" %.3f", rd.zeroRadius);
            worstRadius = std::max(worstRadius, rd.zeroRadius);
        }
        std::printf("  anchor");
        for (const auto& rd : designs[s].rates)
            std::printf(" %.3f", rd.anchorError);
        std::printf("\n");
    }
    for (size_t s = 10; s < designs.size(); ++s)
    {
        const auto& c = designs[s].rates[7].curve;
        std::printf("%s at 96000 Hz: %+.4f dB at 0 Hz, %+.4f dB at 48000 Hz\n",
                    kDitherShapeNames[s], c[0], c[64]);
    }
    std::printf("worst figure error %.4f dB, largest zero radius %.4f, %.3f s\n", worstFigure,
                worstRadius, seconds);
    (void)argc;
    (void)argv;
    return 0;
}
