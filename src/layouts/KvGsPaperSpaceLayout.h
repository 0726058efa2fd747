// The layout of a paper-space layout: a sheet of paper on which viewport entities show model space. Its helper keeps
// the overall view (the sheet and the paper-space entities; the user works in paper space while it is active), one
// view per viewport entity and, when it has one, an inner view that stays last. The active viewport's border follows
// its colour and lock state; the sheet and the background take the host's paper-space colours; the extents written
// back are PEXTMIN/PEXTMAX while the overall view is active and EXTMIN/EXTMAX while a viewport is.
#pragma once

#include "layouts/KvGsLayout.h"

class KvDbDatabase;
class KvDbPlotSettings;
class KvDbObject;

// The four corners of the sheet and of its printable area, in order around each rectangle.
struct KvGsPaperCorners {
  KvGePoint3d sheet[4];
  KvGePoint3d printable[4];
};

class KvGsPaperSpaceLayout : public KvGsLayout {
 public:
  KVGS_DECLARE_MEMBERS(KvGsPaperSpaceLayout);
  KvGsPaperSpaceLayout() = default;

  // Border weight of the views that are not active.
  static constexpr int32_t kInactiveBorderWeight = 2;
  // Host background elements.
  static constexpr int32_t kModelSpaceBackground = 0;
  static constexpr int32_t kPaperSpaceBackground = 1;
  // The database's host mode while the host shows it in model space.
  static constexpr int16_t kShownInModelSpace = 1;
  // The bits of displayFlagsNow: the printable-area outline, the paper shadow and the paper shown.
  enum DisplayFlag : uint32_t { kPaperShown = 0x2, kPrintableAreaShown = 0x4, kShadowShown = 0x8 };

  bool updateView(KvGsView* view) override;
  bool computeExtents(KvGeExtents3d& extents) const override;
  bool storeExtents() override;
  bool syncBackground() override;
  void applyBackground(bool flag) override;
  uint32_t backgroundColor() const override;
  void setActiveView(KvGsView* view) override;
  KvDbObjectId viewportIdAtPoint(double x, double y) const override;
  std::vector<KvDbObjectId> viewportIdsAtPoint(double x, double y) const override;
  KvGsView* overallView() const override;
  KvGsView* innerActiveView() const override;
  void refreshViewBorders() override;
  void setBorderSettings(int32_t activeWeight, int32_t lockedWeight, int32_t lockedColorIndex) override;
  void refreshViewBorder(KvGsView* view) override;
  bool layoutBlockNodeQuery(KvGeExtents3d& extents) const override;
  void onActiveViewChanged(KvGsView* newView, KvGsView* oldView) override;
  std::vector<KvGsView*> selectViews(uint32_t flags) const override;
  KvGsView* viewForViewportNumber(int32_t number) const override;
  bool isPaperSpace() const override { return true; }
  // A new view of the helper for a viewport entity added to the layout, before the inner view when there is one;
  // the active view stays active. Null for null or anything but a viewport.
  KvGsView* addViewForViewport(const KvDbObject* viewport) override;
  // Marks the overall view and watches every view's viewport entity; false without a paper layout helper.
  bool installViewportReactors() override;

  uint32_t background() const { return m_background; }
  uint32_t appliedSheetColor() const { return m_sheetColor; }

  // The host's colour of the sheet for the database of a layout: the model-space pair while the host shows the
  // database in model space, the paper-space pair otherwise.
  static uint32_t sheetColor(const KvDbObjectId& layoutId);
  // What of the paper the host's layout-display options show, as DisplayFlag bits; 0 without the options.
  static uint32_t displayFlagsNow();
  // The sheet and printable area of plot settings in paper-space units (inches or millimetres).
  static KvGsPaperCorners paperSheetCorners(const KvDbPlotSettings& settings, bool inches);
  // Grows extents by the eight corners of the layout's paper; false when the id opens no layout.
  static bool layoutPaperExtents(const KvDbObjectId& layoutId, KvGeExtents3d& extents);
  // Gives a new layout whose block holds only its sheet viewport a viewport inside the sheet's margins, when the
  // host wants one; false only when the block's layout does not open.
  static bool ensureDefaultViewport(const KvDbObjectId& blockId, KvDbDatabase* database);

 private:
  // The helper as the paper layout helper; null when it is another kind.
  class KvGsPaperLayoutHelper* paperHelper() const;
  bool isSpecialView(const KvGsView* view) const;
  // The colour and weight of a viewport view's border; false when the view is not active (its border is hidden).
  void applyViewportBorder(KvGsView& view, bool setActiveProperties);

  uint32_t m_background = 0;
  uint32_t m_sheetColor = 0;
  uint32_t m_displayFlags = 0xFFFFFFFFu;
};

// The pseudo-constructor of the runtime class: a new layout with one reference.
KvRxObject* createPaperSpaceLayout();
