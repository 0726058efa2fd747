// The node that pickers put at the end of a view's conveyor: every primitive of the drawables being picked arrives in
// selection coordinates (the view's eye space, z towards the viewer), is tested against the selection shape and
// reported to the selection reactor. This is the interface; the graphics system supplies the processor.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/rx/KvRxClass.h"

class KvGePoint2d;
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

// Who hears about hits. selectedPath answers a negative value when it does not take paths; the picker then calls
// selectedDrawable with the descriptor instead.
class KvGsSelectionReactor {
 public:
  virtual ~KvGsSelectionReactor();
  virtual int32_t selectedPath(const KvGiPathNode& path, const KvGiViewport* viewport) = 0;
  virtual uint32_t selectedDrawable(const KvGiDrawableDesc& desc) = 0;
  // Option bits of the selection (KvGsSelectionOption).
  virtual uint32_t selectionFlags() const { return 0; }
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

  virtual void drawableDone(uint32_t flags) = 0;
  virtual void setDeviation(const double deviations[5]) = 0;
  virtual void setDeviation(const KvGiDeviation* deviation) = 0;
  virtual void setDrawContext(KvGiConveyorContext* context) = 0;
  virtual void setSelection(const KvGePoint2d* points, uint32_t pointCount, KvGiSelectMode mode,
                            KvGsSelectionReactor* reactor) = 0;
  // Copies the selection shape's points and answers its mode.
  virtual KvGiSelectMode selection(std::vector<KvGePoint2d>& points) const = 0;
  virtual void reportHit() = 0;
};
