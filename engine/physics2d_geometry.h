#pragma once
// Polygon helpers for the 2D physics colliders (no Box2D types, so they can be tested alone).
#include <span>
#include <vector>

#include "engine/math.h"

namespace eng::physics2d_detail {

// Twice the signed area: positive for a counter-clockwise outline.
float SignedArea2(std::span<const Vec2> pts);

// Splits a simple outline (either winding, no holes, not closed by a repeated first point) into
// convex counter-clockwise pieces of at most maxVertices vertices: ear clipping, then merging
// neighbours across shared diagonals while the result stays convex. Points closer than weld are
// merged and collinear points dropped first. Degenerate input yields fewer pieces or none.
void DecomposePolygon(std::span<const Vec2> outline, int maxVertices, float weld,
                      std::vector<std::vector<Vec2>>& pieces);

}  // namespace eng::physics2d_detail
