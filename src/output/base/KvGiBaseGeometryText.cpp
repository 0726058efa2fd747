// TrueType text as Windows fonts through the current 2D player, with the small-text substitutes, and owner-drawn
// objects through the player's device context.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "pixels/gdi/GdiTextOut.h"
#include "pixels/gdi/OwnerDrawOutput.h"
#include "output/base/KvGiBaseGeometry.h"
#include "output/base/KvGsGeometryPlayer2d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

namespace {

constexpr double kAxisTolerance = 1e-10;
constexpr int32_t kSubstituteMinWidth = 4;
constexpr int32_t kSubstituteMinHeight = 5;
constexpr int32_t kSmallestFontHeight = 8;
constexpr size_t kStackAdvances = 512;
constexpr size_t kHeapAdvancesMinimum = 1024;
constexpr uint32_t kScreenQueryPeriod = 4096;

// Tenths of a degree of a direction, rounded, as Windows fonts take their escapement.
int32_t tenthsOfDegree(double x, double y) {
  return int32_t(std::lround(std::atan2(y, x) * 1800.0 / std::numbers::pi));
}

}  // namespace

int32_t screenLogPixelsYTimes21() {
  static int32_t value = 0;
  static uint32_t calls = 0;
  if (calls++ % kScreenQueryPeriod == 0) {
    HDC screen = GetDC(nullptr);
    value = GetDeviceCaps(screen, LOGPIXELSY) * 21;
    ReleaseDC(nullptr, screen);
  }
  return value;
}

void KvGiBaseGeometry::checkTextAxes(const KvGeVector3d& direction, const KvGeVector3d& up) {
  const bool inPlane = std::fabs(direction.z) <= kAxisTolerance && std::fabs(up.z) <= kAxisTolerance;
  const double cross = up.y * direction.x - up.x * direction.y;
  const double dot = up.x * direction.x + up.y * direction.y;
  m_textAsGeometry = !(inPlane && cross < -kAxisTolerance && std::fabs(dot) <= kAxisTolerance);
}

void KvGiBaseGeometry::outputTrueTypeText(const KvGePoint3d& position, const KvGeVector3d& direction,
                                          const wchar_t* text, uint32_t length, double height, double width,
                                          const double* advances, const tagLOGFONTW* font) {
  KvGsGeometryPlayer2d* player = m_currentPlayer;
  if (!player || !text || length == 0)
    return;
  const KvddPoint origin{kvddRound(position.x), kvddRound(position.y)};
  const int32_t pixelHeight = kvddRound(height);
  const int32_t pixelWidth = kvddRound(width);
  if (!m_drawEverySize) {
    if (pixelWidth < kSubstituteMinWidth || pixelHeight < kSubstituteMinHeight) {
      // Too small to read: a bar along the baseline as tall as the text, or a line when it has no height.
      const double angle = tenthsOfDegree(direction.x, direction.y) * std::numbers::pi / 1800.0;
      const double c = std::cos(angle);
      const double s = std::sin(angle);
      const KvddPoint end{origin.x + kvddRound(c * pixelWidth), origin.y + kvddRound(s * pixelWidth)};
      if (pixelWidth >= 2 && pixelHeight >= 2) {
        const KvddPoint rise{kvddRound(s * pixelHeight), -kvddRound(c * pixelHeight)};
        const KvddPoint quad[4] = {origin, end, {end.x + rise.x, end.y + rise.y},
                                   {origin.x + rise.x, origin.y + rise.y}};
        player->drawPolygon(4, quad, true);
      } else {
        const KvddPoint line[2] = {origin, end};
        player->drawPolyline(2, line, false);
      }
      return;
    }
    if (!m_noSizeWindow && (pixelHeight < kSmallestFontHeight || pixelHeight > screenLogPixelsYTimes21()))
      return;
  }
  if (!font || !advances)
    return;

  LOGFONTW logFont = *reinterpret_cast<const LOGFONTW*>(font);
  // The text height is a capital's; the font is asked for its em height.
  logFont.lfHeight = -kvddRound(height * m_textEmHeight);
  logFont.lfEscapement = logFont.lfOrientation = tenthsOfDegree(direction.x, -direction.y);

  // Cumulative rounding: each step is the rounded running sum minus the one before, so errors never add up.
  int stackSteps[kStackAdvances];
  std::vector<int> heapSteps;
  int* steps = stackSteps;
  if (length > kStackAdvances) {
    heapSteps.resize(std::max<size_t>(length, kHeapAdvancesMinimum));
    steps = heapSteps.data();
  }
  double sum = 0.0;
  int32_t previous = 0;
  for (uint32_t i = 0; i < length; ++i) {
    sum += advances[i];
    const int32_t rounded = kvddRound(sum);
    steps[i] = rounded - previous;
    previous = rounded;
  }
  KvGsTextFrame frame;
  player->drawText(origin.x, origin.y, &frame, text, length, steps, *reinterpret_cast<tagLOGFONTW*>(&logFont));
}

void KvGiBaseGeometry::ownerDrawDc(KvGsViewImpl* view, const KvGePoint3d& origin, const KvGeVector3d& u,
                                   const KvGeVector3d& v, const KvGiSelfGdiDrawable* drawable, bool deviceAligned,
                                   bool) {
  KvGsGeometryPlayer2d* player = geometryPlayer();
  if (m_fastDraw || !view || !drawable || !player || !player->dc())
    return;
  const KvGeMatrix3d toDevice = view->objectToDeviceMatrix();
  KvGePoint3d deviceOrigin = origin;
  deviceOrigin.transformBy(toDevice);
  KvGeVector3d deviceU = u;
  deviceU.transformBy(toDevice);
  KvGeVector3d deviceV = v;
  deviceV.transformBy(toDevice);
  if (deviceAligned) {
    const bool straight = deviceU.isParallelTo(KvGeVector3d::kXAxis) && deviceV.isParallelTo(KvGeVector3d::kYAxis);
    const bool turned = deviceU.isParallelTo(KvGeVector3d::kYAxis) && deviceV.isParallelTo(KvGeVector3d::kXAxis);
    if (!straight && !turned)
      return;
  }
  const double lengthU = std::hypot(deviceU.x, deviceU.y);
  const double lengthV = std::hypot(deviceV.x, deviceV.y);
  if (lengthU <= kAxisTolerance || lengthV <= kAxisTolerance)
    return;
  const int32_t x = kvddRound(deviceOrigin.x + deviceV.x);
  const int32_t y = kvddRound(deviceOrigin.y + deviceV.y);
  const int32_t width = kvddRound(lengthU);
  const int32_t height = kvddRound(lengthV);
  const KvGsDCRect& screen = viewScreenRect();
  if (std::max(x, screen.m_min.x) > std::min(x + width, screen.m_max.x) ||
      std::max(y, screen.m_min.y) > std::min(y + height, screen.m_max.y))
    return;
  HDC dc = reinterpret_cast<HDC>(player->dc());
  const RECT clip{screen.m_min.x, screen.m_min.y, screen.m_max.x, screen.m_max.y};
  const int32_t alpha = transparencyAlpha();
  if (!m_highlighted && !m_dragging && alpha >= 0 && alpha < 255)
    drawOwnerDrawTranslucent(dc, clip, nullptr, drawable, x, y, width, height, uint8_t(alpha));
  else
    drawOwnerDrawOpaque(dc, clip, nullptr, drawable, x, y, width, height);
}
