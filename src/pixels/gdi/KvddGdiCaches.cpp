/*
 * Keeps one GDI pen or brush of each kind and selects it into the device context given to `begin`.
 * A request that matches the cached colours, and for wide pens the width, selects the object
 * again; any other makes a successor through replaceSelected. Without a context the objects are
 * still made and cached, just not selected.
 */
#include "pixels/gdi/KvddGdiCaches.h"

#include "pixels/gdi/HighlightPatternBrush.h"

void KvddGdiPenCache::begin(HDC dc) {
  m_dc = dc;
  m_selectedAtBegin = dc ? GetCurrentObject(dc, OBJ_PEN) : nullptr;
}

// The cached pens outlive this call and can serve the next `begin`. Putting the former pen back
// leaves them unselected, which GDI requires before one can be deleted.
void KvddGdiPenCache::end() {
  if (m_dc && m_selectedAtBegin)
    SelectObject(m_dc, m_selectedAtBegin);
  m_selectedAtBegin = nullptr;
  m_dc = nullptr;
}

void KvddGdiPenCache::selectNull() {
  if (!m_null)
    m_null = static_cast<HPEN>(GetStockObject(NULL_PEN));
  if (m_dc)
    SelectObject(m_dc, m_null);
}

void KvddGdiPenCache::select(CachedPen& cached, HPEN made, COLORREF color, int width) {
  replaceSelected(m_dc, cached.pen, made);
  cached.color = color;
  cached.width = width;
}

void KvddGdiPenCache::selectCosmetic(CachedPen& cached, int style, COLORREF color) {
  // The style is not compared, because each slot is used with one style only: m_dotted with
  // PS_DOT, m_solid with PS_SOLID.
  if (cached.pen && cached.color == color) {
    if (m_dc)
      SelectObject(m_dc, cached.pen.get());
    return;
  }
  const LOGPEN logPen = {static_cast<UINT>(style), {0, 0}, color};
  select(cached, CreatePenIndirect(&logPen), color, 0);
}

void KvddGdiPenCache::selectDotted(COLORREF color) { selectCosmetic(m_dotted, PS_DOT, color); }

void KvddGdiPenCache::selectSolid(COLORREF color) { selectCosmetic(m_solid, PS_SOLID, color); }

void KvddGdiPenCache::selectWide(COLORREF color, int width) {
  // There is a single slot, so widths 3, 5, 3 in one colour make three pens, while 3, 3, 5 make
  // two.
  if (m_wide.pen && m_wide.color == color && m_wide.width == width) {
    if (m_dc)
      SelectObject(m_dc, m_wide.pen.get());
    return;
  }
  const LOGBRUSH brush = {BS_SOLID, color, 0};
  const DWORD style = PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND;
  select(m_wide, ExtCreatePen(style, static_cast<DWORD>(width), &brush, 0, nullptr), color, width);
}

void KvddGdiBrushCache::begin(HDC dc) {
  m_dc = dc;
  m_selectedAtBegin = dc ? GetCurrentObject(dc, OBJ_BRUSH) : nullptr;
}

void KvddGdiBrushCache::end() {
  if (m_dc && m_selectedAtBegin)
    SelectObject(m_dc, m_selectedAtBegin);
  m_selectedAtBegin = nullptr;
  m_dc = nullptr;
}

void KvddGdiBrushCache::selectNull() {
  if (!m_null)
    m_null = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  if (m_dc)
    SelectObject(m_dc, m_null);
}

void KvddGdiBrushCache::selectHighlight(COLORREF color, COLORREF background) {
  // The brush is made from both colours, so a change of background alone also makes a new one.
  if (m_highlight && m_highlightColor == color && m_highlightBackground == background) {
    if (m_dc)
      SelectObject(m_dc, m_highlight.get());
    return;
  }
  replaceSelected(m_dc, m_highlight, createHighlightPatternBrush(color, background));
  m_highlightColor = color;
  m_highlightBackground = background;
}

void KvddGdiBrushCache::selectSolid(COLORREF color) {
  if (m_solid && m_solidColor == color) {
    if (m_dc)
      SelectObject(m_dc, m_solid.get());
    return;
  }
  const LOGBRUSH brush = {BS_SOLID, color, 0};
  replaceSelected(m_dc, m_solid, CreateBrushIndirect(&brush));
  m_solidColor = color;
}
