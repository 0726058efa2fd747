// The shader-renderer module: the second module object, which serves the host windows and bitmaps that use the
// shader renderer. It registers the renderer's runtime classes, owns the render factory through which every
// renderer rendition is made, makes the GLES2 platform devices with the renderer devices linked to them and the
// renderer views, hands out the vectorizer property resolver, and lets the renderer rasterise plot-style linetypes
// and fill styles.
#pragma once

#include "module/entry/KvGsModuleEx.h"
#include "renderer/device/KvTrPlatformClientInterface.h"
#include "renderer/device/KvTrPlatformDeviceInterface.h"

class GLES2Module : public KvGsModuleEx, public KvTrPlatformClientInterface {
 public:
  // The render factory's creation falls between the material texture data and the model.
  static constexpr size_t kClassesBeforeFactory = 3;

  using KvGsModuleEx::KvGsModuleEx;
  ~GLES2Module() override;

  // Registers only the shader renderer's classes and makes the render factory; the entry point starts the classic
  // module itself.
  void initApp() override;
  void uninitApp() override;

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
