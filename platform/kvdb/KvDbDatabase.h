// A drawing database: the objects of one drawing by id, its symbol tables and layouts, and the header variables
// that the graphics system reads (extents, tile mode, line-weight display and the rest), also by system-variable
// name. Objects enter it with addKvDbObject (or through a table or block record, which call it) and stay until the
// database is destroyed; erasing only marks them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/rx/basics/KvResBuf.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/KvDbObjectId.h"

class KvDbDatabaseSysVars;
class KvDbLayoutManager;
class KvDbObject;
class KvGsNode;
class KvRxPropDesc;

namespace KvDb {

// MEASUREMENT: the drawing's units.
enum class Measurement : int16_t { kImperial = 0, kMetric = 1 };

}  // namespace KvDb

class KvDbDatabase;

// Hears of every object that enters, changes in or leaves a database; the graphics models of the database's
// layouts use one to keep their caches in step.
class KvDbDatabaseReactor : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbDatabaseReactor);

  virtual void objectAppended(const KvDbDatabase* database, const KvDbObject* object) {}
  // Sent when an object opened for write is closed, before the object's own reactors hear of it.
  virtual void objectModified(const KvDbDatabase* database, const KvDbObject* object) {}
  // A property of the object was set by its descriptor (KvDbObject::setProperty); sent once for each property set
  // during a write open, by the close that ends it, before objectModified.
  virtual void objectPropertyModified(const KvDbDatabase* database, const KvDbObject* object,
                                      const KvRxPropDesc* property) {}
  virtual void objectErased(const KvDbDatabase* database, const KvDbObject* object, bool erased) {}
  // A header variable changed, by its system-variable name.
  virtual void headerSysVarChanged(const KvDbDatabase* database, const wchar_t* name) {}
  virtual void goodbye(const KvDbDatabase* database) {}
};

class KvDbDatabase : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbDatabase);
  // A new drawing with its tables, the layer "0", the linetypes "ByLayer", "ByBlock" and "Continuous", the text
  // style "Standard", the viewport "*Active", the visual styles, and the layouts "Model" and "Layout1".
  KvDbDatabase();
  ~KvDbDatabase() override;
  KvDbDatabase(const KvDbDatabase&) = delete;
  KvDbDatabase& operator=(const KvDbDatabase&) = delete;

  // Makes the database own the object and gives it an id; ownerId becomes its owner. eInvalidInput for a null
  // object or one that is already in a database, eOutOfMemory once every handle a record keeps was given out.
  Kvix::ErrorStatus addKvDbObject(KvDbObjectId& id, KvDbObject* object, const KvDbObjectId& ownerId = {});
  // The id of a handle; the null id when none.
  KvDbObjectId getKvDbObjectId(uint64_t handle) const;
  size_t numObjects() const { return m_ids.size(); }

  // The roots.
  KvDbObjectId blockTableId() const { return m_blockTableId; }
  KvDbObjectId layerTableId() const { return m_layerTableId; }
  KvDbObjectId linetypeTableId() const { return m_linetypeTableId; }
  KvDbObjectId textStyleTableId() const { return m_textStyleTableId; }
  KvDbObjectId viewportTableId() const { return m_viewportTableId; }
  KvDbObjectId visualStyleDictionaryId() const { return m_visualStyleDictionaryId; }
  KvDbObjectId materialDictionaryId() const { return m_materialDictionaryId; }
  KvDbObjectId layoutDictionaryId() const { return m_layoutDictionaryId; }
  KvDbLayoutManager* layoutManager() const { return m_layoutManager.get(); }

  // The model-space block record, and the block record of the paper-space layout last made current.
  KvDbObjectId modelSpaceId() const { return m_modelSpaceId; }
  KvDbObjectId paperSpaceId() const { return m_paperSpaceId; }
  // The space that new entities go to: model space while tile mode is on or a floating viewport of the current
  // paper-space layout is active, the paper-space block otherwise.
  KvDbObjectId currentSpaceId() const;
  // The ids of the standard records.
  KvDbObjectId layerZero() const { return m_layerZeroId; }
  KvDbObjectId byLayerLinetype() const { return m_byLayerLinetypeId; }
  KvDbObjectId byBlockLinetype() const { return m_byBlockLinetypeId; }
  KvDbObjectId continuousLinetype() const { return m_continuousLinetypeId; }

  // Header variables; their system-variable names stand beside them.
  KvGePoint3d extmin() const { return m_extmin; }  // EXTMIN
  KvGePoint3d extmax() const { return m_extmax; }  // EXTMAX
  void setExtmin(const KvGePoint3d& point);
  void setExtmax(const KvGePoint3d& point);
  KvGePoint3d pextmin() const { return m_pextmin; }  // PEXTMIN
  KvGePoint3d pextmax() const { return m_pextmax; }  // PEXTMAX
  void setPextmin(const KvGePoint3d& point);
  void setPextmax(const KvGePoint3d& point);
  KvGePoint2d limmin() const { return m_limmin; }  // LIMMIN
  KvGePoint2d limmax() const { return m_limmax; }  // LIMMAX
  void setLimmin(const KvGePoint2d& point);
  void setLimmax(const KvGePoint2d& point);
  KvGePoint2d plimmin() const { return m_plimmin; }  // PLIMMIN
  KvGePoint2d plimmax() const { return m_plimmax; }  // PLIMMAX
  void setPlimmin(const KvGePoint2d& point);
  void setPlimmax(const KvGePoint2d& point);
  // TILEMODE: true while the model layout is current. Setting it makes the model layout or the last paper-space
  // layout current, through the layout manager (whose reactors hear of the switch).
  bool tilemode() const { return m_tilemode; }
  Kvix::ErrorStatus setTilemode(bool on);
  bool lineWeightDisplay() const { return m_lineWeightDisplay; }  // LWDISPLAY
  void setLineWeightDisplay(bool on);
  bool psltscale() const { return m_psltscale; }  // PSLTSCALE
  void setPsltscale(bool on);
  KvDb::Measurement measurement() const { return m_measurement; }  // MEASUREMENT
  void setMeasurement(KvDb::Measurement measurement);
  // PSTYLEMODE: true for colour-dependent plot styles, false for named ones.
  bool plotStyleMode() const { return m_plotStyleMode; }
  void setPlotStyleMode(bool colorDependent);
  // Whether the views light shaded drawings with their default lights (true) or with the drawing's lights.
  bool defaultLighting() const { return m_defaultLighting; }
  void setDefaultLighting(bool on) { m_defaultLighting = on; }
  int16_t pickstyle() const;  // PICKSTYLE
  double ltscale() const;     // LTSCALE
  // TEXTSTYLE, CLAYER, CELTYPE: the current text style, layer and linetype.
  KvDbObjectId textstyle() const { return m_textStyleId; }
  Kvix::ErrorStatus setTextstyle(const KvDbObjectId& style);
  KvDbObjectId clayer() const { return m_currentLayerId; }
  Kvix::ErrorStatus setClayer(const KvDbObjectId& layer);
  KvDbObjectId celtype() const { return m_currentLinetypeId; }
  Kvix::ErrorStatus setCeltype(const KvDbObjectId& linetype);

  // System variables by name (ignoring case). getSysVar answers a new value, null for an unknown name;
  // setSysVar answers eKeyNotFound for an unknown name, eNotThatKindOfClass for a value of the wrong type and
  // eInvalidInput for a value out of the variable's range, and then changes nothing.
  KvResBufPtr getSysVar(const wchar_t* name) const;
  Kvix::ErrorStatus setSysVar(const wchar_t* name, const KvResBuf* value);
  // The names of every system variable the database knows, upper case.
  std::vector<std::wstring> sysVarNames() const;

  // The reactors of the database; each is held by a reference.
  void addReactor(KvDbDatabaseReactor* reactor);
  void removeReactor(KvDbDatabaseReactor* reactor);

  // The graphics node that the graphics system keeps for the database (not owned).
  KvGsNode* gsNode() const { return m_gsNode; }
  void setGsNode(KvGsNode* node) { m_gsNode = node; }

 private:
  friend class KvDbObject;
  friend class KvDbLayoutManager;
  void buildDefaults();
  void setPaperSpaceId(const KvDbObjectId& block) { m_paperSpaceId = block; }
  void setTilemodeValue(bool on) { m_tilemode = on; }
  void notifyHeaderChange(const wchar_t* name);
  // Stores a header value and tells the reactors which variable changed.
  template <class T>
  void setHeaderValue(T& field, const T& value, const wchar_t* name) {
    field = value;
    notifyHeaderChange(name);
  }
  template <class Notify>
  void notifyReactors(Notify notify) const;
  // The properties set on an object during its current write open, each once, in the order first set.
  void notePropertyChange(const KvDbObject* object, const KvRxPropDesc* property);
  std::vector<KvSmartPtr<KvRxPropDesc>> takePropertyChanges(const KvDbObject* object);

  uint64_t m_nextHandle = 1;
  std::vector<KvDbStub*> m_ids;  // each holds one reference for the database

  KvDbObjectId m_blockTableId, m_layerTableId, m_linetypeTableId, m_textStyleTableId, m_viewportTableId;
  KvDbObjectId m_visualStyleDictionaryId, m_layoutDictionaryId;
  KvDbObjectId m_materialDictionaryId;
  KvDbObjectId m_modelSpaceId, m_paperSpaceId;
  KvDbObjectId m_layerZeroId, m_byLayerLinetypeId, m_byBlockLinetypeId, m_continuousLinetypeId;
  KvDbObjectId m_textStyleId, m_currentLayerId, m_currentLinetypeId;
  std::unique_ptr<KvDbLayoutManager, void (*)(KvDbLayoutManager*)> m_layoutManager;

  KvGePoint3d m_extmin, m_extmax, m_pextmin, m_pextmax;
  KvGePoint2d m_limmin, m_limmax, m_plimmin, m_plimmax;
  bool m_tilemode = true;
  bool m_lineWeightDisplay = false;
  bool m_psltscale = true;
  KvDb::Measurement m_measurement = KvDb::Measurement::kMetric;
  bool m_plotStyleMode = true;
  bool m_defaultLighting = true;
  std::unique_ptr<KvDbDatabaseSysVars> m_sysVars;  // the variables without a member of their own

  std::vector<KvSmartPtr<KvDbDatabaseReactor>> m_reactors;
  KvGsNode* m_gsNode = nullptr;
  // Kept here rather than in the objects: few objects are open for write at a time, and a drawing holds millions.
  std::vector<std::pair<const KvDbObject*, KvSmartPtr<KvRxPropDesc>>> m_propertyChanges;
};

template <class Notify>
inline void KvDbDatabase::notifyReactors(Notify notify) const {
  const std::vector<KvSmartPtr<KvDbDatabaseReactor>> reactors = m_reactors;
  for (const auto& reactor : reactors)
    notify(reactor.get());
}

using KvDbDatabasePtr = KvSmartPtr<KvDbDatabase>;

// Sets the graphics node of a database (null clears it).
void kvdbSetDatabaseGsNode(KvDbDatabase* database, KvGsNode* node);
