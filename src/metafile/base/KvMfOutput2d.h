// The device output that two-dimensional records play into, in device pixels: trait setters, pixel polylines,
// polygons, points, segments and polygon sets, and the handful of output-geometry states that some records read
// and switch around their drawing (highlighting, text colour, pen width, deviation). On the classic devices it is
// an adapter over the output geometry's two-dimensional player; tests give their own.
#pragma once

#include <cstdint>

#include "pixels/render/KvddSurfaceRender.h"
#include "kvbase/gi/KvGiTypes.h"

class KvCmEntityColor;
class KvCmTransparency;
class KvGePoint3d;
class KvGeVector3d;
class KvGiConveyorContext;
class KvGiRasterImage;
class KvGiSelfGdiDrawable;
class KvGiSubEntityTraitsData;
class KvPsPlotStyleData;

// A vertex of a Gouraud-filled triangle, laid out as Windows' TRIVERTEX: pixel position and 16-bit colour
// channels (each 8-bit channel shifted left by 8).
struct KvMfGradientVertex {
  int32_t x;
  int32_t y;
  uint16_t red;
  uint16_t green;
  uint16_t blue;
  uint16_t alpha;
};

// Three vertex indices, laid out as Windows' GRADIENT_TRIANGLE.
struct KvMfGradientTriangle {
  uint32_t vertex[3];
};

// A font description laid out as Windows' LOGFONTW (92 bytes), so that device text needs no conversion.
struct KvMfLogFont {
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
static_assert(sizeof(KvMfLogFont) == 92);

// Where a raster image goes: its three corners in pixels, its clip boundary in pixels and the values the recording
// kept for the device.
struct KvMfRasterPlacement {
  KvddPoint upperLeft;
  KvddPoint upperRight;
  KvddPoint lowerLeft;
  double values[3];  // brightness, contrast, fade
  bool transparent;
  int32_t boundaryCount;
  const KvddPoint* boundary;
};

class KvMfOutput2d {
 public:
  virtual ~KvMfOutput2d() = default;

  // Highlighting of the output geometry: the on-state and the style.
  virtual bool isHighlighted() const = 0;
  virtual int32_t highlightStyle() const = 0;
  virtual void setHighlight(bool on, int32_t style) = 0;

  virtual void setLineWeight(KvGiLineWeight lineWeight) = 0;
  virtual void setColor(const KvCmEntityColor& color) = 0;
  virtual void setTransparency(const KvCmTransparency& transparency) = 0;
  virtual void setPlotStyle(const KvPsPlotStyleData& plotStyle) = 0;
  // Colour, lineweight and transparency at once.
  virtual void setTraits(const KvGiSubEntityTraitsData& traits) = 0;

  virtual void polyline(int32_t count, const KvddPointD* points) = 0;
  virtual void polyline(int32_t count, const KvddPoint* points) = 0;
  virtual void polygon(int32_t count, const KvddPointD* points) = 0;
  virtual void polygon(int32_t count, const KvddPoint* points) = 0;
  virtual void points(int32_t count, const KvddPoint* points) = 0;
  // Two points per segment.
  virtual void segments(int32_t segmentCount, const KvddPoint* points) = 0;
  // Filled contours, consecutive points per contour.
  virtual void polyPolygon(const KvddPoint* points, const int32_t* counts, int32_t contourCount) = 0;
  virtual void textPolyPolygon(const KvddPoint* points, const int32_t* counts, int32_t contourCount) {
    polyPolygon(points, counts, contourCount);
  }
  // A polyline that is not recorded, with its own colour and lineweight.
  virtual void directPolyline(int32_t count, const KvddPoint* points, const KvCmEntityColor& color,
                              KvGiLineWeight lineWeight) = 0;

  // Whether TrueType text may be drawn as device text (false sends it to its outlines).
  virtual bool drawsDeviceText() const { return true; }
  // True while raster images and owner-drawn objects must not be drawn.
  virtual bool refusesRaster() const { return false; }
  virtual void gradientFill(const KvMfGradientVertex* vertices, uint32_t vertexCount,
                            const KvMfGradientTriangle* triangles, uint32_t triangleCount) {}
  // Device text at (x, y) with one integer step per character, in the font that the block describes.
  virtual void drawText(int32_t x, int32_t y, const char16_t* characters, uint32_t count, const int32_t* steps,
                        KvMfLogFont& font) {}
  // An owner-drawn object spanned by origin and two edges in world coordinates; axisAlignedOnly draws it only when
  // the edges map onto the device axes.
  virtual void drawOwnerDraw(const KvGiSelfGdiDrawable* object, const KvGePoint3d& origin,
                             const KvGeVector3d& widthEdge, const KvGeVector3d& heightEdge, bool axisAlignedOnly) {}
  virtual void drawRasterImage(const KvGiRasterImage* image, const KvMfRasterPlacement& placement) {}

  // Output-geometry state that records save, switch and restore.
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
};
