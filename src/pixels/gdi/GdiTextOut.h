// Text output through GDI for the GDI back end and the device-pixel faces: plain, filled as a path with the
// highlight pattern (highlighting) or in exclusive-or (dragging), and through a world transform for rotated, slanted
// or mirrored text; and the translucent text item.
#pragma once

#include <windows.h>

#include <cstdint>

#include "pixels/gdi/AlphaBlendItems.h"
#include "kvbase/ge/KvGeVector2d.h"

// What the device-pixel faces know of a text run in device space.
struct KvGsTextFrame {
  // The metrics of the run's font, in the font's own units, when the run has one: its height and width and the
  // height above the baseline that they are measured against.
  struct FontMetrics {
    double height = 0.0;
    double width = 0.0;
    double above = 1.0;
  };
  bool hasFont = false;
  FontMetrics font;
  bool transformed = false;
  KvGeVector2d direction{1.0, 0.0};  // the baseline vector, device pixels
  KvGeVector2d up{0.0, -1.0};        // the up vector, device pixels
};

// Draws `length` characters at (x, y) on the baseline with the given advances. Returns the background mode before
// the call. With xorFill alone the raster operation is put back afterwards; with both fills it becomes R2_COPYPEN.
int gdiTextOutPlain(HDC dc, int32_t x, int32_t y, const wchar_t* characters, uint32_t length, const int* advances,
                    const LOGFONTW& font, COLORREF textColor, COLORREF backgroundColor, bool patternFill, bool xorFill);

// Draws the run as its frame says: the font's width (and height, for transformed frames) taken from the frame, and a
// transformed frame drawn through a world transform at (x, y). `font` is updated. Throws KvError when a size does not
// fit in 32 bits.
void gdiTextOut(HDC dc, int32_t x, int32_t y, const KvGsTextFrame* frame, const wchar_t* characters, uint32_t length,
                const int* advances, LOGFONTW& font, COLORREF textColor, COLORREF backgroundColor, bool patternFill,
                bool xorFill);

// A text run drawn opaquely for the compositor.
class AlphaBlendDrawText : public AlphaBlendDrawItem {
 public:
  AlphaBlendDrawText(int32_t x, int32_t y, const wchar_t* characters, uint32_t length, const int* advances,
                     const LOGFONTW* font, COLORREF textColor, COLORREF backgroundColor, const KvGsTextFrame* frame)
      : m_x(x),
        m_y(y),
        m_characters(characters),
        m_length(length),
        m_advances(advances),
        m_font(font),
        m_textColor(textColor),
        m_backgroundColor(backgroundColor),
        m_frame(frame) {}
  RECT& bounds(RECT& out) const override;
  void draw(HDC dc) const override;

 private:
  int32_t m_x;
  int32_t m_y;
  const wchar_t* m_characters;
  uint32_t m_length;
  const int* m_advances;
  const LOGFONTW* m_font;
  COLORREF m_textColor;
  COLORREF m_backgroundColor;
  const KvGsTextFrame* m_frame;
};
