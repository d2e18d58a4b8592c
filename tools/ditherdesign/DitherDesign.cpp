// Designs the dither stage's noise-shaping filters and writes them, with their
// response curves, as a C++ source of constant tables.
//
//   ditherdesign <out.cpp>            write the tables and print what they meet
//   ditherdesign --check <file.cpp>   exit 1 unless <file.cpp> is exactly what
//                                     this program writes
//
// Per shape and rate: a smooth target curve (ShapeTargets.cpp: where its dips
// and peaks fall and how it is carried to the other rates), its minimum-phase
// filter by the cepstrum, truncated to the rate's tap count, then refined on
// the coefficients until the curve meets its levels (MinPhaseFit.cpp), and
// softened where needed to keep the zeros away from the unit circle
// (ShapeDesign.cpp).
#include "DitherShapeRates.h"
#include "ShapeDesign.h"
#include "ShapeTargets.h"
#include "TableWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
constexpr int kRate44k = 4;
constexpr int kRate96k = 7;

// Prints every shape's miss of its figures and its filters' zero radii;
// returns the worst miss in dB.
double Report(const std::vector<ShapeDesign>& designs)
{
    double worst = 0.0;
    std::printf("%-22s %31s  %s\n", "shape at 44100 Hz", "miss (dB): 0, 11025, 22050 Hz, lo, hi",
                "zero radius per rate (strength kept)");
    for (size_t s = 0; s < designs.size(); ++s)
    {
        const ShapeFigures& f = ShapeDefs()[s].figures;
        const auto& c = designs[s].rates[kRate44k].curve;
        const double misses[5] = {c[0] - f.atDc, c[32] - f.atQuarter, c[64] - f.atNyquist,
                                  *std::min_element(c.begin(), c.end()) - f.lowest,
                                  *std::max_element(c.begin(), c.end()) - f.highest};
        std::printf("%-22s", kDitherShapeNames[s]);
        for (double m : misses)
        {
            std::printf(" %+.4f", m);
            worst = std::max(worst, std::fabs(m));
        }
        std::printf(" ");
        for (const auto& rd : designs[s].rates)
        {
            if (rd.strength < 1.0)
                std::printf(" %.3f(%.2f)", rd.zeroRadius, rd.strength);
            else
                std::printf(" %.3f", rd.zeroRadius);
        }
        std::printf("\n");
        const ShapeDef& def = ShapeDefs()[s];
        if (def.highRateRange > 0.0)
        {
            const auto& c96 = designs[s].rates[kRate96k].curve;
            const double dcMiss = c96[0] - def.dcAt96k;
            const double topMiss = c96[64] - (def.dcAt96k + def.highRateRange);
            std::printf("%-22s %+.4f at 0 Hz, %+.4f at 48000 Hz (at 96000 Hz)\n", "", dcMiss,
                        topMiss);
            worst = std::max({worst, std::fabs(dcMiss), std::fabs(topMiss)});
        }
    }
    return worst;
}

bool ReadFile(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check)
    {
        std::fprintf(stderr, "usage: ditherdesign <out.cpp> | --check <file.cpp>\n");
        return 2;
    }
    const char* path = argv[argc - 1];

    const auto start = std::chrono::steady_clock::now();
    const std::vector<ShapeDesign> designs = DesignAllShapes();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string source = WriteShapeTables(designs);

    if (check)
    {
        std::string committed;
        if (!ReadFile(path, committed))
        {
            std::fprintf(stderr, "ditherdesign: cannot read %s\n", path);
            return 1;
        }
        if (committed != source)
        {
            std::fprintf(stderr,
                         "ditherdesign: %s differs from what the design program writes; "
                         "regenerate it and commit both\n",
                         path);
            return 1;
        }
        return 0;
    }

    const double worst = Report(designs);
    double radius = 0.0;
    double anchorMiss = 0.0;
    for (const auto& d : designs)
    {
        for (const auto& rd : d.rates)
        {
            radius = std::max(radius, rd.zeroRadius);
            anchorMiss = std::max(anchorMiss, rd.anchorError);
        }
    }
    std::printf("worst miss of a figure %.4f dB (of any rate's own target levels %.4f dB), "
                "largest zero radius %.4f, designed in %.2f s\n",
                worst, anchorMiss, radius, seconds);

    std::ofstream out(path, std::ios::binary);
    out << source;
    if (!out)
    {
        std::fprintf(stderr, "ditherdesign: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
