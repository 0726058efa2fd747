// The template syntax through the build's own path: templates/syntax.glsl and templates/fragment.glsl are
// translated at build time into the tables below, which the interpreter runs here.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "renderer/gl/shaders/KvTrGL2ScGeneratedData.h"
#include "renderer/gl/shaders/KvTrVisScOps.h"

namespace KvTestShaderTemplates {
// The array index is the stage number. Constants at namespace scope are private to their own
// source file by default in C++, so the tables' definitions need extern linkage as well to match
// these declarations.
extern const std::span<const KvTrVisScInstruction> kPrograms[kShaderStageCount];
extern const std::span<const KvTrVisScTextPiece> kPieces;
// Each list of option numbers ends with kEndOfList, so readers walk to that mark and need no
// length.
extern const uint32_t* const kStageInputLists[kShaderStageCount];
// Bit n of a stage's mask stands for variable n.
extern const uint32_t kStageVariableMasks[kShaderStageCount];
}  // namespace KvTestShaderTemplates

namespace {

uint32_t option(KvTrVisScOption o) { return shaderOptionIndex(o); }
uint32_t variable(KvTrVisScVariable v) { return static_cast<uint32_t>(v); }

// Warnings and errors go into one list with a prefix, which keeps the order in which they arrived
// across both kinds.
class Handler : public KvTrVisScErrorHandler {
 public:
  bool onWarning(uint32_t, const KvAnsiString& text) override {
    messages.push_back("warning: " + text.str());
    return true;
  }
  bool onError(uint32_t, const KvAnsiString& text) override {
    messages.push_back("error: " + text.str());
    return false;
  }
  std::vector<std::string> messages;
};

struct TemplateSyntax : testing::Test {
  // The key starts empty here, without the default options, so the listed options are the whole
  // key. The usage record describes the latest run alone, while values and handler messages carry
  // over from run to run within a test.
  std::string run(KvTrVisScStage stage, std::initializer_list<KvTrVisScOption> options = {}) {
    KvTrVisScOptionBits key;
    for (KvTrVisScOption o : options)
      key.set(option(o));
    usage.clear();
    return runShaderProgram(KvTestShaderTemplates::kPrograms[static_cast<uint32_t>(stage)],
                            KvTestShaderTemplates::kPieces, key, values, handler, &usage)
        .str();
  }
  KvTrVisScVariableValues values;
  Handler handler;
  KvTrVisScUsageRecord usage;
};

// The vertex text for an empty key and default variables. Two lights give the lines "up 0" and "up
// 1" and the same pair downwards; one plane gives each of the three outer "pair" counters a single
// line.
const char* const kPlainText =
    "plain\n"
    "up 0\nup 1\n"
    "down 1\ndown 0\n"
    "pair 0 0\nfirst of 0\npair 1 0\nfirst of 1\npair 2 0\nfirst of 2\n"
    "n=13 f=0.75000000 planes=1\n"
    "w=inside13\n"
    "uniform vec4 u_ColorVec;\n"
    "layout(location = 0) in vec3 a_VertPosition;\n"
    "vec3 n = a_Normal;\n";

TEST_F(TemplateSyntax, ConditionsLoopsLocalsAndSubstitutionsGiveTheirText) {
  EXPECT_EQ(run(KvTrVisScStage::kVertex), kPlainText);

  std::string text = run(KvTrVisScStage::kVertex, {KvTrVisScOption::kSprites});
  EXPECT_THAT(text, testing::StartsWith("lit or sprites\nup 0\n"));
  // With both options on, the texture branch wins and the lighting text does not appear.
  text = run(KvTrVisScStage::kVertex, {KvTrVisScOption::kTexture, KvTrVisScOption::kLighting});
  EXPECT_THAT(text, testing::StartsWith("tex\nup 0\n"));

  // These three values differ from the defaults on purpose: a second plane adds "pair 0 1" after
  // "first of 0", and the other two bring in the "level 2" and "blurry" lines.
  values.setInt(variable(KvTrVisScVariable::kSelectionLevel), 2);
  values.setInt(variable(KvTrVisScVariable::kNumPlanes), 2);
  values.setFloat(variable(KvTrVisScVariable::kBlurMinVal), 0.75f);
  text = run(KvTrVisScStage::kVertex);
  EXPECT_THAT(text, testing::HasSubstr("pair 0 0\nfirst of 0\npair 0 1\npair 1 0\n"));
  EXPECT_THAT(text, testing::HasSubstr("planes=2\nw=inside13\nlevel 2\nblurry\n"));
  // The values set above still hold, so level 2 is still asked for; turning on kTexture is what
  // removes the line.
  EXPECT_THAT(run(KvTrVisScStage::kVertex, {KvTrVisScOption::kTexture}), testing::Not(testing::HasSubstr("level")));
}

TEST_F(TemplateSyntax, RecordsTheTestedOptionsAndVariablesAndTheDeclarationsOfTheText) {
  run(KvTrVisScStage::kVertex);
  // The run above used an empty key, so all five options were off. They are recorded because the
  // templates tested them, and their being off shaped the text as well.
  KvTrVisScOptionBits tested;
  for (KvTrVisScOption o : {KvTrVisScOption::kTexture, KvTrVisScOption::kLighting, KvTrVisScOption::kSprites,
                            KvTrVisScOption::kInstancing, KvTrVisScOption::kJitter})
    tested.set(option(o));
  EXPECT_EQ(usage.options, tested);
  KvTrVisScMaskBits variables;
  for (KvTrVisScVariable v : {KvTrVisScVariable::kNumLights, KvTrVisScVariable::kNumPlanes,
                              KvTrVisScVariable::kSelectionLevel, KvTrVisScVariable::kBlurMinVal})
    variables.set(variable(v));
  EXPECT_EQ(usage.variables, variables);
  // Uniforms need the wide option-bit type because their numbers go past 64, as u_OITAccumUnits at
  // 70 shows. Attributes and variables use the smaller mask.
  KvTrVisScOptionBits uniforms;
  uniforms.set(static_cast<uint32_t>(KvTrVisScUniform::kColorVec));
  EXPECT_EQ(usage.uniforms, uniforms);
  // The vertex text also reads a_Normal, but it does so in an ordinary statement, so
  // a_VertPosition is the one attribute expected here.
  KvTrVisScMaskBits attributes;
  attributes.set(static_cast<uint32_t>(KvTrVisScAttribute::kVertPosition));
  EXPECT_EQ(usage.attributes, attributes);
  // A declaration whose storage word is a substitution records its attribute; a statement that reads one does not.
  EXPECT_THAT(run(KvTrVisScStage::kVertex, {KvTrVisScOption::kTexture}),
              testing::HasSubstr("\ninside13 vec2 a_TexCoord;\n"));
  // Adds to the set from the first run, since the textured text still declares a_VertPosition next
  // to a_TexCoord.
  attributes.set(static_cast<uint32_t>(KvTrVisScAttribute::kTexCoord));
  EXPECT_EQ(usage.attributes, attributes);

  // The fragment stage declares uniforms only, each on the path that emits it.
  EXPECT_EQ(run(KvTrVisScStage::kFragment), "uniform sampler2D u_TextureUnit;\nin vec3 a_VertPosition;\n");
  // The fragment text contains "in vec3 a_VertPosition", yet no attribute is recorded, so an input
  // declared in this stage does not reach the attribute mask.
  EXPECT_FALSE(usage.attributes.any());
  EXPECT_TRUE(usage.uniforms.test(static_cast<uint32_t>(KvTrVisScUniform::kTextureUnit)));
  // The matrix is declared on the texture path alone. It is missing from this run's record and
  // appears once kTexture is on.
  EXPECT_FALSE(usage.uniforms.test(static_cast<uint32_t>(KvTrVisScUniform::kTextureXformMatrix)));
  run(KvTrVisScStage::kFragment, {KvTrVisScOption::kTexture});
  EXPECT_TRUE(usage.uniforms.test(static_cast<uint32_t>(KvTrVisScUniform::kTextureXformMatrix)));
}

TEST_F(TemplateSyntax, ErrorAndWarningDirectivesReachTheHandler) {
  // The error empties the whole vertex text, while the warning below leaves the plain text
  // unchanged.
  EXPECT_EQ(run(KvTrVisScStage::kVertex, {KvTrVisScOption::kInstancing}), "");
  EXPECT_EQ(run(KvTrVisScStage::kVertex, {KvTrVisScOption::kJitter}), kPlainText);
  // Both runs report to the same handler, so the list holds the error first and the warning
  // second.
  EXPECT_THAT(handler.messages, testing::ElementsAre("error: No instancing here.", "warning: Jitter is ignored."));
}

TEST_F(TemplateSyntax, TheStageInputSetsNameEveryTestedOptionAndVariable) {
  std::vector<uint32_t> inputs;
  for (const uint32_t* id = KvTestShaderTemplates::kStageInputLists[0]; *id != KvTrGL2ScGeneratedData::kEndOfList; ++id)
    inputs.push_back(*id);
  // ElementsAre checks the order as well as the content, so a list with the same options in
  // another order would fail.
  EXPECT_THAT(inputs, testing::ElementsAre(option(KvTrVisScOption::kTexture), option(KvTrVisScOption::kLighting),
                                           option(KvTrVisScOption::kJitter), option(KvTrVisScOption::kSprites),
                                           option(KvTrVisScOption::kInstancing)));
  // The sets must cover what a template can test on any path. An option or variable missing here
  // could let two keys with different texts be taken for the same stage.
  EXPECT_EQ(KvTestShaderTemplates::kStageVariableMasks[0], (1u << variable(KvTrVisScVariable::kNumLights)) |
                                                               (1u << variable(KvTrVisScVariable::kNumPlanes)) |
                                                               (1u << variable(KvTrVisScVariable::kSelectionLevel)) |
                                                               (1u << variable(KvTrVisScVariable::kBlurMinVal)));
  // Stages without templates hold only the end instruction.
  EXPECT_EQ(KvTestShaderTemplates::kPrograms[2].size(), 1u);
  EXPECT_EQ(*KvTestShaderTemplates::kStageInputLists[2], KvTrGL2ScGeneratedData::kEndOfList);
}

}  // namespace
