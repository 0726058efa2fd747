// The visitors of a pick over a view's spatial index. The selection points are the pick's selection coordinates,
// the view's eye coordinates. KvSiSelectVisitor receives each entity node whose extents the query accepts, prunes
// it further (the distance to a two-point fence, aborts, hidden nodes), reports nodes that lie wholly inside a window
// or crossing box without vectorizing them, and otherwise selects the node: with the cache its recorded metafile is
// replayed into the record selector, without it the entity is drawn through the view so that its primitives reach
// the select processor (block references draw their blocks and array cells with a descriptor per level).
// KvSiSpatialSelectVisitor only collects the ids of the entities the query meets.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/si/KvSiLineReach.h"
#include "kvbase/si/KvSiSpatialIndex.h"
#include "kvbase/si/KvSiVisitor.h"
#include "kvdb/KvDbObjectId.h"

class KvGiContext;
class KvGsEntityNode;
class KvGsSelectProcessor;
class KvGsSelectionReactor;
class KvGsSpatialQuery;
class KvGsVectorizeView;

namespace KVSS {

// An extra test of the nodes a query finds.
class KvSelectOpt {
 public:
  virtual ~KvSelectOpt() = default;
  virtual bool ownsQuery(const KvGsSpatialQuery* query) const = 0;
  virtual bool testNode(const KvGeExtents3d& extents, double tolerance) const = 0;
};

// A two-point fence: a node passes when the fence segment comes within half its eye-space box's diagonal plus one
// pixel of the box's centre.
class KvFenceSelectOpt : public KvSelectOpt {
 public:
  KvFenceSelectOpt(const KvGsSpatialQuery* query, const KvGePoint2d& from, const KvGePoint2d& to,
                   const KvGeMatrix3d& worldToEye, double pixel)
      : m_query(query), m_from(from), m_to(to), m_worldToEye(worldToEye), m_pixel(pixel) {}
  bool ownsQuery(const KvGsSpatialQuery* query) const override { return query == m_query; }
  bool testNode(const KvGeExtents3d& extents, double tolerance) const override;

 private:
  const KvGsSpatialQuery* m_query;
  KvGePoint2d m_from, m_to;
  KvGeMatrix3d m_worldToEye;
  double m_pixel;
};

// The select modes a visitor is given (the processor's numbering; a two-point point pick arrives as a crossing).
enum class VisitMode : uint32_t { kWindow = 0, kCrossing = 1, kFence = 2, kWindowPolygon = 3, kCrossingPolygon = 4 };

class KvSiSelectVisitor : public KvSiRecursiveVisitor {
 public:
  // The view's transforms of the pick, which its caller worked out once.
  struct Transforms {
    KvGeMatrix3d worldToEye;
    KvGeMatrix3d screenToEye;
  };
  // found holds what each run's query finds; the caller keeps it between picks so that its capacity is reused.
  KvSiSelectVisitor(KvGsVectorizeView& view, KvGsSelectProcessor& processor, uint32_t mode, bool useCache,
                    const Transforms& transforms, std::vector<KvSiSpatialIndex::Found>& found);
  ~KvSiSelectVisitor() override;

  // Traverses the index with a query over the view built from the points (eye coordinates).
  void run(KvSiSpatialIndex& index, const KvGePoint2d* points, int count, uint32_t localViewportId);
  void visit(KvSiEntity* entity, bool whollyInside) override;
  bool wantMore() const override { return !m_aborted; }
  bool aborted() const { return m_aborted; }

  // How near a crossing box (a click's among them) of two corners (eye coordinates), as the index's tolerance grows
  // it (emptyBoxWidening), a line must pass for any route of a pick to hit it, so that the index may leave out the
  // lines that pass farther: false for any other number of points, and when the transforms give no pixel size to
  // work it out from.
  static bool crossingLineReach(const KvGeMatrix3d& screenToEye, const KvGePoint2d* points, int count,
                                KvSiLineReach& reach);
  // How far the index grows a box of two corners (eye coordinates) that is too small for the hit tests to see a
  // size: they widen it by a pixel on every side. 0 for any other box or number of points.
  static double emptyBoxWidening(const KvGeMatrix3d& screenToEye, const KvGePoint2d* points, int count);

 private:
  // Reports a node that lies wholly inside the box without vectorizing it; false when the reactor asked to stop.
  void reportInside(KvGsEntityNode& node);
  // Each answers true when the pick is to stop.
  void selectNode(KvGsEntityNode& node);
  bool selectBlockReference(KvGsEntityNode& node);
  bool selectArrayBlock(KvGsEntityNode& node);
  bool selectUnderlayReference(KvGsEntityNode& node);
  // The entities that a limited pick selects through their cached graphics instead of drawing them: arcs, circles,
  // ellipses, multiline texts, points, cameras and lights, overruled drawables, and custom objects when the reactor
  // asks for them.
  bool selectsThroughEntityNode(const KvGsEntityNode& node) const;
  void visitFound(std::span<const KvSiSpatialIndex::Found> found);
  bool pollAbort();

  KvGsVectorizeView& m_view;
  KvGsSelectProcessor& m_processor;
  const Transforms& m_transforms;
  std::vector<KvSiSpatialIndex::Found>& m_found;
  KvGsSelectionReactor* m_reactor;
  KvGiContext* m_context;
  uint32_t m_mode;
  bool m_isBox;
  bool m_useCache;
  bool m_aborted = false;
  bool m_limited = false;
  bool m_underlaysAllowed = true;
  // Whether a node wholly inside the box is offered to the reactor as a path first (every pick flag set, and
  // nothing else), else as its descriptor alone. The reactor's flags follow its option word,
  // which stays as it is while the visitor runs.
  bool m_insideByPath = false;
  uint32_t m_localViewportId = 0;
  const KvGsSpatialQuery* m_query = nullptr;
  std::unique_ptr<KvFenceSelectOpt> m_fence;
};

// Collects the ids of the persistent entities whose nodes the query meets, each once; for a window (whollyInside)
// only those whose boxes lie inside it.
class KvSiSpatialSelectVisitor : public KvSiRecursiveVisitor {
 public:
  KvSiSpatialSelectVisitor(KvDbObjectIdArray& ids, bool whollyInside);
  void visit(KvSiEntity* entity, bool whollyInside) override;

 private:
  KvDbObjectIdArray& m_ids;
  bool m_whollyInside;
  // The objects of m_ids, for a test of each node in constant time.
  std::unordered_set<const KvDbStub*> m_known;
};

}  // namespace KVSS
