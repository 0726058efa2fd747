// A drawable handed to a transient manager for one draw only: it forwards to the drawable it wraps, marks its traits
// as those of an entity and, with drawing code 7, draws it with the highlight line type. The transient manager of a
// vectorizing device (KvGsTransientManagerImpl) keeps it until the update after which its single-draw transients
// are cleared.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGiSingleDrawDrawableCache : public KvGiDrawable {
 public:
  KVRX_DECLARE_MEMBERS(KvGiSingleDrawDrawableCache);
  // Drawing codes; the others only say which host kind made the wrapper.
  static constexpr uint32_t kCodeHighlightLinetype = 7;

  KvGiSingleDrawDrawableCache();
  ~KvGiSingleDrawDrawableCache() override;

  void set(KvGiDrawable* drawable, uint32_t code);
  KvGiDrawable* drawable() const { return m_drawable.get(); }
  uint32_t code() const { return m_code; }

  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override;
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;
  void subViewportDraw(KvGiViewportDraw* viewportDraw) const override;

 private:
  KvSmartPtr<KvGiDrawable> m_drawable;
  uint32_t m_code = 0;
};
