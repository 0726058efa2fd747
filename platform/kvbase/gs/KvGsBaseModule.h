// The graphics-system module: a runtime extension module that makes devices and views. KvGsBaseModule keeps the
// reactors told of every view it makes and runs the creation hooks that a concrete module fills in; a device or view
// that it makes knows its module through a counted reference, so the module outlives them.
#pragma once

#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxModule.h"

class KvGsBaseDevice;
class KvGsBaseModule;
class KvGsBaseVectorizeView;
class KvGsDevice;
class KvGsView;

// Told of the views and devices a module makes and of the module's unloading.
class KvGsReactor {
 public:
  virtual ~KvGsReactor() = default;
  virtual void viewWasCreated(KvGsView* view) {}
  virtual void viewToBeDestroyed(KvGsView* view) {}
  virtual void gsToBeUnloaded(KvGsBaseModule* module) {}
};

class KvGsModule : public KvRxModule {
 public:
  KVRX_DECLARE_MEMBERS(KvGsModule);

  // A new window device and a new off-screen device, owned by the caller; null when the module makes none.
  virtual KvGsDevice* createDevice() = 0;
  virtual KvGsDevice* createBitmapDevice() = 0;
  virtual void addReactor(KvGsReactor* reactor) = 0;
  virtual void removeReactor(KvGsReactor* reactor) = 0;
};

class KvGsBaseModule : public KvGsModule {
 public:
  KVRX_DECLARE_MEMBERS(KvGsBaseModule);
  ~KvGsBaseModule() override;

  // Registers the framework's runtime classes; a concrete module calls this first from its own initApp. uninitApp
  // tells the reactors that the module goes away.
  void initApp() override;
  void uninitApp() override;

  KvGsDevice* createDevice() override;
  KvGsDevice* createBitmapDevice() override;
  void addReactor(KvGsReactor* reactor) override;
  void removeReactor(KvGsReactor* reactor) override;

  // Views for window devices, for bitmap devices and for previews, each told to the reactors.
  KvGsView* createView();
  KvGsView* createBitmapView();
  KvGsView* createPreviewView();

  // Called by every vectorize view when it is destroyed.
  void onViewDestroyed(KvGsView* view);

 protected:
  // The creation hooks: the concrete module's device and view classes. Each answers a new object or null.
  virtual KvGsBaseDevice* createInnerDevice() = 0;
  virtual KvGsBaseVectorizeView* createInnerVisualView() = 0;
  virtual KvGsBaseDevice* createInnerBitmapDevice() = 0;
  virtual KvGsBaseVectorizeView* createInnerPreviewView() { return createInnerVisualView(); }
  virtual KvGsBaseVectorizeView* createInnerView() = 0;

 private:
  KvGsView* adoptView(KvGsBaseVectorizeView* view);
  KvGsDevice* adoptDevice(KvGsBaseDevice* device);

  std::vector<KvGsReactor*> m_reactors;
};
