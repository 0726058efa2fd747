// Text into geometry. A text arrives with its position and two vectors: direction, one text unit along the
// baseline (the text height times the width factor), and up, one text unit up the glyphs (the text height, leaning
// by the obliquing angle). TrueType text first goes to ttfTextProc, which outputs that draw fonts themselves
// override; the simplifier's own ttfTextProc draws the glyph outlines, filled unless the context says otherwise.
// Stroke fonts draw their strokes as polylines. Underlines, overlines and strike-through lines are drawn here.
#include <algorithm>
#include <cmath>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gi/text/KvGiGlyphFlattening.h"
#include "kvbase/gi/simplifier/KvGiSimplifierScratch.h"
#include "kvbase/gi/text/KvGiTextLayout.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/gi/text/KvGiTtfShape.h"

namespace {

// Flattening tolerance of glyph curves, in text units: the deviation asked at the text, kept between a hundredth
// and a tenth of the text height so that glyphs keep their shape when small and stay cheap when large.
double glyphTolerance(double deviation, double height) {
  if (!(deviation > 0.0) || !(height > 0.0))
    return 0.01;
  return std::clamp(deviation / height, 0.01, 0.1);
}

bool fillsTrueType(const KvGiConveyorContext* context) {
  const KvGiContextEx* ex = context ? KvGiContextEx::cast(context->giContext()) : nullptr;
  return ex ? ex->fillTtf() : true;
}

bool polyDrawMode(const KvGiConveyorContext* context) {
  const KvGiContextEx* ex = context ? KvGiContextEx::cast(context->giContext()) : nullptr;
  return ex && ex->ttfPolyDrawMode();
}

std::wstring toWide(const std::u32string& text) {
  std::wstring out;
  for (char32_t c : text) {
    if constexpr (sizeof(wchar_t) == 2) {
      if (c >= 0x10000) {
        const uint32_t v = uint32_t(c) - 0x10000;
        out.push_back(wchar_t(0xD800 + (v >> 10)));
        out.push_back(wchar_t(0xDC00 + (v & 0x3FF)));
        continue;
      }
    }
    out.push_back(wchar_t(c));
  }
  return out;
}

}  // namespace

void KvGiGeometrySimplifier::textProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                      const KvGeVector3d& upVector, const wchar_t* message, int32_t length, bool raw,
                                      const KvGiTextStyle& style, const KvGeVector3d* extrusion) {
  if (!message || length == 0 || direction.isZeroLength() || upVector.isZeroLength())
    return;
  const KvGiFont* font = KvGiFont::forStyle(style);
  if (!font)
    return;
  const KvGiTextLayout layout = KvGiTextLayout::make(message, length, raw, *font, style);
  if (layout.characters.empty())
    return;
  if (font->kind() == KvGiFont::Kind::kTrueType && !style.isVertical()) {
    const double unit = direction.length();
    std::vector<double> advances(layout.advances);
    for (double& advance : advances)
      advance *= unit;
    const std::wstring wide = toWide(layout.characters);
    if (wide.size() == advances.size())
      ttfTextProc(position, direction, upVector, wide.c_str(), uint32_t(wide.size()), advances.data(), style, unit,
                  upVector.length());
    else
      glyphsOut(position, direction, upVector, layout.characters, style, nullptr);
  } else {
    glyphsOut(position, direction, upVector, layout.characters, style, nullptr);
  }
  // The lines over, under and through the text, one piece per run of characters that share the decoration.
  struct Line {
    uint8_t bit;
    double y;
  };
  const Line lines[] = {
      {KvGiTextLayout::kUnderline, -0.2}, {KvGiTextLayout::kOverline, 1.2}, {KvGiTextLayout::kStrike, 0.5}};
  for (const Line& line : lines) {
    double x = 0.0, runStart = 0.0;
    bool inRun = false;
    for (size_t i = 0; i <= layout.characters.size(); ++i) {
      const bool on = i < layout.characters.size() && (layout.decorations[i] & line.bit);
      if (on && !inRun)
        runStart = x;
      if (!on && inRun) {
        const KvGePoint3d ends[2] = {position + direction * runStart + upVector * line.y,
                                     position + direction * x + upVector * line.y};
        polylineProc(2, ends, nullptr, extrusion, m_baseMarker);
      }
      inRun = on;
      if (i < layout.advances.size())
        x += layout.advances[i];
    }
  }
}

void KvGiGeometrySimplifier::ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                         const KvGeVector3d& upVector, const wchar_t* message, uint32_t length,
                                         const double* advances, const KvGiTextStyle& style, double width,
                                         double height) {
  if (!message || length == 0)
    return;
  const KvGiFont* font = KvGiFont::forStyle(style);
  if (!font)
    return;
  // The characters again, raw: control codes were interpreted before.
  const KvGiTextLayout layout = KvGiTextLayout::make(message, int32_t(length), true, *font, style);
  std::vector<double> units;
  if (advances && width > 0.0 && layout.characters.size() == length)
    for (uint32_t i = 0; i < length; ++i)
      units.push_back(advances[i] / width);
  glyphsOut(position, direction, upVector, layout.characters, style, units.empty() ? nullptr : units.data());
}

void KvGiGeometrySimplifier::glyphsOut(const KvGePoint3d& position, const KvGeVector3d& direction,
                                       const KvGeVector3d& upVector, const std::u32string& text,
                                       const KvGiTextStyle& style, const double* advances) {
  const KvGiFont* font = KvGiFont::forStyle(style);
  if (!font)
    return;
  KvGeVector3d normal = direction.crossProduct(upVector);
  normal = normal.isZeroLength() ? KvGeVector3d::kZAxis : normal.normal();
  const double tolerance = glyphTolerance(deviation(KvGiDeviationType::kMaxDevForCurve, position), upVector.length());
  const double tracking = style.trackingPercent() > 0.0 ? style.trackingPercent() : 1.0;
  // In the poly-draw form TrueType glyphs go out as the text engine's kept shapes, placed by a matrix.
  const bool shapes = font->kind() == KvGiFont::Kind::kTrueType && polyDrawMode(m_context);
  KvGiGlyphOutline glyph;
  double pen = 0.0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    // Vertical text stacks the characters downwards, each centred on the text's x origin.
    double x = pen, y = 0.0;
    if (style.isVertical()) {
      x = -font->advance(c, 0) / 2.0;
      y = -1.6 * double(i);
    }
    const char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
    if (shapes) {
      if (const KvGiTtfShape* shape = kvgiTtfGlyphShape(*font, c, tolerance)) {
        KvGeMatrix3d placement;
        placement.setCoordSystem(position + direction * x + upVector * y, direction, upVector, normal);
        ttfPolyDrawShapeProc(*shape, &placement);
      }
      pen += advances ? advances[i] : font->advance(c, next) * tracking;
      continue;
    }
    font->outline(c, glyph);
    std::vector<KvGePoint3d> points;
    points.reserve(glyph.points.size());
    for (const KvGePoint2d& p : glyph.points)
      points.push_back(position + direction * (p.x + x) + upVector * (p.y + y));
    glyphOutlineOut(points, glyph.types, glyph.contourSizes, glyph.closed, tolerance * upVector.length(), normal);
    pen += advances ? advances[i] : font->advance(c, next) * tracking;
  }
}

std::vector<KvGePoint3d> kvgiFlattenGlyphContour(const KvGePoint3d* points, const uint8_t* types, uint32_t count,
                                                 bool closed, double tolerance) {
  std::vector<KvGePoint3d> out;
  if (count == 0)
    return out;
  // Start at an on-curve point.
  uint32_t first = 0;
  while (first < count && types && types[first] != KvGiGlyphOutline::kOnCurve)
    ++first;
  if (first == count)
    return out;
  const uint32_t steps = closed ? count : count - first - 1;
  out.push_back(points[first]);
  KvGePoint3d current = points[first];
  for (uint32_t k = 1; k <= steps; ++k) {
    const uint32_t i = (first + k) % count;
    if (!types || types[i] == KvGiGlyphOutline::kOnCurve) {
      out.push_back(points[i]);
      current = points[i];
      continue;
    }
    // A control point: the curve ends at the next point (the contour's start when the control point is last).
    const KvGePoint3d& control = points[i];
    const uint32_t j = (i + 1) % count;
    if (!closed && k == steps)
      break;
    const KvGePoint3d end = points[j];
    ++k;
    // Segments so that the flattening error (|p0 - 2c + p1| / 8 per segment squared) stays within the tolerance.
    const double bend = ((current - control) + (end - control)).length();
    const uint32_t segments = uint32_t(std::clamp(std::ceil(std::sqrt(bend / (8.0 * tolerance))), 1.0, 64.0));
    for (uint32_t s = 1; s <= segments; ++s) {
      const double t = double(s) / segments;
      const double a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
      out.push_back(KvGePoint3d(a * current.x + b * control.x + c * end.x, a * current.y + b * control.y + c * end.y,
                                a * current.z + b * control.z + c * end.z));
    }
    current = end;
  }
  if (closed && out.size() > 1 && out.back().isEqualTo(out.front()))
    out.pop_back();
  return out;
}

void KvGiGeometrySimplifier::glyphOutlineOut(const std::vector<KvGePoint3d>& points, const std::vector<uint8_t>& types,
                                             const std::vector<uint32_t>& contourSizes, bool closed, double tolerance,
                                             const KvGeVector3d& normal) {
  if (points.empty())
    return;
  if (!closed) {
    size_t start = 0;
    for (uint32_t size : contourSizes) {
      if (size >= 2)
        polylineOut(size, points.data() + start);
      start += size;
    }
    return;
  }
  if (polyDrawMode(m_context)) {
    // The poly-draw form goes to outputs and caches that draw and keep straight contours: the quadratic pieces are
    // flattened within the tolerance here, and the contours arrive with only on-curve points (no curve types).
    std::vector<KvGePoint3d> flat;
    std::vector<int32_t> faceList;
    size_t start = 0;
    for (uint32_t size : contourSizes) {
      const std::vector<KvGePoint3d> loop =
          kvgiFlattenGlyphContour(points.data() + start, types.data() + start, size, true, tolerance);
      start += size;
      if (loop.size() < 3)
        continue;
      faceList.push_back(int32_t(loop.size()));
      for (const KvGePoint3d& p : loop) {
        faceList.push_back(int32_t(flat.size()));
        flat.push_back(p);
      }
    }
    if (!faceList.empty())
      ttfPolyDrawProc(uint32_t(flat.size()), flat.data(), uint32_t(faceList.size()), faceList.data(), nullptr, nullptr);
    return;
  }
  std::vector<std::vector<KvGePoint3d>> loops;
  size_t start = 0;
  for (uint32_t size : contourSizes) {
    std::vector<KvGePoint3d> loop =
        kvgiFlattenGlyphContour(points.data() + start, types.data() + start, size, true, tolerance);
    if (loop.size() >= 3)
      loops.push_back(std::move(loop));
    start += size;
  }
  if (loops.empty())
    return;
  if (fillsTrueType(m_context)) {
    KvGiScopedValue fill(m_forcedFill, 1);
    solidLoopsOut(loops, normal);
    return;
  }
  for (std::vector<KvGePoint3d>& loop : loops) {
    loop.push_back(loop.front());
    polylineOut(uint32_t(loop.size()), loop.data());
  }
}

void KvGiGeometrySimplifier::ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                             const int32_t* faceList, const uint8_t* curveTypes, const KvGiFaceData*) {
  if (!vertices || !faceList || vertexCount == 0)
    return;
  std::vector<KvGePoint3d> points;
  std::vector<uint8_t> types;
  std::vector<uint32_t> sizes;
  for (uint32_t i = 0; i < faceListSize;) {
    const uint32_t count = uint32_t(std::abs(faceList[i]));
    if (count == 0 || count > faceListSize - i - 1)
      break;
    for (uint32_t k = 1; k <= count; ++k) {
      const int32_t index = faceList[i + k];
      if (index < 0 || uint32_t(index) >= vertexCount)
        return;
      points.push_back(vertices[index]);
      types.push_back(curveTypes ? curveTypes[index] : uint8_t(KvGiGlyphOutline::kOnCurve));
    }
    sizes.push_back(count);
    i += count + 1;
  }
  KvGeVector3d normal;
  for (size_t i = 0; i + 2 < points.size(); ++i) {
    normal = (points[i + 1] - points[i]).crossProduct(points[i + 2] - points[i]);
    if (!normal.isZeroLength())
      break;
  }
  normal = normal.isZeroLength() ? KvGeVector3d::kZAxis : normal.normal();
  double size = 0.0;
  for (const KvGePoint3d& p : points)
    size = std::max(size, p.distanceTo(points.front()));
  double tolerance = deviation(KvGiDeviationType::kMaxDevForCurve, points.front());
  if (!(tolerance > 0.0))
    tolerance = std::max(size * 1e-2, 1e-12);
  // Draw through the flattening path, not back into this operation.
  std::vector<std::vector<KvGePoint3d>> loops;
  size_t start = 0;
  for (uint32_t count : sizes) {
    std::vector<KvGePoint3d> loop =
        kvgiFlattenGlyphContour(points.data() + start, types.data() + start, count, true, tolerance);
    if (loop.size() >= 3)
      loops.push_back(std::move(loop));
    start += count;
  }
  if (loops.empty())
    return;
  if (fillsTrueType(m_context)) {
    KvGiScopedValue fill(m_forcedFill, 1);
    solidLoopsOut(loops, normal);
    return;
  }
  for (std::vector<KvGePoint3d>& loop : loops) {
    loop.push_back(loop.front());
    polylineOut(uint32_t(loop.size()), loop.data());
  }
}

void KvGiGeometrySimplifier::shapeProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                       const KvGeVector3d& upVector, int32_t shapeNumber, const KvGiTextStyle& style,
                                       const KvGeVector3d*) {
  if (shapeNumber <= 0)
    return;
  glyphsOut(position, direction, upVector, std::u32string(1, char32_t(shapeNumber)), style, nullptr);
}
