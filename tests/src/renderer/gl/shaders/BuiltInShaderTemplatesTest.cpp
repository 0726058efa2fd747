// The built-in templates of src/shaders/: every stage starts with the version block the key asks for, the stages
// a key does not enable are empty, and the checked keys that the build validates are there.
#include <gmock/gmock.h>

#include <string>

#include "renderer/gl/shaders/KvTrGL2ScGeneratedShaders.h"
#include "renderer/gl/shaders/KvTrGL2ScShadersCollection.h"

namespace {

using O = KvTrVisScOption;

// A template error fails the running test through ADD_FAILURE, while a warning lets the run go on.
// The helper below needs no error checks of its own because of this.
class Handler : public KvTrVisScErrorHandler {
 public:
  bool onWarning(uint32_t, const KvAnsiString&) override { return true; }
  bool onError(uint32_t, const KvAnsiString& text) override {
    ADD_FAILURE() << text.c_str();
    return false;
  }
};

// The listed options are added to kDefaultShaderOptions and do not replace it, so an empty list
// asks for the default key. The usage record is passed as nullptr because these tests look at the
// text alone.
std::string stageText(KvTrVisScStage stage, std::initializer_list<O> options, int selectionLevel = 0) {
  KvTrVisScOptionBits key = kDefaultShaderOptions;
  for (O o : options)
    key.set(shaderOptionIndex(o));
  KvTrVisScVariableValues values;
  values.setInt(static_cast<uint32_t>(KvTrVisScVariable::kSelectionLevel), selectionLevel);
  Handler handler;
  return runShaderTemplate(KvTrGL2ScGeneratedShaders::templates(), stage, key, values, handler, nullptr).str();
}

TEST(BuiltInShaderTemplates, EveryStageStartsWithTheVersionTheKeyAsksFor) {
  const std::string es = "#version 310 es\n#ifdef GL_ES\nprecision highp float;\nprecision highp int;\n#endif\n";
  struct Case {
    std::initializer_list<O> options;
    int selectionLevel;
    std::string start;
  } cases[] = {
      {{}, 0, "#version 120\n"},
      {{O::kDesktop}, 0, "#version 120\n"},
      {{O::kEnable430Core, O::kDesktop}, 0, "#version 430 core\n"},
      {{O::kEnable430Core, O::kDesktop, O::kUseBaseInstanceARB},
       0,
       "#version 430 core\n#extension GL_ARB_shader_draw_parameters : enable\n"},
      {{O::kDesktop, O::kGpuSelection}, 2, "#version 150\n"},
      {{O::kDesktop, O::kGpuSelection}, 1, "#version 120\n"},
      {{O::kGpuSelection}, 2, "#version 120\n"},
  };
  // Both stages must agree on the version for each row. The selection rows show that three inputs
  // count together: kDesktop with kGpuSelection at level 2 gives 150, while level 1, or level 2
  // without kDesktop, stays at 120.
  for (const Case& c : cases) {
    for (KvTrVisScStage stage : {KvTrVisScStage::kVertex, KvTrVisScStage::kFragment})
      EXPECT_THAT(stageText(stage, c.options, c.selectionLevel), testing::StartsWith(c.start)) << c.start;
  }
  // kEnable430Core without kDesktop selects the ES text, and the precision block is part of the
  // expected start. This is checked for the fragment stage alone.
  EXPECT_THAT(stageText(KvTrVisScStage::kFragment, {O::kEnable430Core}), testing::StartsWith(es));
}

TEST(BuiltInShaderTemplates, StagesTheKeyDoesNotEnableAreEmpty) {
  for (KvTrVisScStage stage : {KvTrVisScStage::kGeometry, KvTrVisScStage::kTessControl, KvTrVisScStage::kTessEvaluation,
                               KvTrVisScStage::kCompute})
    EXPECT_EQ(stageText(stage, {O::kEnable430Core, O::kDesktop}), "");
  EXPECT_TRUE(
      KvTrGL2ScGeneratedShaders::stageInputBits(KvTrVisScStage::kVertex).test(shaderOptionIndex(O::kEnable430Core)));
  // An empty input set for compute means that no option is listed as affecting that stage.
  EXPECT_FALSE(KvTrGL2ScGeneratedShaders::stageInputBits(KvTrVisScStage::kCompute).any());
}

TEST(BuiltInShaderTemplates, TheDefaultKeyIsAmongTheCheckedKeysAndBuildsAProgram) {
  bool found = false;
  // The name and the bits have to match in the same entry, so a "default" entry with other bits
  // does not count.
  for (const KvTrVisScCheckedKey& key : KvTrGL2ScGeneratedShaders::checkedKeys())
    found = found || (std::string(key.name) == "default" && key.bits == kDefaultShaderOptions);
  EXPECT_TRUE(found);

  KvTrGL2ScShadersCollection collection;
  KvTrGL2ScShadersCollection::ProgramDefNode* program = collection.programForCurrentKey();
  // The assertion ends the test on a null program, since the lines below dereference it.
  ASSERT_NE(program, nullptr);
  // Stage 0 is the vertex stage and stage 1 the fragment stage, the two that the default key must
  // fill.
  EXPECT_FALSE(program->stages[0]->text.isEmpty());
  EXPECT_FALSE(program->stages[1]->text.isEmpty());
  EXPECT_TRUE(program->attributeMask.test(static_cast<uint32_t>(KvTrVisScAttribute::kVertPosition)));
}

}  // namespace
