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

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

constexpr uint32_t kLoad = static_cast<uint32_t>(KvRxAppMessage::kLoad);
constexpr uint32_t kUnload = static_cast<uint32_t>(KvRxAppMessage::kUnload);

class LoadingModule : public KvRxModule {
 public:
  void* moduleHandle() const override { return const_cast<LoadingModule*>(this); }
};

const wchar_t* const kShaderClasses[] = {L"KvGsBaseTrDevice", L"KvGsBaseTrView", L"KvTrVecMaterialTextureData",
                                         L"KvixGsModel3d", L"KvTrMfElementStorage"};

class ShaderModule : public ::testing::Test {
 protected:
  void load() {
    kvrxSetLoadingModule(&m_loadingModule);
    ASSERT_EQ(kvrxEntryPoint(kLoad), 0u);
    kvrxSetLoadingModule(nullptr);
  }
  void TearDown() override { kvrxEntryPoint(kUnload); }

  // The names of the registered shader classes, in registration order.
  static std::vector<std::wstring> registeredShaderClasses() {
    std::vector<std::wstring> names;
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
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    load();
    EXPECT_THAT(registeredShaderClasses(), ElementsAreArray(kShaderClasses));
    const std::vector<KvRxClass*> all = kvrxRegisteredClasses();
    const auto classicModel = std::find(all.begin(), all.end(), kvrxFindKvRxClass(L"KvixGsModel"));
    const auto firstShader = std::find(all.begin(), all.end(), kvrxFindKvRxClass(L"KvGsBaseTrDevice"));
    EXPECT_LT(classicModel, firstShader);
    EXPECT_EQ(kvrxFindKvRxClass(L"KvixGsModel3d")->myParent(), kvrxFindKvRxClass(L"KvixGsModel"));
    EXPECT_NE(gles2Module()->renderFactory(), nullptr);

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
  const KvTrVectorizerPropertyResolverPtr first = module->propertyResolver();
  EXPECT_EQ(module->propertyResolver(), first);
  module->releasePropertyResolver();
  EXPECT_EQ(kvrxNumRefs(first.get()), 1u) << "only the test's reference is left";
  EXPECT_NE(module->propertyResolver(), first);
}

TEST_F(ShaderModule, RasterizesPlotStyleLinetypes) {
  std::vector<uint8_t> pattern{1, 2, 3};
  EXPECT_TRUE(gles2Module()->rasterizeLinetype(2, pattern, 0));
  std::vector<uint8_t> dashed(24, 0xFF);
  dashed.insert(dashed.end(), 8, 0);
  EXPECT_EQ(pattern, dashed) << "linetype 2: a dash of 12 units and a gap of 4, two pixels a unit";

  EXPECT_TRUE(gles2Module()->rasterizeLinetype(0, pattern, 0));
  EXPECT_TRUE(pattern.empty()) << "solid";
}

TEST_F(ShaderModule, RasterizesPlotStyleFillStyles) {
  std::vector<uint8_t> pattern;
  constexpr uint32_t kCheckerboard = 65;
  EXPECT_TRUE(gles2Module()->rasterizeFillstyle(kCheckerboard, pattern, 3, 2, 0));
  EXPECT_THAT(pattern, ElementsAre(0xFF, 0, 0xFF,  //
                                   0, 0xFF, 0));
  EXPECT_TRUE(gles2Module()->rasterizeFillstyle(kCheckerboard, pattern, 0, 0, 0));
  EXPECT_EQ(pattern.size(), 64u) << "the pattern's own 8 x 8";
  constexpr uint32_t kSolid = 64;
  EXPECT_TRUE(gles2Module()->rasterizeFillstyle(kSolid, pattern, 2, 2, 0));
  EXPECT_THAT(pattern, ElementsAre(0xFF, 0xFF, 0xFF, 0xFF));
}
