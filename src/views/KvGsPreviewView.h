// The preview view of blocks and drawings: a visual view that draws its own list of drawables cheaply. It skips
// drawables that lie wholly outside its viewport, draws only the last of a run of drawables that shrink to the same
// pixel, and draws a small simple entity as one segment across its extents; a block of many entities is drawn
// entity by entity the same way.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "views/KvGsVisualView.h"

class KvDbBlockTableRecord;

class KvGsPreviewView : public KvGsVisualView {
 public:
  // Blocks with fewer entities than this are drawn by the visual view.
  static constexpr int32_t kLeastBlockPassSize = 5;
  // Device units within which a drawable counts as one pixel: for runs, and for the extents segment.
  static constexpr double kRunTolerance = 1.5;
  static constexpr double kDotTolerance = 3.0;

  ~KvGsPreviewView() override;

  // The preview's own list; the model is not used. False for a null drawable.
  bool add(KvGiDrawable* drawable, KvGsModel* model) override;
  // Every non-null drawable of the array; false for an empty one.
  bool add(KvGiDrawable* const* drawables, int32_t count);
  // Empties the preview's own list.
  void eraseAll() override;
  int32_t numPreviewDrawables() const { return static_cast<int32_t>(m_drawables.size()); }

  // The caches of the draw test of block entities, kept from one display to the next.
  bool cachedExtents(uint64_t key, KvGeExtents3d& box) const;
  void storeExtents(uint64_t key, const KvGeExtents3d& box) { m_blockExtentsCache[key] = box; }
  bool cachedFlag(uint64_t key, uint8_t& flag);
  void storeFlag(uint64_t key, uint8_t flag);
  bool cachedValue(uint64_t key, uint32_t& value) const;
  void storeValue(uint64_t key, uint32_t value) {
    m_valueKey = key;
    m_value = value;
    m_hasValue = true;
  }

 protected:
  void display(bool update) override;
  bool subDoDraw(uint32_t drawableFlags, const KvGiDrawable* drawable) override;

 private:
  friend class KvGsPreviewDrawContext;
  friend class KvGsPreviewBlockContext;

  // Draws the drawable (or, for a small simple entity, its extents segment) through the view's world geometry.
  void drawOne(const KvGiDrawable* drawable, const KvGeExtents3d& extents, const double rect[4]);
  bool drawBlock(const KvDbBlockTableRecord& block);

  std::map<uint64_t, KvGeExtents3d> m_blockExtentsCache;
  std::map<uint64_t, uint8_t> m_blockFlagCache;
  // The memo of the last flag looked up, and the one remembered value: neither holds anything before it is set,
  // whatever key is asked.
  bool m_hasFlagMemo = false;
  uint64_t m_lastFlagKey = 0;
  uint8_t m_lastFlagValue = 0;
  bool m_hasValue = false;
  uint64_t m_valueKey = 0;
  uint32_t m_value = 0;
  // One reference each.
  std::vector<KvGiDrawable*> m_drawables;
  bool m_drawAsExtents = false;
  KvGeExtents3d m_currentExtents;
};
