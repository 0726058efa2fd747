// The selection framework: selection methods, the visual selections that the graphics module supplies by class
// name (one per pick shape), the sink that receives what a pick hit, the filter it asks first, and the selection of
// solid faces under a pick.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/rx/basics/KvBlockList.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvdb/KvDbSubentPath.h"

class KvDbDatabase;
class KvGsSelectionReactor;
class KvGsView;

namespace KvDb {

enum class SelectionMethodType : int32_t { kNonVisual = 0, kVisual = 1 };

// The pick shapes, numbered as the visual selections answer them.
enum class SelectorType : int32_t {
  kPoint = 0,
  kBox = 1,  // a window or a crossing by the drag direction
  kWindow = 2,
  kCrossing = 3,
  kFence = 4,
  kWindowPolygon = 5,
  kCrossingPolygon = 6,
};

}  // namespace KvDb

// Receives what a pick hit. The full form gets the selector's type, the entity that was hit at the top of its
// space, the graphics marker, the view, a fence's points, and either the ids from the top entity down (idList), the
// path of a polyline vertex or the path of a sub-entity; each pointer may be null. The simple form gets an entity and
// its marker.
class KvDbSelectionSink {
 public:
  virtual ~KvDbSelectionSink() = default;
  virtual void add(int32_t type, const KvDbObjectId& entity, int64_t marker, KvGsView* view,
                   const std::vector<KvGePoint3d>* fencePoints, const KvGeMatrix3d* transform,
                   const KvDbObjectIdArray* idList, const KvDbFullSubentPath* vertexPath,
                   const KvDbFullSubentPath* subentPath) = 0;
  virtual void add(const KvDbObjectId& entity, int64_t marker) = 0;
};

// Asked before a whole entity is reported; mode is how it would be reported (0 simple, 1 with the view, 2 with its
// id list).
class KvDbSelectionFilter {
 public:
  virtual ~KvDbSelectionFilter() = default;
  virtual bool accept(const KvDbObjectId& entity, int32_t mode) const = 0;
};

// A sink that keeps every hit, in the order they came.
class KvDbSelectionSet : public KvDbSelectionSink {
 public:
  struct Hit {
    int32_t type = 0;
    KvDbObjectId entity;
    int64_t marker = 0;
    KvGsView* view = nullptr;
    std::vector<KvGePoint3d> fencePoints;
    KvDbObjectIdArray idList;
    KvDbFullSubentPath path;  // the vertex or sub-entity path, when one was given
    bool hasPath = false;
  };

  void add(int32_t type, const KvDbObjectId& entity, int64_t marker, KvGsView* view,
           const std::vector<KvGePoint3d>* fencePoints, const KvGeMatrix3d* transform, const KvDbObjectIdArray* idList,
           const KvDbFullSubentPath* vertexPath, const KvDbFullSubentPath* subentPath) override;
  void add(const KvDbObjectId& entity, int64_t marker) override;

  // A window over a large drawing reports tens of thousands of hits: they are kept in blocks that stay where they
  // are as the list grows.
  using HitList = KvBlockList<Hit>;

  const HitList& hits() const { return m_hits; }
  // The same for a reader that takes what it needs out of each hit as it goes (and may release its ids early).
  HitList& hits() { return m_hits; }
  // The entities hit, each once, in the order of their first hit.
  KvDbObjectIdArray entities() const;
  void clear() { m_hits.clear(); }

 private:
  HitList m_hits;
};

class KvDbSelectionMethod : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSelectionMethod);
  virtual KvDb::SelectionMethodType methodType() const = 0;
};

// A pick shape in a view. The graphics module implements one class per shape and registers them by name; the host
// creates them by class, sets them up and asks them to select.
class KvDbVisualSelection : public KvDbSelectionMethod {
 public:
  KVRX_DECLARE_MEMBERS(KvDbVisualSelection);
  KvDb::SelectionMethodType methodType() const override { return KvDb::SelectionMethodType::kVisual; }

  // The viewport object of the selection's view.
  virtual KvDbObjectId viewportObject() const = 0;
  // The shape's points in world coordinates.
  virtual void points(std::vector<KvGePoint3d>& worldPoints) const = 0;
  // The shape, as KvDb::SelectorType numbers it (a box answers window or crossing by its drag direction).
  virtual int32_t typeId() const = 0;
  // Bit 0 of the option word the selection was set up with.
  virtual int32_t optionBit0() const = 0;
  // Picks in the view of the viewport and reports to the sink; reuse keeps the reactor the view already has.
  virtual int32_t select(const KvDbObjectId& viewportId, bool reuse, KvDbSelectionSink* sink,
                         const KvDbSelectionFilter* filter) = 0;
  // Picks in the selection's own view, through the given reactor or a new one (null).
  virtual int32_t selectInView(KvGsSelectionReactor* reactor, KvDbSelectionSink* sink,
                               const KvDbSelectionFilter* filter) = 0;
  // Brings the world and pixel forms of the points in step.
  virtual void convertPoints() = 0;
  // Sets a selection made by class up: its world points, option word, database and view. False when the points do
  // not make the shape or the database or view is missing.
  virtual bool setup(const std::vector<KvGePoint3d>& worldPoints, uint32_t options, KvDbDatabase* database,
                     KvGsView* view) = 0;
};

// The class names of the visual selections, by shape.
const wchar_t* kvdbVisualSelectionClassName(KvDb::SelectorType type);

// Picks in a view the way the host's selection does: makes the visual selection of the shape by its class name,
// sets it up and selects in the viewport of the view, reporting to the sink. eNotApplicable when no graphics module
// registered that shape, eInvalidInput when the selection refuses the points.
Kvix::ErrorStatus kvdbSelect(KvDbDatabase* database, KvGsView* view, const KvDbObjectId& viewportId,
                             KvDb::SelectorType type, const std::vector<KvGePoint3d>& worldPoints, uint32_t options,
                             KvDbSelectionSink* sink, const KvDbSelectionFilter* filter = nullptr);

// Solid-face selection. The pick modes it takes.
namespace KvDb {
enum class FacePickMode : int32_t {
  kPoint = 0,
  kWindow = 1,
  kCrossing = 3,
  kFence = 4,
  kCrossingPolygon = 6,
};
}  // namespace KvDb

// The faces of the given entities (those with faces as sub-entities) that a pick touches, seen along
// viewDirection: a point pick takes the faces under the point (tolerance: tol's point tolerance), a window the faces
// wholly inside the rectangle of its two corners, a crossing those inside or crossing it, a fence those its segments
// cross, a crossing polygon those inside or crossing the polygon. Faces are answered as full sub-entity paths, in the
// order of the entities and their faces. flags is reserved and must be 0. eInvalidInput for bad points, an unknown
// mode, a zero view direction or non-zero flags; eOk otherwise (also when nothing was hit).
Kvix::ErrorStatus kvdbSelectSolidFaces(const KvDbObjectIdArray& entities, int32_t mode,
                                       const std::vector<KvGePoint3d>& points, const KvGeVector3d& viewDirection,
                                       std::vector<KvDbFullSubentPath>& faces, uint32_t flags, const KvGeTol& tol);
