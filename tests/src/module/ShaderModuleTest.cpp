// The shader-renderer module, driven in-process through the entry point: the classes it registers and removes, its
// render factory and property resolver, and its rasterisation of plot-style linetypes and fill styles.
#include <gmock/gmock.h>

#include <memory>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxDynamicLinker.h"
#include "kvbase/rx/KvRxModule.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvcore/CJnSystem.h"
#include "kvgs/CGsService.h"
#include "kvgs/KvgsExports.h"
#include "module/entry/GLES2Module.h"
#include "module/entry/KvModuleObjects.h"
#include "kvbase/rx/KvRxVariant.h"
#include "renderer/device/KvBaseTrVecView.h"
#include "renderer/device/KvBitmapTrVecDevice.h"
#include "renderer/device/KvGLES2PlatformDevices.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/rendition/KvTrVisRendition.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

constexpr uint32_t kLoad = static_cast<uint32_t>(KvRxAppMessage::kLoad);
constexpr uint32_t kUnload = static_cast<uint32_t>(KvRxAppMessage::kUnload);

// Stands in for the module being loaded. Its handle is its own address, which is not null and
// needs no library on disk.
class LoadingModule : public KvRxModule {
 public:
  void* moduleHandle() const override { return const_cast<LoadingModule*>(this); }
};

// The order matters: the load test compares it with the order of registration, not just the set of
// names.
const wchar_t* const kShaderClasses[] = {L"KvGsBaseTrDevice", L"KvGsBaseTrView", L"KvTrVecMaterialTextureData",
                                         L"KvixGsModel3d", L"KvTrMfElementStorage"};

class ShaderModule : public ::testing::Test {
 protected:
  // The loading module is set just for the length of the load message and cleared again
  // afterwards.
  void load() {
    kvrxSetLoadingModule(&m_loadingModule);
    ASSERT_EQ(kvrxEntryPoint(kLoad), 0u);
    kvrxSetLoadingModule(nullptr);
  }
  // Runs after each test, including one that has already unloaded the module or never loaded it,
  // so the entry point must accept an unload with nothing to remove.
  void TearDown() override { kvrxEntryPoint(kUnload); }

  // The names of the registered shader classes, in registration order.
  static std::vector<std::wstring> registeredShaderClasses() {
    std::vector<std::wstring> names;
    // The registry drives the outer loop, so the names come out in the registry's order. With the
    // loops swapped, the result would follow kShaderClasses and the order check would prove
    // nothing.
    for (KvRxClass* cls : kvrxRegisteredClasses()) {
      for (const wchar_t* name : kShaderClasses) {
        if (std::wstring(cls->name()) == name)
          names.emplace_back(name);
      }
    }
    return names;
  }

  LoadingModule m_loadingModule;
};

}  // namespace

TEST_F(ShaderModule, LoadRegistersTheFiveClassesAfterTheClassicOnesAndUnloadRemovesThem) {
  // The second round shows that an unload leaves nothing behind that would keep the classes from
  // being registered again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    load();
    EXPECT_THAT(registeredShaderClasses(), ElementsAreArray(kShaderClasses));
    const std::vector<KvRxClass*> all = kvrxRegisteredClasses();
    // Positions in the registry follow registration. KvixGsModel is the parent of KvixGsModel3d,
    // so it has to be there before the shader classes join.
    const auto classicModel = std::find(all.begin(), all.end(), kvrxFindKvRxClass(L"KvixGsModel"));
    const auto firstShader = std::find(all.begin(), all.end(), kvrxFindKvRxClass(L"KvGsBaseTrDevice"));
    EXPECT_LT(classicModel, firstShader);
    EXPECT_EQ(kvrxFindKvRxClass(L"KvixGsModel3d")->myParent(), kvrxFindKvRxClass(L"KvixGsModel"));
    EXPECT_NE(gles2Module()->renderFactory(), nullptr);

    // create() hands over a reference that the caller owns; attaching takes it without adding
    // another.
    KvRxObjectPtr textureData(kvrxFindKvRxClass(L"KvTrVecMaterialTextureData")->create(), kKvRxObjAttach);
    EXPECT_TRUE(textureData->isKindOf(kvrxFindKvRxClass(L"KvGiMaterialTextureData")));

    kvrxEntryPoint(kUnload);
    EXPECT_TRUE(registeredShaderClasses().empty());
    EXPECT_EQ(gles2Module()->renderFactory(), nullptr);
  }
}

TEST_F(ShaderModule, ThePropertyResolverIsMadeOnceUntilReleased) {
  load();
  GLES2Module* module = gles2Module();
  // Holding the first resolver also keeps its address occupied, so the last check cannot mistake a
  // new resolver at a reused address for the old one.
  const KvTrVectorizerPropertyResolverPtr first = module->propertyResolver();
  EXPECT_EQ(module->propertyResolver(), first);
  module->releasePropertyResolver();
  EXPECT_EQ(kvrxNumRefs(first.get()), 1u) << "only the test's reference is left";
  EXPECT_NE(module->propertyResolver(), first);
}

TEST_F(ShaderModule, RasterizesPlotStyleLinetypes) {
  // The vector starts with unrelated bytes, which shows that the call replaces the content and
  // does not append to it. The module is not loaded here, so rasterising does not depend on
  // load().
  std::vector<uint8_t> pattern{1, 2, 3};
  EXPECT_TRUE(gles2Module()->rasterizeLinetype(2, pattern, 0));
  // 12 units at two pixels make 24 set bytes, and 4 units make 8 clear ones: 32 bytes for one
  // period.
  std::vector<uint8_t> dashed(24, 0xFF);
  dashed.insert(dashed.end(), 8, 0);
  EXPECT_EQ(pattern, dashed) << "linetype 2: a dash of 12 units and a gap of 4, two pixels a unit";

  // An empty pattern together with true means a solid line, so a caller must not take emptiness
  // for failure.
  EXPECT_TRUE(gles2Module()->rasterizeLinetype(0, pattern, 0));
  EXPECT_TRUE(pattern.empty()) << "solid";
}

TEST_F(ShaderModule, RasterizesPlotStyleFillStyles) {
  std::vector<uint8_t> pattern;
  constexpr uint32_t kCheckerboard = 65;
  // The size is given as width, then height, with one byte per pixel row after row: 3 by 2 gives
  // two rows of three, the second shifted by one pixel.
  EXPECT_TRUE(gles2Module()->rasterizeFillstyle(kCheckerboard, pattern, 3, 2, 0));
  EXPECT_THAT(pattern, ElementsAre(0xFF, 0, 0xFF,  //
                                   0, 0xFF, 0));
  // A size of zero asks for the pattern in its natural size, 8 x 8 = 64 bytes.
  EXPECT_TRUE(gles2Module()->rasterizeFillstyle(kCheckerboard, pattern, 0, 0, 0));
  EXPECT_EQ(pattern.size(), 64u) << "the pattern's own 8 x 8";
  constexpr uint32_t kSolid = 64;
  EXPECT_TRUE(gles2Module()->rasterizeFillstyle(kSolid, pattern, 2, 2, 0));
  EXPECT_THAT(pattern, ElementsAre(0xFF, 0xFF, 0xFF, 0xFF));
}

namespace {

// A name that the dictionary does not answer gives an empty variant instead of a null dereference.
KvVariant valueOf(KvRxDictionary& properties, const wchar_t* name) {
  const KvRxObjectPtr value = properties.getAt(KvString(name));
  return value ? kvrxVariantOf(value.get()) : KvVariant();
}

void put(KvRxDictionary& properties, const wchar_t* name, const KvVariant& value) {
  properties.putAt(KvString(name), makeRxVariant(value).get());
}

}  // namespace

TEST_F(ShaderModule, AWindowDeviceIsARendererDeviceOnAGLES2PlatformDevice) {
  load();
  // createDevice() returns a raw pointer with its reference; attaching takes that reference over,
  // so the device goes with the smart pointer.
  KvSmartPtr<KvGsDevice> made(gles2Module()->createDevice(), kKvRxObjAttach);
  auto* device = dynamic_cast<KvFinalTrVecDevice*>(made.get());
  ASSERT_NE(device, nullptr);
  EXPECT_NE(dynamic_cast<KvPlatformGLES2Device*>(device->platformDevice()), nullptr);
  EXPECT_EQ(device->baseModule(), gles2Module());

  const KvSmartPtr<KvRxDictionary> properties = device->properties();
  ASSERT_TRUE(properties);
  // 20 properties of the renderer and 16 of the window platform device.
  EXPECT_EQ(properties->numEntries(), 20u + 16u);
  EXPECT_TRUE(valueOf(*properties, L"ClearScreen").getBool());
  EXPECT_EQ(valueOf(*properties, L"MaxRegenThreads").getUInt16(), 4);
  EXPECT_EQ(valueOf(*properties, L"Deviation").getDouble(), -1.0);
  EXPECT_EQ(valueOf(*properties, L"LightSourcesLimit").getInt32(), 8);
  EXPECT_TRUE(valueOf(*properties, L"BlocksCache").getBool()) << "the device flag behind it is set at construction";
  // The window defaults.
  EXPECT_TRUE(valueOf(*properties, L"UseOverlays").getBool());
  // A bare platform device starts with this setting and GPUPickingEnable off; finding them on
  // shows that createDevice() has also written the window defaults.
  EXPECT_TRUE(valueOf(*properties, L"CombinedShadersStrategy").getBool());
  EXPECT_TRUE(valueOf(*properties, L"GPUPickingEnable").getBool());
  EXPECT_TRUE(valueOf(*properties, L"CreateContext").getBool());

  struct Clamp {
    const wchar_t* name;
    KvVariant put;
    int64_t readBack;
  };
  // Two ways of limiting are at work. A selection level of 7 stops at 3, a merge mode of 3 at 2,
  // and a materials level of 5 or -3 at the ends of 0 to 2. The lineweight value 21, binary 10101,
  // instead loses its high bit and reads back as 5. UseExtendedMaterials comes twice to reach both
  // ends.
  for (const Clamp& clamp :
       {Clamp{L"GPUSelectionLevel", uint32_t(7), 3}, Clamp{L"DepthBufferMergeMode", uint32_t(3), 2},
        Clamp{L"LineweightOptimization", uint32_t(21), 5}, Clamp{L"UseExtendedMaterials", int32_t(5), 2},
        Clamp{L"UseExtendedMaterials", int32_t(-3), 0}}) {
    put(*properties, clamp.name, clamp.put);
    // getInt64 reads signed and unsigned properties alike, so one table serves them all.
    EXPECT_EQ(valueOf(*properties, clamp.name).getInt64(), clamp.readBack) << testing::PrintToString(clamp.name);
  }

  ASSERT_NE(device->rendition(), nullptr);
  EXPECT_EQ(device->rendition()->capabilities(0xFF), 0u) << "the default rendition until the renderer core joins";
  EXPECT_TRUE(device->rendition()->gpuSelect({}, 1));
  EXPECT_EQ(device->rendition()->pixelScale(), 1u);
}

TEST_F(ShaderModule, ABitmapDeviceAddsItsImagePropertiesAndHasNoOverlays) {
  load();
  KvSmartPtr<KvGsDevice> made(gles2Module()->createBitmapDevice(), kKvRxObjAttach);
  auto* device = dynamic_cast<KvBitmapTrVecDevice*>(made.get());
  ASSERT_NE(device, nullptr);
  EXPECT_NE(dynamic_cast<KvPlatformBitmapGLES2Device*>(device->platformDevice()), nullptr);
  const KvSmartPtr<KvRxDictionary> properties = device->properties();
  // 14 belong to the bitmap platform device and 3 to the bitmap device itself: RasterImage,
  // BitPerPixel and AsyncReadback. ExternalFBO, checked with them below, is one of the 14.
  EXPECT_EQ(properties->numEntries(), 20u + 14u + 3u);
  for (const wchar_t* name : {L"RasterImage", L"BitPerPixel", L"AsyncReadback", L"ExternalFBO"})
    EXPECT_TRUE(properties->has(KvString(name))) << testing::PrintToString(name);
  EXPECT_FALSE(valueOf(*properties, L"UseOverlays").getBool());
}

TEST_F(ShaderModule, BothViewOperationsMakeRendererViews) {
  load();
  // Both views exist before the first pass of the loop, since the list is built first; each pass
  // then takes over one of them.
  for (KvGsView* made : {gles2Module()->createView(), gles2Module()->createBitmapView()}) {
    KvSmartPtr<KvGsView> view(made, kKvRxObjAttach);
    EXPECT_NE(dynamic_cast<KvBaseTrVecView*>(view.get()), nullptr);
  }
}
