// The hits of a point pick in a view that is not in the optimized two-dimensional mode: each hit is kept with the
// drawable path that produced it and the eye depth of the hit point, and when the selection ends the hits are
// sorted nearest first (larger eye z is nearer) and reported in that order. The descriptors of the vectorizer live
// only while their drawable draws, so the list saves the paths itself, in a tree of saved path elements that shares
// common prefixes.
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGiConveyorContext;

class KvGsSortedSelection {
 public:
  // A copy of a drawable descriptor (id, transient drawable, flag words) that keeps its transient drawable alive:
  // the vectorizer's descriptors live only while their drawable draws.
  class TransientDrawableLocker : public KvGiDrawableDesc {
   public:
    TransientDrawableLocker() = default;
    explicit TransientDrawableLocker(const KvGiDrawableDesc& desc);

   private:
    KvSmartPtr<KvGiDrawable> m_lock;
  };

  // A saved node of a drawable path: the locked copy of its descriptor, with the flag words as they were when the
  // node was saved, and the marker set just before its path is reported.
  class PathSaverElement : public KvGiPathNode, public TransientDrawableLocker {
   public:
    PathSaverElement() = default;
    PathSaverElement(PathSaverElement* parentElement, const KvGiDrawableDesc& desc);
    ~PathSaverElement() override;

    // The parent node, null at the top (the list's root is no node of a path).
    const KvGiPathNode* parent() const override;
    KvGiObjectId persistentDrawableId() const override { return persistId; }
    const KvGiDrawable* transientDrawable() const override { return KvGiDrawableDesc::transientDrawable; }
    // Saved elements keep no transform: asking throws KvError (status 2).
    const KvGeMatrix3d* modelToWorldTransform() const override;
    KvGsMarker selectionMarker() const override { return m_marker; }
    void setSelectionMarker(KvGsMarker marker) { m_marker = marker; }

    PathSaverElement* parentElement() const { return m_parentElement; }
    // The child with this id and drawable, made when missing.
    PathSaverElement& child(const KvGiDrawableDesc& desc);
    void clearChildren() { m_children.clear(); }

   private:
    PathSaverElement* m_parentElement = nullptr;
    std::vector<std::unique_ptr<PathSaverElement>> m_children;
    KvGsMarker m_marker = 0;
  };

  struct Entry {
    PathSaverElement* path = nullptr;  // the innermost saved element
    KvGsMarker marker = 0;
    double depth = DBL_MAX;  // the largest eye z seen, DBL_MAX while unset
    uint32_t flags = 0;      // kDepthSet
    int32_t sequence = 0;    // the place before sorting
  };
  static constexpr uint32_t kDepthSet = 0x1;
  // addHit flags.
  enum AddHitFlag : uint32_t { kRecordHit = 0, kClosePending = 1 };

  KvGsSortedSelection();
  ~KvGsSortedSelection();

  // Records a hit of the context's current drawable at a depth, or only closes the pending entry.
  void addHit(const KvGiConveyorContext& context, double depth, uint32_t flags = kRecordHit);
  void clear();
  // Closes the pending entry, numbers the entries and sorts them nearest first; ties keep their order.
  void sort();
  const std::vector<Entry>& entries() const { return m_entries; }
  bool isEmpty() const { return m_entries.empty() && !m_pending.path; }

  // Depths equal within 1e-10, absolute or relative to the larger magnitude.
  static bool sameDepth(double a, double b);
  // Whether a comes before b: nearer first, then the smaller sequence. A strict weak order.
  static bool comesBefore(const Entry& a, const Entry& b);
  // Whether two saved paths name the same drawables element for element.
  static bool samePath(const PathSaverElement* a, const PathSaverElement* b);

 private:
  bool pendingMatches(const KvGiDrawableDesc& leaf, KvGsMarker marker) const;
  PathSaverElement m_root;
  std::vector<Entry> m_entries;
  Entry m_pending;
};
