// The rendition that a multithreaded update of the renderer device puts in place of the device's rendition: the
// renderer core is not thread-safe for resource calls, so the wrapper asks it once per resource kind how calls of
// that kind must be serialised (the packed lock descriptor) and then forwards every call, holding the fixed group of
// up to four mutexes of its kind, always taken in the same order.
//
// Lock descriptor (32 bits): bits 0-5 the type: 1 no lock; 2 the wrapper's shared mutex; 3 the kind's own mutex;
// 4 the own mutexes of the linked kinds in bits 6-11, 12-17, 18-23 and 24-29 (0: none), locked in that order; any
// other type sends the kind's calls to a no-op rendition. A descriptor set must keep one global order of linked
// kinds; the renderer core's (kinds 11, 14 and 16 each take their data kind's mutex, then kind 12's) does.
//
// Lives on the stack of the device's update for exactly one update; never reference-counted.
#pragma once

#include "renderer/rendition/KvTrVisRendition.h"

class KvTrVisRenditionMt : public KvTrVisRenditionRedir {
 public:
  enum DescriptorType : uint32_t {
    kNoLock = 1,
    kSharedLock = 2,
    kOwnLock = 3,
    kLinkedLocks = 4,
  };
  static constexpr uint32_t kTypeMask = 0x3F;
  static constexpr int kLinkBits = 6;

  // The target stays the caller's. Every entry starts empty and the cached information at its defaults.
  explicit KvTrVisRenditionMt(KvTrVisRendition* target);
  ~KvTrVisRenditionMt() override;

  // Asks the target's lockDescriptor for kinds 1 to 19 and sets each entry up from the answer. False when every
  // answer was 0: the target does not support multithreading and the update must run on it directly.
  bool configure();

  // The descriptor stored for a kind (0 before configure).
  uint32_t descriptor(KvTrVisLockKind kind) const { return m_entries[index(kind)].descriptor; }

  // Forwards, then takes a copy of the target's information for the rest of the update.
  void beginUpdate(KvTrVisRenderClient* client) override;
  // The copy taken at beginUpdate; the target is not asked.
  KvTrVisRenditionInfo& renditionInfo(KvTrVisRenditionInfo& info) override;
  // GPU picking is never run through the wrapper: select geometrically.
  bool gpuSelect(std::span<const KvGsDCPoint> points, int32_t selectionMode) override { return true; }

 protected:
  KvTrVisRendition* targetOf(KvTrVisLockKind kind) const override;
  void lockKind(KvTrVisLockKind kind, std::array<KvMutex*, 4>& held) override;

 private:
  struct LockEntry {
    uint32_t descriptor = 0;
    KvTrVisRendition* target = nullptr;
    KvMutexPtr ownMutex;
    std::array<KvMutexPtr*, 4> locks{};
  };

  static constexpr size_t index(KvTrVisLockKind kind) { return static_cast<size_t>(kind); }
  void setUp(LockEntry& entry, uint32_t descriptor);

  std::array<LockEntry, kKvTrVisLockKinds> m_entries;
  KvMutexPtr m_sharedMutex;
  KvStaticRxObject<KvTrVisRenditionDef> m_noop;
  KvTrVisRenditionInfo m_info;
};
