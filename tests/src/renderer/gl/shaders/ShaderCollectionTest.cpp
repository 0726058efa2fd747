// The shader collection and its cache trees, over the test templates (templates/): programs and stages found again
// by key and variables, shared where the templates do not tell keys apart, the recently-used list, the bound on
// the trees, clearing, and templates that raise an error.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kvbase/rx/basics/KvError.h"
#include "renderer/gl/shaders/KvTrGL2ScGeneratedData.h"
#include "renderer/gl/shaders/KvTrGL2ScShadersCollection.h"

namespace KvTestShaderTemplates {
extern const std::span<const KvTrVisScInstruction> kPrograms[kShaderStageCount];
extern const std::span<const KvTrVisScTextPiece> kPieces;
extern const uint32_t* const kStageInputLists[kShaderStageCount];
extern const uint32_t kStageVariableMasks[kShaderStageCount];
}  // namespace KvTestShaderTemplates

namespace {

using Collection = KvTrGL2ScShadersCollection;
using O = KvTrVisScOption;
using V = KvTrVisScVariable;

const KvTrVisScTemplateSource& testTemplates() {
  static const KvTrVisScTemplateSource source = [] {
    KvTrVisScTemplateSource s;
    for (uint32_t stage = 0; stage < kShaderStageCount; ++stage) {
      s.templates.programs[stage] = KvTestShaderTemplates::kPrograms[stage];
      for (const uint32_t* id = KvTestShaderTemplates::kStageInputLists[stage];
           *id != KvTrGL2ScGeneratedData::kEndOfList; ++id)
        s.stageInputs[stage].set(*id);
      s.stageVariables[stage].words[0] = KvTestShaderTemplates::kStageVariableMasks[stage];
    }
    s.templates.pieces = KvTestShaderTemplates::kPieces;
    return s;
  }();
  return source;
}

// Logs what it releases, in order.
class RecordingCollection : public Collection {
 public:
  RecordingCollection() : Collection(testTemplates()) {}
  ~RecordingCollection() override { clearCache(); }
  void deleteShader(uint32_t stage, ShaderDefNode& node) override {
    released.push_back("shader " + std::to_string(stage));
  }
  void deleteProgram(ProgramDefNode& node) override { released.push_back("program"); }
  std::vector<std::string> released;
};

KvTrVisScOptionBits key(std::initializer_list<O> options) {
  KvTrVisScOptionBits bits;
  for (O o : options)
    bits.set(shaderOptionIndex(o));
  return bits;
}

uint32_t id(V v) { return static_cast<uint32_t>(v); }

struct ShaderCollection : testing::Test {
  size_t programs() { return collection.tree(Collection::kProgramTree).size(); }
  size_t shaders(KvTrVisScStage stage) { return collection.tree(static_cast<uint32_t>(stage)).size(); }
  RecordingCollection collection;
  KvTrVisScVariableValues values;
};

TEST_F(ShaderCollection, TheSameKeyAndValuesGiveTheSameProgramWithAllSixStages) {
  Collection::ProgramDefNode* first = collection.program(key({O::kTexture}), values);
  EXPECT_EQ(collection.program(key({O::kTexture}), values), first);
  EXPECT_EQ(programs(), 1u);
  for (uint32_t stage = 0; stage < kShaderStageCount; ++stage) {
    EXPECT_EQ(shaders(static_cast<KvTrVisScStage>(stage)), 1u);
    ASSERT_NE(first->stages[stage], nullptr);
  }
  EXPECT_THAT(first->stages[0]->text.str(), testing::StartsWith("tex\n"));
  EXPECT_EQ(first->stages[1]->text.str(),
            "uniform sampler2D u_TextureUnit;\nin vec3 a_VertPosition;\nuniform mat4 u_TextureXformMatrix;\n");
  for (uint32_t stage = 2; stage < kShaderStageCount; ++stage)
    EXPECT_TRUE(first->stages[stage]->text.isEmpty());
  // The program's masks join its stages'.
  EXPECT_TRUE(first->uniformMask.test(static_cast<uint32_t>(KvTrVisScUniform::kColorVec)));
  EXPECT_TRUE(first->uniformMask.test(static_cast<uint32_t>(KvTrVisScUniform::kTextureXformMatrix)));
  EXPECT_TRUE(first->attributeMask.test(static_cast<uint32_t>(KvTrVisScAttribute::kVertPosition)));
  EXPECT_TRUE(first->usedVariables.test(id(V::kNumLights)));
}

TEST_F(ShaderCollection, KeysDifferingOnlyInUntestedOptionsShareNodes) {
  Collection::ProgramDefNode* first = collection.program(key({O::kTexture}), values);
  // From the recently-used list: no new node at all.
  EXPECT_EQ(collection.program(key({O::kTexture, O::kOpacityMap, O::kDesktop}), values), first);
  EXPECT_EQ(programs(), 1u);
  EXPECT_EQ(first->key, key({O::kTexture}));
  // A fragment-only difference shares the vertex stage.
  Collection::ProgramDefNode* lit = collection.program(key({O::kLighting}), values);
  Collection::ProgramDefNode* litJitter = collection.program(key({O::kLighting, O::kJitter}), values);
  EXPECT_NE(lit, litJitter);
  EXPECT_EQ(lit->stages[1], litJitter->stages[1]);
  EXPECT_NE(lit->stages[0], litJitter->stages[0]);
}

TEST_F(ShaderCollection, TheFifthProgramTakesTheOldestRecentlyUsedEntry) {
  const KvTrVisScOptionBits keys[] = {key({}), key({O::kTexture}), key({O::kLighting}), key({O::kJitter}),
                                      key({O::kSprites, O::kJitter})};
  for (const KvTrVisScOptionBits& k : keys)
    collection.program(k, values);
  EXPECT_EQ(programs(), 5u);
  EXPECT_EQ(collection.tree(Collection::kProgramTree).recentlyUsedSize(), 4u);
  // The last four answer a key with an untested option from the list; the first one fell out and is made anew.
  KvTrVisScOptionBits untested = key({O::kOpacityMap});
  collection.program(keys[4] | untested, values);
  EXPECT_EQ(programs(), 5u);
  collection.program(keys[0] | untested, values);
  EXPECT_EQ(programs(), 6u);
  EXPECT_EQ(shaders(KvTrVisScStage::kVertex), 5u);
}

TEST_F(ShaderCollection, VariablesThatNoStageUsesMakeNoNewNodes) {
  Collection::ProgramDefNode* first = collection.program({}, values);
  // Four other programs push it out of the recently-used list, so that the trees themselves must answer.
  for (O other : {O::kTexture, O::kLighting, O::kJitter, O::kSprites})
    collection.program(key({other}), values);
  // A float that changes every frame but that no template reads.
  for (int frame = 0; frame < 50; ++frame) {
    values.setFloat(id(V::kBlurPower), 1.0f + frame * 0.5f);
    values.setInt(id(V::kBorderPixelCount), frame);
    EXPECT_EQ(collection.program({}, values), first);
  }
  EXPECT_EQ(programs(), 5u);
  EXPECT_EQ(shaders(KvTrVisScStage::kVertex), 5u);

  // A variable of the vertex stage makes a new program and vertex stage; the fragment stage is shared.
  values.setInt(id(V::kNumLights), 4);
  Collection::ProgramDefNode* four = collection.program({}, values);
  EXPECT_NE(four, first);
  EXPECT_THAT(four->stages[0]->text.str(), testing::HasSubstr("up 3\n"));
  EXPECT_EQ(four->stages[1], first->stages[1]);
  EXPECT_EQ(programs(), 6u);
  EXPECT_EQ(shaders(KvTrVisScStage::kFragment), 2u);
}

TEST_F(ShaderCollection, TheTreesStayWithinTheirBoundAndKeepWhatIsHeld) {
  for (uint32_t tree = 0; tree <= Collection::kProgramTree; ++tree)
    collection.tree(tree).setCapacity(3);
  Collection::ProgramDefNode* held = collection.program({}, values);
  ++held->holders;
  for (int lights = 1; lights <= 12; ++lights) {
    values.setInt(id(V::kNumLights), lights);
    collection.program({}, values);
  }
  EXPECT_EQ(programs(), 3u);
  EXPECT_LE(shaders(KvTrVisScStage::kVertex), 3u);
  EXPECT_EQ(std::count(collection.released.begin(), collection.released.end(), "program"), 9);
  EXPECT_EQ(std::count(collection.released.begin(), collection.released.end(), "shader 0"), 9);
  // The held program was never released and is found again.
  EXPECT_EQ(collection.program({}, KvTrVisScVariableValues()), held);
  --held->holders;
}

TEST_F(ShaderCollection, ClearingReleasesProgramsBeforeShadersAndRequestsBuildAgain) {
  collection.program({}, values);
  collection.program(key({O::kTexture}), values);
  collection.released.clear();
  collection.clearCache();
  EXPECT_THAT(collection.released, testing::ElementsAre("program", "program", "shader 0", "shader 0", "shader 1",
                                                        "shader 1", "shader 2", "shader 3", "shader 4", "shader 5"));
  EXPECT_EQ(programs(), 0u);
  EXPECT_EQ(shaders(KvTrVisScStage::kVertex), 0u);
  collection.program({}, values);
  EXPECT_EQ(programs(), 1u);
  EXPECT_EQ(shaders(KvTrVisScStage::kCompute), 1u);
}

TEST_F(ShaderCollection, ATemplateErrorIsRaisedOnceAndItsProgramStays) {
  try {
    collection.program(key({O::kInstancing}), values);
    FAIL() << "the template's error was not raised";
  } catch (const KvError& error) {
    EXPECT_EQ(error.description(), "No instancing here.");
  }
  EXPECT_EQ(programs(), 1u);
  // The failed program is found, not made and reported again.
  EXPECT_NO_THROW(collection.program(key({O::kInstancing}), values));
  EXPECT_EQ(programs(), 1u);
  EXPECT_EQ(shaders(KvTrVisScStage::kVertex), 1u);
}

TEST(ShaderStageNames, NameEachStageAndNothingElse) {
  EXPECT_STREQ(shaderStageName(0), "vertex");
  EXPECT_STREQ(shaderStageName(3), "tesscontrol");
  EXPECT_STREQ(shaderStageName(4), "tesseval");
  EXPECT_STREQ(shaderStageName(5), "compute");
  EXPECT_STREQ(shaderStageName(6), "");
}

}  // namespace
