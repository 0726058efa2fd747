// The transient manager of a vectorizing device: the book of the transient drawables the host shows, each with its
// drawing mode and sub-mode, the client viewport numbers of the views that show it and the child drawables drawn
// after it. The device brings the book into its views before each update (KvGsBaseDevice::updateTransientModels):
// every drawing mode is drawn from a model of its own, whose render type puts it into the mode's overlay.
//
// The book holds a reference to every drawable it lists, so that a drawable handed over for one draw (a
// KvGiSingleDrawDrawableCache) lives until clearSingleDrawTransients drops it after the update that drew it.
// An empty list of viewport numbers given to an operation stands for every view of the device.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiTransientManager.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGsBaseDevice;

class KvGsTransientManagerImpl : public KvGiTransientManager {
 public:
  struct Entry {
    KvSmartPtr<KvGiDrawable> drawable;
    KvGiTransientDrawingMode mode = KvGiTransientDrawingMode::kMain;
    int32_t subMode = 0;
    std::vector<uint32_t> viewportIds;
    std::vector<KvSmartPtr<KvGiDrawable>> children;
  };

  explicit KvGsTransientManagerImpl(KvGsBaseDevice* device) : m_device(device) {}
  KvGsTransientManagerImpl(const KvGsTransientManagerImpl&) = delete;
  KvGsTransientManagerImpl& operator=(const KvGsTransientManagerImpl&) = delete;
  ~KvGsTransientManagerImpl() override;

  // False for a null drawable or a mode outside the drawing modes. A second addition of a drawable takes the new
  // mode and sub-mode and adds the viewports its entry lacks.
  bool addTransient(KvGiDrawable* drawable, KvGiTransientDrawingMode mode, int32_t subMode,
                    std::span<const uint32_t> viewportIds) override;
  // Takes the listed viewports (empty: all) from the drawable's entry; an entry left without viewports goes. False
  // when the drawable has no entry.
  bool eraseTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) override;
  // The same for every entry of the mode (kAllDrawingModes: of every mode) and sub-mode; false when none matched.
  bool eraseTransients(KvGiTransientDrawingMode mode, int32_t subMode, std::span<const uint32_t> viewportIds) override;
  // The drawable is shown in exactly the listed viewports now, and those views draw it again.
  void updateTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) override;
  bool addChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) override;
  bool eraseChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) override;
  // The parent's first child becomes the given one (or the only one).
  void replaceChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) override;
  // kFree when no entry of the mode has the sub-mode; otherwise kSuggested with the next free sub-mode above it.
  // kNotServed for a mode outside the drawing modes.
  KvGiTransientSubModeStatus suggestSubMode(KvGiTransientDrawingMode mode, int32_t& subMode) const override;
  // Drops every single-draw wrapper; true when any went.
  bool clearSingleDrawTransients() override;

  const std::vector<Entry>& entries() const { return m_entries; }
  // Called after every change of the book that the host made (not after the clearing of single-draw transients,
  // which follows an update): the window that shows the device draws the transients again.
  void setChangeHandler(std::function<void()> handler) { m_onChanged = std::move(handler); }
  // Whether an entry shows in the view with that client viewport number.
  static bool showsIn(const Entry& entry, int32_t viewportId);

 private:
  Entry* find(const KvGiDrawable* drawable);
  std::vector<uint32_t> resolve(std::span<const uint32_t> viewportIds) const;
  // Takes the viewports from the entry; true when the entry is left without any.
  bool takeViewports(Entry& entry, std::span<const uint32_t> viewportIds) const;
  void invalidateViews(std::span<const uint32_t> viewportIds) const;
  bool listed(const KvGiDrawable* drawable) const;
  // Drawables that left the book leave the views and the transient models at once (the views hold references, the
  // models nodes), so that the host may let them go as soon as it erased them.
  void forget(std::vector<KvSmartPtr<KvGiDrawable>> gone) const;
  static void collect(const Entry& entry, std::vector<KvSmartPtr<KvGiDrawable>>& gone);

  void changed() const {
    if (m_onChanged)
      m_onChanged();
  }

  KvGsBaseDevice* m_device;  // the device that owns the manager
  std::vector<Entry> m_entries;
  std::function<void()> m_onChanged;
};
