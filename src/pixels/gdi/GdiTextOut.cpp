/*
 * Draws a run of text with GDI, as glyphs or as a filled outline. gdiTextOut turns the frame's
 * direction and up vectors into font sizes and, for a transformed frame, a world matrix;
 * gdiTextOutPlain then prepares the context and font, and outputText emits the characters.
 * AlphaBlendDrawText enters the same path when a translucent item is composited.
 */
#include "pixels/gdi/GdiTextOut.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pixels/gdi/GdiRounding.h"
#include "pixels/gdi/HighlightPatternBrush.h"
#include "pixels/render/KvddSurfaceRender.h"
#include "pixels/win32/GdiHandles.h"

namespace {

constexpr UINT kBaselineAlignment = TA_BASELINE;

// The text's own part of the output: filled as a path, or drawn as glyphs.
void outputText(HDC dc, int32_t x, int32_t y, const wchar_t* characters, uint32_t length, const int* advances,
                COLORREF textColor, COLORREF backgroundColor, bool patternFill, bool xorFill) {
  if (!patternFill && !xorFill) {
    ExtTextOutW(dc, x, y, 0, nullptr, characters, length, advances);
    return;
  }
  int keptRop = 0;
  GdiBrush brush;
  if (patternFill) {
    brush.reset(createHighlightPatternBrush(textColor, backgroundColor));
  } else {
    brush.reset(CreateSolidBrush(textColor));
    keptRop = SetROP2(dc, R2_XORPEN);
  }
  {
    ScopedSelect selected(dc, brush.get());
    // Inside the path bracket the text call records outlines instead of painting. The transparent
    // background mode set by gdiTextOutPlain matters here: in opaque mode GDI would record the
    // character boxes with the letters cut out.
    BeginPath(dc);
    ExtTextOutW(dc, x, y, 0, nullptr, characters, length, advances);
    EndPath(dc);
    // Nonzero winding keeps overlapping contours filled, where the even-odd rule could leave
    // holes.
    const int fillMode = SetPolyFillMode(dc, WINDING);
    FillPath(dc);
    SetPolyFillMode(dc, fillMode);
  }
  if (xorFill)
    SetROP2(dc, patternFill ? R2_COPYPEN : keptRop);
}

// Unsigned angle from 0 to pi; neither vector needs unit length. The side is lost here, so
// gdiTextOut finds it again through the sign of m.
double angleBetween(const KvGeVector2d& a, const KvGeVector2d& b) {
  return std::atan2(std::fabs(a.x * b.y - a.y * b.x), a.x * b.x + a.y * b.y);
}

}  // namespace

int gdiTextOutPlain(HDC dc, int32_t x, int32_t y, const wchar_t* characters, uint32_t length, const int* advances,
                    const LOGFONTW& font, COLORREF textColor, COLORREF backgroundColor, bool patternFill,
                    bool xorFill) {
  const int previousMode = SetBkMode(dc, TRANSPARENT);
  const UINT previousAlign = SetTextAlign(dc, kBaselineAlignment);
  const COLORREF previousBackground = SetBkColor(dc, backgroundColor);
  const COLORREF previousText = SetTextColor(dc, textColor);
  GdiFont made(CreateFontIndirectW(&font));
  {
    // The inner scope ends the selection before `made` deletes the font.
    ScopedSelect selected(dc, made.get());
    outputText(dc, x, y, characters, length, advances, textColor, backgroundColor, patternFill, xorFill);
  }
  SetTextColor(dc, previousText);
  SetBkColor(dc, previousBackground);
  SetTextAlign(dc, previousAlign);
  SetBkMode(dc, previousMode);
  return previousMode;
}

void gdiTextOut(HDC dc, int32_t x, int32_t y, const KvGsTextFrame* frame, const wchar_t* characters, uint32_t length,
                const int* advances, LOGFONTW& font, COLORREF textColor, COLORREF backgroundColor, bool patternFill,
                bool xorFill) {
  const KvGsTextFrame plain;
  if (!frame)
    frame = &plain;
  if (!frame->transformed) {
    if (frame->hasFont)
      font.lfWidth = roundToInt32Checked(frame->direction.length() * frame->font.width / frame->font.above);
    gdiTextOutPlain(dc, x, y, characters, length, advances, font, textColor, backgroundColor, patternFill, xorFill);
    return;
  }

  // The matrix carries the rotation; an angle left in the font would turn the text twice.
  font.lfEscapement = 0;
  font.lfOrientation = 0;
  const double between = angleBetween(frame->direction, frame->up);
  if (frame->hasFont) {
    // Measures the height square to the baseline: for direction (1, 0) and up (1, -1), length
    // 1.414 times sin 45° gives 1, so slanting does not make letters taller.
    const double slantScale = std::fabs(std::sin(between));
    font.lfHeight = -roundToInt32Checked(frame->font.height * frame->up.length() / frame->font.above * slantScale);
    font.lfWidth = roundToInt32Checked(frame->font.width * frame->direction.length() / frame->font.above);
    // A zero width would let GDI choose the width itself.
    if (font.lfWidth == 0)
      font.lfWidth = 1;
  }
  // Device y grows downwards: an up vector to the left of the baseline (m <= 0) is the ordinary reading.
  const double m = frame->direction.x * frame->up.y - frame->direction.y * frame->up.x;
  const bool mirrored = m > 0;
  const double r = -std::atan2(frame->direction.y, frame->direction.x);
  // The lean away from upright. Direction (1, 0) with up (1, -1) gives 45 degrees, eM21 = -1 and
  // eM22 = 1, so a point h above the baseline also moves h to the right.
  double k = std::numbers::pi / 2 - between;
  if (mirrored)
    k = -k;
  XFORM transform;
  transform.eM11 = float(std::cos(r));
  transform.eM12 = float(-std::sin(r));
  transform.eM21 = float(std::sin(r) - std::tan(k) * std::cos(r));
  transform.eM22 = float(std::tan(k) * std::sin(r) + std::cos(r));
  if (mirrored) {
    transform.eM21 = -transform.eM21;
    transform.eM22 = -transform.eM22;
  }
  transform.eDx = float(x);
  transform.eDy = float(y);

  XFORM saved;
  GetWorldTransform(dc, &saved);
  // World transforms need advanced mode, so the mode is set first. Afterwards the matrix goes back
  // first, because GDI refuses to return to compatible mode under a non-identity transform.
  const int previousGraphicsMode = SetGraphicsMode(dc, GM_ADVANCED);
  SetWorldTransform(dc, &transform);
  gdiTextOutPlain(dc, 0, 0, characters, length, advances, font, textColor, backgroundColor, patternFill, xorFill);
  SetWorldTransform(dc, &saved);
  SetGraphicsMode(dc, previousGraphicsMode);
}

RECT& AlphaBlendDrawText::bounds(RECT& out) const {
  uint32_t width = 0;
  if (m_advances)
    for (uint32_t i = 0; i < m_length; ++i)
      width += uint32_t(m_advances[i]);
  const int32_t height = m_font ? std::abs(m_font->lfHeight) : 0;
  // Room for overhangs: half an average advance along the baseline, a quarter of the height across it.
  const int32_t d = m_length ? int32_t(width / (2 * m_length)) : 0;
  const int32_t q = height / 4;
  const int32_t w = int32_t(width);
  if (!m_font || m_font->lfEscapement == 0) {
    out = {m_x - d, m_y - height - q, m_x + w + d, m_y + q};
    return out;
  }
  // Escapement counts tenths of a degree, so 900 becomes pi / 2.
  const double a = m_font->lfEscapement * std::numbers::pi / 1800;
  const double cu[2] = {double(-d), double(w + d)};
  const double cv[2] = {double(-q), double(height + q)};
  out = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (double u : cu)
    for (double v : cv) {
      const LONG px = m_x + kvddRound(u * std::cos(a) - v * std::sin(a));
      const LONG py = m_y - kvddRound(u * std::sin(a) + v * std::cos(a));
      out.left = std::min(out.left, px);
      out.top = std::min(out.top, py);
      out.right = std::max(out.right, px);
      out.bottom = std::max(out.bottom, py);
    }
  return out;
}

void AlphaBlendDrawText::draw(HDC dc) const {
  KvGsTextFrame frame;
  if (m_frame)
    frame = *m_frame;
  // A copy, because gdiTextOut may overwrite the sizes and angles of the font it receives.
  LOGFONTW font = m_font ? *m_font : LOGFONTW{};
  gdiTextOut(dc, m_x, m_y, &frame, m_characters, m_length, m_advances, font, m_textColor, m_backgroundColor, false,
             false);
}
