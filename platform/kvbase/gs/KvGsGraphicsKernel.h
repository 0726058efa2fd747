// A graphics kernel: the factory through which a host makes devices, views, models and contexts without knowing the
// module behind them. Kernels are not runtime objects; the module that embeds them owns them, and the host counts its
// uses with addRef and delRef.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGiContext;
class KvGsDevice;
class KvGsModel;
class KvGsModelReactor;
class KvGsReactor;
class KvGsView;
struct KvGsClientViewInfo;

// The features a kernel is asked for by name ("Display", "Plot", "Software", ...).
class KvGsKernelDescriptor {
 public:
  KvGsKernelDescriptor() = default;
  explicit KvGsKernelDescriptor(std::wstring features) : m_features(std::move(features)) {}
  const std::wstring& features() const { return m_features; }
  // Whether every feature named in `other` (separated by '|') is named here too.
  bool supports(const KvGsKernelDescriptor& other) const;

 private:
  std::wstring m_features;
};

class KvGsGraphicsKernel {
 public:
  virtual ~KvGsGraphicsKernel() = default;

  // Use counting by the host; the module defines these for the kernels it hands out.
  void addRef();
  bool delRef();

  virtual const KvGsKernelDescriptor& descriptor() const = 0;

  // kind 0 a standard model, 2 a model without per-view caches; other kinds give null. The caller owns the model.
  virtual KvGsModel* createModel(int kind = 0) = 0;
  virtual KvGsView* createView(const KvGsClientViewInfo* info = nullptr, bool enableLayerVisibilityPerView = false) = 0;
  // A window device on the given window (null: none yet); kind 1 an off-screen device.
  virtual KvGsDevice* createDevice(void* windowHandle = nullptr, uint32_t kind = 0) = 0;
  virtual KvGsDevice* createOffScreenDevice() = 0;
  virtual KvSmartPtr<KvGiContext> createDefaultContext() = 0;
  virtual void destroyObject(KvRxObject* object) { delete object; }

  virtual void addReactor(KvGsReactor* reactor) = 0;
  virtual void removeReactor(KvGsReactor* reactor) = 0;
  virtual void addModelReactor(KvGsModel* model, KvGsModelReactor* reactor);
  virtual void removeModelReactor(KvGsModel* model, KvGsModelReactor* reactor);
};
