// The module's three graphics kernels: the base kernel makes the classic module's own devices and views, the OpenGL
// and self-draw kernels those of their class creators. Every window device a kernel makes is sized to its window,
// gets the host's background colour and a 256-entry palette for it whose entry 0 is that colour. The module embeds
// the kernels by value; they live as long as it does.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gs/KvGsGraphicsKernel.h"

class KvGsBaseDevice;
class KvGsClassCreator;
class KvGsBaseModule;

class KvixGsGraphicsKernel : public KvGsGraphicsKernel {
 public:
  // The model kinds a kernel makes; other kinds give null.
  enum ModelKind : int { kStandardModel = 0, kModelWithoutViewCaches = 2 };
  // The device kinds of createDevice.
  enum DeviceKind : uint32_t { kWindowDevice = 0, kOffScreenDevice = 1, kNoDevice = 2 };
  static constexpr int kPaletteSize = 256;

  explicit KvixGsGraphicsKernel(KvGsBaseModule* module) : m_module(module) {}

  const KvGsKernelDescriptor& descriptor() const override { return m_descriptor; }
  KvGsBaseModule* module() const { return m_module; }

  // With the callback the model opens database objects through the drawing database.
  KvGsModel* createModel(int kind = kStandardModel) override { return createModel(kind, true); }
  KvGsModel* createModel(int kind, bool withCallback);
  KvGsView* createView(const KvGsClientViewInfo* info = nullptr, bool enableLayerVisibilityPerView = false) override {
    return createView(info, enableLayerVisibilityPerView, false);
  }
  KvGsView* createView(const KvGsClientViewInfo* info, bool enableLayerVisibilityPerView, bool preview);
  KvGsDevice* createDevice(void* windowHandle = nullptr, uint32_t kind = kWindowDevice) override;
  KvGsDevice* createOffScreenDevice() override;
  KvSmartPtr<KvGiContext> createDefaultContext() override;
  // A reference-counted object (every view, device and model a kernel makes) loses the caller's reference, so that
  // what others still hold stays alive; a plain object is deleted. Null is ignored.
  void destroyObject(KvRxObject* object) override {
    if (kvrxNumRefs(object) > 0)
      kvrxRelease(object);
    else
      delete object;
  }

  void addReactor(KvGsReactor* reactor) override;
  void removeReactor(KvGsReactor* reactor) override;

 protected:
  // The raw objects of this kernel's family; null when the family makes none.
  virtual KvGsView* makeView(bool preview);
  virtual KvGsDevice* makeDevice();
  virtual KvGsDevice* makeBitmapDevice();
  // Steps every new device of the family takes: the self-draw family's devices count a reference on this module,
  // and blocks are not supported.
  virtual void adoptDevice(KvGsBaseDevice* device, bool bitmap);
  KvGsClassCreator* creator() const { return m_creator; }
  void setCreator(KvGsClassCreator* creator) { m_creator = creator; }

 private:
  void applyBackgroundAndPalette(KvGsDevice* device) const;

  KvGsKernelDescriptor m_descriptor;
  KvGsBaseModule* m_module;
  KvGsClassCreator* m_creator = nullptr;
};

class KvixGsGraphicsKernelOpenGL : public KvixGsGraphicsKernel {
 public:
  explicit KvixGsGraphicsKernelOpenGL(KvGsBaseModule* module);

 protected:
  KvGsView* makeView(bool preview) override;
  KvGsDevice* makeDevice() override;
  KvGsDevice* makeBitmapDevice() override;
  void adoptDevice(KvGsBaseDevice* device, bool bitmap) override;
};

class KvixGsGraphicsKernelSelfDraw : public KvixGsGraphicsKernel {
 public:
  explicit KvixGsGraphicsKernelSelfDraw(KvGsBaseModule* module);

 protected:
  KvGsView* makeView(bool preview) override;
  KvGsDevice* makeDevice() override;
  KvGsDevice* makeBitmapDevice() override;
  void adoptDevice(KvGsBaseDevice* device, bool bitmap) override;
};

// The classic module object's three kernels, for the services that sit below the module objects; module/entry
// defines this.
struct KvixGsClassicKernels {
  KvixGsGraphicsKernel& base;
  KvixGsGraphicsKernelOpenGL& openGL;
  KvixGsGraphicsKernelSelfDraw& selfDraw;
};
KvixGsClassicKernels kvgsClassicKernels();

// The class creators of the two device families; null where a family has none on this platform.
KvGsClassCreator* kvgsOpenGLCreator();
KvGsClassCreator* kvgsSelfDrawCreator();

// Opens a database object for the model, erased ones included; null when it does not open.
KvSmartPtr<KvGiDrawable> openDrawableForModel(KvGiObjectId id);
