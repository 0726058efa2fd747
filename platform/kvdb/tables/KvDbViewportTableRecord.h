// The tiled viewports of model space: records of the viewport table named "*Active" that split the window between
// them by corners in normalised window coordinates (0 to 1), each showing its own view.
#pragma once

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gs/KvGsRenderEnvironmentProperties.h"
#include "kvdb/tables/KvDbSymbolTable.h"
#include "kvdb/layouts/KvDbViewParams.h"

class KvGsView;

// The name of the tiled viewports that model space shows.
const wchar_t* viewportActiveNameStr();

class KvDbViewportTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbViewportTableRecord);

  // The viewport's number (CVPORT): 2 and up, given by the table in the order records are added; 0 before.
  int16_t number() const { return m_number; }

  // The part of the window that the viewport covers; eInvalidInput when a corner lies outside 0..1 or the
  // rectangle is empty.
  KvGePoint2d lowerLeftCorner() const { return m_lowerLeft; }
  KvGePoint2d upperRightCorner() const { return m_upperRight; }
  Kvix::ErrorStatus setCorners(const KvGePoint2d& lowerLeft, const KvGePoint2d& upperRight);

  const KvDbViewParams& view() const { return m_view; }
  Kvix::ErrorStatus setView(const KvDbViewParams& view);
  // CIRCLESIDES of the viewport, 1 to 20000 (eInvalidInput otherwise).
  uint16_t circleSides() const { return m_view.circleSides; }
  Kvix::ErrorStatus setCircleSides(uint16_t sides);

  // The visual style the viewport shows its view with (an id of the database's visual-style dictionary), or null.
  KvDbObjectId visualStyleId() const { return m_visualStyleId; }
  void setVisualStyleId(const KvDbObjectId& style) {
    assertWriteEnabled();
    m_visualStyleId = style;
  }

  // The render environment the viewport shows its view in, or null for none.
  KvGsRenderEnvironmentProperties* renderEnvironment() const { return m_renderEnvironment.get(); }
  void setRenderEnvironment(KvGsRenderEnvironmentProperties* environment) {
    assertWriteEnabled();
    m_renderEnvironment = environment;
  }

  // The graphics view that shows this viewport (not owned); set by the graphics manager when it makes the views.
  KvGsView* gsView() const { return m_gsView; }
  void setGsView(KvGsView* view) { m_gsView = view; }

 protected:
  // Viewport traits receive the viewport's lighting (the drawing's default lighting, with the viewport's
  // brightness and ambient colour when it has lighting traits) and its visual style.
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override;

 private:
  friend class KvDbViewportTable;
  int16_t m_number = 0;
  KvGePoint2d m_lowerLeft{0.0, 0.0};
  KvGePoint2d m_upperRight{1.0, 1.0};
  KvDbViewParams m_view;
  KvGsView* m_gsView = nullptr;
  KvDbObjectId m_visualStyleId;
  KvSmartPtr<KvGsRenderEnvironmentProperties> m_renderEnvironment;
};

using KvDbViewportTableRecordPtr = KvSmartPtr<KvDbViewportTableRecord>;

// The viewport table: records may share a name (the tiled viewports all are "*Active"); the first record of the
// active name is the current viewport of model space unless another was made current.
class KvDbViewportTable : public KvDbSymbolTable {
 public:
  KVRX_DECLARE_MEMBERS(KvDbViewportTable);

  // The current tiled viewport: the one made current, else the first record of the active name that is not erased.
  KvDbObjectId currentViewportId() const;
  // eInvalidInput for an id that is no record of the active name of this table.
  Kvix::ErrorStatus setCurrentViewportId(const KvDbObjectId& id);

 protected:
  KvRxClass* recordClass() const override;
  bool allowsDuplicateNames() const override { return true; }
  void onRecordAdded(KvDbSymbolTableRecord* record) override;

 private:
  KvDbObjectId m_current;
  int16_t m_nextNumber = 2;
};
