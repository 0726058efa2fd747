// The layout of a drawing's model space, shown in tiled viewports: one view per viewport table record of the active
// viewport configuration, the active one with a heavier border, the background of model space (or of the block
// editor while it is open), and the drawing extents EXTMIN and EXTMAX kept up to date after each update.
#pragma once

#include "layouts/KvGsLayout.h"

class KvGiContext;

class KvGsModelSpaceLayout : public KvGsLayout {
 public:
  KVGS_DECLARE_MEMBERS(KvGsModelSpaceLayout);
  KvGsModelSpaceLayout() = default;

  // Border weights in pixels of the active view and of the others.
  static constexpr int kActiveBorderWeight = 5;
  static constexpr int kInactiveBorderWeight = 1;
  // Host background elements: model space, and the block editor while "BLOCKEDITOR" is not 0.
  static constexpr int32_t kModelSpaceBackground = 0;
  static constexpr int32_t kBlockEditorBackground = 4;

  bool computeExtents(KvGeExtents3d& extents) const override;
  bool storeExtents() override;
  bool syncBackground() override;
  void applyBackground(bool flag) override;
  uint32_t backgroundColor() const override;
  void setActiveView(KvGsView* view) override;
  KvDbObjectId viewportIdAtPoint(double x, double y) const override;
  void refreshViewBorders() override;
  void onActiveViewChanged(KvGsView* newView, KvGsView* oldView) override;
  std::vector<KvGsView*> selectViews(uint32_t flags) const override;
  // A new view of the helper for a tiled viewport record that the database added, showing model space with the
  // record's view and the database's line weights, inactive beside the active view. Null for null or anything but
  // a viewport table record, or when the helper makes no view; throws KvError_NotThatKindOfClass when the context
  // is no database context or the view cannot take the record's view, and the layout then keeps no part of it.
  KvGsView* addViewForViewport(const KvDbObject* record) override;
  // Marks the helper's active view active and watches every view's viewport record; every view the helper
  // started with gets the database's line weights, as a view added for a viewport does.
  bool installViewportReactors() override;
  KvGsView* viewForViewportNumber(int32_t number) const override;
  bool vetoUpdate() const override;
  int32_t modelLayoutPointQuery(int32_t x, int32_t y) const override;
  uint32_t background() const { return m_background; }

 private:
  // Entry 7 of the display palette for the background: the colour of view borders.
  uint32_t borderColor() const;
  // Gives the view the database's line-weight display, shown through the table of the host's display scale; a
  // context that generates a plot shows none on screen.
  void applyLineweights(KvGsView& view, const KvGiContext& context) const;

  uint32_t m_background = 0;
};

// The pseudo-constructor of the runtime class: a new layout with one reference.
KvRxObject* createModelSpaceLayout();
