// The OLE frame's picture through GDI: a white page with a thin border and the caption centred on it.
#include <windows.h>

#include <algorithm>

#include "kvdb/entities/images/KvDbOle2Frame.h"

bool KvDbOle2FramePainter::draw(void* drawContext, void* deviceContext, const int32_t rect[4]) const {
  HDC dc = static_cast<HDC>(deviceContext);
  // The graphics system hands the rectangle with its top and bottom swapped (top = y + height, bottom = y); either
  // order paints the same area.
  RECT area{std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
            std::max(rect[1], rect[3])};
  if (!dc || area.right <= area.left || area.bottom <= area.top)
    return false;
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  const std::wstring& caption = m_frame.caption();
  if (!caption.empty()) {
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &area,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
  }
  return true;
}
