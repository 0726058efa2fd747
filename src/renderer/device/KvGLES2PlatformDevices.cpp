/*
 * Publishes the settings of the GLES2 platform devices as named properties and creates the
 * devices. Constant tables pair each key with a getter and a setter; generateProperties turns the
 * rows into descriptors and puts them into the dictionary it is given, the base rows first and
 * then those of the window or bitmap device. Reading or writing a descriptor goes from the object
 * passed in through the resolver to the platform device, where the row's function runs. Some
 * getters compute their answer through the render factory instead of returning a stored value.
 */
#include "renderer/device/KvGLES2PlatformDevices.h"

#include <algorithm>

#include "kvbase/rx/KvRxVariant.h"
#include "renderer/device/KvCommonDeviceProps.h"
#include "renderer/device/KvTrVisRenderClient.h"

namespace {

using Base = KvGLES2PlatformBaseDevice;
using Window = KvPlatformGLES2Device;
using Bitmap = KvPlatformBitmapGLES2Device;

// A descriptor of a platform property. It is called with the renderer device's property-set part and reaches the
// platform device through its own reference to the property resolver; the getter also gets the device's render
// client, through which the renderer-side properties are answered.
template <class Device>
class PlatformPropDesc : public KvRxPropDesc {
 public:
  using Getter = KvVariant (*)(const Device& device);
  using Setter = void (*)(Device& device, const KvVariant& value);

  PlatformPropDesc(const wchar_t* key, KvTrVectorizerPropertyResolverPtr resolver, Getter getter, Setter setter)
      : m_name(key), m_resolver(std::move(resolver)), m_getter(getter), m_setter(setter) {}

  KvString name() const override { return m_name; }
  // Gives a null pointer when the resolver finds no platform device; set then drops the value
  // without a sign to the caller.
  KvRxObjectPtr get(const KvRxObject* object) const override {
    const Device* device = resolve(object);
    return device ? KvRxObjectPtr(makeRxVariant(m_getter(*device))) : KvRxObjectPtr();
  }
  void set(KvRxObject* object, const KvRxObject* value) const override {
    const KvVariant& variant = kvrxVariantOf(value);
    if (Device* device = const_cast<Device*>(resolve(object)))
      m_setter(*device, variant);
  }

 private:
  // Both casts are unchecked. The object must be the KvCommonDeviceProps part, and the resolver
  // must lead to a device of the type the row was written for, so window rows belong only in a
  // window device's dictionary.
  const Device* resolve(const KvRxObject* object) const {
    const auto* props = static_cast<const KvCommonDeviceProps*>(object);
    return static_cast<const Device*>(m_resolver->platformDevice(props));
  }

  KvString m_name;
  // A counted reference: a resolver that resolverOf created lives at least as long as the
  // descriptors using it.
  KvTrVectorizerPropertyResolverPtr m_resolver;
  Getter m_getter;
  Setter m_setter;
};

template <class Device>
struct PlatformProperty {
  const wchar_t* key;
  typename PlatformPropDesc<Device>::Getter getter;
  typename PlatformPropDesc<Device>::Setter setter;
};

// N is deduced from the table, so a new row is published without a count to maintain.
template <class Device, size_t N>
void addPlatformProperties(KvRxDictionary& dictionary, const KvTrVectorizerPropertyResolverPtr& resolver,
                           const PlatformProperty<Device> (&table)[N]) {
  for (const PlatformProperty<Device>& row : table) {
    KvRxPropDescPtr desc =
        KvRxObjectImpl<PlatformPropDesc<Device>>::createObject(row.key, resolver, row.getter, row.setter);
    dictionary.putAt(desc->name(), desc.get());
  }
}

// The resolver that the descriptors of a device keep: the one the module linked, or a fresh one for a platform
// device used on its own.
KvTrVectorizerPropertyResolverPtr resolverOf(const KvTrPlatformDeviceInterface& device) {
  if (KvTrVectorizerPropertyResolver* resolver = device.propertyResolver())
    return resolver;
  return kvTrCreatePropertyResolver();
}

// The bit is a template argument because the table stores plain function pointers, to which only
// lambdas without captures convert. With the default word 0xAA, the 0x80 option reads true and the
// 0x4 option reads false.
template <Base::Option Bit>
constexpr PlatformProperty<Base> optionBit(const wchar_t* key) {
  return {key, [](const Base& d) { return KvVariant(d.hasOption(Bit)); },
          [](Base& d, const KvVariant& v) { d.setOption(Bit, v.getBool()); }};
}

// The rendition of the device whose render client asks, from its "Rendition" property.
KvTrVisRendition* clientRendition(const KvTrVisRenderClient* client) {
  // The rendition travels as an address in an integer variant, so the type is checked before the
  // value becomes a pointer again. No reference is taken here.
  if (!client)
    return nullptr;
  const KvRxObjectPtr value = client->getProperty(L"Rendition");
  const auto* variant = kvrxCast<KvRxVariant>(value.get());
  if (!variant || !variant->isInteger())
    return nullptr;
  return reinterpret_cast<KvTrVisRendition*>(variant->getIntPtr());
}

// Setter of the read-only rows. PlatformPropDesc::set calls its setter without a null test, so
// these rows need a function that does nothing.
void ignoreValue(Base&, const KvVariant&) {}

// "GPUSelectionEnable" and "GPUSelectionLevel" share one number, so the order of writes matters:
// with level 3 stored, writing true to the first lowers it to 1, and writing false makes it 0.
const PlatformProperty<Base> kBaseProperties[] = {
    optionBit<Base::kCombinedShadersStrategy>(L"CombinedShadersStrategy"),
    {L"LineweightOptimization", [](const Base& d) { return KvVariant(d.lineweightOptimization()); },
     [](Base& d, const KvVariant& v) { d.setLineweightOptimization(v.getUInt32()); }},
    {L"LineweightCacheLimit", [](const Base& d) { return KvVariant(d.lineweightCacheLimit()); },
     [](Base& d, const KvVariant& v) { d.setLineweightCacheLimit(v.getUInt32()); }},
    optionBit<Base::kUseColorModifiersShader>(L"UseColorModifiersShader"),
    {L"BlendingMode", [](const Base& d) { return KvVariant(d.blendingMode()); },
     [](Base& d, const KvVariant& v) { d.setBlendingMode(v.getUInt32()); }},
    {L"DepthBufferMergeMode", [](const Base& d) { return KvVariant(d.depthBufferMergeMode()); },
     [](Base& d, const KvVariant& v) { d.setDepthBufferMergeMode(v.getUInt32()); }},
    {L"GPUSelectionEnable", [](const Base& d) { return KvVariant(d.gpuSelectionLevel() > 0); },
     [](Base& d, const KvVariant& v) { d.setGpuSelectionLevel(v.getBool() ? 1 : 0); }},
    {L"GPUSelectionLevel", [](const Base& d) { return KvVariant(d.gpuSelectionLevel()); },
     [](Base& d, const KvVariant& v) { d.setGpuSelectionLevel(v.getUInt32()); }},
    optionBit<Base::kGpuPickingEnable>(L"GPUPickingEnable"),
    {L"RenderSettings",
     [](const Base& d) {
       KvTrRenderFactory* factory = d.renderFactory();
       const int64_t settings =
           factory ? factory->renditionSettings(clientRendition(d.renderClient()), KvTrRenderFactory::kRenderSettings)
                   : 0;
       return KvVariant(settings);
     },
     ignoreValue},
    {L"CheckRendererVersion",
     [](const Base& d) {
       // Reading does not return the number written: the setter stores a setting, and the getter
       // returns the factory's check made with that setting, or kNoRenderer without a factory.
       KvTrRenderFactory* factory = d.renderFactory();
       const uint32_t check = factory ? factory->checkRenderer(d.renderClient(), d.rendererVersionSetting())
                                      : uint32_t(KvTrRenderFactory::kNoRenderer);
       return KvVariant(check);
     },
     [](Base& d, const KvVariant& v) { d.setRendererVersionSetting(v.getUInt32()); }},
    {L"RendererDriverInfo",
     [](const Base& d) {
       KvTrRenderFactory* factory = d.renderFactory();
       return KvVariant(factory ? factory->rendererDescription(d.renderClient()) : KvAnsiString());
     },
     ignoreValue},
};

// The handles are widened to 64 bits for the variant and narrowed to pointer size again by
// getIntPtr.
const PlatformProperty<Window> kWindowProperties[] = {
    {L"CreateContext", [](const Window& d) { return KvVariant(d.createContext()); },
     [](Window& d, const KvVariant& v) { d.setCreateContext(v.getBool()); }},
    {L"WindowHDC", [](const Window& d) { return KvVariant(static_cast<int64_t>(d.windowDC())); },
     [](Window& d, const KvVariant& v) { d.setWindowDC(v.getIntPtr()); }},
    {L"WindowHWND", [](const Window& d) { return KvVariant(static_cast<int64_t>(d.window())); },
     [](Window& d, const KvVariant& v) { d.setWindow(v.getIntPtr()); }},
    {L"WGLContext", [](const Window& d) { return KvVariant(static_cast<int64_t>(d.glContext())); },
     [](Window& d, const KvVariant& v) { d.setGlContext(v.getIntPtr()); }},
};

const PlatformProperty<Bitmap> kBitmapProperties[] = {
    {L"ExternalFBO", [](const Bitmap& d) { return KvVariant(d.externalFbo()); },
     [](Bitmap& d, const KvVariant& v) { d.setExternalFbo(v.getUInt32()); }},
    {L"ForceOffscreenSceneGraph", [](const Bitmap& d) { return KvVariant(d.forceOffscreenSceneGraph()); },
     [](Bitmap& d, const KvVariant& v) { d.setForceOffscreenSceneGraph(v.getBool()); }},
};

// The holder is a static of the calling method, so all devices of one class share a dictionary,
// while window and bitmap devices have separate ones. It is created empty on first use and stays
// owned by the holder.
KvRxDictionary* classDictionary(KvRxDictionaryPtr& holder) {
  if (!holder)
    holder = kvrxCreateRxDictionary(false);
  return holder.get();
}

}  // namespace

// The qualified name calls the inherited version directly; an unqualified call would recurse into
// this override.
KvTrVisRenditionPtr KvGLES2PlatformBaseDevice::createRendition(KvTrVisRenderClient* client) {
  return KvTrPlatformDeviceInterface::createRendition(client);
}

// Descriptors keep the resolver found at this moment, so one linked to the device later does not
// reach them.
void KvGLES2PlatformBaseDevice::generateProperties(KvRxDictionary& dictionary) const {
  addPlatformProperties(dictionary, resolverOf(*this), kBaseProperties);
}

// The default word 0xAA masked with 0x78 gives 0x28, which shifted down by 3 reads as 5.
uint32_t KvGLES2PlatformBaseDevice::lineweightOptimization() const {
  return (m_options & kLineweightOptimizationMask) >> kLineweightOptimizationShift;
}

// The mask is applied after the shift so that a large value cannot spill into the neighbouring
// 0x80 option: 18 becomes 0x90, is cut to 0x10 and reads back as 2.
void KvGLES2PlatformBaseDevice::setLineweightOptimization(uint32_t value) {
  m_options = (m_options & ~uint32_t(kLineweightOptimizationMask)) |
              ((value << kLineweightOptimizationShift) & kLineweightOptimizationMask);
}

// The higher bit wins, so a mode set as 3 stores both bits but reads back as 2.
uint32_t KvGLES2PlatformBaseDevice::depthBufferMergeMode() const {
  if (hasOption(kDepthMergeBit1))
    return 2;
  return hasOption(kDepthMergeBit0) ? 1 : 0;
}

// Both bits are written each time, so going from 2 to 1 also clears bit 9. Higher bits of the mode
// are ignored: 4 acts as 0.
void KvGLES2PlatformBaseDevice::setDepthBufferMergeMode(uint32_t mode) {
  setOption(kDepthMergeBit0, (mode & 1) != 0);
  setOption(kDepthMergeBit1, (mode & 2) != 0);
}

// Larger levels are lowered silently, for example 7 to 3.
void KvGLES2PlatformBaseDevice::setGpuSelectionLevel(uint32_t level) {
  m_gpuSelectionLevel = std::min(level, kMaxGpuSelectionLevel);
}

// The default options leave bit 0x800 off, so it is set here, turning 0xAA into 0x8AA. The bitmap
// device uses the same bit for its own option and starts with it off.
_KvPlatformGLES2Device::_KvPlatformGLES2Device(KvTrRenderFactory* factory) : KvGLES2PlatformBaseDevice(factory) {
  setCreateContext(true);
}

KvTrPlatformDevicePtr KvPlatformGLES2Device::create(KvTrRenderFactory* factory) {
  return KvRxObjectImpl<KvPlatformGLES2Device>::createObject(factory);
}

KvRxDictionary* KvPlatformGLES2Device::propertyDictionary() const {
  static KvRxDictionaryPtr dictionary;
  return classDictionary(dictionary);
}

void KvPlatformGLES2Device::generateProperties(KvRxDictionary& dictionary) const {
  KvGLES2PlatformBaseDevice::generateProperties(dictionary);
  addPlatformProperties(dictionary, resolverOf(*this), kWindowProperties);
}

KvTrPlatformDevicePtr KvPlatformBitmapGLES2Device::create(KvTrRenderFactory* factory) {
  return KvRxObjectImpl<KvPlatformBitmapGLES2Device>::createObject(factory);
}

KvRxDictionary* KvPlatformBitmapGLES2Device::propertyDictionary() const {
  static KvRxDictionaryPtr dictionary;
  return classDictionary(dictionary);
}

void KvPlatformBitmapGLES2Device::generateProperties(KvRxDictionary& dictionary) const {
  KvGLES2PlatformBaseDevice::generateProperties(dictionary);
  addPlatformProperties(dictionary, resolverOf(*this), kBitmapProperties);
}

// The forced scene graph is tested first and overrides the client's property, even one that is
// false. A null client, or a value that is not an integer variant, ends at the bitmap defaults.
int32_t KvPlatformBitmapGLES2Device::defaultsKind(const KvTrVisRenderClient* client) const {
  if (forceOffscreenSceneGraph())
    return kWindowDefaults;
  if (client && client->hasProperty(L"ForcePartialUpdate")) {
    const KvRxObjectPtr value = client->getProperty(L"ForcePartialUpdate");
    const auto* variant = kvrxCast<KvRxVariant>(value.get());
    if (variant && variant->isInteger())
      return variant->getBool() ? kWindowDefaults : kBitmapDefaults;
  }
  return kBitmapDefaults;
}
