// The bottom of the shader renderer's view family: the base library's vectorize view joined with the view-helper
// interface. Concrete views supply the vectorizer pool (acquireVectorizer, releaseVectorizer); the selections here
// take one vectorizer from it for their whole run and give it back.
#pragma once

#include <cstdint>
#include <span>

#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "registration/KvGsClassCache.h"
#include "renderer/device/KvGsBaseViewHelper.h"

class KvDbObjectId;
class KvDrawOrderBaseVectorizer;
class KvGsSelectionReactor;

class KvGsBaseTrView : public KvGsBaseVectorizeView, public KvGsBaseViewHelper {
 public:
  KVGS_DECLARE_MEMBERS(KvGsBaseTrView);

  // The vectorizer mode word value of a selection: the vectorizer skips material processing.
  static constexpr uint32_t kSelectionVectorizerMode = 4;
  // Selection mode words (KvGsView::SelectionMode).
  static constexpr int kCrossingMode = 1;
  static constexpr int kPointMode = 16;

  // An extents value is invalid while some maximum is below its minimum; this is the empty one.
  static KvGeExtents3d emptyExtents();
  static bool isValidExtents(const KvGeExtents3d& extents);
  // True only when all three minima are at most -1e200 and all three maxima at least 1e200.
  static bool testOutOfHugeExtent(const KvGeExtents3d& extents);

  // KvGsBaseViewHelper
  KvGsBaseVectorizer* vectorizer() const override;
  void setPaperSpaceFlag(uint8_t flag) override { m_paperSpace = flag; }
  bool usesPaperSpaceExtents() const override { return m_paperSpace != 0; }
  uint8_t paperSpaceFlag() const override { return m_paperSpace; }
  bool isActive() const override { return m_active != 0; }
  void modelsExtents(KvGeExtents3d& extents) const override;
  void viewHelperExtents(KvGeExtents3d& extents) const override;
  void highlightedExtents(KvGeExtents3d& extents) const override;
  bool spatialSelect(const KvGePoint3d* points, int count, std::vector<const KvGiDrawable*>& found, int mode) override;
  // Reports, as paths whose first slot is the entity followed by the block path, the entities of the innermost
  // block of the path whose extents lie inside the box of the first two world points (within the global tolerance).
  // The path lists block references innermost first. True when an entity was reported.
  bool selectInNestedBlock(const KvGePoint3d* points, int count, std::span<const KvDbObjectId> blockPath,
                           KvGsSelectionReactor* reactor);
  void setClientPointer(void* pointer) override;
  void* clientPointer() const { return m_clientPointer; }
  void invalidateView(bool cachedGeometryOnly) override;

  virtual void setIsActive(bool active) { m_active = active ? 1 : 0; }
  // Only the renderer's own metafiles (run-time type kvTrVisMetafileDesc) are played; other cached data is not.
  virtual bool hasMetafileData(const KvRxObject* data) const;
  void updateGridGeomData() override;

  // The vectorizer pool of the concrete view: one vectorizer for the calling thread, and its return.
  virtual KvDrawOrderBaseVectorizer* acquireVectorizer(int thread) = 0;
  virtual void releaseVectorizer(KvDrawOrderBaseVectorizer* vectorizer) = 0;

  // Gives a vectorizer back to the view when the scope ends.
  class VectorizerThreadGuard {
   public:
    VectorizerThreadGuard(KvGsBaseTrView& view, KvDrawOrderBaseVectorizer* vectorizer)
        : m_view(view), m_vectorizer(vectorizer) {}
    ~VectorizerThreadGuard();
    VectorizerThreadGuard(const VectorizerThreadGuard&) = delete;
    VectorizerThreadGuard& operator=(const VectorizerThreadGuard&) = delete;
    KvDrawOrderBaseVectorizer* vectorizer() const { return m_vectorizer; }

   private:
    KvGsBaseTrView& m_view;
    KvDrawOrderBaseVectorizer* m_vectorizer;
  };

 protected:
  // The walk shared by modelsExtents and highlightedExtents.
  void collectExtents(KvGeExtents3d& extents, bool highlightedOnly) const;

  KvDrawOrderBaseVectorizer* m_vectorizer = nullptr;

 private:
  uint8_t m_paperSpace = 0;
  uint8_t m_active = 0;
  void* m_clientPointer = nullptr;
};
