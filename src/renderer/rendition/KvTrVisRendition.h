// The one interface through which the shader renderer's device side (the device, its views, its containers and its
// vectorizer) feeds the renderer core: every piece of renderer state that outlives one drawable crosses it as a call
// naming its object by a 64-bit identifier (KvTrVisRenditionTypes.h). The operations are listed once, in slot order,
// in KvTrVisRenditionOps.h.
//
// The family:
// - KvTrVisRendition: the abstract interface; only gpuSelect has a body (answers true: select geometrically).
// - KvTrVisRenditionDef: every operation does nothing and answers its neutral value; a device's rendition before a
//   renderer core is attached, and the no-op target inside the multithreaded wrapper.
// - KvTrVisRenditionRedir: forwards every call to one target; with no target it answers as the default does.
// - KvTrVisRenditionMt (KvTrVisRenditionMt.h): the locking wrapper of a multithreaded update.
//
// The update bracket the device side drives: hasPendingError (true: the device raises status 20051 and calls
// nothing else), beginUpdate, displayTransientDrawables, the device's work, endUpdate. Every beginUpdate is matched by
// exactly one endUpdate; endUpdate renders only when asked to, which a failed update does not.
#pragma once

#include "kvbase/rx/basics/KvMutex.h"
#include "renderer/rendition/KvTrVisRenditionOps.h"

class KvTrVisRendition : public KvRxObject {
 public:
#define KV_TR_VIS_DECLARE_PURE(Ret, name, Params, Args, Kind, Default) virtual Ret name Params = 0;
  KV_TR_VIS_RENDITION_OPERATIONS(KV_TR_VIS_DECLARE_PURE)
#undef KV_TR_VIS_DECLARE_PURE

  // GPU picking of a view's selection; true tells the caller to fall back to geometric selection. The view asks it
  // only for selection modes 1, 4 and 16 and only when the rendition reports kKvTrVisGpuSelection.
  virtual bool gpuSelect(std::span<const KvGsDCPoint> points, int32_t selectionMode) { return true; }
  // The material-index table that vectorizers read while they pack (null: every material has index 0). It is
  // asked at every view vectorization, so it is kept out of the recorded operations.
  virtual const KvTrVisMaterialIndexTable* materialIndexTable() const { return nullptr; }
};

using KvTrVisRenditionPtr = KvSmartPtr<KvTrVisRendition>;

class KvTrVisRenditionDef : public KvTrVisRendition {
 public:
#define KV_TR_VIS_DEFINE_DEFAULT(Ret, name, Params, Args, Kind, Default) \
  Ret name Params override { return Default; }
  KV_TR_VIS_RENDITION_OPERATIONS(KV_TR_VIS_DEFINE_DEFAULT)
#undef KV_TR_VIS_DEFINE_DEFAULT

  // A new reference-counted default rendition (count 1).
  static KvTrVisRenditionPtr create() { return KvRxObjectImpl<KvTrVisRenditionDef>::createObject(); }
};

// Forwards every call to one target. Each call first asks for the target of its resource kind and takes the locks
// of that kind (none here); the multithreaded wrapper answers both per kind.
class KvTrVisRenditionRedir : public KvTrVisRendition {
 public:
  explicit KvTrVisRenditionRedir(KvTrVisRendition* target = nullptr) : m_target(target) {}

  // Not counted: the owner of the redirection keeps the target alive.
  KvTrVisRendition* target() const { return m_target; }
  void setTarget(KvTrVisRendition* target) { m_target = target; }

#define KV_TR_VIS_DEFINE_FORWARD(Ret, name, Params, Args, Kind, Default)     \
  Ret name Params override {                                                 \
    const KindLock lock(*this, KvTrVisLockKind::Kind);                       \
    KvTrVisRendition* const forwardTarget = targetOf(KvTrVisLockKind::Kind); \
    if (!forwardTarget)                                                      \
      return Default;                                                        \
    return forwardTarget->name Args;                                         \
  }
  KV_TR_VIS_RENDITION_OPERATIONS(KV_TR_VIS_DEFINE_FORWARD)
#undef KV_TR_VIS_DEFINE_FORWARD

  bool gpuSelect(std::span<const KvGsDCPoint> points, int32_t selectionMode) override {
    return m_target ? m_target->gpuSelect(points, selectionMode) : true;
  }
  const KvTrVisMaterialIndexTable* materialIndexTable() const override {
    return m_target ? m_target->materialIndexTable() : nullptr;
  }

 protected:
  // Up to four mutexes held for one call, locked in order and released in reverse order, also when the call raises.
  class KindLock {
   public:
    KindLock(KvTrVisRenditionRedir& owner, KvTrVisLockKind kind) {
      if (kind != KvTrVisLockKind::kNone)
        owner.lockKind(kind, m_held);
    }
    ~KindLock() {
      for (auto it = m_held.rbegin(); it != m_held.rend(); ++it) {
        if (*it)
          (*it)->unlock();
      }
    }
    KindLock(const KindLock&) = delete;
    KindLock& operator=(const KindLock&) = delete;

   private:
    std::array<KvMutex*, 4> m_held{};
  };

  // Where calls of a kind go; the target for every kind here.
  virtual KvTrVisRendition* targetOf(KvTrVisLockKind kind) const { return m_target; }
  // Locks the mutexes of a kind, storing each as soon as it is held; nothing here.
  virtual void lockKind(KvTrVisLockKind kind, std::array<KvMutex*, 4>& held) {}

  KvTrVisRendition* m_target;
};
