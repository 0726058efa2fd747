// What the classic device asks of the views that it updates and lets share metafile caches. The classic views
// (KvGsBaseTraditionalView and its subclasses) give it; a view of the device's list that does not is left out of
// every loop that needs one.
#pragma once

class KvGsBaseVectorizeView;

class KvGsTraditionalViewOps {
 public:
  virtual ~KvGsTraditionalViewOps() = default;

  // The view as a vectorize view (the same object).
  virtual KvGsBaseVectorizeView* vectorizeView() = 0;
  // The paper-space view of a layout (the sheet), which never shares a cache.
  virtual bool isPaperSpaceView() const = 0;
  virtual bool isOverallView() const { return false; }
  virtual bool isViewportSplitterBoxVisible() const { return true; }
  virtual void setViewportSplitterBoxVisibility(bool visible) {}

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
