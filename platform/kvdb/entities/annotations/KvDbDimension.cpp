#include "kvdb/entities/annotations/KvDbDimension.h"

#include <cmath>
#include <cstdio>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"

KVRX_DEFINE_MEMBERS(KvDbDimension, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbAlignedDimension, KvDbDimension, nullptr)
KVRX_DEFINE_MEMBERS(KvDbRotatedDimension, KvDbDimension, nullptr)

namespace {

// Proportions of the drawing, as multiples of the arrow size: how far extension lines reach past the dimension
// line, and the gap they leave at the measured points; the arrowhead's half width; the text's gap above the line
// as a multiple of the text height.
constexpr double kExtensionBeyond = 0.5;
constexpr double kExtensionOffset = 0.25;
constexpr double kArrowHalfWidth = 1.0 / 6.0;
constexpr double kTextGap = 0.5;

bool isPositive(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

// The dimension's lines, computed once per draw: the feet of the extension lines on the dimension line, the
// direction along it and the perpendicular pointing from the measured points towards it.
struct KvDbDimension::Layout {
  KvGeVector3d along;
  KvGeVector3d across;
  KvGePoint3d foot1;
  KvGePoint3d foot2;
};

KvDbDimension::Layout KvDbDimension::layout() const {
  Layout l;
  l.along = measureDirection();
  l.foot1 = m_linePoint + l.along * (m_first - m_linePoint).dotProduct(l.along);
  l.foot2 = m_linePoint + l.along * (m_second - m_linePoint).dotProduct(l.along);
  l.across = KvGeVector3d(-l.along.y, l.along.x, 0.0);
  if ((l.foot1 - m_first).dotProduct(l.across) < 0.0)
    l.across = -l.across;
  return l;
}

Kvix::ErrorStatus KvDbDimension::setXLine1Point(const KvGePoint3d& point) {
  assertWriteEnabled();
  m_first = point;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbDimension::setXLine2Point(const KvGePoint3d& point) {
  assertWriteEnabled();
  m_second = point;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbDimension::setDimLinePoint(const KvGePoint3d& point) {
  assertWriteEnabled();
  m_linePoint = point;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbDimension::setTextHeight(double height) {
  assertWriteEnabled();
  if (!isPositive(height))
    return Kvix::eInvalidInput;
  m_textHeight = height;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbDimension::setArrowSize(double size) {
  assertWriteEnabled();
  if (!isPositive(size))
    return Kvix::eInvalidInput;
  m_arrowSize = size;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbDimension::setDimensionText(std::wstring text) {
  assertWriteEnabled();
  m_text = std::move(text);
  return Kvix::eOk;
}

double KvDbDimension::measurement() const { return std::fabs((m_second - m_first).dotProduct(measureDirection())); }

std::wstring KvDbDimension::formattedMeasurement() const {
  if (!m_text.empty())
    return m_text;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", measurement());
  std::string s = text;
  while (!s.empty() && s.back() == '0')
    s.pop_back();
  if (!s.empty() && s.back() == '.')
    s.pop_back();
  return std::wstring(s.begin(), s.end());
}

bool KvDbDimension::bounds(KvGeExtents3d& extents) const {
  const Layout l = layout();
  extents = KvGeExtents3d();
  for (const KvGePoint3d& p : {m_first, m_second, l.foot1, l.foot2})
    extents.addPoint(p);
  // The text and the extension lines' overshoot stand beyond the dimension line.
  const double reach = m_arrowSize * kExtensionBeyond + m_textHeight * (1.0 + kTextGap);
  extents.addPoint(l.foot1 + l.across * reach);
  extents.addPoint(l.foot2 + l.across * reach);
  return true;
}

bool KvDbDimension::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  const Layout l = layout();
  KvGiWorldGeometry& geometry = worldDraw->geometry();
  const KvGePoint3d extension1[2] = {m_first + l.across * (m_arrowSize * kExtensionOffset),
                                     l.foot1 + l.across * (m_arrowSize * kExtensionBeyond)};
  const KvGePoint3d extension2[2] = {m_second + l.across * (m_arrowSize * kExtensionOffset),
                                     l.foot2 + l.across * (m_arrowSize * kExtensionBeyond)};
  const KvGePoint3d dimensionLine[2] = {l.foot1, l.foot2};
  geometry.polyline(2, extension1);
  geometry.polyline(2, extension2);
  geometry.polyline(2, dimensionLine);

  // Arrowheads point outwards at the feet, their bases towards the middle.
  const KvGeVector3d inward = (l.foot2 - l.foot1).length() > 0.0 ? (l.foot2 - l.foot1).normal() : l.along;
  const KvGeVector3d side(-inward.y, inward.x, 0.0);
  KvGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  traits.setFillType(KvGiFillType::kFillAlways);
  for (const auto& [tip, toBase] : {std::pair{l.foot1, inward}, std::pair{l.foot2, -inward}}) {
    const KvGePoint3d base = tip + toBase * m_arrowSize;
    const KvGePoint3d head[3] = {tip, base + side * (m_arrowSize * kArrowHalfWidth),
                                 base - side * (m_arrowSize * kArrowHalfWidth)};
    geometry.polygon(3, head);
  }
  traits.setFillType(KvGiFillType::kFillNever);

  // The text reads from left to right (or upwards) and stands centred above the middle of the line.
  KvGeVector3d reading = inward;
  if (reading.x < -1e-12 || (std::fabs(reading.x) <= 1e-12 && reading.y < 0.0))
    reading = -reading;
  const KvGeVector3d up(-reading.y, reading.x, 0.0);
  const std::wstring text = formattedMeasurement();
  const KvGiTextStyle style = KvDbTextDrawing::giStyle(KvDbObjectId(), m_textHeight, 1.0);
  const double advance = KvDbTextDrawing::measure(worldDraw, style, text);
  const KvGePoint3d middle = l.foot1 + (l.foot2 - l.foot1) * 0.5;
  const KvGePoint3d start = middle + up * (m_textHeight * kTextGap) - reading * (advance / 2.0);
  geometry.text(start, KvGeVector3d::kZAxis, reading, text.c_str(), static_cast<int32_t>(text.size()), false, style);
  return true;
}

KvGeVector3d KvDbAlignedDimension::measureDirection() const {
  const KvGeVector3d d = xLine2Point() - xLine1Point();
  return d.length() > 0.0 ? KvGeVector3d(d.x, d.y, 0.0).normal() : KvGeVector3d::kXAxis;
}

Kvix::ErrorStatus KvDbRotatedDimension::setRotation(double rotation) {
  assertWriteEnabled();
  if (!std::isfinite(rotation))
    return Kvix::eInvalidInput;
  m_rotation = rotation;
  return Kvix::eOk;
}

KvGeVector3d KvDbRotatedDimension::measureDirection() const {
  return KvGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0.0);
}
