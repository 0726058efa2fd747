// The shader-renderer module: the second module object, which serves the host windows and bitmaps that use the shader
// renderer. It registers the renderer's runtime classes, owns the render factory through which every renderer rendition
// is made, makes the GLES2 platform devices with the renderer devices linked to them and the renderer views, hands out
// the vectorizer property resolver, and lets the renderer rasterise plot-style linetypes and fill styles.
#pragma once

#include "module/entry/KvGsModuleEx.h"
#include "renderer/device/KvTrPlatformClientInterface.h"
#include "renderer/device/KvTrPlatformDeviceInterface.h"

class KvBaseTrVecDevice;

// The module base of the shader renderer: a classic module whose device and view hooks make renderer objects.
class KvTrVecBaseModule : public KvGsModuleEx {
 public:
  using KvGsModuleEx::KvGsModuleEx;

  // The window and bitmap devices: a platform device of the kind handed to createTrDevice.
  virtual KvBaseTrVecDevice* createPlatformDevice() = 0;
  virtual KvBaseTrVecDevice* createPlatformBitmapDevice() = 0;
  // Makes the renderer device for the platform device (consumed) and links the two: kind 2 makes a bitmap device, any
  // other a window device.
  virtual KvBaseTrVecDevice* createTrDevice(KvTrPlatformDevicePtr platform, int32_t kind) = 0;
  virtual KvGsBaseVectorizeView* createTrView() = 0;

 protected:
  KvGsBaseDevice* createInnerDevice() override;
  KvGsBaseDevice* createInnerBitmapDevice() override;
  KvGsBaseVectorizeView* createInnerVisualView() override { return createTrView(); }
  KvGsBaseVectorizeView* createInnerPreviewView() override { return createTrView(); }
  KvGsBaseVectorizeView* createInnerView() override { return createTrView(); }
};

class GLES2Module : public KvTrVecBaseModule, public KvTrPlatformClientInterface {
 public:
  // The render factory's creation falls between the material texture data and the model.
  static constexpr size_t kClassesBeforeFactory = 3;

  using KvTrVecBaseModule::KvTrVecBaseModule;
  ~GLES2Module() override;

  // Registers only the shader renderer's classes and makes the render factory; the entry point starts the classic
  // module itself.
  void initApp() override;
  void uninitApp() override;

  KvBaseTrVecDevice* createPlatformDevice() override;
  KvBaseTrVecDevice* createPlatformBitmapDevice() override;
  KvBaseTrVecDevice* createTrDevice(KvTrPlatformDevicePtr platform, int32_t kind) override;
  KvGsBaseVectorizeView* createTrView() override;

  // Made on first request and handed out with a reference added.
  KvTrVectorizerPropertyResolverPtr propertyResolver();
  void releasePropertyResolver();
  // From initApp to uninitApp; null outside.
  KvTrRenderFactory* renderFactory() const { return m_renderFactory.get(); }

  // The plot-style linetype as one byte a pixel (0xFF drawn, 0 left out), each unit of the pattern two pixels wide;
  // empty for a solid linetype. Always true.
  bool rasterizeLinetype(uint32_t linetype, std::vector<uint8_t>& pattern, uint8_t flag) override;
  // The fill style's 8 x 8 pattern tiled over first x second pixels (8 for 0), one byte a pixel, row by row from the
  // top. Always true.
  bool rasterizeFillstyle(uint32_t fillstyle, std::vector<uint8_t>& pattern, uint32_t first, uint32_t second,
                          uint8_t flag) override;

 private:
  KvTrVectorizerPropertyResolverPtr m_propertyResolver;
  KvTrRenderFactoryPtr m_renderFactory;
};
