// TrueType text as Windows fonts through the current device-pixel face, with the small-text substitutes, and
// owner-drawn objects through the device context of the geometry's own face.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "pixels/gdi/GdiTextOut.h"
#include "pixels/gdi/OwnerDrawOutput.h"
#include "output/base/KvGiBaseGeometry.h"
#include "output/base/KvGiGeometryPixelOutput.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

namespace {

constexpr double kAxisTolerance = 1e-10;
// Glyphs below 5 pixels are substitutes; Windows fonts serve glyphs from 9 to 1000 pixels high.
constexpr int32_t kSmallestGlyphPixels = 5;
constexpr int32_t kFontGlyphMin = 9;
constexpr int32_t kFontGlyphMax = 1000;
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

bool KvGiBaseGeometry::chooseGlyphMode(const KvGeVector3d& direction, const KvGeVector3d& up) {
  const int32_t h = kvddRound(up.length());
  const bool small = h < kSmallestGlyphPixels;
  if (m_fontPath) {
    if (!direction.crossProduct(up).isParallelTo(KvGeVector3d::kZAxis)) {
      m_fontPath = false;
      m_glyphMode = small ? kGlyphSmallSubstitute : -h;
    } else if (m_drawEverySize || m_noSizeWindow) {
      m_glyphMode = kGlyphFont;
    } else if (small) {
      m_glyphMode = kGlyphSmallSubstitute;
    } else {
      m_glyphMode = h >= kFontGlyphMin && h <= kFontGlyphMax ? kGlyphFont : -h;
    }
  } else {
    m_glyphMode = small && m_glyphMode != kGlyphFallback ? kGlyphSmallSubstitute : -h;
  }
  return m_glyphMode <= 0;
}

void KvGiBaseGeometry::drawTrueTypeText(const KvGePoint3d& position, const KvGeVector3d& direction,
                                        const KvGeVector3d& upVector, const wchar_t* message, uint32_t length,
                                        const double* advances, const KvGiTextStyle& style, double width,
                                        double height) {
  if (!inTextRun()) {
    // Text drawn straight, not replayed from a record, comes without a run of its own. It gets an outline run, so
    // that it looks as the cached glyphs do: filled above 8 pixels, outlined below, a substitute under 5.
    beginText(style, false);
    setupTextGlyphs(direction, upVector);
    ttfTextProc(position, direction, upVector, message, length, advances, style, width, height);
    endText();
    return;
  }
  if (m_glyphMode > 0) {
    checkTextAxes(direction, upVector);
    // Text that cannot stay a font continues as glyph outlines, chosen by its height as outline runs are.
    if (isTextAsGeometry()) {
      m_fontPath = false;
      setupTextGlyphs(direction, upVector);
    }
  }
  if (m_glyphMode <= 0) {
    KvGiGeometrySimplifier::ttfTextProc(position, direction, upVector, message, length, advances, style, width, height);
    return;
  }
  if (isTextAsGeometry())
    return;
  prepareFontText();
  const KvddLogFont font = kvddLogFontOf(style, nullptr);
  outputTrueTypeText(position, direction, message, length, height, width, advances,
                     reinterpret_cast<const tagLOGFONTW*>(&font));
}

void KvGiBaseGeometry::outputTrueTypeText(const KvGePoint3d& position, const KvGeVector3d& direction,
                                          const wchar_t* text, uint32_t length, double height, double width,
                                          const double* advances, const tagLOGFONTW* font) {
  KvGiGeometryPixelOutput* output = m_currentPixelOutput;
  if (!output || !text || length == 0)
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
        const KvddPoint quad[4] = {
            origin, end, {end.x + rise.x, end.y + rise.y}, {origin.x + rise.x, origin.y + rise.y}};
        output->polygon(quad);
      } else {
        const KvddPoint line[2] = {origin, end};
        output->polyline(line);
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
  output->drawText(origin.x, origin.y, std::span(reinterpret_cast<const char16_t*>(text), length),
                   std::span<const int32_t>(reinterpret_cast<const int32_t*>(steps), length),
                   reinterpret_cast<KvddLogFont&>(logFont));
}

void KvGiBaseGeometry::ownerDrawDc(KvGsViewImpl* view, const KvGePoint3d& origin, const KvGeVector3d& u,
                                   const KvGeVector3d& v, const KvGiSelfGdiDrawable* drawable, bool deviceAligned,
                                   bool) {
  KvGiGeometryPixelOutput* output = ownPixelOutput();
  if (m_fastDraw || !view || !drawable || !output || !output->dc())
    return;
  const OwnerDrawPlacement placement = placeOwnerDraw(view->objectToDeviceMatrix(), origin, u, v);
  if (deviceAligned && !placement.straight && !placement.turned)
    return;
  const KvGePoint3d& deviceOrigin = placement.origin;
  const KvGeVector3d& deviceU = placement.u;
  const KvGeVector3d& deviceV = placement.v;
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
  HDC dc = reinterpret_cast<HDC>(output->dc());
  const RECT clip{screen.m_min.x, screen.m_min.y, screen.m_max.x, screen.m_max.y};
  const int32_t alpha = transparencyAlpha();
  if (!m_highlighted && !m_dragging && alpha >= 0 && alpha < 255)
    drawOwnerDrawTranslucent(dc, clip, nullptr, drawable, x, y, width, height, uint8_t(alpha));
  else
    drawOwnerDrawOpaque(dc, clip, nullptr, drawable, x, y, width, height);
}
