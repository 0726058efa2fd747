// The screen lens: a window-sized GDI overlay that the classic window device draws in place of presenting its
// back buffer. The whole window shows a frozen picture dimmed over black, and a square or round region around the
// centre shows the live back buffer, framed by a shaded band and a border line. The lens keeps the camera its view
// had at set-up, so that the host can zoom under the lens and get the camera back at the end; in snapshot mode it
// confines the mouse to the lens square.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "views/KvGsViewDecorations.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "registration/KvGsClassCache.h"

class KvGsScreenLens : public KvRxObject, public KvGsScreenLensControl {
 public:
  KVGS_DECLARE_MEMBERS(KvGsScreenLens);
  static KvRxObject* pseudoConstructor();

  KvGsScreenLens();
  ~KvGsScreenLens() override;

  void setup(IKvixDrawingSurface& surface, int32_t x, int32_t y, int32_t radius, bool round, bool backBufferSource,
             int32_t opacityPercent) override;
  bool isActive() const override { return m_active; }
  void setActive(bool active) override { m_active = active; }
  bool isCursorConfined() const override { return m_cursorConfined; }
  void setCursorConfined(bool confined) override { m_cursorConfined = confined; }
  // Saves the view's camera; answers false when a lens run was active (it is ended first).
  bool begin(KvGsView* view);
  bool end(KvGsView* view) override;
  void confineCursor(IKvixDrawingSurface& surface, int32_t& x, int32_t& y) override;
  bool hitBorder(int32_t x, int32_t y, int32_t& dx, int32_t& dy) const override;
  bool draw(KvGsView* activeView, intptr_t offscreenDC, intptr_t windowDC) override;

  int32_t centreX() const { return m_centreX; }
  int32_t centreY() const { return m_centreY; }
  int32_t radius() const { return m_radius; }
  uint8_t dimAlpha() const { return m_dimAlpha; }
  // The screen rectangle last handed to ClipCursor.
  const RECT& cursorClip() const { return m_cursorClip; }
  // The field height of the active view at the last draw.
  double keptFieldHeight() const { return m_keptFieldHeight; }
  // Replaces the band buffer when the radius changes: (2 radius - 1) squared entries.
  void setLensRadius(int32_t radius);

  // The four drawing forms, chosen by shape and source.
  void drawSquare() { drawLens(false, false); }
  void drawRound() { drawLens(true, false); }
  void drawSquareFromBackBuffer() { drawLens(false, true); }
  void drawRoundFromBackBuffer() { drawLens(true, true); }

  static constexpr COLORREF kBorderColor = 0x7F7F7F;
  static constexpr COLORREF kBandLight = 0xE0E0E0;
  static constexpr COLORREF kBandDark = 0x202020;
  static constexpr int32_t kBandWidth = 8;
  static constexpr int32_t kBorderPenWidth = 2;

 private:
  void drawLens(bool round, bool fromBackBuffer);
  void shadeBand(HDC canvas, bool round);
  void drawBorder(HDC canvas, bool round) const;
  void takeSnapshot(IKvixDrawingSurface& surface);

  KvGsView* m_lensView = nullptr;
  KvGePoint3d m_savedPosition, m_savedTarget;
  KvGeVector3d m_savedUpVector;
  double m_savedFieldWidth = 0.0;
  double m_savedFieldHeight = 0.0;
  bool m_savedPerspective = false;
  double m_keptFieldHeight = 0.0;
  RECT m_cursorClip{0, 0, 0, 0};
  bool m_active = false;
  bool m_cursorConfined = true;
  HBITMAP m_snapshot = nullptr;
  int32_t m_centreX = 0, m_centreY = 0;
  bool m_round = false;
  int32_t m_radius = 0;
  bool m_backBufferSource = false;
  int32_t m_clientWidth = 0, m_clientHeight = 0;
  HDC m_windowDC = nullptr;
  HDC m_offscreenDC = nullptr;
  uint8_t m_dimAlpha = 127;
  std::vector<uint32_t> m_bandBuffer = std::vector<uint32_t>(1);
};
