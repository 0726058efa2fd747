// The navigation cube as one drawable: the cube with its labelled faces, the compass ring under it, eight arrows
// around it and a row of six small buttons, drawn in a corner of a view over the drawing. It lays its nine parts
// out for the viewport it is drawn in, decides per viewport whether it shows, draws the parts in a fixed order,
// tells which part lies under the cursor, and turns a click on a part into a new view (KvGsNaviCubeActions.cpp).
//
// Sections: layout and the cube area (KvGsNaviCubeAssembly.cpp), visibility and drawing, cursor tracking; view
// actions (KvGsNaviCubeActions.cpp).
#pragma once

#include <string>

#include "decorations/navicube/KvCompass.h"
#include "decorations/navicube/KvGsNaviCube.h"
#include "decorations/navicube/KvNaviCubeButtons.h"
#include "kvbase/ge/KvGeVector2d.h"
#include "kvdb/KvDbObjectId.h"
#include "views/KvGsViewDecorations.h"

class KvGiViewport;
class KvGsView;

// The sizes of a layout, in cube-plane units.
struct KvNaviCubeLayout {
  double C = 0;  // cube, compass and arrows
  double B = 0;  // button side
  double G = 0;  // ten pixels
  double R = 0;  // the compass's segment gap
  KvGePoint2d centre;
  KvGePoint2d areaCorner;
  double rowX = 0, rowY = 0;
};

class KvGsNaviCubeAssembly : public KvNavicubeDrawable, public KvGsNaviCubeControl {
 public:
  KVGS_DECLARE_MEMBERS(KvGsNaviCubeAssembly);
  KvGsNaviCubeAssembly();
  static KvRxObject* pseudoConstructor();

  // Positions and sizes of every part for the viewport.
  void layout(const KvGiViewport& viewport);
  // True when the cube is not to be drawn in the viewport; refreshes the paper-space flags, the UCS menu and the
  // UCS matrices on the way.
  bool isHiddenInViewport(KvGiViewportDraw& draw);
  // Forwards the flag to the cube, the compass and the arrows; the buttons keep theirs.
  void setActive(bool active) override;
  uint32_t stateWord() const override { return m_stateWord; }
  void setStateWord(uint32_t word) { m_stateWord = word; }
  int32_t navCubeDisplayMode(KvGsView* view) const override;
  void relayoutForView(KvGsView* view) override;
  bool testCubeArea(double x, double y) override;
  uint32_t trackCursor(KvGsView* view, int32_t x, int32_t y, bool storeInParts) override;
  uint32_t click(KvGsView* view) override;
  void setStandardView(KvGsView* view, int32_t which) override;
  void setHomeView(KvGsView* view) override;

  // The new up vector for a click on a cube element (code = hit id >> 8: element kind, then index).
  void upVectorForCubeHit(uint32_t code, KvGeVector3d& up) const;

  const KvNaviCubeLayout& lastLayout() const { return m_layout; }
  KvGsNaviCube& cube() { return m_cube; }
  KvCompass& compass() { return m_compass; }
  KvDirIndicator& arrows() { return m_arrows; }
  KvRotateButton& quarterTurn() { return m_turn; }
  KvMainButton& home() { return m_home; }
  KvCoordCombobox& ucsMenu() { return m_ucsMenu; }
  const KvGePoint2d& cursorPoint() const { return m_cursor; }

 protected:
  bool screenExtents(KvNaviBox2d&, KvGiViewportDraw&) const override { return false; }
  uint32_t hitTest(const KvGePoint2d&, KvGiViewportDraw&) const override { return 0; }
  void subViewportDraw(KvGiViewportDraw* draw) const override;

 private:
  struct Camera {
    KvGePoint3d target;
    KvGeVector3d direction, up;
    double width = 0, height = 0;
    bool perspective = false;
    double lens = 50;
  };
  enum class ApplyForm { kClick, kStandardView };
  // Every part, in the order cursor tracking tests them.
  std::array<KvNavicubeDrawable*, 9> partsInHitOrder();
  void applyView(KvGsView* view, Camera camera, ApplyForm form);

  KvGsNaviCube m_cube;
  KvCompass m_compass;
  KvRotateButton m_turn;
  KvInvertButton m_invert;
  KvDirIndicator m_arrows;
  KvMainButton m_home;
  KvSettingIcon m_settings;
  KvCoordCombobox m_ucsMenu;
  KvPosIcon m_position;
  KvGePoint2d m_cursor{0, 0};
  Camera m_homeView;
  KvGeVector2d m_homeOffset{0, 0};
  KvDbObjectId m_layoutViewportId;
  std::wstring m_editionName;
  uint32_t m_stateWord = 0;
  KvNaviCubeLayout m_layout;
};

// The edition whose top and bottom face clicks turn to the candidate up vector nearest the current one.
inline constexpr const wchar_t* kKvNaviTurningEdition = L"TALVEX";
