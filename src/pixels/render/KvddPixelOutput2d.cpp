/*
 * Default behaviour for outputs that work in device pixels. The floating-point drawing calls round
 * their vertices into one member buffer and pass them to the integer overloads, which the
 * implementing output supplies; empty lists stop before that. A bundle of traits is split into
 * single setter calls. A separate routine turns a text style into a device font block.
 */
#include "pixels/render/KvddPixelOutput2d.h"

#include <string>

#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/gi/text/KvGiTextStyle.h"

KvddLogFont kvddLogFontOf(const KvGiTextStyle& style, const KvGiFont* file) {
  constexpr int32_t kNormalWeight = 400;
  constexpr int32_t kBoldWeight = 700;
  std::wstring typeface;
  bool bold = false;
  bool italic = false;
  int32_t charset = 0;
  int32_t pitchAndFamily = 0;
  style.font(typeface, bold, italic, charset, pitchAndFamily);
  // A typeface named by the style wins; otherwise the family comes from the given font file, then
  // from the one found for the style, and stays empty when there is neither.
  if (typeface.empty()) {
    if (!file)
      file = KvGiFont::forStyle(style);
    if (file)
      typeface = file->familyName();
  }
  KvddLogFont font{};
  font.weight = bold ? kBoldWeight : kNormalWeight;
  font.italic = italic ? 1 : 0;
  font.charSet = uint8_t(charset);
  font.pitchAndFamily = uint8_t(pitchAndFamily);
  // The last character stays 0.
  for (size_t i = 0; i < typeface.size() && i + 1 < std::size(font.faceName); ++i)
    font.faceName[i] = char16_t(typeface[i]);
  return font;
}

KvddPixelOutput2d::~KvddPixelOutput2d() = default;

void KvddPixelOutput2d::setTraits(const KvGiSubEntityTraitsData& traits) {
  setColor(traits.trueColor());
  setLineWeight(traits.lineWeight());
  setTransparency(traits.transparency());
}

// The span looks into m_rounded, so the next floating call on the same output overwrites it; an
// integer overload that needs the pixels later has to copy them. Ties go to even: 2.5 becomes 2,
// 3.5 becomes 4.
std::span<const KvddPoint> KvddPixelOutput2d::rounded(std::span<const KvddPointD> points) {
  m_rounded.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    m_rounded[i] = {kvddRound(points[i].x), kvddRound(points[i].y)};
  return m_rounded;
}

void KvddPixelOutput2d::polyline(std::span<const KvddPointD> points) {
  if (!points.empty())
    polyline(rounded(points));
}

void KvddPixelOutput2d::polygon(std::span<const KvddPointD> points) {
  if (!points.empty())
    polygon(rounded(points));
}

void KvddPixelOutput2d::polyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                                          KvddFillRule) {
  if (!points.empty())
    polyPolygon(rounded(points), counts);
}

void KvddPixelOutput2d::points(std::span<const KvddPointD> points) {
  if (!points.empty())
    this->points(rounded(points));
}

void KvddPixelOutput2d::segments(std::span<const KvddPointD> points) {
  if (points.size() >= 2)
    segments(rounded(points));
}

// The colour and lineweight stay set after the call.
void KvddPixelOutput2d::directPolyline(std::span<const KvddPoint> points, const KvCmEntityColor& color,
                                       KvGiLineWeight lineWeight) {
  setLineWeight(lineWeight);
  setColor(color);
  polyline(points);
}
