// The row of small square buttons beside the cube, shown while the cursor is over the cube area: home, settings,
// position icon, UCS menu, invert and the pair of quarter-turn buttons. Each draws its square outline and an icon
// of polylines in the cube plane, keeps its square for the assembly's hit search and answers a fixed hit id. The
// UCS menu also keeps the state of the viewport's UCS, whose orientation the cube and the quarter turn follow.
#pragma once

#include <span>

#include "decorations/navicube/KvNavicubeDrawable.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvdb/KvDbObjectId.h"

class KvGsView;

// One icon polyline in the button's unit square.
using KvNaviIconLine = std::span<const KvGePoint2d>;

// A button of one square: position is its lower-left corner, size its side B.
class KvNaviButton : public KvNavicubeDrawable {
 public:
  bool screenExtents(KvNaviBox2d& box, KvGiViewportDraw& draw) const override;
  uint32_t hitTest(const KvGePoint2d&, KvGiViewportDraw&) const override { return m_hitId; }
  const KvNaviBox2d& box() const { return m_box; }

 protected:
  // alwaysOffered: the extents hold the square even before it was drawn.
  KvNaviButton(KvNaviCubeHitKind kind, std::span<const KvNaviIconLine> icon, bool alwaysOffered = false)
      : m_hitId(kvNaviHitId(kind)), m_icon(icon), m_alwaysOffered(alwaysOffered) {}
  void subViewportDraw(KvGiViewportDraw* draw) const override;
  // The polylines drawn after the square.
  virtual std::span<const KvNaviIconLine> icon() const { return m_icon; }

 private:
  uint32_t m_hitId;
  std::span<const KvNaviIconLine> m_icon;
  bool m_alwaysOffered;
  mutable KvNaviBox2d m_box;
};

class KvMainButton : public KvNaviButton {
 public:
  KvMainButton();
};
class KvSettingIcon : public KvNaviButton {
 public:
  KvSettingIcon();
};
class KvPosIcon : public KvNaviButton {
 public:
  KvPosIcon();
};
class KvInvertButton : public KvNaviButton {
 public:
  KvInvertButton();
};

// Draws a button square with its lower-left corner at (x, y), side `side`, in the outline colour of the part's
// space: filled in the hover colour first when hovered, then the outline and the icon.
void kvNaviDrawButtonSquare(KvGiViewportDraw& draw, uint32_t paperSpace, double x, double y, double side,
                            std::span<const KvNaviIconLine> icon, bool hovered);

// Two squares side by side: at x the +90 degree turn (hit id 3), at x + B the -90 degree turn (0x103).
class KvRotateButton : public KvNavicubeDrawable {
 public:
  bool screenExtents(KvNaviBox2d& box, KvGiViewportDraw& draw) const override;
  uint32_t hitTest(const KvGePoint2d& point, KvGiViewportDraw& draw) const override;
  // Only while the view looks along an axis (of the UCS, when the cube follows it).
  bool isAvailable(KvGiViewportDraw& draw) const;
  const KvGeMatrix3d& ucsMatrix() const { return m_ucsMatrix; }
  void setUcsMatrix(const KvGeMatrix3d& m) { m_ucsMatrix = m; }
  const KvNaviBox2d& plusBox() const { return m_plusBox; }
  const KvNaviBox2d& minusBox() const { return m_minusBox; }

 protected:
  void subViewportDraw(KvGiViewportDraw* draw) const override;

 private:
  mutable KvNaviBox2d m_minusBox;
  mutable KvNaviBox2d m_plusBox;
  KvGeMatrix3d m_ucsMatrix;
};

// The UCS state of a viewport.
enum class KvNaviUcsState : int32_t { kWorld = 1, kNamed = 2 };

// The UCS menu: shows W for the world UCS, U for a named one, a question mark otherwise.
class KvCoordCombobox : public KvNaviButton {
 public:
  KvCoordCombobox();
  std::span<const KvNaviIconLine> icon() const override;
  // Reads the viewport's UCS through its view extension; a viewport that does not open leaves everything as it
  // was, one without the extension raises KvError_NotThatKindOfClass.
  void updateFromViewport(KvGsView* view);
  // 2 a named UCS, 1 the world, otherwise the negated orthographic preset (0 none).
  int32_t ucsState() const { return m_ucsState; }
  const KvGeMatrix3d& coordSystem() const { return m_coordSystem; }
  const KvDbObjectId& ucsName() const { return m_ucsName; }

 private:
  int32_t m_ucsState = 0;
  KvGeMatrix3d m_coordSystem;
  KvDbObjectId m_ucsName;
};
