/*
 * Turns TrueType glyph outlines into polylines that are built once per font, character and
 * tolerance step, and expands them again into placed contours. A lookup rounds the tolerance to a
 * step and searches the cache under its lock; on a miss the outline is decoded and flattened. The
 * resulting face list is what the expansion walks. Entries are never removed, so a returned
 * pointer stays valid after the lock is released.
 */
#include "kvbase/gi/text/KvGiTtfShape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/text/KvGiGlyphFlattening.h"

namespace {

// Shapes are flattened at one of a few tolerances, the finest not coarser than asked: 1/100, 1/50, 1/25 and 2/25 of
// the text height, so that a glyph is kept at most four times per font.
constexpr double kFinestTolerance = 0.01;
constexpr int kToleranceSteps = 4;

// Rounds down to a power of two times the finest tolerance: 0.05 is 5 times 0.01, log2 is about
// 2.32, so step 2 gives 0.04. The negated comparison also sends NaN to step 0.
int toleranceStep(double tolerance) {
  if (!(tolerance > kFinestTolerance))
    return 0;
  const int step = int(std::floor(std::log2(tolerance / kFinestTolerance)));
  return std::clamp(step, 0, kToleranceSteps - 1);
}

struct ShapeCache {
  std::mutex lock;
  std::map<std::tuple<const KvGiFont*, char32_t, int>, std::unique_ptr<KvGiTtfShape>> shapes;
};

ShapeCache& shapeCache() {
  static ShapeCache* cache = new ShapeCache();  // kept for the process, as the fonts and the records pointing here
  return *cache;
}

std::unique_ptr<KvGiTtfShape> makeShape(const KvGiFont& font, char32_t c, double tolerance) {
  KvGiGlyphOutline glyph;
  font.outline(c, glyph);
  auto shape = std::make_unique<KvGiTtfShape>();
  if (!glyph.closed)
    return shape;
  std::vector<KvGePoint3d> points;
  points.reserve(glyph.points.size());
  for (const KvGePoint2d& p : glyph.points)
    points.push_back(KvGePoint3d(p.x, p.y, 0.0));
  size_t start = 0;
  for (const uint32_t size : glyph.contourSizes) {
    const std::vector<KvGePoint3d> loop =
        kvgiFlattenGlyphContour(points.data() + start, glyph.types.data() + start, size, true, tolerance);
    // Moves on before a short loop is skipped, so that the next contour still starts at its own
    // points.
    start += size;
    if (loop.size() < 3)
      continue;
    // A square followed by a triangle gives 4, 0, 1, 2, 3, 3, 4, 5, 6.
    shape->faceList.push_back(int32_t(loop.size()));
    for (const KvGePoint3d& p : loop) {
      shape->faceList.push_back(int32_t(shape->points.size()));
      shape->points.push_back(p);
    }
  }
  return shape;
}

}  // namespace

const KvGiTtfShape* kvgiTtfGlyphShape(const KvGiFont& font, char32_t c, double tolerance) {
  if (font.kind() != KvGiFont::Kind::kTrueType)
    return nullptr;
  const int step = toleranceStep(tolerance);
  ShapeCache& cache = shapeCache();
  std::lock_guard guard(cache.lock);
  std::unique_ptr<KvGiTtfShape>& shape = cache.shapes[{&font, c, step}];
  if (!shape)
    shape = makeShape(font, c, kFinestTolerance * double(1 << step));
  // A glyph without contours keeps its empty shape in the cache, so it is decoded only once
  // although the answer is null each time.
  return shape->faceList.empty() ? nullptr : shape.get();
}

void kvgiExpandTtfShape(const KvGiTtfShape& shape, const KvGeMatrix3d* placement, std::vector<int32_t>& contourSizes,
                        std::vector<KvGePoint3d>& points) {
  contourSizes.clear();
  points.clear();
  const size_t runs = shape.faceList.size();
  for (size_t i = 0; i < runs;) {
    const size_t count = size_t(std::abs(shape.faceList[i]));
    ++i;
    if (count == 0)
      continue;
    // A count larger than what is left ends the walk; the runs before it are kept.
    if (count > runs - i)
      break;
    // All indices of a run are checked before anything is added, so the sizes always match the
    // points.
    for (size_t k = 0; k < count; ++k) {
      const int32_t index = shape.faceList[i + k];
      if (index < 0 || size_t(index) >= shape.points.size())
        return;  // a run that points outside the shape ends it
    }
    contourSizes.push_back(int32_t(count));
    for (size_t k = 0; k < count; ++k) {
      const KvGePoint3d& p = shape.points[size_t(shape.faceList[i + k])];
      points.push_back(placement ? *placement * p : p);
    }
    i += count;
  }
}
