#include "kvbase/gi/text/KvGiTtfShape.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/text/KvGiGlyphFlattening.h"
#include "kvbase/gi/text/KvGiGlyphTable.h"

namespace {

// Shapes are flattened at one of a few tolerances, the finest not coarser than asked: 1/100, 1/50, 1/25 and 2/25 of
// the text height, so that a glyph is kept at most four times per font.
constexpr double kFinestTolerance = 0.01;
constexpr int kToleranceSteps = 4;

int toleranceStep(double tolerance) {
  if (!(tolerance > kFinestTolerance))
    return 0;
  const int step = int(std::floor(std::log2(tolerance / kFinestTolerance)));
  return std::clamp(step, 0, kToleranceSteps - 1);
}

// The shapes of one font, a table per tolerance step.
struct FontShapes {
  const KvGiFont* font = nullptr;
  KvGiGlyphTable<KvGiTtfShape> steps[kToleranceSteps];
  FontShapes* next = nullptr;
};

// The fonts whose shapes were asked for, newest first. Entries are only ever added (under the mutex) and published
// with a release store, so that finding a font's shapes, which every glyph does, takes no lock.
class ShapeShelf {
 public:
  FontShapes& of(const KvGiFont& font) {
    if (FontShapes* shapes = find(font))
      return *shapes;
    std::lock_guard guard(m_lock);
    if (FontShapes* shapes = find(font))
      return *shapes;
    auto shapes = std::make_unique<FontShapes>();
    shapes->font = &font;
    shapes->next = m_head.load(std::memory_order_relaxed);
    m_head.store(shapes.get(), std::memory_order_release);
    return *shapes.release();
  }

 private:
  FontShapes* find(const KvGiFont& font) const {
    for (FontShapes* shapes = m_head.load(std::memory_order_acquire); shapes; shapes = shapes->next)
      if (shapes->font == &font)
        return shapes;
    return nullptr;
  }

  std::mutex m_lock;
  std::atomic<FontShapes*> m_head{nullptr};
};

ShapeShelf& shapeShelf() {
  static ShapeShelf* shelf = new ShapeShelf();  // kept for the process, as the fonts and the records pointing here
  return *shelf;
}

std::unique_ptr<KvGiTtfShape> makeShape(const KvGiFont& font, char32_t c, double tolerance) {
  const KvGiGlyphOutline& glyph = font.glyph(c);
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
    start += size;
    if (loop.size() < 3)
      continue;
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
  const KvGiTtfShape& shape = shapeShelf().of(font).steps[step].get(
      c, [&](char32_t code) { return makeShape(font, code, kFinestTolerance * double(1 << step)); });
  return shape.faceList.empty() ? nullptr : &shape;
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
    if (count > runs - i)
      break;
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
