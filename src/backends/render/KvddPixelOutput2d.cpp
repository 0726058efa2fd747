/*
 * Converts real-valued drawing calls into integer pixel calls. The point lists are rounded into
 * one shared buffer and passed to the integer overload of the same name, while an input with
 * nothing to draw is dropped beforehand.
 */
#include "backends/render/KvddPixelOutput2d.h"

#include "kvbase/gi/KvGiSubEntityTraitsData.h"

KvddPixelOutput2d::~KvddPixelOutput2d() = default;

void KvddPixelOutput2d::setTraits(const KvGiSubEntityTraitsData& traits) {
  setColor(traits.trueColor());
  setLineWeight(traits.lineWeight());
  setTransparency(traits.transparency());
}

// The returned span views m_rounded, so it holds only until the next call, which overwrites or may
// reallocate the buffer.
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

void KvddPixelOutput2d::points(std::span<const KvddPointD> points) {
  if (!points.empty())
    this->points(rounded(points));
}

void KvddPixelOutput2d::segments(std::span<const KvddPointD> points) {
  if (points.size() >= 2)
    segments(rounded(points));
}

// The weight and colour set here stay in force after the line is drawn.
void KvddPixelOutput2d::directPolyline(std::span<const KvddPoint> points, const KvCmEntityColor& color,
                                       KvGiLineWeight lineWeight) {
  setLineWeight(lineWeight);
  setColor(color);
  polyline(points);
}
