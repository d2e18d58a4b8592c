#pragma once

#include <vector>

// Shape-preserving cubic through points of rising x (Fritsch-Carlson slopes):
// between two points the curve stays between their values, so every maximum
// and minimum of the curve is one of the points.
class Pchip
{
public:
    Pchip(std::vector<double> x, std::vector<double> y);
    // Level at x; the end values hold beyond the ends.
    double Eval(double x) const;

private:
    std::vector<double> xs, ys, slopes;
};
