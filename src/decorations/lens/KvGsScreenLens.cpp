// The screen lens: set-up with its camera run and snapshot, the composite drawn over the window, the shaded band
// and the cursor confinement.
#include "decorations/lens/KvGsScreenLens.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "devices/classic/KvGsVectorizeDevice.h"
#include "devices/properties/KvGsWin32Device.h"
#include "layouts/KvGsLayout.h"
#include "kvbase/gs/KvGsView.h"
#include "kvgs/IKvixDrawingSurface.h"

// Paints a dimmed frozen picture over the window with a live square or round region in it, and in
// snapshot mode holds the mouse to that region. Set-up saves the view's camera, fits the lens into
// the client area, takes the snapshot and clips the cursor, in that order, since the snapshot
// needs the client size and the clip the fitted radius. Each draw then composes the picture in a
// memory canvas from those fields and the DCs it is handed. Positions are client pixels, except
// for the cursor clip, which is in screen pixels.
KVGS_DEFINE_MEMBERS(KvGsScreenLens)

namespace {

constexpr int32_t kMaxDimmingPercent = 90;

// A GDI object or DC released with its owner.
template <class Handle, BOOL (*Release)(Handle)>
class Owned {
 public:
  explicit Owned(Handle handle = nullptr) : m_handle(handle) {}
  ~Owned() {
    if (m_handle)
      Release(m_handle);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Handle get() const { return m_handle; }
  // Gives the handle up: the member becomes null, so the destructor leaves the object alone.
  Handle release() { return std::exchange(m_handle, nullptr); }

 private:
  Handle m_handle;
};
BOOL deleteObject(HGDIOBJ object) { return DeleteObject(object); }
using OwnedDC = Owned<HDC, DeleteDC>;
using OwnedObject = Owned<HGDIOBJ, deleteObject>;

// An object selected into a DC for a scope.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
  // The former object goes back before the owned one is deleted, as GDI requires. A Selected is
  // therefore declared after the Owned objects it uses, because locals are destroyed in reverse
  // order.
  ~Selected() { SelectObject(m_dc, m_previous); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_previous;
};

HWND surfaceWindow(IKvixDrawingSurface& surface) { return static_cast<HWND>(surface.windowHandle()); }

}  // namespace

KvRxObject* KvGsScreenLens::pseudoConstructor() { return new KvRxObjectImpl<KvGsScreenLens>(); }

KvGsScreenLens::KvGsScreenLens() = default;

KvGsScreenLens::~KvGsScreenLens() {
  if (m_snapshot)
    DeleteObject(m_snapshot);
}

// The side equals the one shadeBand uses: radius 100 gives 199 x 199 = 39601 entries. Radius 0 or
// less still leaves one entry.
void KvGsScreenLens::setLensRadius(int32_t radius) {
  if (radius == m_radius)
    return;
  m_radius = radius;
  // The size is counted in 64 bits; a size that would not fit asks for the largest.
  const int64_t side = std::max<int64_t>(2 * int64_t(radius) - 1, 0);
  const uint64_t entries = uint64_t(side) * uint64_t(side);
  const uint64_t cap = std::min<uint64_t>(entries, std::numeric_limits<uint32_t>::max());
  m_bandBuffer.assign(std::max<uint64_t>(cap, 1), 0u);
}

// A running lens is ended first so that its camera is back before the new one is read; otherwise a
// second begin on the same view would save the zoomed camera as the original.
bool KvGsScreenLens::begin(KvGsView* view) {
  const bool wasIdle = m_lensView == nullptr;
  if (!wasIdle)
    end(m_lensView);
  m_lensView = view;
  if (view) {
    m_savedPosition = view->position();
    m_savedTarget = view->target();
    m_savedUpVector = view->upVector();
    m_savedFieldWidth = view->fieldWidth();
    m_savedFieldHeight = view->fieldHeight();
    m_savedPerspective = view->isPerspective();
  }
  return wasIdle;
}

// The camera goes back only to the view it was taken from, and the result tells whether it did.
// The run is over in either case, so a repeated call answers false.
bool KvGsScreenLens::end(KvGsView* view) {
  const bool own = view && view == m_lensView;
  if (own)
    view->setView(m_savedPosition, m_savedTarget, m_savedUpVector, m_savedFieldWidth, m_savedFieldHeight,
                  m_savedPerspective ? KvGsView::kPerspective : KvGsView::kParallel);
  m_lensView = nullptr;
  return own;
}

void KvGsScreenLens::setup(IKvixDrawingSurface& surface, int32_t x, int32_t y, int32_t r, bool round,
                           bool backBufferSource, int32_t opacityPercent) {
  KvGsView* view = surface.activeView();
  const bool refused = !view || view->mode() > KvGsView::k2DOptimized;
  // A refused set-up keeps a running lens as it is.
  if (refused && m_active)
    return;
  m_centreX = x;
  m_centreY = y;
  setLensRadius(r);
  m_round = round;
  m_backBufferSource = backBufferSource;
  // The percentage is the strength of the dimming, limited so that the picture never turns fully
  // black: 0 gives alpha 255, 50 gives 127, and 90 or more gives 25.
  const int32_t q = std::clamp(opacityPercent, 0, kMaxDimmingPercent);
  m_dimAlpha = static_cast<uint8_t>(((100 - q) * 255) / 100);
  if (refused)
    return;
  begin(view);
  RECT client{};
  GetClientRect(surfaceWindow(surface), &client);
  m_clientWidth = client.right - client.left;
  m_clientHeight = client.bottom - client.top;
  // The lens lies inside the client area; one that cannot is centred at half the smaller side.
  int32_t cx = std::max(x, r), cy = std::max(y, r);
  // In an 800 x 600 client, x = 790, y = 10, r = 100 gives the centre (700, 100). With (400, 300)
  // and r = 400, cy is pushed to 200, which is below r, so cy and r both become 300.
  if (cx + r > m_clientWidth)
    cx = m_clientWidth - r;
  if (cy + r > m_clientHeight)
    cy = m_clientHeight - r;
  if (cx < r)
    cx = r = m_clientWidth / 2;
  if (cy < r)
    cy = r = m_clientHeight / 2;
  setLensRadius(r);
  m_centreX = cx;
  m_centreY = cy;
  m_active = true;
  takeSnapshot(surface);
  if (!m_backBufferSource) {
    // ClipCursor works in screen coordinates, so the centre is converted first. The clip is a
    // square for a round lens too; confineCursor handles the circle.
    POINT centre{cx, cy};
    ClientToScreen(surfaceWindow(surface), &centre);
    m_cursorConfined = true;
    m_cursorClip = RECT{centre.x - r, centre.y - r, centre.x + r, centre.y + r};
    ClipCursor(&m_cursorClip);
  }
}

void KvGsScreenLens::takeSnapshot(IKvixDrawingSurface& surface) {
  KvGsLayout* layout = surface.currentLayout();
  auto* device = layout ? kvrxCast<KvGsVectorizeDevice>(layout->device()) : nullptr;
  KvGsWin32Device* output = device ? device->currentOutputDevice() : nullptr;
  if (!output)
    return;
  m_windowDC = m_offscreenDC = reinterpret_cast<HDC>(output->offscreenDC());
  const HDC window = reinterpret_cast<HDC>(output->windowDC());
  OwnedDC memory(CreateCompatibleDC(window));
  if (!memory.get() || !window)
    return;
  // Made compatible with the window DC, because a new memory DC holds a monochrome bitmap and one
  // matched to it would lose the colours.
  OwnedObject bitmap(CreateCompatibleBitmap(window, m_clientWidth, m_clientHeight));
  if (!bitmap.get())
    return;
  bool copied = false;
  {
    // The scope deselects the bitmap before it is kept: a bitmap can be in only one DC at a time,
    // and drawLens selects it into another.
    Selected selected(memory.get(), bitmap.get());
    copied = output->copyPicture(reinterpret_cast<intptr_t>(memory.get()), 0, 0, m_clientWidth, m_clientHeight);
  }
  // A snapshot that could not be copied leaves the former one.
  if (!copied)
    return;
  if (m_snapshot)
    DeleteObject(m_snapshot);
  m_snapshot = static_cast<HBITMAP>(bitmap.release());
}

bool KvGsScreenLens::draw(KvGsView* activeView, intptr_t offscreenDC, intptr_t windowDC) {
  if (!activeView)
    return false;
  m_offscreenDC = reinterpret_cast<HDC>(offscreenDC);
  m_windowDC = reinterpret_cast<HDC>(windowDC);
  if (!m_active || activeView->mode() > KvGsView::k2DOptimized || !m_offscreenDC || !m_windowDC)
    return false;
  m_keptFieldHeight = activeView->fieldHeight();
  if (m_round)
    m_backBufferSource ? drawRoundFromBackBuffer() : drawRound();
  else
    m_backBufferSource ? drawSquareFromBackBuffer() : drawSquare();
  return true;
}

// Composes off screen and copies to the window once, so the steps in between do not show. Later
// layers cover earlier ones: dimmed picture, live region, band, border line. Without a canvas, or
// without a snapshot in snapshot mode, it returns before touching the window.
void KvGsScreenLens::drawLens(bool round, bool fromBackBuffer) {
  const int32_t w = m_clientWidth, h = m_clientHeight;
  OwnedDC canvas(CreateCompatibleDC(m_windowDC));
  OwnedObject canvasBitmap(CreateCompatibleBitmap(m_windowDC, w, h));
  if (!canvas.get() || !canvasBitmap.get())
    return;
  Selected canvasSelected(canvas.get(), canvasBitmap.get());
  // The frozen picture: the snapshot, or the back buffer itself.
  OwnedDC snapshotDC(fromBackBuffer ? nullptr : CreateCompatibleDC(m_windowDC));
  std::optional<Selected> snapshotSelected;
  HDC frozen = m_offscreenDC;
  if (!fromBackBuffer) {
    if (!snapshotDC.get() || !m_snapshot)
      return;
    snapshotSelected.emplace(snapshotDC.get(), m_snapshot);
    frozen = snapshotDC.get();
  }
  if (m_dimAlpha == 255) {
    BitBlt(canvas.get(), 0, 0, w, h, frozen, 0, 0, SRCCOPY);
  } else {
    const RECT all{0, 0, w, h};
    FillRect(canvas.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Over black, a constant alpha scales the colours: at 127 a byte of 255 ends near 127. The
    // last field is 0, so alpha bytes in the source play no part.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, m_dimAlpha, 0};
    AlphaBlend(canvas.get(), 0, 0, w, h, frozen, 0, 0, w, h, blend);
  }
  const int32_t r = m_radius;
  const int32_t left = m_centreX - r, top = m_centreY - r;
  if (round) {
    OwnedObject region(CreateEllipticRgn(left, top, left + 2 * r, top + 2 * r));
    // SelectClipRgn works on a copy, so the region may be deleted at the end of the block. The
    // clip is removed after the copy, or the border line would be cut along the ellipse.
    SelectClipRgn(canvas.get(), static_cast<HRGN>(region.get()));
    BitBlt(canvas.get(), left, top, 2 * r, 2 * r, m_offscreenDC, left, top, SRCCOPY);
    SelectClipRgn(canvas.get(), nullptr);
  } else {
    BitBlt(canvas.get(), left, top, 2 * r, 2 * r, m_offscreenDC, left, top, SRCCOPY);
  }
  shadeBand(canvas.get(), round);
  drawBorder(canvas.get(), round);
  if (!fromBackBuffer)
    SelectClipRgn(m_windowDC, nullptr);
  BitBlt(m_windowDC, 0, 0, w, h, canvas.get(), 0, 0, SRCCOPY);
}

void KvGsScreenLens::drawBorder(HDC canvas, bool round) const {
  OwnedObject pen(CreatePen(PS_SOLID, kBorderPenWidth, kBorderColor));
  Selected penSelected(canvas, pen.get());
  // The null brush leaves the inside unpainted; a filled one would cover the live picture.
  Selected brushSelected(canvas, GetStockObject(NULL_BRUSH));
  const int32_t r = m_radius;
  const int32_t left = m_centreX - r, top = m_centreY - r;
  if (round)
    Ellipse(canvas, left, top, left + 2 * r, top + 2 * r);
  else
    Rectangle(canvas, left, top, left + 2 * r, top + 2 * r);
}

// Each band pixel moves toward a grey shade t by the fade f: c' = (c - t) f / 2B + t per byte, in integers. The
// shade runs from the light grey at the top left (u + v = -2R) to the dark grey at the bottom right (u + v = 2R).
void KvGsScreenLens::shadeBand(HDC canvas, bool round) {
  // The live region covers offsets -r to r - 1, so R is its last pixel on the right and at the
  // bottom.
  const int32_t R = m_radius - 1;
  const int32_t B = kBandWidth;
  // A lens of radius 1 has no band: its shade would divide by 0.
  if (B < 1 || R < 1)
    return;
  const int32_t L = GetRValue(kBandLight), D = GetRValue(kBandDark);
  auto shade = [&](int32_t u, int32_t v) { return L + (D - L) * (u + v + 2 * R) / (4 * R); };
  auto mix = [B](COLORREF c, int32_t t, int32_t f) {
    // For c = 200, t = 100, B = 8, f = 8 gives 150 and f = 12 gives 175. Since f stays within 2B,
    // the result lies between c and t and fits a byte.
    auto byte = [&](int32_t value) { return static_cast<BYTE>((value - t) * f / (2 * B) + t); };
    return RGB(byte(GetRValue(c)), byte(GetGValue(c)), byte(GetBValue(c)));
  };
  const int32_t cx = m_centreX, cy = m_centreY;
  auto shadePixel = [&](int32_t u, int32_t v, int32_t f) {
    const COLORREF c = GetPixel(canvas, cx + u, cy + v);
    if (c != CLR_INVALID)
      SetPixel(canvas, cx + u, cy + v, mix(c, shade(u, v), f));
  };
  if (!round) {
    for (int32_t i = 0; i < B && i <= R; ++i) {
      const int32_t f = B + i;
      for (int32_t j = 0; j <= 2 * R - 2 * i; ++j) {
        shadePixel(-R + i + j, -R + i, f);
        shadePixel(-R + i + j, R - i, f);
        // The two rows have already shaded the corners; the columns would blend them a second
        // time.
        if (j > 0 && j < 2 * R - 2 * i) {
          shadePixel(-R + i, -R + i + j, f);
          shadePixel(R - i, -R + i + j, f);
        }
      }
    }
    return;
  }
  // The round band is computed from the unchanged pixels first, then written.
  const int32_t side = 2 * R + 1;
  const size_t need = size_t(side) * side;
  if (m_bandBuffer.size() < need)
    m_bandBuffer.assign(need, 0u);
  const int32_t inner = std::max(R - B, 0);
  auto inBand = [&](int32_t u, int32_t v) {
    const int64_t d2 = int64_t(u) * u + int64_t(v) * v;
    return int64_t(inner) * inner <= d2 && d2 <= int64_t(R) * R;
  };
  for (int32_t v = -R; v <= R; ++v) {
    for (int32_t u = -R; u <= R; ++u) {
      if (!inBand(u, v))
        continue;
      const double d = std::sqrt(double(u) * u + double(v) * v);
      // The distance is rounded to a whole ring: with R = 99 and B = 8, d = 99 gives f = 8,
      // halfway to the shade, and d = 91 gives f = 16, where the band meets the unchanged picture.
      const int32_t f = B + R - static_cast<int32_t>(d + 0.5);
      const COLORREF c = GetPixel(canvas, cx + u, cy + v);
      m_bandBuffer[size_t(side) * (v + R) + (u + R)] = c == CLR_INVALID ? c : mix(c, shade(u, v), f);
    }
  }
  for (int32_t v = -R; v <= R; ++v) {
    for (int32_t u = -R; u <= R; ++u) {
      const uint32_t c = m_bandBuffer[size_t(side) * (v + R) + (u + R)];
      // Entries outside the band were not computed in this pass, so the band test is repeated
      // before writing.
      if (inBand(u, v) && c != CLR_INVALID)
        SetPixel(canvas, cx + u, cy + v, c);
    }
  }
}

void KvGsScreenLens::confineCursor(IKvixDrawingSurface& surface, int32_t& x, int32_t& y) {
  if (!m_active || m_backBufferSource)
    return;
  const int32_t cx = m_centreX, cy = m_centreY, r = m_radius;
  const int32_t oldX = x, oldY = y;
  if (!m_round) {
    x = std::clamp(x, cx - r, cx + r);
    y = std::clamp(y, cy - r, cy + r);
  } else {
    const double dx = x - cx, dy = y - cy;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d > r) {
      // Scales the offset to length r. With centre (100, 100), r = 50 and the cursor at (200,
      // 200), nx is 135.36 and is cut to 135; from (0, 0) it is 64.64 and becomes 65. Both end 35
      // from the centre.
      const double nx = cx + dx * r / d, ny = cy + dy * r / d;
      x = nx > cx ? static_cast<int32_t>(nx) : static_cast<int32_t>(nx + 0.5);
      y = ny > cy ? static_cast<int32_t>(ny) : static_cast<int32_t>(ny + 0.5);
    }
  }
  if (m_cursorConfined && (x != oldX || y != oldY)) {
    POINT screen{x, y};
    ClientToScreen(surfaceWindow(surface), &screen);
    SetCursorPos(screen.x, screen.y);
  }
}

bool KvGsScreenLens::hitBorder(int32_t, int32_t, int32_t& dx, int32_t& dy) const {
  dx = dy = 0;
  return false;
}
