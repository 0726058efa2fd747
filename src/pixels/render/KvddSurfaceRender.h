// The primitive drawing interface of the classic draw devices: a small, stateful pen-and-brush API in device pixels.
// The self-draw geometry drives every pixel it makes through one object of this interface; the software rasteriser
// and the GDI renders implement it. No Windows type appears here, so the software side builds on every leg.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

class KvddDrawDevice;

// Which points a set of closed parts encloses: those that a ray from them crosses the parts an odd number of times
// (even-odd), or those about which the parts wind a nonzero number of times (nonzero).
enum class KvddFillRule : int32_t { kEvenOdd = 1, kNonZero = 2 };

// A point in device pixels, floating form; the twin operations round it to the nearest integer, ties to even.
struct KvddPointD {
  double x = 0.0;
  double y = 0.0;
};

// A point in device pixels, pixel form (the layout of a Windows POINT).
struct KvddPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const KvddPoint&, const KvddPoint&) = default;
};

// A rectangle in device pixels; whether right and bottom are inclusive is said where one is used.
struct KvddRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const KvddRect&, const KvddRect&) = default;
};

// A device context handed through the render layer without its Windows type; the GDI side casts it back.
using KvddDeviceContext = struct KvddOpaqueDeviceContext*;

// Colours are 32-bit words 0x00BBGGRR (the layout of a Windows COLORREF).
using KvddColor = uint32_t;

constexpr KvddColor kvddRgb(uint8_t red, uint8_t green, uint8_t blue) {
  return KvddColor(red) | (KvddColor(green) << 8) | (KvddColor(blue) << 16);
}

// The raster mode of `setRop2`. Other values may be passed; each render says how it treats them.
enum class KvddRasterMode : int32_t {
  kCopy = 1,
  kXor = 2,
  kHighlight = 3,     // highlighted drawing while the geometry draws in copy mode
  kHighlightXor = 4,  // highlighted drawing while the geometry draws in exclusive-or
};

// How highlighted lines look (the software rasteriser draws by it; GDI only stores it).
enum class KvddHighlightStyle : int32_t {
  kSolid = 0,
  kDashed = 1,  // the plain highlight
  kSolidThin = 2,
  kTripleDashed = 3,  // three parallel lines, the centre one dashed
  kTripleSolid = 4,   // three parallel lines, all solid
};

// Transparency: an alpha 0..255 for translucent fills; any negative value means opaque.
constexpr int32_t kKvddOpaque = -1;

// Plot-style line end and join styles.
enum class KvddLineEnd : int32_t { kFlat = 0, kSquare = 1, kRound = 2, kTriangle = 3 };
enum class KvddLineJoin : int32_t { kMiter = 0, kBevel = 1, kRound = 2 };

// Plot-style fill style: the plain solid fill.
constexpr int32_t kKvddFillSolid = 64;

class KvddSurfaceRender {
 public:
  virtual ~KvddSurfaceRender();

  virtual void beginDraw(KvddDrawDevice* device) = 0;
  virtual void endDraw() = 0;
  virtual bool isDrawing() const = 0;

  virtual bool drawPolyline(std::span<const KvddPointD> points) = 0;
  virtual bool drawPolyline(std::span<const KvddPoint> points) = 0;
  virtual bool fillPolygon(std::span<const KvddPointD> points) = 0;
  virtual bool fillPolygon(std::span<const KvddPoint> points) = 0;

  // The defaults below are built on the four operations above.
  virtual bool drawPoint(double x, double y);
  virtual bool drawPoint(int32_t x, int32_t y);
  virtual bool drawLine(double x1, double y1, double x2, double y2);
  virtual bool drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  virtual bool fillRect(double x, double y, double width, double height);
  virtual bool fillRect(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual bool fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3);
  virtual bool fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
  // Draws the polyline and, when `close` is set and the ends differ, the closing edge too.
  virtual bool drawPolygonOutline(std::span<const KvddPointD> points, bool close);
  virtual bool drawPolygonOutline(std::span<const KvddPoint> points, bool close);
  virtual bool drawPolygon(std::span<const KvddPointD> points, bool filled);
  virtual bool drawPolygon(std::span<const KvddPoint> points, bool filled);
  virtual bool drawPoints(std::span<const KvddPointD> points);
  virtual bool drawPoints(std::span<const KvddPoint> points);
  // `counts` holds the number of points of each part; the parts follow each other in `points`.
  virtual bool drawPolyPolyline(std::span<const KvddPointD> points, std::span<const int32_t> counts);
  virtual bool drawPolyPolyline(std::span<const KvddPoint> points, std::span<const int32_t> counts);
  virtual bool fillPolyPolygon(std::span<const KvddPointD> points, std::span<const int32_t> counts);
  virtual bool fillPolyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts);
  // The parts filled as one area by the rule (fillPolyPolygon fills by the nonzero rule). Points far off the device
  // are clipped in doubles before they are narrowed to pixels.
  virtual bool fillPolyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                                     KvddFillRule rule);

  virtual void setBackgroundColor(KvddColor color) = 0;
  // `drawColor` is what lines and opaque fills are made with (already combined with the exclusive-or mask when the
  // geometry draws in exclusive-or); `plainColor` is the same colour without it, for output that bypasses the raster
  // operation (translucent fills).
  virtual void setColor(KvddColor drawColor, KvddColor plainColor) = 0;
  virtual void setLineWeight(int32_t pixels) = 0;
  virtual void setRop2(KvddRasterMode mode) = 0;
  virtual void setTransparency(int32_t alpha) = 0;
  virtual void setHighlightStyle(KvddHighlightStyle style) = 0;
  // Plot-style line: linetype 0..30 (0 = none), a flag byte, the end and join styles.
  virtual void setLineStyle(int32_t lineType, uint8_t flags, KvddLineEnd end, KvddLineJoin join) = 0;
  virtual void setFillStyle(int32_t fillStyle) = 0;

  virtual KvddColor backgroundColor() const = 0;
  virtual KvddColor color() const = 0;
  virtual int32_t lineWeight() const = 0;
  virtual KvddRasterMode rop2() const = 0;
  virtual int32_t transparency() const = 0;
  virtual KvddHighlightStyle highlightStyle() const = 0;
  virtual int32_t lineType() const = 0;
  virtual int32_t fillStyle() const = 0;

  // Clip stack: each push narrows the clip, each pop restores the one before. Rectangle edges are inclusive pixels.
  virtual void pushClipRect(double left, double top, double right, double bottom) = 0;
  virtual void pushClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void pushClipPolygons(std::span<const KvddPointD> points, std::span<const int32_t> counts) = 0;
  virtual void pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts) = 0;
  virtual void popClip() = 0;
  virtual void popClipAll() = 0;

  // The geometry's exclusive-or draw mode; renders that route fills by it override this.
  virtual void setXorMode(bool on);

  // Writes out whatever drawing the render has kept back, so that what comes next (GDI on the same pixels, a read of
  // them, a present) finds every primitive drawn before it. Renders that draw at once keep nothing back.
  virtual void flushPending();
};

// Rounds a device coordinate to the nearest integer, ties to even. Adding 1.5 * 2^52 leaves the nearest integer in the
// low bits of the sum, as lrint would; valid for magnitudes below 2^31.
inline int32_t kvddRound(double value) {
  return int32_t(uint32_t(std::bit_cast<uint64_t>(value + 6755399441055744.0)));
}
