#include "engine/physics2d_geometry.h"

#include <algorithm>
#include <cmath>

namespace eng::physics2d_detail {
namespace {

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Turn at b on the way a -> b -> c: positive for a left (convex, counter-clockwise) turn.
float Turn(Vec2 a, Vec2 b, Vec2 c) { return Cross(b - a, c - b); }

// Tolerance for "straight" turns, relative to the edge lengths so it works at any scale.
bool IsStraight(Vec2 a, Vec2 b, Vec2 c) {
  float t = Turn(a, b, c);
  float scale = (b - a).Length() * (c - b).Length();
  return std::fabs(t) <= 1e-6f * scale;
}

// Inside or on the border of the counter-clockwise triangle abc.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

bool IsConvex(const std::vector<Vec2>& poly) {
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
    if (Turn(a, b, c) < 0 && !IsStraight(a, b, c)) return false;
  }
  return true;
}

// Merges piece j into piece i when they share an edge and the union is convex and small enough.
bool TryMerge(const std::vector<Vec2>& pi, const std::vector<Vec2>& pj, int maxVertices, std::vector<Vec2>& out) {
  const size_t ni = pi.size(), nj = pj.size();
  if (static_cast<int>(ni + nj) - 2 > maxVertices) return false;
  for (size_t a = 0; a < ni; ++a) {
    const Vec2 p = pi[a], q = pi[(a + 1) % ni];
    for (size_t b = 0; b < nj; ++b) {
      if (!(pj[b] == q && pj[(b + 1) % nj] == p)) continue;
      out.clear();
      // Around piece i from q back to p, then piece j strictly between p and q.
      for (size_t k = 0; k < ni; ++k) out.push_back(pi[(a + 1 + k) % ni]);
      for (size_t k = 2; k < nj; ++k) out.push_back(pj[(b + k) % nj]);
      return IsConvex(out);
    }
  }
  return false;
}

}  // namespace

float SignedArea2(std::span<const Vec2> pts) {
  float a = 0;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) a += Cross(pts[i], pts[(i + 1) % n]);
  return a;
}

void DecomposePolygon(std::span<const Vec2> outline, int maxVertices, float weld,
                      std::vector<std::vector<Vec2>>& pieces) {
  pieces.clear();
  std::vector<Vec2> pts;
  pts.reserve(outline.size());
  const float weld2 = weld * weld;
  for (Vec2 p : outline)
    if (pts.empty() || (p - pts.back()).SqrLength() > weld2) pts.push_back(p);
  while (pts.size() > 1 && (pts.front() - pts.back()).SqrLength() <= weld2) pts.pop_back();
  // Drop straight-through points until none is left (each removal can expose another).
  for (bool removed = true; removed && pts.size() >= 3;) {
    removed = false;
    for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
      const size_t n = pts.size();
      if (IsStraight(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n]) &&
          Vec2::Dot(pts[i] - pts[(i + n - 1) % n], pts[(i + 1) % n] - pts[i]) >= 0) {
        pts.erase(pts.begin() + static_cast<long>(i));
        removed = true;
      }
    }
  }
  if (pts.size() < 3) return;
  if (SignedArea2(pts) < 0) std::reverse(pts.begin(), pts.end());

  // Ear clipping.
  std::vector<std::vector<Vec2>> tris;
  std::vector<size_t> idx(pts.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  while (idx.size() > 3) {
    const size_t m = idx.size();
    bool clipped = false;
    for (size_t i = 0; i < m && !clipped; ++i) {
      const size_t ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
      const Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
      if (Turn(a, b, c) <= 0) continue;  // reflex or straight: not an ear
      bool blocked = false;
      for (size_t k = 0; k < m && !blocked; ++k) {
        const size_t ik = idx[k];
        if (ik == ia || ik == ib || ik == ic) continue;
        const Vec2 p = pts[ik];
        if (p == a || p == b || p == c) continue;
        blocked = InTriangle(p, a, b, c);
      }
      if (blocked) continue;
      tris.push_back({a, b, c});
      idx.erase(idx.begin() + static_cast<long>(i));
      clipped = true;
    }
    if (!clipped) break;  // self-intersecting outline: keep what was clipped so far
  }
  if (idx.size() == 3) {
    const Vec2 a = pts[idx[0]], b = pts[idx[1]], c = pts[idx[2]];
    if (Turn(a, b, c) > 0) tris.push_back({a, b, c});
  }

  // Merge neighbours across diagonals (Hertel-Mehlhorn), fewest fixtures for the same area.
  pieces = std::move(tris);
  std::vector<Vec2> merged;
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < pieces.size() && !again; ++i) {
      for (size_t j = i + 1; j < pieces.size() && !again; ++j) {
        if (TryMerge(pieces[i], pieces[j], maxVertices, merged)) {
          pieces[i] = merged;
          pieces.erase(pieces.begin() + static_cast<long>(j));
          again = true;
        }
      }
    }
  }
  // Straight points left by merging would only take vertex slots.
  for (auto& piece : pieces) {
    for (size_t i = 0; i < piece.size() && piece.size() > 3;) {
      const size_t n = piece.size();
      if (IsStraight(piece[(i + n - 1) % n], piece[i], piece[(i + 1) % n])) {
        piece.erase(piece.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }
}

}  // namespace eng::physics2d_detail
