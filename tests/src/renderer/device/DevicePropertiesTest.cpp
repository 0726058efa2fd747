// The renderer device's settings by name: the common and renderer properties with their defaults and folding, the
// "Rendition" property, the GL platform devices' properties, clamps and start values, the defaults that a platform
// device writes, and the dictionaries that devices of one platform class share.
#include <gmock/gmock.h>

#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gs/KvGsDbRootLinkage.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"
#include "renderer/device/KvGLES2PlatformDevices.h"
#include "renderer/device/KvTrVecBaseProps.h"
#include "renderer/device/KvTrVisRenderClient.h"
#include "support/renderer/RecordingRendition.h"

namespace {

// The property part of a renderer device, with the device's rendition setter and its render client, which answers
// the device's own properties.
class PropsDevice : public KvTrVecBaseProps, public KvTrVisRenderClient {
 public:
  // Counts the calls of setRendition that brought a rendition; a null one is not counted.
  int overlayDecisions = 0;
  bool supportOverlays = false;

  // The default rendition is put straight into the member, past setRendition, so the count of
  // overlay decisions starts at 0.
  PropsDevice() : m_rendition(KvTrVisRenditionDef::create()) {}

  KvTrVisRendition* rendition() const override { return m_rendition.get(); }
  // Overlays need both the rendition's capability and the UseOverlays setting, and the decision is
  // made only here. UseOverlays must therefore be put before the rendition to count; changing it
  // later leaves supportOverlays as it was until a rendition is set again.
  void setRendition(KvTrVisRendition* rendition) override {
    m_rendition = rendition;
    if (!m_rendition)
      return;
    ++overlayDecisions;
    supportOverlays =
        (m_rendition->capabilities(kKvTrVisOverlays) & kKvTrVisOverlays) != 0 && KvTrVecBaseProps::useOverlays();
  }

  // The render client's property calls end in the device's own dictionary, so a platform device
  // that asks its client sees the same values as the tests do.
  bool hasProperty(const wchar_t* name) const override { return has(KvString(name)); }
  KvRxObjectPtr getProperty(const wchar_t* name) const override { return getAt(KvString(name)); }
  void setProperty(const wchar_t* name, const KvRxObjectPtr& value) override { putAt(KvString(name), value.get()); }
  long outputWidth() const override { return 10; }
  long outputHeight() const override { return 10; }
  // The signature promises not to return, so the error has to leave as an exception; the text is
  // dropped.
  [[noreturn]] void reportError(const KvAnsiString& text) override { throw KvError(Kvix::eInvalidContext); }
  void reportWarning(const KvAnsiString&) override {}

  // Links a platform device as the module does.
  void link(const KvTrPlatformDevicePtr& platform) {
    setPlatformDevice(platform.get());
    platform->setRenderClient(this);
    platform->setPropertyResolver(kvTrCreatePropertyResolver().get());
  }

  // A missing property reads as an empty variant, so a wrong name shows up as a wrong value and
  // not as a crash.
  KvVariant value(const wchar_t* name) const {
    const KvRxObjectPtr object = getAt(KvString(name));
    return object ? kvrxVariantOf(object.get()) : KvVariant();
  }
  void put(const wchar_t* name, const KvVariant& v) { putAt(KvString(name), makeRxVariant(v).get()); }

 private:
  KvTrVisRenditionPtr m_rendition;
};

// Walks the dictionary by position, so the comparisons below check the order of the properties as
// well as their names.
std::vector<std::wstring> keys(const KvRxDictionary& dictionary) {
  std::vector<std::wstring> names;
  for (uint32_t id = 0; id < dictionary.numEntries(); ++id)
    names.emplace_back(dictionary.keyAt(id).c_str());
  return names;
}

// The renderer's own properties in dictionary order. They come first whether or not a platform
// device is linked, so a property added here moves all those of the platform.
const std::vector<std::wstring> kRendererKeys = {L"DoubleBufferEnabled",
                                                 L"DrawSelection",
                                                 L"DrawDragging",
                                                 L"BlocksCache",
                                                 L"DynamicSubEntHlt",
                                                 L"EnableMultithread",
                                                 L"ForcePartialUpdate",
                                                 L"MaxRegenThreads",
                                                 L"Deviation",
                                                 L"ClearScreen",
                                                 L"DiscardBackFaces",
                                                 L"ShareableDevice",
                                                 L"UseVisualStyles",
                                                 L"UseOverlays",
                                                 L"UseLutPalette",
                                                 L"LinesRepMode",
                                                 L"UseExtendedMaterials",
                                                 L"SingleOverlayMutation",
                                                 L"LightSourcesLimit",
                                                 L"Rendition"};

// The twelve properties that both platform devices share. The window device adds four of its own
// for 16, the bitmap device two for 14.
const std::vector<std::wstring> kPlatformKeys = {
    L"CombinedShadersStrategy", L"LineweightOptimization", L"LineweightCacheLimit",
    L"UseColorModifiersShader", L"BlendingMode",           L"DepthBufferMergeMode",
    L"GPUSelectionEnable",      L"GPUSelectionLevel",      L"GPUPickingEnable",
    L"RenderSettings",          L"CheckRendererVersion",   L"RendererDriverInfo"};

// The first list is taken by value and extended, so the shared constants stay unchanged and calls
// can be nested.
std::vector<std::wstring> joined(std::vector<std::wstring> a, const std::vector<std::wstring>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(RendererDeviceProperties, WithoutPlatformDeviceTheTwentyRendererPropertiesAndTheirDefaults) {
  KvStaticRxObject<PropsDevice> device;
  EXPECT_EQ(keys(device), kRendererKeys);
  // CreateContext belongs to a window platform device, and none is linked here.
  EXPECT_FALSE(device.has(KvString(L"CreateContext")));

  EXPECT_TRUE(device.value(L"DoubleBufferEnabled").getBool());
  EXPECT_FALSE(device.value(L"DrawSelection").getBool());
  EXPECT_TRUE(device.value(L"ClearScreen").getBool());
  EXPECT_FALSE(device.value(L"DiscardBackFaces").getBool());
  EXPECT_TRUE(device.value(L"ShareableDevice").getBool());
  EXPECT_TRUE(device.value(L"UseVisualStyles").getBool());
  EXPECT_FALSE(device.value(L"UseOverlays").getBool());
  EXPECT_TRUE(device.value(L"SingleOverlayMutation").getBool());
  EXPECT_FALSE(device.value(L"LinesRepMode").getBool());
  EXPECT_EQ(device.value(L"UseExtendedMaterials").getInt32(), 1);
  EXPECT_EQ(device.value(L"MaxRegenThreads").getUInt16(), 4);
  EXPECT_EQ(device.value(L"Deviation").getDouble(), -1.0);
  EXPECT_EQ(device.value(L"LightSourcesLimit").getInt32(), 8);
  EXPECT_EQ(device.value(L"UseLutPalette").getUInt32(), 3u);
  // The settings kept as bits, read as one word: 0x6D is binary 1101101, with bits 0, 2, 3, 5 and
  // 6 set. A changed default or a moved bit shows here even if each property still reads back what
  // was put.
  EXPECT_EQ(device.options(), 0x6Du);
}

TEST(RendererDeviceProperties, ValuesFoldIntoTheirBits) {
  KvStaticRxObject<PropsDevice> device;
  struct Case {
    int32_t put;
    int32_t readBack;
  };
  // The level is held to 0 to 2: 5 becomes 2 and -3 becomes 0, while the values within the range
  // pass unchanged. The getter and the property must agree on the result.
  for (const Case c : {Case{5, 2}, Case{1, 1}, Case{-3, 0}, Case{2, 2}, Case{0, 0}}) {
    device.put(L"UseExtendedMaterials", c.put);
    EXPECT_EQ(device.value(L"UseExtendedMaterials").getInt32(), c.readBack) << c.put;
    EXPECT_EQ(device.extendedMaterialsLevel(), c.readBack);
  }
  // Only the two lowest bits are kept: 0x103 is binary 1 0000 0011, so the upper bit falls away
  // and 3 remains, with both bit getters true.
  device.put(L"UseLutPalette", uint32_t(0x103));
  EXPECT_EQ(device.value(L"UseLutPalette").getUInt32(), 3u);
  EXPECT_TRUE(device.lutPaletteBit0());
  EXPECT_TRUE(device.lutPaletteBit1());

  device.put(L"LightSourcesLimit", int32_t(-20));
  EXPECT_EQ(device.lightSourcesLimit(), -20) << "stored unchecked";
  device.put(L"ClearScreen", false);
  device.put(L"LinesRepMode", true);
  // The mask looks at just the two bits written above. One was cleared and the other set, so the
  // second is all that remains.
  EXPECT_EQ(device.options() & (KvTrVecBaseProps::kClearScreen | KvTrVecBaseProps::kLinesRepMode),
            uint32_t(KvTrVecBaseProps::kLinesRepMode));
}

TEST(RendererDeviceProperties, BadInputChangesNothing) {
  KvStaticRxObject<PropsDevice> device;
  const uint32_t options = device.options();
  // An unknown name gives null and is not added, unlike in a plain dictionary, where putting a new
  // key creates an entry.
  EXPECT_EQ(device.putAt(KvString(L"NoSuchProperty"), makeBoolVariant(false).get()), nullptr);
  EXPECT_FALSE(device.has(KvString(L"NoSuchProperty")));

  // The descriptor is taken from the property map and called directly, so that its own type check
  // is what answers.
  const KvRxObjectPtr descriptor = device.propertyMap()->getAt(KvString(L"ClearScreen"));
  const auto* clear = kvrxCast<KvRxPropDesc>(descriptor.get());
  ASSERT_NE(clear, nullptr);
  // A rendition is a valid object but no variant, so it passes the compiler and must be turned
  // down when the value is converted. Null is turned down with the same exception.
  const KvTrVisRenditionPtr notAVariant = KvTrVisRenditionDef::create();
  EXPECT_THROW(clear->set(&device, notAVariant.get()), KvError_NotThatKindOfClass);
  EXPECT_THROW(clear->set(&device, nullptr), KvError_NotThatKindOfClass);
  // The throw has to come before the write; comparing the whole word shows that no other bit moved
  // either.
  EXPECT_EQ(device.options(), options);
}

TEST(RendererDeviceProperties, RenditionIsInstalledAndZeroGivesADefaultRendition) {
  KvStaticRxObject<PropsDevice> device;
  KvTrVisRenditionPtr recording = KvRxObjectImpl<RecordingRendition>::createObject();
  // The capability and UseOverlays are both set before the rendition is put, because installing it
  // is the moment when overlays are decided.
  static_cast<RecordingRendition*>(recording.get())->capabilityWord = kKvTrVisOverlays;
  device.put(L"UseOverlays", true);

  // The property carries the rendition as an address in a 64-bit integer, and intptr_t makes the
  // conversion fit either pointer size.
  device.put(L"Rendition", int64_t(reinterpret_cast<intptr_t>(recording.get())));
  EXPECT_EQ(device.rendition(), recording.get());
  EXPECT_EQ(device.value(L"Rendition").getIntPtr(), reinterpret_cast<intptr_t>(recording.get()));
  // One reference is the test's and one the device's. Reading the property back as a number adds
  // none.
  EXPECT_EQ(kvrxNumRefs(recording.get()), 2u);
  EXPECT_TRUE(device.supportOverlays);

  // Putting the same rendition again goes through setRendition once more, so a changed overlay
  // setting can take effect, and the device still holds just one reference.
  device.put(L"Rendition", int64_t(reinterpret_cast<intptr_t>(recording.get())));
  EXPECT_EQ(device.overlayDecisions, 2) << "the same rendition again decides once more";
  EXPECT_EQ(kvrxNumRefs(recording.get()), 2u);

  // Zero stands for no rendition of the caller's. The device drops its reference, which leaves the
  // test's, and takes a new default rendition, so rendition() can still be used without a null
  // check.
  device.put(L"Rendition", int64_t(0));
  EXPECT_EQ(kvrxNumRefs(recording.get()), 1u) << "the device let go of the rendition";
  ASSERT_NE(device.rendition(), nullptr) << "never left without a rendition";
  EXPECT_NE(dynamic_cast<KvTrVisRenditionDef*>(device.rendition()), nullptr);
  EXPECT_EQ(device.rendition()->capabilities(0xFF), 0u);
}

TEST(RendererDeviceProperties, MultithreadingWithoutContextIsOffWithOneThread) {
  KvStaticRxObject<PropsDevice> device;
  EXPECT_FALSE(device.isMultithreadEnabled(nullptr));
  // The MaxRegenThreads property starts at 4, yet the answer is 1 as long as multithreading is not
  // enabled and no context leads to the host's settings.
  EXPECT_EQ(device.maxRegenThreads(nullptr), 1);
  device.put(L"EnableMultithread", true);
  device.put(L"MaxRegenThreads", uint16_t(6));
  EXPECT_TRUE(device.isMultithreadEnabled(nullptr));
  // With both properties put, the device's own values answer and no context is needed.
  EXPECT_EQ(device.maxRegenThreads(nullptr), 6);
}

// Without "EnableMultithread" the host decides for the context's database, through the linkage it installed.
TEST(RendererDeviceProperties, TheHostDecidesMultithreadingForTheContextsDatabase) {
  KvStaticRxObject<PropsDevice> device;
  KvDbDatabasePtr database = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvStaticRxObject<KvGiContextForDbDatabase> context;
  context.setDatabase(database.get());
  // The settings object and the linkage are shared by the whole process, so their present values
  // are kept before the test changes them.
  CJnSettings& settings = *CJnSystem::instance()->settings();
  const uint32_t flags = settings.regenFlags();
  const int16_t threads = settings.regenThreadCount();
  KvGsDbRootLinkage* const linkage = KvGsDbRootLinkage::installed();
  ASSERT_NE(linkage, nullptr) << "the host installs its linkage when it loads";
  // Restores on every way out of the test. It stands after the check of the linkage because
  // nothing has been changed up to there.
  KvScopeExit restore([&] {
    KvGsDbRootLinkage::install(linkage);
    settings.setRegenFlags(flags);
    settings.setRegenThreadCount(threads);
  });
  // 3 differs from the property's own default of 4 and from the single thread of a device without
  // host settings, so the answer shows where the count came from.
  settings.setRegenThreadCount(3);
  settings.setRegenFlags(kCJnRegenMultithreaded);
  EXPECT_TRUE(device.isMultithreadEnabled(&context));
  EXPECT_EQ(device.maxRegenThreads(&context), 3);
  settings.setRegenFlags(0);
  EXPECT_FALSE(device.isMultithreadEnabled(&context));
  EXPECT_EQ(device.maxRegenThreads(&context), 3) << "the host's thread count stands on its own";

  context.setDatabase(nullptr);
  // The flag is switched on again, so the false that follows can only come from the missing
  // database and not from the settings.
  settings.setRegenFlags(kCJnRegenMultithreaded);
  EXPECT_FALSE(device.isMultithreadEnabled(&context)) << "no database, no host settings";
  EXPECT_EQ(device.maxRegenThreads(&context), 1);
  // The database returns before the linkage goes, which leaves the linkage as the one thing
  // missing.
  context.setDatabase(database.get());
  KvGsDbRootLinkage::install(nullptr);
  EXPECT_FALSE(device.isMultithreadEnabled(&context)) << "no linkage, no host settings";
  EXPECT_EQ(device.maxRegenThreads(&context), 1);
}

TEST(GLES2PlatformDevices, WindowDeviceAddsItsSixteenPropertiesWithTheirStartValues) {
  KvStaticRxObject<PropsDevice> device;
  const KvTrPlatformDevicePtr platform = KvPlatformGLES2Device::create(nullptr);
  device.link(platform);
  // The order is fixed: the renderer's twenty, the twelve shared by the platforms, then the window
  // device's four.
  EXPECT_EQ(keys(device), joined(joined(kRendererKeys, kPlatformKeys),
                                 {L"CreateContext", L"WindowHDC", L"WindowHWND", L"WGLContext"}));

  EXPECT_TRUE(device.value(L"CreateContext").getBool());
  EXPECT_FALSE(device.value(L"GPUPickingEnable").getBool()) << "until the defaults are written";
  // Linking alone writes no defaults. This setting and GPUPickingEnable stay off until
  // setupDefaults is called.
  EXPECT_FALSE(device.value(L"CombinedShadersStrategy").getBool());
  EXPECT_EQ(device.value(L"LineweightOptimization").getUInt32(), 5u);
  EXPECT_TRUE(device.value(L"UseColorModifiersShader").getBool());
  EXPECT_EQ(device.value(L"DepthBufferMergeMode").getUInt32(), 0u);
  EXPECT_EQ(device.value(L"LineweightCacheLimit").getUInt32(), 16u);
  EXPECT_EQ(device.value(L"BlendingMode").getUInt32(), 3u);
  EXPECT_EQ(device.value(L"GPUSelectionLevel").getUInt32(), 0u);
  // The window device's start word is the bitmap device's 0xAA with 0x800 added.
  EXPECT_EQ(static_cast<KvGLES2PlatformBaseDevice*>(platform.get())->options(), 0x8AAu);

  // An invented number will do for the handle, because the property only stores it; the getter and
  // the property must both give it back.
  device.put(L"WindowHWND", int64_t(0x1234));
  EXPECT_EQ(static_cast<KvPlatformGLES2Device*>(platform.get())->window(), 0x1234);
  EXPECT_EQ(device.value(L"WindowHWND").getIntPtr(), 0x1234);
}

TEST(GLES2PlatformDevices, ClampsAndFolding) {
  KvStaticRxObject<PropsDevice> device;
  device.link(KvPlatformGLES2Device::create(nullptr));
  // Enable and level are two views of one setting: any level above 0 reads as enabled.
  device.put(L"GPUSelectionLevel", uint32_t(7));
  EXPECT_EQ(device.value(L"GPUSelectionLevel").getUInt32(), 3u);
  EXPECT_TRUE(device.value(L"GPUSelectionEnable").getBool());
  device.put(L"GPUSelectionEnable", false);
  EXPECT_EQ(device.value(L"GPUSelectionLevel").getUInt32(), 0u);
  // Switching on from 0 gives level 1. The level of 3 from before is not remembered.
  device.put(L"GPUSelectionEnable", true);
  EXPECT_EQ(device.value(L"GPUSelectionLevel").getUInt32(), 1u);

  struct Case {
    uint32_t put;
    uint32_t readBack;
  };
  // Values above 2 end at 2. Masking two bits would have kept the 3, which is why 3 is among the
  // cases.
  for (const Case c : {Case{3, 2}, Case{1, 1}, Case{2, 2}, Case{0, 0}}) {
    device.put(L"DepthBufferMergeMode", c.put);
    EXPECT_EQ(device.value(L"DepthBufferMergeMode").getUInt32(), c.readBack) << c.put;
  }
  // 21 is binary 10101; the 16 is cut off and 5 remains. Written uncut, the extra bit would land
  // in a neighbouring setting of the same word.
  device.put(L"LineweightOptimization", uint32_t(21));
  EXPECT_EQ(device.value(L"LineweightOptimization").getUInt32(), 5u);
  EXPECT_TRUE(device.value(L"UseColorModifiersShader").getBool()) << "the neighbouring bits stay";
  device.put(L"BlendingMode", uint32_t(99));
  EXPECT_EQ(device.value(L"BlendingMode").getUInt32(), 99u) << "stored unchecked";
}

TEST(GLES2PlatformDevices, WritingTheRendererQueriesChangesNothing) {
  KvStaticRxObject<PropsDevice> device;
  const KvTrPlatformDevicePtr platform = KvPlatformGLES2Device::create(nullptr);
  device.link(platform);
  const auto* base = static_cast<KvGLES2PlatformBaseDevice*>(platform.get());
  const uint32_t options = base->options();
  // These two properties report on the renderer. They accept a write, so code that copies all
  // properties from device to device does not fail, but nothing is stored: 77 is put and 0 is
  // read.
  device.put(L"RenderSettings", int64_t(77));
  device.put(L"RendererDriverInfo", KvAnsiString("driver"));
  EXPECT_EQ(base->options(), options);
  EXPECT_EQ(device.value(L"RenderSettings").getInt64(), 0) << "no factory: no settings";
  // CheckRendererVersion differs from the two above: its value is kept.
  device.put(L"CheckRendererVersion", uint32_t(9));
  EXPECT_EQ(base->rendererVersionSetting(), 9u);
}

TEST(GLES2PlatformDevices, BitmapDeviceAndItsDefaultsKind) {
  KvStaticRxObject<PropsDevice> device;
  const KvTrPlatformDevicePtr platform = KvPlatformBitmapGLES2Device::create(nullptr);
  device.link(platform);
  // Twelve shared properties and two of the bitmap device's own, with none of the window handles.
  EXPECT_EQ(keys(device), joined(joined(kRendererKeys, kPlatformKeys), {L"ExternalFBO", L"ForceOffscreenSceneGraph"}));
  EXPECT_EQ(static_cast<KvGLES2PlatformBaseDevice*>(platform.get())->options(), 0xAAu);
  EXPECT_FALSE(device.value(L"ForceOffscreenSceneGraph").getBool());

  // The bitmap defaults are chosen only for a given device with both ForcePartialUpdate and
  // ForceOffscreenSceneGraph off. Either one being on, or no device at all, leads to the window
  // defaults.
  EXPECT_EQ(platform->defaultsKind(&device), KvTrPlatformDeviceInterface::kBitmapDefaults);
  device.put(L"ForcePartialUpdate", true);
  EXPECT_EQ(platform->defaultsKind(&device), KvTrPlatformDeviceInterface::kWindowDefaults);
  // Switched off again so that the next answer depends on ForceOffscreenSceneGraph alone.
  device.put(L"ForcePartialUpdate", false);
  device.put(L"ForceOffscreenSceneGraph", true);
  EXPECT_EQ(platform->defaultsKind(&device), KvTrPlatformDeviceInterface::kWindowDefaults);
  EXPECT_EQ(platform->defaultsKind(nullptr), KvTrPlatformDeviceInterface::kWindowDefaults);
}

TEST(GLES2PlatformDevices, DefaultsDecideOverlays) {
  // Both kinds are tried on the same platform class, which shows that the kind passed in decides
  // and not the class. Each pass makes a new device, so no value is carried over.
  for (const int32_t kind :
       {KvTrPlatformDeviceInterface::kWindowDefaults, KvTrPlatformDeviceInterface::kBitmapDefaults}) {
    KvStaticRxObject<PropsDevice> device;
    const KvTrPlatformDevicePtr platform = KvPlatformGLES2Device::create(nullptr);
    // Linking comes before the defaults, since two of the properties checked below exist only once
    // the platform device is linked.
    device.link(platform);
    platform->setupDefaults(&device, kind);
    EXPECT_TRUE(device.value(L"CombinedShadersStrategy").getBool());
    EXPECT_TRUE(device.value(L"GPUPickingEnable").getBool());
    // True for the window kind and false for the bitmap kind; the two settings above are switched
    // on for both.
    EXPECT_EQ(device.value(L"UseOverlays").getBool(), kind != KvTrPlatformDeviceInterface::kBitmapDefaults);
  }
}

TEST(GLES2PlatformDevices, DevicesOfOnePlatformClassShareOneDictionary) {
  KvStaticRxObject<PropsDevice> first;
  KvStaticRxObject<PropsDevice> second;
  // Never linked, so it has the renderer's properties alone and cannot share the dictionary of the
  // other two.
  KvStaticRxObject<PropsDevice> alone;
  first.link(KvPlatformGLES2Device::create(nullptr));
  second.link(KvPlatformGLES2Device::create(nullptr));
  EXPECT_EQ(first.propertyMap(), second.propertyMap());
  EXPECT_NE(first.propertyMap(), alone.propertyMap());

  // The second value is put before the first is read. If the shared descriptors held values
  // themselves, the first device would read 22.
  first.put(L"WindowHDC", int64_t(11));
  second.put(L"WindowHDC", int64_t(22));
  EXPECT_EQ(first.value(L"WindowHDC").getIntPtr(), 11) << "each descriptor reaches its own device's platform";
  EXPECT_EQ(second.value(L"WindowHDC").getIntPtr(), 22);
}
