// A rendition for tests that writes down every call it receives, by operation name, in order, and answers what the
// test sets: the capability word, the lock descriptor of each kind, a pending error, the rendition information and
// the display variables; every other operation answers as the default rendition. A hook runs inside every call with
// the operation's name, so that a test can hold a call open, count calls in flight or throw from one. Safe to call
// from several threads.
//
// Header-only, so that a test that drives the loaded library can build one and hand it to a device through the
// "Rendition" property.
#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "renderer/rendition/KvTrVisRendition.h"

// The answers that tests steer.
class RecordingAnswers : public KvTrVisRenditionDef {
 public:
  uint32_t capabilityWord = 0;
  std::array<uint32_t, kKvTrVisLockKinds> descriptors{};
  bool pendingError = false;
  KvTrVisRenditionInfo info;
  std::array<uint32_t, kKvTrVisDisplayVariables> displayVariables{};

  // The descriptors of the renderer core, kind by kind.
  void useCoreDescriptors() {
    descriptors.fill(1);
    descriptors[0] = 0;
    for (uint32_t kind : {8u, 9u, 10u, 13u, 15u, 19u})
      descriptors[kind] = 3;
    descriptors[11] = 0xC284;
    descriptors[14] = 0xC344;
    descriptors[16] = 0xC3C4;
  }

  bool hasPendingError() override { return pendingError; }
  uint32_t capabilities(uint32_t) override { return capabilityWord; }
  uint32_t lockDescriptor(uint32_t kind) override { return kind < descriptors.size() ? descriptors[kind] : 1; }
  KvTrVisRenditionInfo& renditionInfo(KvTrVisRenditionInfo& out) override {
    out = info;
    return out;
  }
  void setDisplayVariable(int32_t index, uint32_t value) override {
    if (index >= 0 && index < kKvTrVisDisplayVariables)
      displayVariables[index] = value;
  }
  void getDisplayVariables(std::span<uint32_t> values) override {
    if (values.size() >= displayVariables.size())
      std::copy(displayVariables.begin(), displayVariables.end(), values.begin());
  }
  bool compareDisplayVariables(std::span<const uint32_t> values) override {
    return values.size() >= displayVariables.size() &&
           std::equal(displayVariables.begin(), displayVariables.end(), values.begin());
  }
};

class RecordingRendition : public RecordingAnswers {
 public:
  using Hook = std::function<void(const char* operation)>;
  Hook hook;

  // The names of the calls so far, in order.
  std::vector<std::string> calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  void clear() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
  }
  size_t count(const std::string& operation) const {
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(std::count(m_calls.begin(), m_calls.end(), operation));
  }

#define KV_RECORDING_OPERATION(Ret, name, Params, Args, Kind, Default) \
  Ret name Params override {                                           \
    record(#name);                                                     \
    return RecordingAnswers::name Args;                                \
  }
  KV_TR_VIS_RENDITION_OPERATIONS(KV_RECORDING_OPERATION)
#undef KV_RECORDING_OPERATION

  bool gpuSelect(std::span<const KvGsDCPoint> points, int32_t selectionMode) override {
    record("gpuSelect");
    return true;
  }

 private:
  void record(const char* operation) {
    {
      std::lock_guard lock(m_mutex);
      m_calls.emplace_back(operation);
    }
    if (hook)
      hook(operation);
  }

  mutable std::mutex m_mutex;
  std::vector<std::string> m_calls;
};
