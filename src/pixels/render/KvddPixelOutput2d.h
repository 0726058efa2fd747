// The device-pixel face of two-dimensional output. Cached two-dimensional metafile records play into it, and every
// output that takes device pixels implements it: the classic output geometries (through KvGiGeometryPixelOutput),
// the slide recorder that stands in front of one, and the recorders of the tests. A hit test over pixel geometry is
// one more implementation: it needs the geometric calls and may leave every device call at its default.
//
// The face speaks entity traits (colours, lineweights, transparency, plot styles) and device pixels, the way records
// keep them. The render interface below it (KvddSurfaceRender) is another layer: it takes resolved colour words, pixel
// pen widths, raster modes and a clip stack, which an output geometry makes out of the traits.
//
// Index: the device records (gradient vertices, fonts, image placements); the face: highlighting, traits, pixel
// geometry, device output, output-geometry state.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pixels/render/KvddSurfaceRender.h"
#include "kvbase/gi/KvGiTypes.h"

class KvCmEntityColor;
class KvCmTransparency;
class KvGePoint3d;
class KvGeVector3d;
class KvGiFont;
class KvGiRasterImage;
class KvGiSelfGdiDrawable;
class KvGiSubEntityTraitsData;
class KvGiTextStyle;
class KvPsPlotStyleData;

// A vertex of a Gouraud-filled triangle, laid out as Windows' TRIVERTEX: pixel position and 16-bit colour
// channels (each 8-bit channel shifted left by 8).
struct KvddGradientVertex {
  int32_t x;
  int32_t y;
  uint16_t red;
  uint16_t green;
  uint16_t blue;
  uint16_t alpha;
};

// Three vertex indices, laid out as Windows' GRADIENT_TRIANGLE.
struct KvddGradientTriangle {
  uint32_t vertex[3];
};

// A font description laid out as Windows' LOGFONTW (92 bytes), so that device text needs no conversion.
struct KvddLogFont {
  int32_t height;
  int32_t width;
  int32_t escapement;
  int32_t orientation;
  int32_t weight;
  uint8_t italic;
  uint8_t underline;
  uint8_t strikeOut;
  uint8_t charSet;
  uint8_t outPrecision;
  uint8_t clipPrecision;
  uint8_t quality;
  uint8_t pitchAndFamily;
  char16_t faceName[32];
};
static_assert(sizeof(KvddLogFont) == 92);

// The font block of device text in a text style: typeface (the family of the style's font file, `file` or the one the
// style names, when the style names no typeface), weight, slant, character set, pitch and family. Height, width and
// angles are 0, for the caller to fill.
KvddLogFont kvddLogFontOf(const KvGiTextStyle& style, const KvGiFont* file);

// Where a raster image goes: its three corners in pixels, its clip boundary in pixels (empty: none) and the values
// the recording kept for the device.
struct KvddRasterPlacement {
  KvddPoint upperLeft;
  KvddPoint upperRight;
  KvddPoint lowerLeft;
  double values[3];  // brightness, contrast, fade
  bool transparent;
  std::span<const KvddPoint> boundary;
};

class KvddPixelOutput2d {
 public:
  virtual ~KvddPixelOutput2d();

  // Highlighting of the output: the on-state and the style (kKvGiHighlightStyleCount styles). Off by default.
  virtual bool isHighlighted() const { return false; }
  virtual int32_t highlightStyle() const { return 0; }
  virtual void setHighlight(bool on, int32_t style) {}

  virtual void setColor(const KvCmEntityColor& color) = 0;
  virtual void setLineWeight(KvGiLineWeight lineWeight) = 0;
  virtual void setTransparency(const KvCmTransparency& transparency) = 0;
  virtual void setPlotStyle(const KvPsPlotStyleData& plotStyle) {}
  // Colour, lineweight and transparency at once, in that order.
  virtual void setTraits(const KvGiSubEntityTraitsData& traits);

  // Pixel geometry. The floating forms round to pixels (ties to even) and call their pixel twins, unless an output
  // keeps the fractions. Polygons are filled; polylines are open.
  // An output that keeps the fractions (a hit test) is handed the floating forms wherever the player has them.
  virtual bool keepsFractions() const { return false; }
  virtual void polyline(std::span<const KvddPoint> points) = 0;
  virtual void polyline(std::span<const KvddPointD> points);
  virtual void polygon(std::span<const KvddPoint> points) = 0;
  virtual void polygon(std::span<const KvddPointD> points);
  virtual void points(std::span<const KvddPoint> points) = 0;
  virtual void points(std::span<const KvddPointD> points);
  // Separate segments, two points each.
  virtual void segments(std::span<const KvddPoint> points) = 0;
  virtual void segments(std::span<const KvddPointD> points);
  // Filled contours, consecutive points per contour; counts[i] points (a negative count, a hole, takes |counts[i]|).
  virtual void polyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) = 0;
  // Filled contours (counts[i] points each) as one area by the rule, in floating pixels. By default they are
  // rounded and filled as polyPolygon fills; outputs that fill by a rule of their own override it.
  virtual void polyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                                 KvddFillRule rule);
  // Glyph outlines of text drawn as geometry; plain filled contours by default.
  virtual void textPolyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
    polyPolygon(points, counts);
  }
  // A polyline that is not recorded, with its own colour and lineweight; by default both are set and it is drawn.
  virtual void directPolyline(std::span<const KvddPoint> points, const KvCmEntityColor& color,
                              KvGiLineWeight lineWeight);

  // Whether TrueType text may be drawn as device text (false sends it to its outlines).
  virtual bool drawsDeviceText() const { return true; }
  // True while raster images and owner-drawn objects must not be drawn.
  virtual bool refusesRaster() const { return false; }
  virtual void gradientFill(std::span<const KvddGradientVertex> vertices,
                            std::span<const KvddGradientTriangle> triangles) {}
  // Device text at (x, y) on its baseline with one integer step per character, in the font that the block describes.
  virtual void drawText(int32_t x, int32_t y, std::span<const char16_t> characters, std::span<const int32_t> steps,
                        KvddLogFont& font) {}
  // An owner-drawn object spanned by origin and two edges in world coordinates; axisAlignedOnly draws it only when
  // the edges map onto the device axes.
  virtual void drawOwnerDraw(const KvGiSelfGdiDrawable* object, const KvGePoint3d& origin,
                             const KvGeVector3d& widthEdge, const KvGeVector3d& heightEdge, bool axisAlignedOnly) {}
  virtual void drawRasterImage(const KvGiRasterImage* image, const KvddRasterPlacement& placement) {}

  // Output state that records save, switch and restore.
  virtual int32_t textColor() const { return 0; }
  virtual bool textColorInUse() const { return false; }
  virtual void setTextColor(int32_t color, bool inUse) {}
  // The palette background of the draw context's graphics context, as a 0x00BBGGRR word; false without one.
  virtual bool paletteBackground(uint32_t& color) const { return false; }
  virtual int32_t penWidth() const { return 0; }
  virtual void setPenWidth(int32_t pixels) {}
  // The chord errors the view handed the output (circles first, then other curves); 0 when not given.
  virtual double deviation(int32_t index) const { return 0.0; }
  // The tallest text drawn as device text, in pixels (21 times the screen's pixels per inch).
  virtual int32_t maxDeviceTextHeight() const { return 21 * 96; }

 private:
  // The rounded pixels of the floating forms, reused across calls.
  std::vector<KvddPoint> m_rounded;
  std::span<const KvddPoint> rounded(std::span<const KvddPointD> points);
};
