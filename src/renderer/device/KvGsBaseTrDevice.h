// The base of the shader renderer's devices: the base library's device plus the small state that the layout and the
// draw-order device keep on it (the drawing surface, the layout's model, the update mode), and the transient
// drawables of a shader window. A host transient kind is translated through a fixed table into the base library's
// drawing mode and sub-mode; the device remembers per drawable the viewports it was added to, so that later updates
// and removals reach the same viewports. The device's transient manager is the base library's book
// (KvGsTransientManagerImpl), which the device owns, unless the host installs another.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "kvbase/gi/KvGiTransientManager.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "registration/KvGsClassCache.h"
#include "util/KvGsTransientDevice.h"

// Bits of the base library's device flag word that the renderer devices give a meaning.
enum KvTrDeviceFlag : uint32_t {
  kKvTrDeviceFlag3 = 0x8,              // set at construction
  kKvTrDeviceDynamicSubEntHlt = 0x10,  // "DynamicSubEntHlt"
  kKvTrDeviceBlocksCache = 0x20,       // "BlocksCache"
  kKvTrDeviceFlag17 = 0x20000,         // set at construction
  kKvTrDeviceFlag18 = 0x40000,         // set at construction
  // The layer records must be synchronised again: a draw-order view's entry lists or a renderer view's frozen layers
  // changed. Set by the views, consumed by the renderer device's layer synchronisation and by the draw-order update.
  kKvTrDeviceResyncLayers = 0x100000,
  kKvTrDeviceNoClearSent = 0x200000,  // the last device information asked the renderer not to clear
  kKvTrDeviceInvalidatedSinceFlush = 0x400000,
};

class KvGiDrawable;
class KvGsTransientManagerImpl;
class KvGsView;

// Where a transient of one host kind goes: the transient manager's drawing mode and the sub-mode within it.
struct KvGsTransientModeRow {
  KvGiTransientDrawingMode mode = KvGiTransientDrawingMode::kMain;
  int32_t subMode = 0;
};

// The row of a host transient kind; empty for a kind without a row (42 to 45, negative, above 51 except 10000).
std::optional<KvGsTransientModeRow> kvgsTransientModeOf(int32_t kind);

// What a single-draw transient of a host kind draws as: the drawing code of its wrapper and the kind whose row of the
// mode table it is added under.
struct KvGsSingleDrawKind {
  uint32_t code = 1;
  int32_t modeKey = 17;
};
KvGsSingleDrawKind kvgsSingleDrawKindOf(int32_t kind);

// Update modes that the drawing surface sets before it updates the device (setStateWord2).
enum class KvGsTrUpdateMode : uint32_t {
  kNormal = 0,
  kSingleThreaded = 2,  // the model's change counters forbid multithreaded vectorization
};

class KvGsBaseTrDevice : public KvGsBaseDevice, public KvGsTransientDevice {
 public:
  KVGS_DECLARE_MEMBERS(KvGsBaseTrDevice);
  KvGsBaseTrDevice();
  ~KvGsBaseTrDevice() override;

  // State values kept for the layout and the draw-order device: the first is the drawing surface, the second the
  // layout's model; the second word is the update mode (KvGsTrUpdateMode) that the surface sets before an update.
  void setStateWord1(uint32_t value) { m_stateWord1 = value; }
  uint32_t stateWord1() const { return m_stateWord1; }
  void setStateValue1(uint64_t value) { m_stateValue1 = value; }
  uint64_t stateValue1() const { return m_stateValue1; }
  void setStateValue2(uint64_t value) { m_stateValue2 = value; }
  uint64_t stateValue2() const { return m_stateValue2; }
  void setStateFlag(bool on) { m_stateFlag = on; }
  bool stateFlag() const { return m_stateFlag; }
  void setStateWord2(uint32_t value) { m_updateMode = value; }
  uint32_t stateWord2() const { return m_updateMode; }

  // Transient drawables by host kind. drawTransientDrawable draws the drawable once in each visible, on-screen view
  // (the listed ones, or all); drawTransientDrawableEx adds it to one view for kinds 14 to 16 only;
  // addTransientDrawable registers it for the listed views (all when none) and answers false for a kind without a
  // row; removeTransient takes it out of every view.
  bool drawTransientDrawable(KvGiDrawable* drawable, int32_t kind, KvGsView* const* views, int viewCount) override;
  bool drawTransientDrawableEx(KvGiDrawable* drawable, int32_t kind, KvGsView* view) override;
  bool addTransientDrawable(KvGiDrawable* drawable, KvGiDrawable* owner, int32_t kind, KvGsView* const* views,
                            int viewCount) override;
  bool removeTransient(KvGiDrawable* drawable) override;
  // An empty list stands for the viewports the drawable was added to.
  void updateTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) override;
  // The drawables registered with addTransientDrawable, in key order.
  std::vector<KvGiDrawable*> registeredTransients() const;
  // The mode value of the shader-renderer device; a view sets its lighting word by whether it is 1.
  uint32_t modeValue() const { return m_modeValue; }
  void setModeValue(uint32_t value) { m_modeValue = value; }
  bool clearSingleDrawTransients() override;
  bool clearSingleRedrawTransients() override;

  // The viewport numbers a drawable was added to; empty when it has no entry.
  std::vector<uint32_t> transientViewports(const KvGiDrawable* drawable) const;

 protected:
  // The viewport number of a view: the first field of its client information, -1 for none.
  static int32_t viewportNumberOf(const KvGsView* view);
  // The numbers of the given views; without views, those of every view of the device, each once, none skipped.
  std::vector<uint32_t> viewportNumbers(KvGsView* const* views, int viewCount) const;

 private:
  uint32_t m_stateWord1 = 0;
  uint64_t m_stateValue1 = 0;
  uint64_t m_stateValue2 = 0;
  bool m_stateFlag = false;
  uint32_t m_updateMode = 0;
  // Keys are only compared, never followed: an entry goes with removeTransient.
  std::map<const KvGiDrawable*, std::vector<uint32_t>> m_transientViewports;
  std::unique_ptr<KvGsTransientManagerImpl> m_transients;
  uint32_t m_modeValue = 0;
};
