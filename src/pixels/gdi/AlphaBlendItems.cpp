#include "pixels/gdi/AlphaBlendItems.h"

#include <algorithm>

#include "pixels/gdi/GdiMaskFill.h"
#include "pixels/win32/GdiHandles.h"

namespace {

// Items grow their bounds by this many pixels on every side, so that the one-pixel pen and GDI's own rounding stay
// inside the copy.
constexpr int kItemBoundsGrowth = 2;
// The compositor copies this much more than the item's bounds on every side, for items whose drawing reaches a little
// beyond what their bounds tell (text overhangs, wide pens).
constexpr int kCompositeMargin = 150;

RECT grown(RECT r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

RECT intersected(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The smallest and largest x and y of the points (all four edges inclusive).
RECT pointBox(const POINT* points, size_t count) {
  RECT box = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (size_t i = 1; i < count; ++i) {
    box.left = std::min(box.left, points[i].x);
    box.top = std::min(box.top, points[i].y);
    box.right = std::max(box.right, points[i].x);
    box.bottom = std::max(box.bottom, points[i].y);
  }
  return box;
}

// Blends `width` x `height` pixels of source (0, 0) over dc at (x, y) with a constant alpha and no per-pixel alpha.
void blendBack(HDC dc, int x, int y, int width, int height, HDC source, uint8_t alpha) {
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
  AlphaBlend(dc, x, y, width, height, source, 0, 0, width, height, blend);
}

// Runs draw(memoryDc) on a copy of `area` of dc (the memory DC's origin moved so that the callee draws in dc's
// coordinates) and blends the copy back.
template <class Draw>
void compositeOver(HDC dc, const RECT& area, uint8_t alpha, Draw draw) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  MemoryDc memory(dc);
  GdiBitmap bitmap(CreateCompatibleBitmap(dc, width, height));
  if (!memory || !bitmap)
    return;
  ScopedSelect selected(memory.get(), bitmap.get());
  BitBlt(memory.get(), 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
  SetViewportOrgEx(memory.get(), -area.left, -area.top, nullptr);
  draw(memory.get());
  SetViewportOrgEx(memory.get(), 0, 0, nullptr);
  blendBack(dc, area.left, area.top, width, height, memory.get(), alpha);
}

// Whether a fill of one colour is also outlined with a one-pixel pen of that colour.
enum class Outline { kNone, kOnePixel };

// Pen and brush of one colour selected for the scope; without an outline the pen is a null pen.
class SolidPenAndBrush {
 public:
  SolidPenAndBrush(HDC dc, COLORREF color, Outline outline = Outline::kOnePixel) : m_dc(dc) {
    const LOGPEN logPen = {outline == Outline::kOnePixel ? UINT(PS_SOLID) : UINT(PS_NULL), {0, 0}, color};
    const LOGBRUSH logBrush = {BS_SOLID, color, 0};
    m_pen.reset(CreatePenIndirect(&logPen));
    m_brush.reset(CreateBrushIndirect(&logBrush));
    m_previousPen = SelectObject(dc, m_pen.get());
    m_previousBrush = SelectObject(dc, m_brush.get());
  }
  ~SolidPenAndBrush() {
    SelectObject(m_dc, m_previousBrush);
    SelectObject(m_dc, m_previousPen);
  }
  SolidPenAndBrush(const SolidPenAndBrush&) = delete;
  SolidPenAndBrush& operator=(const SolidPenAndBrush&) = delete;

 private:
  HDC m_dc;
  GdiPen m_pen;
  GdiBrush m_brush;
  HGDIOBJ m_previousPen = nullptr;
  HGDIOBJ m_previousBrush = nullptr;
};

}  // namespace

RECT& AlphaBlendPolyPolygon::bounds(RECT& out) const {
  size_t total = 0;
  for (int32_t part = 0; part < m_partCount; ++part)
    total += static_cast<size_t>(std::max(m_counts[part], 0));
  if (!m_points) {
    out = {0, 0, 0, 0};
    return out;
  }
  if (m_partCount < 1 || total == 0) {
    const POINT p = m_points[0];
    out = grown({p.x, p.y, p.x, p.y}, kItemBoundsGrowth);
    return out;
  }
  out = grown(pointBox(m_points, total), kItemBoundsGrowth);
  return out;
}

void AlphaBlendPolyPolygon::draw(HDC dc) const {
  SolidPenAndBrush paint(dc, m_color);
  const int previousMode = SetPolyFillMode(dc, WINDING);
  PolyPolygon(dc, m_points, m_counts, m_partCount);
  SetPolyFillMode(dc, previousMode);
}

void AlphaBlendCrowdedPolyPolygon::draw(HDC dc) const {
  SolidPenAndBrush paint(dc, m_color, m_outlined ? Outline::kOnePixel : Outline::kNone);
  const int previousMode = SetPolyFillMode(dc, ALTERNATE);
  size_t total = 0;
  for (int32_t part = 0; part < m_partCount; ++part)
    total += static_cast<size_t>(std::max(m_counts[part], 0));
  static_assert(sizeof(KvddPoint) == sizeof(POINT));
  const std::span<const KvddPoint> points(reinterpret_cast<const KvddPoint*>(m_points), total);
  const std::span<const int32_t> counts(m_counts, size_t(std::max(m_partCount, 0)));
  if (!gdiPolyPolygonThroughMask(dc, points, counts, KvddFillRule::kEvenOdd))
    PolyPolygon(dc, m_points, m_counts, m_partCount);
  SetPolyFillMode(dc, previousMode);
}

void AlphaBlendPolyPolyline::draw(HDC dc) const {
  const LOGPEN logPen = {PS_SOLID, {0, 0}, m_color};
  GdiPen pen(CreatePenIndirect(&logPen));
  ScopedSelect selected(dc, pen.get());
  PolyPolyline(dc, m_points, reinterpret_cast<const DWORD*>(m_counts), static_cast<DWORD>(m_partCount));
}

RECT& AlphaBlendGradientFill::bounds(RECT& out) const {
  if (!m_vertices || m_vertexCount == 0) {
    out = {0, 0, 0, 0};
    return out;
  }
  RECT box = {m_vertices[0].x, m_vertices[0].y, m_vertices[0].x, m_vertices[0].y};
  if (m_vertexCount >= 2) {
    for (uint32_t i = 1; i < m_vertexCount; ++i) {
      box.left = std::min(box.left, m_vertices[i].x);
      box.top = std::min(box.top, m_vertices[i].y);
      box.right = std::max(box.right, m_vertices[i].x);
      box.bottom = std::max(box.bottom, m_vertices[i].y);
    }
  }
  out = grown(box, kItemBoundsGrowth);
  return out;
}

void AlphaBlendGradientFill::draw(HDC dc) const {
  GradientFill(dc, const_cast<TRIVERTEX*>(m_vertices), m_vertexCount, const_cast<GRADIENT_TRIANGLE*>(m_mesh),
               m_meshCount, GRADIENT_FILL_TRIANGLE);
}

void alphaBlendPolygon(HDC dc, const RECT& clip, std::span<const POINT> points, COLORREF color, uint8_t alpha) {
  if (points.empty())
    return;
  const RECT box = pointBox(points.data(), points.size());
  const bool flat = box.bottom == box.top;
  if (flat || box.right == box.left) {
    // No area to blend: a one-pixel line over the box in the polygon's own colour (right and bottom exclusive).
    const RECT line = intersected({box.left, box.top, box.right + 1, box.bottom + 1}, clip);
    if (isEmpty(line))
      return;
    const LOGPEN logPen = {PS_SOLID, {0, 0}, color};
    GdiPen pen(CreatePenIndirect(&logPen));
    ScopedSelect selected(dc, pen.get());
    POINT previousPosition;
    MoveToEx(dc, line.left, line.top, &previousPosition);
    if (flat)
      LineTo(dc, line.right, line.top);
    else
      LineTo(dc, line.left, line.bottom);
    MoveToEx(dc, previousPosition.x, previousPosition.y, nullptr);
    return;
  }
  // GDI's fill leaves the pixels of the right and bottom edges out, so it stays inside the box of the points.
  const RECT area = intersected(box, clip);
  if (isEmpty(area))
    return;
  // Filled without an outline: GDI's fill gives each pixel on an edge that two polygons share to exactly one of them,
  // so the triangles of a translucent shell blend every pixel they cover once. An outline would cover the shared
  // edge from both sides and blend it twice.
  compositeOver(dc, area, alpha, [&](HDC memory) {
    SolidPenAndBrush paint(memory, color, Outline::kNone);
    Polygon(memory, points.data(), static_cast<int>(points.size()));
  });
}

void alphaBlendItem(HDC dc, const RECT& clip, uint8_t alpha, const AlphaBlendDrawItem& item) {
  RECT itemBounds;
  const RECT visible = intersected(item.bounds(itemBounds), clip);
  if (isEmpty(visible))
    return;
  // The margin is clipped again: the copy must not reach outside the area that the caller allows to change.
  const RECT area = intersected(grown(visible, kCompositeMargin), clip);
  compositeOver(dc, area, alpha, [&](HDC memory) { item.draw(memory); });
}
