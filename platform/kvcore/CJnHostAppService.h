// The host's application service, runtime service 3: what the graphics module asks of the host about a drawing
// (system variables by name, its spaces, layouts and current viewports, block iteration) beside the two smaller
// services of the host, runtime service 4 (append a new viewport to a paper-space block) and runtime service 12
// (the pick box in device pixels). CJnSystem::installHostServices puts all three into the service table.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "kvbase/rx/basics/KvResBuf.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvdb/KvDbObjectId.h"

class KvDbBlockTableRecord;
class KvDbBlockTableRecordIterator;
class KvDbDatabase;
class KvDbEntity;
class KvDbLayout;
class KvDbLayoutManager;
class KvDbLayoutManagerReactor;
class KvDbPlotSettings;
class KvDbViewport;
class KvDbViewportTable;

class CJnHostAppService : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(CJnHostAppService);

  // System variables of a database by name. getSysVar answers null for an unknown name or a null database.
  // setSysVar tells the editor's reactors before and after (with whether it succeeded) and answers the database's
  // status.
  KvResBufPtr getSysVar(const KvDbDatabase* database, const wchar_t* name) const;
  Kvix::ErrorStatus setSysVar(KvDbDatabase* database, const wchar_t* name, const KvResBuf* value) const;

  KvDbObjectId modelSpaceId(const KvDbDatabase* database) const;
  KvDbObjectId paperSpaceId(const KvDbDatabase* database) const;
  // The scale at which line weights of the database are shown on screen.
  double lineWeightDisplayScale(const KvDbDatabase* database) const;
  KvDbLayoutManager* layoutManager(const KvDbDatabase* database) const;
  void addLayoutManagerReactor(const KvDbDatabase* database, KvDbLayoutManagerReactor* reactor) const;
  void removeLayoutManagerReactor(const KvDbDatabase* database, KvDbLayoutManagerReactor* reactor) const;

  // The working database (the current document's) and its current layout and current viewport entity (null
  // while the layout shows its sheet or model space is current).
  KvDbDatabase* workingDatabase() const;
  KvDbObjectId currentLayoutId() const;
  KvDbObjectId currentViewportEntityId() const;

  // Whether paper-space linetype scaling applies to a layout.
  bool layoutLinetypeScale(const KvDbLayout* layout) const;
  // The current viewport of a layout: its active floating viewport, else its sheet viewport.
  KvDbObjectId layoutCurrentViewport(const KvDbLayout* layout) const;
  KvDbObjectId viewportTableCurrentViewport(const KvDbViewportTable* table) const;
  // The current viewport of a database: the current tiled viewport while tile mode is on, else the current
  // viewport of the current layout.
  KvDbObjectId currentViewport(const KvDbDatabase* database) const;
  // Of several viewports of a layout under a point, the one the user meant: the topmost (drawn last); the null
  // id when none of the candidates is a viewport of the layout.
  KvDbObjectId pickViewport(const KvDbLayout* layout, const KvDbObjectIdArray& candidates) const;
  // The offset of the printable area on the paper, in millimetres, beyond what the plot settings say.
  void paperOffset(const KvDbPlotSettings* settings, double& dx, double& dy) const;
  // Gives a new viewport entity the view of the drawing: model-space extents when they are valid, else the limits.
  void prepareNewViewport(KvDbViewport* viewport, const KvDbDatabase* database) const;
  // False while the host is busy with the viewports of the database (no refresh may run).
  bool mayRefresh(const KvDbDatabase* database) const;

  // Block records: a new iterator over the entities (erased ones skipped), their number, and the mark that keeps
  // a block from being processed again while it is being processed.
  std::unique_ptr<KvDbBlockTableRecordIterator> newBlockIterator(const KvDbBlockTableRecord* block) const;
  int32_t blockSize(const KvDbBlockTableRecord* block) const;
  bool isBlockMarked(const KvDbBlockTableRecord* block) const;
  void setBlockMark(const KvDbBlockTableRecord* block, bool on);

  // The service in the service table, or null before installHostServices.
  static CJnHostAppService* get();

 private:
  std::set<const KvDbBlockTableRecord*> m_markedBlocks;
};

// Runtime service 4: appends a new default viewport to a paper-space block.
class CJnNewViewportService : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(CJnNewViewportService);
  // The block must be open for write and be a layout's paper-space block (eNotApplicable otherwise); the viewport
  // gets the next number of its layout.
  Kvix::ErrorStatus appendViewport(KvDbBlockTableRecord* block, KvDbViewport* viewport, KvDbObjectId& viewportId) const;
  static CJnNewViewportService* get();
};

// Runtime service 12: the pick box in device pixels.
class CJnPickBoxService : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(CJnPickBoxService);
  // Half the side of the pick box in device pixels for a PICKBOX value, at the display's scale (1 on a display of
  // 96 dots per inch); at least 1.
  double pickBoxHalfSize(int16_t pickbox) const;
  double displayScale() const { return m_displayScale; }
  void setDisplayScale(double scale) { m_displayScale = scale > 0.0 ? scale : 1.0; }
  static CJnPickBoxService* get();

 private:
  double m_displayScale = 1.0;
};
