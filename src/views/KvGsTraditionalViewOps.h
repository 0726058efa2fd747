// What the classic device asks of the views that it updates and lets share metafile caches. The classic views
// (KvGsBaseTraditionalView and its subclasses) give it; a view of the device's list that does not is left out of
// every loop that needs one.
#pragma once

#include <cstdint>

#include "output/base/KvGiOutputQueries.h"

class KvGeExtents3d;
class KvGiDrawable;
class KvGsBaseVectorizeView;
struct KvGsPanReference;

// The draw operators with which a view brackets each decoration and transient it draws around its geometry; the
// data is a word of KvGsTransientBracketFlag bits.
enum class KvGsViewDrawOperator : int32_t { kTransientBegin = 5, kTransientEnd = 6 };
enum KvGsTransientBracketFlag : int32_t { kBracketBeforeGeometry = 0x1, kBracketTopmost = 0x2 };

class KvGsTraditionalViewOps : public KvGiOutputProjectionQueries {
 public:
  virtual ~KvGsTraditionalViewOps() = default;

  // The view as a vectorize view (the same object).
  virtual KvGsBaseVectorizeView* vectorizeView() = 0;
  // The paper-space view of a layout (the sheet), which never shares a cache.
  virtual bool isPaperSpaceView() const = 0;
  virtual bool isOverallView() const { return false; }
  // The view the user works in (the layout marks it).
  virtual bool isActiveView() const { return false; }
  virtual bool isViewportSplitterBoxVisible() const { return true; }
  virtual void setViewportSplitterBoxVisibility(bool visible) {}
  // The world extents of the scene the view shows (its models' drawn extents, else the drawing's); false when
  // unknown. The OpenGL output takes its depth range from them.
  bool sceneWorldExtents(KvGeExtents3d& extents) const override { return false; }
  // Whether the view hands an output that projects itself (OpenGL) eye coordinates instead of world coordinates:
  // under a large-coordinate offset, whose world-to-eye transform the view applies itself.
  bool isOutputInEyeCoordinates() const override { return false; }

  // Cache sharing in render mode 0: whether this view's cached view state fits the candidate primary's, so that
  // it can play the primary's metafiles (run inside this view's begin/end vectorization); the capture of this
  // view's own state when it becomes a primary; whether a captured state is present.
  virtual bool adoptCompatibleViewState(KvGsTraditionalViewOps& candidate) = 0;
  virtual void cacheViewportParams() = 0;
  virtual bool hasCachedViewState() const = 0;
  // Drops what the view cached for its viewport, so that it records its own.
  virtual void invalidateCachedViewportGeometry() = 0;

  // The view's grid, drawn into pictures of the device that ask for it.
  virtual void drawGridInImage() {}
  // The view's decorations, drawn inside the device's viewport bracket before and after its geometry.
  virtual void drawViewDecorations(bool before) {}

  // Draws one drawable at once into the device's current output geometry, with a drawing code of
  // KvGsTransientCode (the low byte the output mode, the second the highlight style); nothing while invisible.
  virtual void drawInViewport(const KvGiDrawable* drawable, uint32_t code, bool flag) {}
  // The vectorizer's draw operator (the bracket of one decoration or transient).
  virtual void drawOperator(KvGsViewDrawOperator op, int32_t data) {}
  // The number of the view's viewport window, by which transient-manager entries choose their views; 0 for none.
  virtual uint16_t windowId() const { return 0; }
  // The mark of a transient drawn at once in KvGsTransientDrawMode::kMarked, set for the draw and cleared after.
  virtual void setTransientDrawMark(bool on) {}
  // Whether the context reported a regeneration abort during the view's last screen update.
  virtual void setRegenAborted(bool aborted) {}
  // What the view keeps for the device's real-time pan; null for a view that keeps nothing (it is then always
  // drawn, never shifted).
  virtual KvGsPanReference* panReference() { return nullptr; }
};

// The change record of a graphics model that the classic device reads: bits of the kinds of change since the
// last update.
class KvGsModelChangeRecord {
 public:
  enum ChangeKind : unsigned {
    kAdded = 1,
    kModified = 2,
    kErased = 4,
  };
  virtual ~KvGsModelChangeRecord() = default;
  virtual unsigned changeKinds() const = 0;
  virtual void setChangeKinds(unsigned kinds) = 0;
};
