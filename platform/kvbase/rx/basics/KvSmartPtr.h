// Holders of one reference to a runtime object. Copying adds a reference, resetting or destroying releases it.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "kvbase/rx/KvRxObject.h"

// Tag for taking over a reference that the caller already owns (a new object's initial count of 1).
enum KvRxObjectAttach { kKvRxObjAttach };

template <class T>
class KvSmartPtr {
 public:
  KvSmartPtr() = default;
  KvSmartPtr(std::nullptr_t) {}
  // Adds a reference; a pointer of another runtime class is cast with the class test (null when it fails).
  KvSmartPtr(const T* object) : m_object(const_cast<T*>(object)) { kvrxAddRef(m_object); }
  KvSmartPtr(T* object, KvRxObjectAttach) : m_object(object) {}
  KvSmartPtr(const KvSmartPtr& other) : KvSmartPtr(other.m_object) {}
  KvSmartPtr(KvSmartPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  template <class U>
  KvSmartPtr(const KvSmartPtr<U>& other) : KvSmartPtr(castFrom(other.get())) {}
  ~KvSmartPtr() { release(); }

  KvSmartPtr& operator=(KvSmartPtr other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
  }

  // Exchanges the objects of two holders; no reference changes hands.
  void swap(KvSmartPtr& other) noexcept { std::swap(m_object, other.m_object); }

  // Releases the object and leaves the holder null.
  void release() {
    T* object = std::exchange(m_object, nullptr);
    kvrxRelease(object);
  }
  // Hands the reference to the caller without releasing it.
  T* detach() { return std::exchange(m_object, nullptr); }
  void attach(T* object) {
    release();
    m_object = object;
  }

  T* get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  bool isNull() const { return m_object == nullptr; }
  bool operator==(const KvSmartPtr& other) const { return m_object == other.m_object; }
  bool operator==(std::nullptr_t) const { return m_object == nullptr; }

  // The holder of a cast: null when the object is not of class T.
  static KvSmartPtr cast(const KvRxObject* object) { return KvSmartPtr(castFrom(object)); }

 private:
  static const T* castFrom(const KvRxObject* object) {
    if constexpr (requires { T::desc(); }) {
      return kvrxCast<T>(object);
    } else {
      return dynamic_cast<const T*>(object);
    }
  }

  T* m_object = nullptr;
};

using KvRxObjectPtr = KvSmartPtr<KvRxObject>;

// A reference-counted implementation of a runtime class: the count starts at 1 and the release that drops it to
// 0 deletes the object through its virtual destructor. Create objects with createObject, which hands the initial
// reference to a holder.
template <class T>
class KvRxObjectImpl : public T {
 public:
  template <class... Args>
  explicit KvRxObjectImpl(Args&&... args) : T(std::forward<Args>(args)...) {}

  template <class... Args>
  static KvSmartPtr<T> createObject(Args&&... args) {
    return KvSmartPtr<T>(new KvRxObjectImpl(std::forward<Args>(args)...), kKvRxObjAttach);
  }

  KvRxObject* subQueryX(const KvRxClass* protocol) const override {
    if (protocol == kvrxIsAddRef()) {
      m_refs.fetch_add(1, std::memory_order_relaxed);
      return nullptr;
    }
    if (protocol == kvrxIsRelease()) {
      if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
      return nullptr;
    }
    if (protocol == kvrxIsNumRefs())
      return reinterpret_cast<KvRxObject*>(static_cast<uintptr_t>(m_refs.load(std::memory_order_relaxed)));
    return T::subQueryX(protocol);
  }

 private:
  mutable std::atomic<uint32_t> m_refs{1};
};

// For objects in static or embedded storage: adding and releasing references does nothing.
template <class T>
class KvStaticRxObject : public T {
 public:
  template <class... Args>
  explicit KvStaticRxObject(Args&&... args) : T(std::forward<Args>(args)...) {}

  KvRxObject* subQueryX(const KvRxClass* protocol) const override {
    if (protocol == kvrxIsAddRef() || protocol == kvrxIsRelease() || protocol == kvrxIsNumRefs())
      return nullptr;
    return T::subQueryX(protocol);
  }
};
