// The GLES2 platform devices: KvPlatformGLES2Device for a host window (window DC, window handle, GL context) and
// KvPlatformBitmapGLES2Device for off-screen bitmaps (external framebuffer, forced off-screen scene graph). Both
// keep the GL-side settings in one option word and a few numbers (KvGLES2PlatformBaseDevice); their descriptors read
// and write them through the property resolver from the renderer device whose dictionary holds them.
#pragma once

#include "renderer/device/KvTrPlatformDeviceInterface.h"

class KvGLES2PlatformBaseDevice : public KvTrPlatformDeviceInterface {
 public:
  // Bits of the option word.
  enum Option : uint32_t {
    kCombinedShadersStrategy = 0x4,
    // A four-bit number in bits 3 to 6.
    kLineweightOptimizationMask = 0x78,
    kUseColorModifiersShader = 0x80,
    kDepthMergeBit0 = 0x100,
    kDepthMergeBit1 = 0x200,
    kGpuPickingEnable = 0x400,
    // "CreateContext" on the window device, "ForceOffscreenSceneGraph" on the bitmap device.
    kDeviceOption = 0x800,
  };
  static constexpr int kLineweightOptimizationShift = 3;
  static constexpr uint32_t kDefaultOptions = 0xAA;
  static constexpr uint32_t kDefaultLineweightCacheLimit = 16;
  static constexpr uint32_t kDefaultBlendingMode = 3;
  static constexpr uint32_t kMaxGpuSelectionLevel = 3;

  KvTrVisRenditionPtr createRendition(KvTrVisRenderClient* client) override;
  void generateProperties(KvRxDictionary& dictionary) const override;

  uint32_t options() const { return m_options; }
  bool hasOption(Option option) const { return (m_options & option) != 0; }
  void setOption(Option option, bool on) { m_options = on ? (m_options | option) : (m_options & ~uint32_t(option)); }
  uint32_t lineweightOptimization() const;
  // Keeps the value's low four bits.
  void setLineweightOptimization(uint32_t value);
  // 2 when bit 9 is set, else 1 when bit 8 is set, else 0.
  uint32_t depthBufferMergeMode() const;
  void setDepthBufferMergeMode(uint32_t mode);
  uint32_t lineweightCacheLimit() const { return m_lineweightCacheLimit; }
  void setLineweightCacheLimit(uint32_t limit) { m_lineweightCacheLimit = limit; }
  uint32_t blendingMode() const { return m_blendingMode; }
  void setBlendingMode(uint32_t mode) { m_blendingMode = mode; }
  uint32_t gpuSelectionLevel() const { return m_gpuSelectionLevel; }
  // At most kMaxGpuSelectionLevel.
  void setGpuSelectionLevel(uint32_t level);
  uint32_t rendererVersionSetting() const { return m_rendererVersion; }
  void setRendererVersionSetting(uint32_t setting) { m_rendererVersion = setting; }

 protected:
  explicit KvGLES2PlatformBaseDevice(KvTrRenderFactory* factory) : KvTrPlatformDeviceInterface(factory) {}

  uint32_t m_rendererVersion = 0;
  uint32_t m_options = kDefaultOptions;
  uint32_t m_lineweightCacheLimit = kDefaultLineweightCacheLimit;
  uint32_t m_blendingMode = kDefaultBlendingMode;
  uint32_t m_gpuSelectionLevel = 0;
};

// The window device's own part: "CreateContext" (option bit 11), on at start.
class _KvPlatformGLES2Device : public KvGLES2PlatformBaseDevice {
 public:
  bool createContext() const { return hasOption(kDeviceOption); }
  void setCreateContext(bool on) { setOption(kDeviceOption, on); }

 protected:
  explicit _KvPlatformGLES2Device(KvTrRenderFactory* factory);
};

class KvPlatformGLES2Device : public _KvPlatformGLES2Device {
 public:
  // A new window device (reference count 1) that asks the factory for its renditions.
  static KvTrPlatformDevicePtr create(KvTrRenderFactory* factory);

  KvRxDictionary* propertyDictionary() const override;
  void generateProperties(KvRxDictionary& dictionary) const override;
  int32_t defaultsKind(const KvTrVisRenderClient* client) const override { return kWindowDefaults; }

  // Pointer-sized values of "WindowHDC", "WindowHWND" and "WGLContext"; the platform device never touches them.
  intptr_t windowDC() const { return m_windowDC; }
  void setWindowDC(intptr_t dc) { m_windowDC = dc; }
  intptr_t window() const { return m_window; }
  void setWindow(intptr_t window) { m_window = window; }
  intptr_t glContext() const { return m_glContext; }
  void setGlContext(intptr_t context) { m_glContext = context; }

 protected:
  explicit KvPlatformGLES2Device(KvTrRenderFactory* factory) : _KvPlatformGLES2Device(factory) {}

 private:
  intptr_t m_windowDC = 0;
  intptr_t m_window = 0;
  intptr_t m_glContext = 0;
};

class KvPlatformBitmapGLES2Device : public KvGLES2PlatformBaseDevice {
 public:
  static KvTrPlatformDevicePtr create(KvTrRenderFactory* factory);

  KvRxDictionary* propertyDictionary() const override;
  void generateProperties(KvRxDictionary& dictionary) const override;
  // Window defaults when the off-screen scene graph is forced or the device's "ForcePartialUpdate" is true; bitmap
  // defaults when it is false or missing.
  int32_t defaultsKind(const KvTrVisRenderClient* client) const override;

  bool forceOffscreenSceneGraph() const { return hasOption(kDeviceOption); }
  void setForceOffscreenSceneGraph(bool on) { setOption(kDeviceOption, on); }
  uint32_t externalFbo() const { return m_externalFbo; }
  void setExternalFbo(uint32_t fbo) { m_externalFbo = fbo; }

 protected:
  explicit KvPlatformBitmapGLES2Device(KvTrRenderFactory* factory) : KvGLES2PlatformBaseDevice(factory) {}

 private:
  uint32_t m_externalFbo = 0;
};
