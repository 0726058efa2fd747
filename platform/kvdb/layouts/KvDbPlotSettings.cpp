// Plot settings: paper, margins, rotation, scale and plot styles, and the corners of the sheet they describe.
#include "kvdb/layouts/KvDbPlotSettings.h"

#include <cmath>

// Stores the plot values behind checking setters and turns them into sheet and printable
// rectangles in paper-space units. The setters test their input before asking for write access, so
// a refused value changes nothing. Paper and margins are checked against each other, which keeps
// the printable area larger than nothing. Values are stored unrotated and unscaled; rotation,
// scale and origin take effect only in paperCorners.
KVRX_DEFINE_MEMBERS(KvDbPlotSettings, KvDbObject, nullptr)

namespace {

// Also turns away NaN and infinity; a zero scale would make paperCorners divide by zero.
bool positiveFinite(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

Kvix::ErrorStatus KvDbPlotSettings::setPlotSettingsName(const wchar_t* name) {
  assertWriteEnabled();
  m_name = name ? name : L"";
  return Kvix::eOk;
}

void KvDbPlotSettings::getPlotPaperSize(double& width, double& height) const {
  width = m_paperWidth;
  height = m_paperHeight;
}

Kvix::ErrorStatus KvDbPlotSettings::setPlotPaperSize(double width, double height) {
  if (!positiveFinite(width) || !positiveFinite(height))
    return Kvix::eInvalidInput;
  // Checked against the margins now in force, so for a much smaller sheet the margins must be
  // reduced first. With left and right margins of 10, a width of 20 is refused and 21 is accepted.
  if (m_margins[0] + m_margins[2] >= width || m_margins[1] + m_margins[3] >= height)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_paperWidth = width;
  m_paperHeight = height;
  return Kvix::eOk;
}

void KvDbPlotSettings::getPlotPaperMargins(double& left, double& bottom, double& right, double& top) const {
  left = m_margins[0];
  bottom = m_margins[1];
  right = m_margins[2];
  top = m_margins[3];
}

Kvix::ErrorStatus KvDbPlotSettings::setPlotPaperMargins(double left, double bottom, double right, double top) {
  for (double margin : {left, bottom, right, top}) {
    // The finiteness test is needed for NaN, which would pass the comparison with zero.
    if (!std::isfinite(margin) || margin < 0.0)
      return Kvix::eInvalidInput;
  }
  if (left + right >= m_paperWidth || bottom + top >= m_paperHeight)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_margins[0] = left;
  m_margins[1] = bottom;
  m_margins[2] = right;
  m_margins[3] = top;
  return Kvix::eOk;
}

// Changes only the unit setting; the stored paper size, margins and origin are not converted.
Kvix::ErrorStatus KvDbPlotSettings::setPlotPaperUnits(KvDb::PlotPaperUnits units) {
  if (units != KvDb::PlotPaperUnits::kInches && units != KvDb::PlotPaperUnits::kMillimeters &&
      units != KvDb::PlotPaperUnits::kPixels)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_units = units;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbPlotSettings::setPlotRotation(KvDb::PlotRotation rotation) {
  const int32_t value = static_cast<int32_t>(rotation);
  if (value < 0 || value > 3)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_rotation = rotation;
  return Kvix::eOk;
}

void KvDbPlotSettings::getPlotOrigin(double& x, double& y) const {
  x = m_originX;
  y = m_originY;
}

Kvix::ErrorStatus KvDbPlotSettings::setPlotOrigin(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_originX = x;
  m_originY = y;
  return Kvix::eOk;
}

void KvDbPlotSettings::getCustomPrintScale(double& numerator, double& denominator) const {
  numerator = m_customNumerator;
  denominator = m_customDenominator;
}

// Makes the standard scale the one in force and leaves the custom pair stored, so
// getCustomPrintScale still returns it.
Kvix::ErrorStatus KvDbPlotSettings::setStdScale(double scale) {
  if (!positiveFinite(scale))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_useStandardScale = true;
  m_stdScale = scale;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbPlotSettings::setCustomPrintScale(double numerator, double denominator) {
  if (!positiveFinite(numerator) || !positiveFinite(denominator))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_useStandardScale = false;
  m_customNumerator = numerator;
  m_customDenominator = denominator;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbPlotSettings::setPlotPlotStyles(bool on) {
  assertWriteEnabled();
  m_plotPlotStyles = on;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbPlotSettings::setShowPlotStyles(bool on) {
  assertWriteEnabled();
  m_showPlotStyles = on;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbPlotSettings::setCurrentStyleSheet(const wchar_t* name) {
  assertWriteEnabled();
  m_styleSheet = name ? name : L"";
  return Kvix::eOk;
}

void KvDbPlotSettings::paperCorners(KvGePoint3d sheet[4], KvGePoint3d printable[4], bool inches) const {
  // A custom scale of 1 to 2 gives 0.5, so 210 mm of paper spans 420 units; in inches at scale 1,
  // 254 mm spans 10.
  const double scale = m_useStandardScale ? m_stdScale : m_customNumerator / m_customDenominator;
  // Margins, paper and origin in paper-space units: the plot scale shrinks them, inches divide by 25.4.
  const double unit = (inches ? 1.0 / 25.4 : 1.0) / scale;
  const double a = m_margins[0] * unit, b = m_margins[1] * unit, c = m_margins[2] * unit, d = m_margins[3] * unit;
  const double w = m_paperWidth * unit, h = m_paperHeight * unit;
  const double ox = m_originX * unit, oy = m_originY * unit;
  double left = a, bottom = b, right = c, top = d, ex = w, ey = h, px = ox, py = oy;
  // Each quarter turn moves the margins one side round. Left 1, bottom 2, right 3, top 4 become 4,
  // 1, 2, 3 at 90 degrees, 3, 4, 1, 2 at 180 and 2, 3, 4, 1 at 270. The odd turns also swap width
  // with height and the two origin offsets.
  switch (m_rotation) {
    case KvDb::PlotRotation::k90degrees:
      left = d, bottom = a, right = b, top = c, ex = h, ey = w, px = oy, py = ox;
      break;
    case KvDb::PlotRotation::k180degrees:
      left = c, bottom = d, right = a, top = b;
      break;
    case KvDb::PlotRotation::k270degrees:
      left = b, bottom = c, right = d, top = a, ex = h, ey = w, px = oy, py = ox;
      break;
    default:
      break;
  }
  // Places the printable area's lower-left corner at minus the origin, so at (0, 0) for a zero
  // origin. Paper of 210 by 297 with margins of 10 at the sides and 20 at top and bottom then runs
  // from (-10, -20) to (200, 277), its printable area from (0, 0) to (190, 257).
  const double x0 = -px - left;
  const double y0 = -py - bottom;
  // Both rectangles go lower left, upper left, upper right, lower right. Callers rely on this
  // order, as addSheetViewport does by taking corners 0 and 2 as a diagonal.
  sheet[0] = KvGePoint3d(x0, y0, 0.0);
  sheet[1] = KvGePoint3d(x0, y0 + ey, 0.0);
  sheet[2] = KvGePoint3d(x0 + ex, y0 + ey, 0.0);
  sheet[3] = KvGePoint3d(x0 + ex, y0, 0.0);
  printable[0] = KvGePoint3d(x0 + left, y0 + bottom, 0.0);
  printable[1] = KvGePoint3d(x0 + left, y0 + ey - top, 0.0);
  printable[2] = KvGePoint3d(x0 + ex - right, y0 + ey - top, 0.0);
  printable[3] = KvGePoint3d(x0 + ex - right, y0 + bottom, 0.0);
}
