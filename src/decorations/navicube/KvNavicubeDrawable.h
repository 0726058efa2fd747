// The base of the navigation cube's parts and of the assembly that holds them: a place in the cube plane, a hover
// and an active state, and the three operations the assembly drives (screen extents, hit test, set active); with
// the packed hit id the parts answer, the host settings and colours they read and the small routines several parts
// share (box test, box union, point-in-polygon classification, hover highlight, contrast colour).
//
// The cube plane is the eye plane of the viewport being drawn: x to the right, y upward, in drawing units. The
// cube and the compass map their anchor from it into the world; the buttons and the arrows draw in it directly.
#pragma once

#include <cstdint>
#include <span>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvcore/CJnNaviCubeSettings.h"
#include "views/KvGiTransientDrawable.h"

class KvGiViewportDraw;

// A box in the cube plane; empty (min above max) until something is added.
struct KvNaviBox2d {
  KvGePoint2d min{1e20, 1e20};
  KvGePoint2d max{-1e20, -1e20};
  bool isValid() const { return max.x >= min.x && max.y >= min.y; }
};

// The packed hit id: the kind of part in byte 0, then two bytes of detail.
enum class KvNaviCubeHitKind : uint32_t {
  kNone = 0,
  kCube = 1,         // byte 1: element (KvNaviCubeElement), byte 2: its index
  kCompass = 2,      // byte 1: the direction 0..7
  kQuarterTurn = 3,  // byte 1: 0 turns by +90 degrees, 1 by -90
  kInvert = 4,
  kArrow = 5,  // byte 1: the arrow 0..7
  kHome = 6,
  kSettings = 7,
  kUcsMenu = 8,
  kPosition = 9,
};
enum class KvNaviCubeElement : uint32_t { kFace = 1, kEdge = 2, kCorner = 3 };

constexpr uint32_t kvNaviHitId(KvNaviCubeHitKind kind, uint32_t byte1 = 0, uint32_t byte2 = 0) {
  return static_cast<uint32_t>(kind) | byte1 << 8 | byte2 << 16;
}
constexpr uint32_t kvNaviCubeHitId(KvNaviCubeElement element, uint32_t index) {
  return kvNaviHitId(KvNaviCubeHitKind::kCube, static_cast<uint32_t>(element), index);
}
constexpr KvNaviCubeHitKind kvNaviHitKind(uint32_t id) { return static_cast<KvNaviCubeHitKind>(id & 0xFF); }
constexpr uint32_t kvNaviHitByte1(uint32_t id) { return id >> 8 & 0xFF; }
constexpr uint32_t kvNaviHitByte2(uint32_t id) { return id >> 16 & 0xFF; }

class KvNavicubeDrawable : public KvGiTransientDrawable {
 public:
  KVGS_DECLARE_MEMBERS(KvNavicubeDrawable);

  // Adds the part's extent in the cube plane to the box; false when the part offers nothing in this view.
  virtual bool screenExtents(KvNaviBox2d& box, KvGiViewportDraw& draw) const { return false; }
  // The hit id of the part's element under the cube-plane point; 0 for none.
  virtual uint32_t hitTest(const KvGePoint2d& point, KvGiViewportDraw& draw) const { return 0; }
  virtual void setActive(bool active) { m_active = active; }

  // The layout's placement: the cube's centre (every part carries it), the part's own reference point and size.
  void place(const KvGePoint2d& anchor, const KvGePoint2d& position, double size) {
    m_anchor = anchor;
    m_position = position;
    m_size = size;
  }
  const KvGePoint2d& anchor() const { return m_anchor; }
  const KvGePoint2d& position() const { return m_position; }
  double size() const { return m_size; }
  uint32_t hoverId() const { return m_hoverId; }
  void setHoverId(uint32_t id) { m_hoverId = id; }
  // 1 while the viewport shows a paper-space layout (or has no database), 0 in model space.
  uint32_t paperSpace() const { return m_paperSpace; }
  void setPaperSpace(uint32_t flag) { m_paperSpace = flag; }
  bool isActive() const { return m_active; }

 protected:
  KvNavicubeDrawable() = default;
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override {
    return static_cast<uint32_t>(KvGiDrawableFlag::kViewDependentViewportDraw);
  }
  // Opacity while drawn: opaque while active, else the host's inactive opacity.
  double opacity() const;

 private:
  KvGePoint2d m_anchor{-1, -1};
  KvGePoint2d m_position{-1, -1};
  double m_size = 1.0;
  uint32_t m_hoverId = 0;
  uint32_t m_paperSpace = 0;
  bool m_active = false;
};

class KvGiViewport;
// The viewport's view direction, from the target towards the camera, as a unit vector.
KvGeVector3d kvNaviViewDir(const KvGiViewport& viewport);

// The host's cube settings: the current document's, or the defaults of a new drawing when no document is current.
CJnNaviCubeSettings kvNaviCubeSettings();
// A profile switch of section "General"; the default when the host keeps none.
bool kvNaviProfileSwitch(const wchar_t* key, bool defaultValue = true);
// The bevel, label size and ring width that the settings' steps stand for.
double kvNaviBevel(int16_t step);
double kvNaviLabelSize(int16_t step);
double kvNaviRingWidth(int16_t step);
// An interface colour of the current colour scheme as a true colour.
KvCmEntityColor kvNaviInterfaceColor(int32_t element);

// point + tolerance >= min and max >= point - tolerance on both axes.
bool pointInBox2d(const KvNaviBox2d& box, const KvGePoint2d& point, double tolerance);
// Grows box to hold other; an invalid other changes nothing, an invalid box becomes other.
void addExtents2d(KvNaviBox2d& box, const KvNaviBox2d& other);

enum class KvNaviPointClass : int32_t { kUndecided = 0, kBoundary = 1, kInside = 2, kOutside = 3 };
// Where the point lies against the closed polygon: on its boundary within the tolerance, inside or outside, by
// rays cast from the point through points of the edges; undecided when no ray gives a clean answer.
KvNaviPointClass classifyPointInPolygon2d(const KvGePoint2d& point, std::span<const KvGePoint2d> vertices,
                                          double tolerance);

// Fills the polygon in the host's hover colour (nothing without the host's application services): in the cube
// plane when inCubePlane, else in the drawable's model coordinates. The traits come back as they were.
void drawHoverHighlight(KvGiViewportDraw& draw, std::span<const KvGePoint3d> vertices, bool inCubePlane);

// The contrast rule: true for the dark variant (a white background of the part's space in a database that does
// not show model space), which makes button outlines colour index 250 and compass letters black.
bool kvNaviUseDarkVariant(uint32_t paperSpace, KvGiViewportDraw& draw);

// The cube plane's primitives: polylines and polygons in the eye plane of the viewport being drawn.
void kvNaviPolylineInPlane(KvGiViewportDraw& draw, std::span<const KvGePoint3d> points);
void kvNaviPolygonInPlane(KvGiViewportDraw& draw, std::span<const KvGePoint3d> points);
