// The node that pickers put at the end of a view's conveyor: every primitive of the drawables being picked arrives in
// selection coordinates (the view's eye space, z towards the viewer), is tested against the selection shape and
// reported to the selection reactor. This is the interface; the graphics system supplies the processor.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/rx/KvRxClass.h"

class KvGeExtents3d;
class KvGeMatrix3d;
class KvGePoint2d;
class KvGePoint3d;
class KvGiDrawable;
class KvGiPathNode;
class KvGiViewport;
struct KvGiDrawableDesc;

// What a pick asks; the numbers are those the selection code stores.
enum class KvGiSelectMode : uint32_t {
  kWindow = 0,
  kCrossing = 1,
  kFence = 2,
  kWindowPolygon = 3,
  kCrossingPolygon = 4,
  kPoint = 16,
};

// The answer bits of the reactor's selected operations.
enum class KvGsSelectionAnswer : uint32_t {
  kBreak = 0x1,         // stop the selection
  kSkipDrawable = 0x2,  // the drawable is done; test no more of it
};

// The processor flags that a reactor's selectionFlags answers.
enum class KvGsSelectionFlag : uint32_t {
  kSubentityMode = 0x1,      // sub-entity selection: every primitive hit is reported with its marker
  kNestedEntities = 0x2,     // whole drawables are reported with the entities they sit in
  kAllPickFlags = 0x4,       // both of the above and the processor's own curve tests
  kNoMetafiles = 0x100,      // the selection must vectorize, not replay cached metafiles
  kFirstHitStops = 0x1000,   // the first reported hit stops the selection
  kNestedBlocks = 0x2000,    // the context selects inside nested blocks
  kFromVisualPick = 0x4000,  // the pick came from a visual selector's select
};
constexpr uint32_t kvgsBit(KvGsSelectionFlag flag) { return static_cast<uint32_t>(flag); }

// Who hears about hits, with the behaviour a reactor has unless it says otherwise. selectedPath answers a negative
// value (kPathsNotSupported) when it does not take paths; the picker then calls selectedDrawable with the descriptor
// instead. Both answer KvGsSelectionAnswer bits.
class KvGsSelectionReactorBase {
 public:
  static constexpr int32_t kPathsNotSupported = INT32_MIN;

  virtual ~KvGsSelectionReactorBase();
  virtual int32_t selectedPath(const KvGiPathNode& path, const KvGiViewport* viewport) { return kPathsNotSupported; }
  virtual uint32_t selectedDrawable(const KvGiDrawableDesc& desc) = 0;
  // KvGsSelectionFlag bits that the processor and the view read.
  virtual uint32_t selectionFlags() const { return 0; }
  // Told around each drawable the vectorization of a pick draws; false from beginDrawable skips the drawable.
  virtual bool beginDrawable(const KvGiDrawable* drawable) { return true; }
  virtual void endDrawable() {}
  // True stops the pick's vectorization.
  virtual bool abortRequested() const { return false; }
  // Whether custom objects are selected through their entity node.
  virtual bool customObjectQuery() const { return false; }
  // Block transforms of the paths reported while a nested selection runs.
  virtual void pushTransform(const KvGeMatrix3d& matrix) {}
  virtual void popTransform() {}
  // True when the selection stops after its first hit.
  virtual bool stopAfterFirst() const { return false; }
};

// The reactor that views, the select processor and the selection visitors are handed.
class KvGsSelectionReactor : public KvGsSelectionReactorBase {
 public:
  ~KvGsSelectionReactor() override;
};

class KvGiSelectProcBase : public KvRxObject, public KvGiConveyorNode {
 public:
  KVRX_DECLARE_MEMBERS(KvGiSelectProcBase);
  virtual void switchSectioning(bool on) {}
  // Whether the processor may decide by a drawable's extents alone (true) or needs its geometry.
  virtual bool handleSelectionByExtents() const { return false; }
  virtual bool supportGeometryPrimitives() const { return true; }
};

class KvGiSelectProc : public KvGiSelectProcBase {
 public:
  KVRX_DECLARE_MEMBERS(KvGiSelectProc);
  // The bit of drawableDone's flags that ends the whole selection.
  static constexpr uint32_t kSelectionEnd = 0x80000000u;
  // The bit of drawableDone's flags that ends a part of a drawable: its own test marks are cleared and nothing is
  // reported for its ancestors.
  static constexpr uint32_t kDrawablePartDone = 0x1u;

  virtual void drawableDone(uint32_t flags) = 0;
  virtual void setDeviation(const double deviations[5]) = 0;
  virtual void setDeviation(const KvGiDeviation* deviation) = 0;
  virtual void setDrawContext(KvGiConveyorContext* context) = 0;
  virtual void setSelection(const KvGePoint2d* points, uint32_t pointCount, KvGiSelectMode mode,
                            KvGsSelectionReactor* reactor) = 0;
  // Copies the selection shape's points and answers its mode.
  virtual KvGiSelectMode selection(std::vector<KvGePoint2d>& points) const = 0;
  virtual void reportHit() = 0;

  // Queries of the vectorization while a pick runs, in selection coordinates.
  // The selection style bits (KvGiSelectStyle).
  virtual uint32_t selectState() const { return 0; }
  // Keeps the 2d extents of the points and answers whether they may touch the selection; true for no points.
  virtual bool checkValidSelect(uint32_t count, const KvGePoint3d* points) { return true; }
  // -1 for invalid extents, 1 when they overlap the part of the selection space that the view shows, else 0.
  virtual int32_t inOutputArea(const KvGeExtents3d& extents) const { return 1; }
  // The pre-test of a drawable by its bounding block: true skips the drawable's geometry.
  virtual bool skipByExtents(const KvGeExtents3d& extents) { return false; }
};

// The selection style bits of selectState.
enum class KvGiSelectStyle : uint32_t {
  kGeometry = 0x1,     // the processor tests geometry
  kCurves = 0x2,       // circles and arcs are tested as curves
  kSubentities = 0x4,  // hits are reported per sub-entity
  kVisualPick = 0x8,   // the pick came from a visual selector
};
