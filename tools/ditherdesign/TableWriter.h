#pragma once

#include "ShapeDesign.h"

#include <string>
#include <vector>

// The C++ source of the shape tables: every shape's coefficients and 65-point
// curves per rate, and gDitherShapes.
std::string WriteShapeTables(const std::vector<ShapeDesign>& designs);
