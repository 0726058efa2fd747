// The GL2 shader state over a recording context and a runtime whose programs the test makes: binding the program of
// the current key, sending a newly bound program its uniforms from the uniform-state chain, the light group, the
// colour modifiers, variable options, the resource count and the legacy bracket.
#include <gmock/gmock.h>

#include <map>

#include "RecordingGL.h"
#include "renderer/gl/KvTrGL2ShaderState.h"
#include "renderer/gl/KvTrRndNoGLBaseShaderState.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

using NoGLProgram = KvTrRndNoGLShadersRuntime::NoGLProgram;

// Writes n values in brackets with single spaces between them, so {1, 0, 0, 1} becomes "[1 0 0
// 1]". With n at 0 the pointer is not read.
template <class T>
std::string valuesText(const T* values, size_t n) {
  std::string text = "[";
  for (size_t i = 0; i < n; ++i)
    text += (i ? " " : "") + recording_gl::argText(values[i]);
  return text + "]";
}

// Records the values that the array uniforms send, not only their addresses.
class UniformRecordingContext : public RecordingContext {
 public:
  // The count is in vectors, so four values are read for each: a count of 2 prints 8 numbers.
  void glUniform4fv(GLint location, GLsizei count, const GLfloat* v) override {
    record("glUniform4fv(" + recording_gl::joinArgs(location, count) + ", " + valuesText(v, 4 * count) + ")");
  }
  void glUniform4iv(GLint location, GLsizei count, const GLint* v) override {
    record("glUniform4iv(" + recording_gl::joinArgs(location, count) + ", " + valuesText(v, 4 * count) + ")");
  }
  void glUniform1iv(GLint location, GLsizei count, const GLint* v) override {
    record("glUniform1iv(" + recording_gl::joinArgs(location, count) + ", " + valuesText(v, count) + ")");
  }
  // The transpose flag is left out of the record, so the tests cannot tell whether it was set.
  void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean, const GLfloat* v) override {
    record("glUniformMatrix4fv(" + recording_gl::joinArgs(location, count) + ", " +
           valuesText(v, count ? 16 * count : 0) + ")");
  }
  void glUniformMatrix4dv(GLint location, GLsizei count, GLboolean, const GLdouble* v) override {
    record("glUniformMatrix4dv(" + recording_gl::joinArgs(location, count) + ", " + valuesText(v, 16 * count) + ")");
  }
  void glLoadMatrixf(const GLfloat* m) override { record("glLoadMatrixf(" + valuesText(m, 16) + ")"); }
  void glLoadMatrixd(const GLdouble* m) override { record("glLoadMatrixd(" + valuesText(m, 16) + ")"); }
};

// A linked program whose declared uniforms sit at location 100 + id and attributes at 10 + id.
struct TestProgram {
  // Bit id % 64 of word id / 64 stands for a uniform. Attributes fit in a single word, so their
  // ids must stay below 64.
  uint64_t uniformMask[2] = {0, 0};
  uint64_t attributeMask = 0;
  uint64_t usedVariables = 0;
  NoGLProgram program;

  // Builds the masks first and derives counts, lists and locations from them. The program ends up
  // pointing at this object's own masks, so a TestProgram must not be copied or moved and has to
  // live as long as a state may use its program.
  TestProgram(GLuint name, std::initializer_list<uint32_t> uniforms, std::initializer_list<uint32_t> attributes = {},
              uint64_t variables = 0)
      : usedVariables(variables) {
    program.program = name;
    for (uint32_t id : uniforms)
      uniformMask[id / 64] |= uint64_t(1) << (id % 64);
    for (uint32_t id : attributes)
      attributeMask |= uint64_t(1) << id;
    for (uint32_t id = 0; id < kUniformCount; ++id) {
      if (uniformMask[id / 64] >> (id % 64) & 1) {
        // Ids are walked upwards, so the last declared one leaves its value here: ids 6 and 35
        // give a count of 36. The list comes out in ascending order, which is the order the tests
        // expect uniforms to be sent in.
        program.uniformCount = id + 1;
        // A declared id outside the mask keeps its location but is not listed. The ambient light,
        // id 7, is such a case.
        if (KvTrGL2ShaderState::kUniformMask[id / 64] >> (id % 64) & 1)
          program.listedUniforms.push_back(id);
      }
    }
    // Gaps between declared ids answer -1, the location that GL silently ignores.
    program.uniformLocations.assign(program.uniformCount, -1);
    for (uint32_t id : uniforms)
      program.uniformLocations[id] = GLint(100 + id);
    for (uint32_t id : attributes)
      program.attributeCount = std::max(program.attributeCount, id + 1);
    program.attributeLocations.assign(program.attributeCount, -1);
    for (uint32_t id : attributes) {
      program.attributeLocations[id] = GLint(10 + id);
      program.listedAttributes.push_back(id);
    }
    // The ids may be given in any order, and sorting puts this list in ascending order like the
    // uniform one.
    std::sort(program.listedAttributes.begin(), program.listedAttributes.end());
    program.uniformMask = uniformMask;
    program.attributeMask = &attributeMask;
    program.usedVariableMask = &usedVariables;
  }
};

// Programs by the low word of the current key; variables as plain values.
class TestRuntime : public KvTrRndNoGLShadersRuntime {
 public:
  // The base class is handed the address of this array, so a test changes the current key just by
  // writing here. Nothing is told of such a write; the next apply finds it.
  uint64_t current[2] = {0, 0};
  uint64_t defaults[2] = {0, 0};
  std::map<uint64_t, NoGLProgram*> programs;
  // Entry 0 is numLights and entry 1 is numPlanes. The light group and resource count tests rely
  // on their starting values, 2 and 1.
  int32_t ints[14] = {2, 1, 1, 6, 0, 0, 0, 1, 2, 0, 0, 0, 1, 2};
  float floats[14] = {};
  std::string texts[14];
  int lookups = 0;

  TestRuntime() { bindOptionKeys(current, defaults); }

  int32_t getIntVariable(uint32_t id) const override { return ints[id]; }
  void setIntVariable(uint32_t id, int32_t value) override { ints[id] = value; }
  float getFloatVariable(uint32_t id) const override { return floats[id]; }
  void setFloatVariable(uint32_t id, float value) override { floats[id] = value; }
  std::string getStringVariable(uint32_t id) const override { return texts[id]; }
  void setStringVariable(uint32_t id, const std::string& value) override { texts[id] = value; }
  // An unknown key gives null and does not throw, which is how a test plays a key that has no
  // program. The high word of the key is ignored.
  NoGLProgram* currentProgram() override {
    ++lookups;
    const auto found = programs.find(current[0]);
    return found == programs.end() ? nullptr : found->second;
  }
};

struct Fixture {
  // The context and the runtime come before the state that holds their addresses, so they are
  // destroyed after it.
  UniformRecordingContext gl;
  TestRuntime runtime;
  KvTrRndNoGLBaseShaderState state{&gl};
  // Not owned: the state takes the object over in attachShaderState, and this pointer stays valid
  // while the state keeps it.
  KvTrGL2ShaderState* shader = nullptr;

  Fixture() {
    auto attached = std::make_unique<KvTrGL2ShaderState>();
    shader = attached.get();
    state.attachShaderState(std::move(attached));
    state.bindRuntime(&runtime);
  }
  // Keys are even: bit 0 is enable430Core, which the test sets only where it means to.
  void select(uint64_t key, TestProgram& program) {
    // Key 1 is filed as 2, key 2 as 4. This registers the program and makes its key current, but
    // nothing is bound until apply. The map keeps a bare pointer, so a key must not be selected
    // after its program has gone.
    runtime.programs[2 * key] = &program.program;
    runtime.current[0] = 2 * key;
  }
  void apply() {
    // Clearing first means that the calls a test reads afterwards come from this apply alone.
    gl.clear();
    shader->applyShaderState();
  }
};

constexpr uint32_t kColor = uint32_t(UniformId::kColorVec);
constexpr uint32_t kLighting = uint32_t(UniformId::kLighting);

TEST(ShaderState, ApplyingTheBoundProgramsKeyAgainMakesNoCall) {
  Fixture f;
  TestProgram a(7, {kLighting});
  f.state.setInt(kLighting, 1);
  f.select(1, a);
  f.apply();
  // 106 is 100 plus kLighting's id 6, following TestProgram's numbering.
  EXPECT_THAT(f.gl.calls, ElementsAre("glUseProgram(7)", "glUniform1i(106, 1)"));
  EXPECT_EQ(f.state.program(), &a.program);
  EXPECT_EQ(f.state.boundProgram(), 7u);

  // The mark asks for a new selection, which finds the program that is already bound, so the flag
  // is cleared without a GL call.
  f.state.markOptionChange(KvTrRndNoGLBaseShaderState::kProgramSelectionPending);
  f.apply();
  EXPECT_THAT(f.gl.calls, IsEmpty());
  EXPECT_EQ(f.state.optionChanges(), 0) << "the pending selection is settled";
}

TEST(ShaderState, ReturningToAProgramBindsItAndSendsAllItsUniformsAgain) {
  Fixture f;
  TestProgram a(7, {kLighting, kColor});
  TestProgram b(8, {kLighting});
  f.state.setInt(kLighting, 1);
  const float red[] = {1, 0, 0, 1};
  f.state.setFloats(kColor, red);
  f.select(1, a);
  f.apply();
  f.select(2, b);
  f.apply();
  // Program b does not declare the colour, so the value held in the state is not sent to it.
  EXPECT_THAT(f.gl.calls, ElementsAre("glUseProgram(8)", "glUniform1i(106, 1)"));
  f.select(1, a);
  f.apply();
  // Neither value has changed since program 7 was last bound, yet both go out again: a newly bound
  // program gets its full list.
  EXPECT_THAT(f.gl.calls, ElementsAre("glUseProgram(7)", "glUniform1i(106, 1)", "glUniform4fv(135, 1, [1 0 0 1])"));
}

TEST(ShaderState, TheInnermostRecordThatDefinesAUniformGivesItsValue) {
  Fixture f;
  TestProgram a(7, {kLighting, kColor, uint32_t(UniformId::kEntityType)});
  f.state.setInt(kLighting, 1);
  const float grey[] = {0.5f, 0.5f, 0.5f, 1};
  f.state.setFloats(kColor, grey);
  // The new record has the state as its parent. It defines the lighting itself, and the lookup for
  // the colour passes on to the state.
  KvTrRndNoGLUniformStates inner(&f.gl, &f.state);
  inner.setInt(kLighting, 0);
  f.state.setCurrentUniforms(&inner);
  f.select(1, a);
  f.apply();
  EXPECT_THAT(f.gl.calls,
              ElementsAre("glUseProgram(7)", "glUniform1i(106, 0)", "glUniform4fv(135, 1, [0.5 0.5 0.5 1])"))
      << "u_EntityType is defined nowhere and is not sent";
}

TEST(ShaderState, TheLightGroupSendsWhatEachListHoldsUpToNumLights) {
  Fixture f;
  // The program declares u_Lights and its partners but not u_AmbientLight, which is still sent, at -1.
  TestProgram a(
      7, {uint32_t(UniformId::kLights), uint32_t(UniformId::kExtendedLights), uint32_t(UniformId::kLightMapUnits)});
  // Matrix i is filled with i + 1, so its values show which matrix was sent. Five are stored while
  // numLights is 2, so the output must begin with 1 and stop after 2.
  std::vector<Matrix4f> lights(5);
  for (size_t i = 0; i < lights.size(); ++i)
    lights[i].fill(float(i + 1));
  f.state.setLights(lights, {}, {});
  f.select(1, a);
  f.apply();
  // The three calls are the bind, the ambient light and the lights. The extended lights and the
  // light map units are declared too, but their lists are empty and nothing is sent for them.
  ASSERT_EQ(f.gl.calls.size(), 3u);
  EXPECT_EQ(f.gl.calls[1], "glUniform4fv(-1, 1, [0 0 0 0])");
  EXPECT_THAT(f.gl.calls[2], ::testing::StartsWith("glUniformMatrix4fv(108, 2, [1 1"));
  EXPECT_THAT(f.gl.calls[2], ::testing::EndsWith(" 2 2])"));

  // Shorter partner lists send only what they hold instead of reading past their end.
  KvTrRndNoGLUniformStates inner(&f.gl, &f.state);
  // One entry against a numLights of 2, so the count sent has to drop to 1. It copies the fifth
  // light, so its values are 5 and cannot be mistaken for the first light.
  const std::vector<Matrix4f> extended(1, lights[4]);
  const int32_t units[] = {3};
  inner.setLights(lights, extended, units);
  f.state.setCurrentUniforms(&inner);
  TestProgram b(
      8, {uint32_t(UniformId::kLights), uint32_t(UniformId::kExtendedLights), uint32_t(UniformId::kLightMapUnits)});
  // A different program under a new key is needed here, since applying the bound one again would
  // send nothing.
  f.select(2, b);
  f.apply();
  EXPECT_THAT(f.gl.callsOf("glUniformMatrix4fv(110"),
              ElementsAre(::testing::StartsWith("glUniformMatrix4fv(110, 1, [5")));
  EXPECT_THAT(f.gl.callsOf("glUniform1iv"), ElementsAre("glUniform1iv(109, 1, [3])"));

  // A program that declares u_AmbientLight but no lights (numLights 0) still gets the ambient light.
  const float ambient[] = {0.25f, 0.25f, 0.25f, 1};
  inner.setFloats(uint32_t(UniformId::kAmbientLight), ambient);
  // Id 7 is outside the uniform mask, so this program's uniform list is empty. The value must
  // therefore come from the light group step and not from the walk over the list.
  TestProgram c(9, {uint32_t(UniformId::kAmbientLight)});
  f.select(3, c);
  f.apply();
  EXPECT_THAT(f.gl.callsOf("glUniform4fv"), ElementsAre("glUniform4fv(107, 1, [0.25 0.25 0.25 1])"));
}

// Modifier 0 halves every channel; modifier 1 replaces the colour by blue; modifier 0 also scales the material.
void halve(float (&rgba)[4], const ColorModifierParameters&) {
  for (float& channel : rgba)
    channel *= 0.5f;
}
// Alpha is left alone, so it shows whether halve ran before: 0.5 if it did, 1 if not. The blue
// channel comes from the modifier's first parameter.
void blue(float (&rgba)[4], const ColorModifierParameters& p) {
  rgba[0] = 0;
  rgba[1] = 0;
  rgba[2] = p[0];
}
void scaleMaterial(float (&matrix)[16], const ColorModifierParameters&) { matrix[0] *= 3; }
// The index here is the bit number in the masks. Modifier 1 has no material function, so a set bit
// does not promise that there is one to call.
constexpr ColorModifierFunctions kModifiers[] = {{halve, scaleMaterial}, {blue, nullptr}};

TEST(ShaderState, ColourAndMaterialPassThroughTheActiveModifiers) {
  Fixture f;
  TestProgram a(7, {kColor, uint32_t(UniformId::kRayTraceMaterial)});
  const float white[] = {1, 1, 1, 1};
  f.state.setFloats(kColor, white);
  const float material[16] = {1};
  f.state.setFloats(uint32_t(UniformId::kRayTraceMaterial), material);
  ColorModifierState modifiers;
  modifiers.modifiers = kModifiers;
  modifiers.parameters[1][0] = 0.25f;
  // Both masks admit modifiers 0 and 1, so what applies in a case is decided by its active and
  // exclusion masks.
  modifiers.colorMask = 3;
  modifiers.materialMask = 3;
  f.state.colorModifiers = &modifiers;

  struct Case {
    uint32_t active;
    uint32_t exclusion;
    bool partial;
    const char* color;
    const char* material;
  };
  // With 3 active, halve runs first and gives 0.5 throughout, then blue makes it 0, 0, 0.25, 0.5.
  // Excluding modifier 0 under partial modification brings alpha back to 1 while the material is
  // still tripled, so the exclusion touches the colour alone. With none active the stored array is
  // sent by glUniform4fv; otherwise the changed copy goes out by glUniform4f.
  const Case cases[] = {
      {0, 0, false, "glUniform4fv(135, 1, [1 1 1 1])", "glUniformMatrix4fv(155, 1, [1 0"},
      {1, 0, false, "glUniform4f(135, 0.5, 0.5, 0.5, 0.5)", "glUniformMatrix4fv(155, 1, [3 0"},
      {3, 0, false, "glUniform4f(135, 0, 0, 0.25, 0.5)", "glUniformMatrix4fv(155, 1, [3 0"},
      {3, 1, true, "glUniform4f(135, 0, 0, 0.25, 1)", "glUniformMatrix4fv(155, 1, [3 0"},
      {2, 0, false, "glUniform4f(135, 0, 0, 0.25, 1)", "glUniformMatrix4fv(155, 1, [1 0"},
  };
  GLuint name = 10;
  for (const Case& c : cases) {
    modifiers.activeMask = c.active;
    modifiers.exclusionMask = c.exclusion;
    f.state.partialModification = c.partial;
    TestProgram program(name, {kColor, uint32_t(UniformId::kRayTraceMaterial)});
    // A new name and key for each case make the apply bind a program and send its uniforms again.
    f.select(name++, program);
    f.apply();
    ASSERT_EQ(f.gl.calls.size(), 3u);
    EXPECT_EQ(f.gl.calls[1], c.color) << "active " << c.active;
    EXPECT_THAT(f.gl.calls[2], ::testing::StartsWith(c.material)) << "active " << c.active;
    // The answer comes from the masks alone: with 2 active it is true, although modifier 1 has no
    // material function.
    EXPECT_EQ(hasActiveColorModifier(f.state), (c.active & modifiers.materialMask) != 0);
    // The program dies at the end of this pass, so the state has to let go of it first.
    f.state.setProgram(nullptr);
  }
  EXPECT_EQ(f.state.floats(kColor)[0], 1.0f) << "the stored colour is not changed";
}

TEST(ShaderState, ColourModifierUniformsComeFromOwnValuesTheStateOrZeros) {
  Fixture f;
  TestProgram a(7, {uint32_t(UniformId::kColorModState), uint32_t(UniformId::kColorModValue)});
  // The value 0 is not what gets sent. Defining the uniform is what matters, because one that is
  // defined nowhere in the chain is skipped.
  f.state.setInt(uint32_t(UniformId::kColorModState), 0);
  f.select(1, a);
  f.apply();
  // No modifier state is attached yet, so zeros go out. Location 161 is sent along with 160
  // although kColorModValue itself was never set.
  EXPECT_THAT(f.gl.calls,
              ElementsAre("glUseProgram(7)", "glUniform4iv(160, 1, [0 0 0 0])", "glUniform4fv(161, 1, [0 0 0 0])"));

  ColorModifierState modifiers;
  modifiers.entries.push({{1, 2, 3, 4}, {0.5f, 0, 0, 1}});
  f.state.colorModifiers = &modifiers;
  // The key has not changed, so without dropping the program the apply would make no call and the
  // new entries would not be sent.
  f.state.setProgram(nullptr);
  f.apply();
  EXPECT_THAT(f.gl.calls, Contains("glUniform4iv(160, 1, [1 2 3 4])"));

  // The modifier state is still attached with its entry of 1 2 3 4, so the nines show that the
  // record's own values come first.
  f.state.ownColorModValues = true;
  f.state.ownColorMod = {{9, 9, 9, 9}, {1, 1, 1, 1}};
  f.state.setProgram(nullptr);
  f.apply();
  EXPECT_THAT(f.gl.calls, Contains("glUniform4iv(160, 1, [9 9 9 9])"));
}

TEST(ShaderState, TransformMatricesAreDoublesOnlyUnderTheCoreProfile) {
  Fixture f;
  TestProgram a(7, {uint32_t(UniformId::kXformMatrix)});
  double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  f.state.setDoubles(uint32_t(UniformId::kXformMatrix), identity);
  f.select(1, a);
  f.apply();
  EXPECT_THAT(f.gl.calls[1], ::testing::StartsWith("glUniformMatrix4fv(100, 1, [1 0 0 0 0 1"));
  // Key 3 is key 2 with bit 0 set. It is entered by hand because select makes even keys only.
  f.runtime.programs[3] = &a.program;
  f.runtime.current[0] = 3;  // enable430Core is bit 0 of the key
  // The same program object is found under both keys, so it is dropped here to have its matrix
  // sent again, this time as doubles.
  f.state.setProgram(nullptr);
  f.apply();
  EXPECT_THAT(f.gl.calls[1], ::testing::StartsWith("glUniformMatrix4dv(100, 1, [1 0 0 0 0 1"));
}

TEST(ShaderState, ANewProgramGetsTheEnabledAttributesAtItsOwnLocations) {
  Fixture f;
  // With TestProgram's numbering these ids give locations 15 and 18.
  constexpr uint32_t kPosition = 5, kColorAttribute = 8;
  TestProgram a(7, {}, {kPosition, kColorAttribute});
  TestProgram b(8, {}, {kPosition});
  f.select(1, a);
  f.apply();
  f.state.enableVertexAttribute(uint32_t(VertexArrayKind::kPosition), nullptr, 12, 2);
  f.state.enableVertexAttribute(uint32_t(VertexArrayKind::kColor), nullptr, 16, 2);
  f.select(2, b);
  f.apply();
  // Both arrays are switched off at the old program's locations before the new one is bound.
  // Position is then set up again even though its location is 15 in both programs. Colour stays
  // off because program b does not declare it. 5126 is GL_FLOAT.
  EXPECT_THAT(f.gl.calls,
              ElementsAre("glDisableVertexAttribArray(15)", "glDisableVertexAttribArray(18)", "glUseProgram(8)",
                          "glVertexAttribPointer(15, 3, 5126, 0, 12, 0)", "glEnableVertexAttribArray(15)"));
  EXPECT_EQ(f.shader->attributeLocation(kColorAttribute), KvTrRndNoGLShaderState::kNoLocation);
}

TEST(ShaderState, AKeyWithoutAProgramUnbindsTheOldOne) {
  Fixture f;
  TestProgram a(7, {});
  f.select(1, a);
  f.apply();
  // No program is filed under 99, so the lookup returns null.
  f.runtime.current[0] = 99;
  f.apply();
  EXPECT_THAT(f.gl.calls, ElementsAre("glUseProgram(0)"));
  EXPECT_EQ(f.state.program(), nullptr);
  f.apply();
  EXPECT_THAT(f.gl.calls, IsEmpty()) << "with none bound and none found nothing is sent";
}

TEST(ShaderState, VariablesDropTheBoundProgramOnlyWhenItDependsOnThem) {
  Fixture f;
  constexpr uint32_t kNumLights = 0, kBlurMinVal = 9;
  // The program's mask holds the bit of numLights alone, so changing another variable must leave
  // it bound.
  TestProgram a(7, {}, {}, uint64_t(1) << kNumLights);
  f.select(1, a);
  f.apply();

  // The last argument says whether to apply at once. With false the change waits for the next
  // apply.
  f.shader->setIntVariableOption(kNumLights, 2, false);
  EXPECT_EQ(f.state.program(), &a.program) << "the value it already has changes nothing";
  EXPECT_EQ(f.state.optionChanges(), 0);

  f.shader->setFloatVariableOption(kBlurMinVal, 0.5f, false);
  EXPECT_EQ(f.state.program(), &a.program);
  // The program stays, but the variable did change, so a new selection is left pending.
  EXPECT_EQ(f.state.optionChanges(), KvTrRndNoGLBaseShaderState::kProgramSelectionPending);
  EXPECT_EQ(f.runtime.floats[kBlurMinVal], 0.5f);

  f.gl.clear();
  // Program 7 depends on numLights, so it is dropped. The lookup then finds it again and binds it
  // anew, which also settles the selection left pending by the float change.
  f.shader->setIntVariableOption(kNumLights, 4, true);
  EXPECT_EQ(f.runtime.ints[kNumLights], 4);
  EXPECT_THAT(f.gl.calls, ElementsAre("glUseProgram(7)")) << "applied at once, the program is bound afresh";
  EXPECT_EQ(f.state.optionChanges(), 0);
}

TEST(ShaderState, ResourceCountWeighsMatricesLightsAndPlanes) {
  Fixture f;
  // The expected figures fit 101 plus 8 for each light and 3 for each plane: 101 + 16 + 3 = 120.
  EXPECT_EQ(f.shader->programResourceCount(false, false, nullptr), 120u) << "numLights 2, numPlanes 1";
  f.runtime.ints[0] = 8;
  // Six lights more than before add 48, which makes 168.
  EXPECT_EQ(f.shader->programResourceCount(false, false, nullptr), 120u + 2 * 4 * 6);
  // The second argument leaves lights and planes out, so the 8 lights now set do not count and 101
  // remains.
  EXPECT_EQ(f.shader->programResourceCount(false, true, nullptr), 120u - 2 * 8 - 3);
  // Values passed in replace the runtime's variables: 0 lights and 4 planes give 101 + 12 = 113,
  // whatever the runtime holds.
  const uint32_t values[14] = {0, 4};
  EXPECT_EQ(f.shader->programResourceCount(false, false, values), 120u - 2 * 8 + 3 * 3);

  // With the first argument true the bound program's uniforms are counted, so there is nothing to
  // count before one is bound.
  EXPECT_EQ(f.shader->programResourceCount(true, false, nullptr), 0u) << "no program bound";
  TestProgram a(7, {uint32_t(UniformId::kLayerTransforms), uint32_t(UniformId::kTextureUnit), kColor});
  f.select(1, a);
  f.apply();
  EXPECT_EQ(f.shader->programResourceCount(true, false, nullptr), 25u);

  uint64_t mask[2];
  EXPECT_EQ(f.state.uniformMask(mask), mask);
  // Bits 7, 9 and 10 are clear: the ambient light, light map units and extended lights go out with
  // the lights at bit 8. Bit 61 is clear too, since kColorModValue goes out with kColorModState at
  // 60.
  EXPECT_EQ(mask[0], 0xDFDFFEFFFFFEF97Full);
  EXPECT_EQ(mask[1], 0x7Full);
}

TEST(ShaderState, TheLegacyBracketUnbindsLoadsTheMatrixAndRebinds) {
  Fixture f;
  TestProgram a(7, {});
  f.select(1, a);
  f.apply();
  f.gl.clear();
  const double matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  f.shader->beginLegacyDraw(matrix);
  f.shader->endLegacyDraw();
  // 2929 is GL_DEPTH_TEST. The first three calls come from the begin, the last three from the end.
  // The program must be unbound before drawing, as the matrix loaded here feeds the fixed-function
  // pipeline, and the end binds program 7 again without sending uniforms.
  EXPECT_THAT(f.gl.calls,
              ElementsAre("glUseProgram(0)", "glEnable(2929)", "glLoadMatrixf([2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1])",
                          "glDisable(2929)", "glPointSize(1)", "glUseProgram(7)"));
  // The key is changed without an apply, so the bracket must read the bit from the current key to
  // choose the double-precision load.
  f.runtime.current[0] |= 1;  // enable430Core
  f.gl.clear();
  f.shader->beginLegacyDraw(matrix);
  EXPECT_THAT(f.gl.calls, Contains(::testing::StartsWith("glLoadMatrixd(")));
}

}  // namespace
