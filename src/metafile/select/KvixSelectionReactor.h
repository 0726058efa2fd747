// The selection reactor connects a pick to the host. A visual selector builds one per select run with the host's
// result sink and optional filter and installs it in the view; the view hands it to the select processor and the
// spatial-index visitor. Whenever a drawable or one of its primitives is hit, the reactor receives the hit's drawable
// path with its graphics marker (or the drawable descriptor), turns them into object-id paths and sub-entity paths
// (through the entity's getSubentPathsAtGsMarker), hands them to the sink, counts hits and tells the processor whether
// to go on. It also maps the selection's option word to the processor's flags and adjusts them around polyline
// vertices.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "kvdb/KvDbObjectId.h"
#include "kvdb/KvDbSubentPath.h"

class KvDbDatabase;
class KvDbEntity;
class KvDbSelectionFilter;
class KvDbSelectionSink;
class KvDbVisualSelection;
class KvGsSelectProcessor;
class KvGsView;
class KvRxClass;

// The bits of a visual selection's option word that the reactor reads.
enum class KvGsPickOption : uint32_t {
  kSubentities = 0x1,             // report sub-entity paths (the option-bit-0 copy)
  kNestedEntities = 0x2,          // report whole entities with the entities they sit in
  kFirstHitStops = 0x200,         // the first reported hit stops the selection
  kSimpleReport = 0x10000,        // whole entities go to the sink's simple add
  kNoMetafiles = 0x20000,         // the pick vectorizes instead of replaying cached metafiles
  kFromVisualPick = 0x80000,      // set by every visual selector's select
  kPolylineVertices = 0x2000000,  // pick polyline vertices; dimensions inside entities keep their own id
  kNestedBlocks = 0x4000000,      // select inside nested blocks
  kStopAfterFirst = 0x8000000,
};
constexpr uint32_t kvgsBit(KvGsPickOption option) { return static_cast<uint32_t>(option); }

class KvixSelectionReactor final : public KvGsSelectionReactor {
 public:
  // The selector is the source of the option word, the type and the sub-entity mode; the space id names the space
  // whose entities may be reported (its database is the viewport's). Sink and filter are the host's, not owned.
  KvixSelectionReactor(KvDbVisualSelection* selector, uint32_t optionWord, const KvDbObjectId& spaceId, KvGsView* view,
                       KvDbSelectionSink* sink, const KvDbSelectionFilter* filter);
  ~KvixSelectionReactor() override;

  int32_t selectedPath(const KvGiPathNode& path, const KvGiViewport* viewport) override;
  uint32_t selectedDrawable(const KvGiDrawableDesc& desc) override;
  uint32_t selectionFlags() const override;
  bool beginDrawable(const KvGiDrawable* drawable) override;
  void endDrawable() override;
  void pushTransform(const KvGeMatrix3d& matrix) override;
  void popTransform() override;
  bool stopAfterFirst() const override;
  // Whether selectedPath takes paths now (sub-entity mode, which a polyline's vertices may switch on for their
  // drawable). When it does not, selectedPath only notes the path's marker and the drawable it names, for a
  // selectedDrawable of the same drawable to report with that marker; declinePath notes the same without a path.
  bool takesPaths() const { return m_subentityMode != 0; }
  void declinePath(int64_t marker, KvGiObjectId persistId, const KvGiDrawable* transient) {
    m_marker = marker;
    m_markerId = persistId;
    m_markerDrawable = transient;
  }
  // Resets the hit count and passes the entity and marker on to the sink's simple add.
  void forwardToSink(const KvDbObjectId& entity, int64_t marker);

  // Set by the view's select while the processor runs (null otherwise).
  void setProcessor(KvGsSelectProcessor* processor) { m_processor = processor; }
  KvGsSelectProcessor* processor() const { return m_processor; }
  // The world pick point of a point selector.
  void setPickPoint(const KvGePoint3d& point) { m_pickPoint = point; }
  // The view and space of a second pass over other views.
  void setView(KvGsView* view) { m_view = view; }
  void setSpaceId(const KvDbObjectId& spaceId);
  void setCurrentMarker(int64_t marker) { m_marker = marker; }
  void setOptionWord(uint32_t optionWord) { m_options = optionWord; }
  uint32_t optionWord() const { return m_options; }
  // The fence crossings of the current hit, in world coordinates.
  void setFenceHits(std::vector<int64_t> markers, std::vector<KvGePoint3d> points);
  // Hits reported so far; a non-negative limit stops the selection once reached.
  void resetHitCount() { m_hitCount = 0; }
  int32_t hitCount() const { return m_hitCount; }
  void setHitLimit(int32_t limit) { m_hitLimit = limit; }
  bool wantsMore() const { return m_continue; }

  KvDbSelectionSink* sink() const { return m_sink; }
  KvDbVisualSelection* visualSelector() const { return m_selector; }
  KvGsView* view() const { return m_view; }

  // Vertex states around polylines.
  enum VertexState : int32_t {
    kNoVertices = 0,
    k2dPolyline = 20,
    k2dPolylineVertices = 21,
    k3dPolyline = 30,
    k3dPolylineVertices = 31,
  };
  VertexState vertexState() const { return m_vertexState; }

 private:
  void reportPath(const KvDbFullSubentPath& path);
  void reportEntity(const KvDbObjectId& id, int32_t mode, const KvDbObjectIdArray* ids, const KvGeMatrix3d* transform);
  void countHit();
  // The answer bits that stop the selection: the first hit stops it, or the hit limit was reached.
  uint32_t stopBits() const;
  void fallbackPaths(const KvDbEntity* entity, const KvDbObjectIdArray& ids, std::vector<KvDbFullSubentPath>& paths);

  KvDbSelectionSink* m_sink;
  KvDbVisualSelection* m_selector;
  KvDbDatabase* m_database = nullptr;
  KvDbObjectId m_spaceId;
  KvGsView* m_view;
  const KvDbSelectionFilter* m_filter;
  int32_t m_type = 0;
  int32_t m_subentityMode = 0;
  uint32_t m_options = 0;
  KvGsSelectProcessor* m_processor = nullptr;
  KvGePoint3d m_pickPoint;
  int64_t m_marker = -1;
  // The drawable whose path set the current marker: a drawable reported whole afterwards carries that marker only
  // when it is the same one, else the marker of its own descriptor.
  KvGiObjectId m_markerId = nullptr;
  const KvGiDrawable* m_markerDrawable = nullptr;
  KvGeMatrix3d m_transform;
  std::vector<KvGeMatrix3d> m_transforms;
  // The entity ids of the current hit and the sub-entity paths found for it, reused from hit to hit.
  KvDbObjectIdArray m_ids;
  std::vector<KvDbFullSubentPath> m_paths;
  std::vector<KvGePoint3d> m_grips;
  std::vector<int64_t> m_fenceMarkers;
  std::vector<KvGePoint3d> m_fencePoints;
  bool m_continue = true;
  int32_t m_hitCount = 0;
  int32_t m_hitLimit = -1;
  VertexState m_vertexState = kNoVertices;
  // The polyline classes whose vertices a pick may report, looked up once: every drawable a pick draws is asked.
  const KvRxClass* m_2dPolylineClass;
  const KvRxClass* m_3dPolylineClass;
  // The classes the nested-entity walk asks of each drawable on a hit's chain.
  const KvRxClass* m_entityClass;
  const KvRxClass* m_dimensionClass;
};

// The option word of a selection's reactor: the visual selection's word for the module's reactors, else 0.
uint32_t kvgsSelectionOptions(const KvGsSelectionReactor* reactor);
// Whether a drawable is picked by its inside under area selection: a top-level entity of its space (it has a parent,
// which has none) whose class is exactly the hatch or the OLE frame.
bool kvgsIsAreaSelectable(const KvGiDrawableDesc* desc);
