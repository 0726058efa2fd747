// The pens and brushes that the GDI renders keep between primitives: one object of each kind, made again only when
// the colour (or width) it was made for changes, so that a change of state costs at most one GDI object. A replaced
// object is deleted after its successor is selected; the stock null pen and brush are never deleted.
#pragma once

#include <windows.h>

#include "pixels/win32/GdiHandles.h"

class KvddGdiPenCache {
 public:
  // Starts work on dc: remembers the pen selected there, to be put back by `end`.
  void begin(HDC dc);
  void end();
  HDC dc() const { return m_dc; }

  void selectNull();
  // Cosmetic one-pixel pens of style PS_DOT and PS_SOLID.
  void selectDotted(COLORREF color);
  void selectSolid(COLORREF color);
  // A geometric solid pen with round ends and joins.
  void selectWide(COLORREF color, int width);

  HPEN solidPen() const { return m_solid.pen.get(); }
  HPEN widePen() const { return m_wide.pen.get(); }

 private:
  struct CachedPen {
    GdiPen pen;
    COLORREF color = 0;
    int width = 0;
  };
  void select(CachedPen& cached, HPEN made, COLORREF color, int width);
  void selectCosmetic(CachedPen& cached, int style, COLORREF color);

  HPEN m_null = nullptr;
  CachedPen m_dotted;
  CachedPen m_solid;
  CachedPen m_wide;
  HDC m_dc = nullptr;
  HGDIOBJ m_selectedAtBegin = nullptr;
};

class KvddGdiBrushCache {
 public:
  void begin(HDC dc);
  void end();
  HDC dc() const { return m_dc; }

  void selectNull();
  // The highlight pattern brush for (draw colour, background colour).
  void selectHighlight(COLORREF color, COLORREF background);
  void selectSolid(COLORREF color);

 private:
  HBRUSH m_null = nullptr;
  GdiBrush m_highlight;
  COLORREF m_highlightColor = 0;
  COLORREF m_highlightBackground = 0;
  GdiBrush m_solid;
  COLORREF m_solidColor = 0;
  HDC m_dc = nullptr;
  HGDIOBJ m_selectedAtBegin = nullptr;
};

// Selects `made` into dc and deletes what `slot` held before, so that the old object is never deleted while selected.
template <class Handle>
void replaceSelected(HDC dc, GdiObject<Handle>& slot, Handle made) {
  if (dc)
    SelectObject(dc, made);
  slot.reset(made);
}
