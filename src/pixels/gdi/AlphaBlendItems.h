// Translucent GDI output. GDI has no translucent pen or brush, so a translucent primitive is drawn opaquely into a
// copy of the pixels under it and the copy is blended back over the destination with AlphaBlend and a constant
// source alpha. The draw items below know their pixel bounds and draw themselves opaquely; the compositor does the
// rest. Items are built on the caller's stack for one composite and own none of the arrays they point to.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

class AlphaBlendDrawItem {
 public:
  // Fills and answers the item's pixel bounding rectangle (right and bottom exclusive).
  virtual RECT& bounds(RECT& out) const = 0;
  // Draws the item opaquely into dc.
  virtual void draw(HDC dc) const = 0;

 protected:
  ~AlphaBlendDrawItem() = default;
};

// A set of polygons filled with the nonzero rule and outlined with a one-pixel pen, all in one colour.
class AlphaBlendPolyPolygon : public AlphaBlendDrawItem {
 public:
  AlphaBlendPolyPolygon(const POINT* points, const int* counts, int32_t partCount, COLORREF color)
      : m_points(points), m_counts(counts), m_partCount(partCount), m_color(color) {}
  RECT& bounds(RECT& out) const override;
  void draw(HDC dc) const override;

 protected:
  const POINT* m_points;
  const int* m_counts;
  int32_t m_partCount;
  COLORREF m_color;
};

// A set of one-pixel polylines in one colour; bounds as for the polygon set.
class AlphaBlendPolyPolyline : public AlphaBlendPolyPolygon {
 public:
  using AlphaBlendPolyPolygon::AlphaBlendPolyPolygon;
  void draw(HDC dc) const override;
};

// A set of polygons whose loops cross each other too often to be tessellated, filled by the odd rule through the
// mask fill (GdiMaskFill.h) in one colour, with a one-pixel outline in that colour when asked.
class AlphaBlendCrowdedPolyPolygon : public AlphaBlendPolyPolygon {
 public:
  AlphaBlendCrowdedPolyPolygon(const POINT* points, const int* counts, int32_t partCount, COLORREF color, bool outlined)
      : AlphaBlendPolyPolygon(points, counts, partCount, color), m_outlined(outlined) {}
  void draw(HDC dc) const override;

 private:
  bool m_outlined;
};

// Gouraud-shaded triangles.
class AlphaBlendGradientFill : public AlphaBlendDrawItem {
 public:
  AlphaBlendGradientFill(const TRIVERTEX* vertices, uint32_t vertexCount, const GRADIENT_TRIANGLE* mesh,
                         uint32_t meshCount)
      : m_vertices(vertices), m_vertexCount(vertexCount), m_mesh(mesh), m_meshCount(meshCount) {}
  RECT& bounds(RECT& out) const override;
  void draw(HDC dc) const override;

 private:
  const TRIVERTEX* m_vertices;
  uint32_t m_vertexCount;
  const GRADIENT_TRIANGLE* m_mesh;
  uint32_t m_meshCount;
};

// Fills points[0..n) as one polygon in `color` blended with `alpha` (0..255) over dc, within clip (right and bottom
// exclusive). The polygon covers the pixels of GDI's fill without an outline, so that polygons sharing an edge blend
// each of its pixels once. A polygon without area becomes a one-pixel line in its colour.
void alphaBlendPolygon(HDC dc, const RECT& clip, std::span<const POINT> points, COLORREF color, uint8_t alpha);

// Draws `item` into a copy of the pixels under its bounds (with a margin) and blends the copy back with `alpha`,
// within clip (right and bottom exclusive). Pixels that the item does not touch stay unchanged.
void alphaBlendItem(HDC dc, const RECT& clip, uint8_t alpha, const AlphaBlendDrawItem& item);
