// The base shader state's vertex-attribute records and its teardown, over a recording context and a shader state
// whose program puts every attribute at a location the test chooses.
#include <gmock/gmock.h>

#include "RecordingGL.h"
#include "renderer/gl/KvTrRndNoGLBaseShaderState.h"
#include "renderer/gl/KvTrRndNoGLShaderState.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A shader state with no program behind it: fixed answers, one location shared by all attributes,
// and a count of how often it is applied.
class FakeShaderState : public KvTrRndNoGLShaderState {
 public:
  // Tests change this between calls to act as if another program were bound, or set kNoLocation to
  // act as if the attribute were missing.
  uint32_t location = 4;
  // Points at a counter outside the object, which must outlive it; the fixture declares its
  // counter before the state for that reason.
  int* applied;
  explicit FakeShaderState(int* appliedCount) : applied(appliedCount) {}

  // Writes two 64-bit words, so the caller's array needs room for both.
  uint64_t* uniformMask(uint64_t* mask) const override {
    mask[0] = 1;
    mask[1] = 2;
    return mask;
  }
  uint32_t programResourceCount(bool, bool, const uint32_t*) const override { return 120; }
  void applyShaderState() override { ++*applied; }
  uint32_t attributeLocation(uint32_t) const override { return location; }
};

// Members are destroyed in reverse order, so the state goes first, while the context its teardown
// calls and the counter are still alive. Moving the state above them would break that.
struct Fixture {
  RecordingContext gl;
  int applied = 0;
  std::unique_ptr<KvTrRndNoGLBaseShaderState> state;
  FakeShaderState* shader;

  // Detached by default, which leaves out the unbinding of the program at teardown.
  explicit Fixture(uint32_t flags = KvTrRndNoGLBaseShaderState::kDetached) {
    state = std::make_unique<KvTrRndNoGLBaseShaderState>(&gl, flags);
    auto attached = std::make_unique<FakeShaderState>(&applied);
    // The raw pointer is taken before the move, which empties the unique_ptr. The base state owns
    // the object from then on, and this pointer only lets tests steer it.
    shader = attached.get();
    state->attachShaderState(std::move(attached));
  }
};

TEST(VertexAttributes, AMatrixTakesFourLocationsAndGetsItsDivisorOnRebind) {
  Fixture f;
  // A 4x4 float matrix fills four consecutive locations with four floats each. A column is 4 * 4 =
  // 16 bytes, so with a stride of 64 the offsets are 0, 16, 32 and 48. Enabling sets no divisor.
  f.state->enableVertexAttribute(uint32_t(VertexArrayKind::kTtfMatrix), nullptr, 64,
                                 uint32_t(VertexComponentType::kFloat));
  EXPECT_THAT(f.gl.calls, ElementsAre("glVertexAttribPointer(4, 4, 5126, 0, 64, 0)", "glEnableVertexAttribArray(4)",
                                      "glVertexAttribPointer(5, 4, 5126, 0, 64, 16)", "glEnableVertexAttribArray(5)",
                                      "glVertexAttribPointer(6, 4, 5126, 0, 64, 32)", "glEnableVertexAttribArray(6)",
                                      "glVertexAttribPointer(7, 4, 5126, 0, 64, 48)", "glEnableVertexAttribArray(7)",
                                      "glBindBuffer(34962, 0)"));
  f.gl.clear();
  f.shader->location = 9;  // the new program put the matrix elsewhere
  // The rebind is given no layout, so stride, type and offsets must come from the record made
  // above. Only the locations move, from 4-7 to 9-12. A divisor of 1 advances the matrix once per
  // instance instead of once per vertex.
  f.state->rebindVertexAttribute(0);
  EXPECT_THAT(f.gl.callsOf("glVertexAttribDivisor"),
              ElementsAre("glVertexAttribDivisor(9, 1)", "glVertexAttribDivisor(10, 1)", "glVertexAttribDivisor(11, 1)",
                          "glVertexAttribDivisor(12, 1)"));
  EXPECT_EQ(f.gl.callsOf("glVertexAttribPointer").front(), "glVertexAttribPointer(9, 4, 5126, 0, 64, 0)");
}

// The long pointer call keeps doubles at full precision and has no normalise argument, so its text
// is one value shorter. Colour bytes pass 1 for that argument, which maps 255 to 1.0; half floats
// pass 0.
TEST(VertexAttributes, DoublesGoThroughTheLongPointerAndBytesAreNormalised) {
  Fixture f;
  f.state->enableVertexAttribute(uint32_t(VertexArrayKind::kPosition), nullptr, 24,
                                 uint32_t(VertexComponentType::kDouble));
  // Only the address of this array matters: it has to arrive in the pointer call unchanged.
  const uint8_t colours[16] = {};
  f.state->enableVertexAttribute(uint32_t(VertexArrayKind::kColor), colours, 4,
                                 uint32_t(VertexComponentType::kUnsignedByte));
  f.state->enableVertexAttribute(uint32_t(VertexArrayKind::kTexCoord), nullptr, 4,
                                 uint32_t(VertexComponentType::kHalfFloat));
  // The prefix matches both pointer variants but not glEnableVertexAttribArray. It would match a
  // divisor call too, so the list also shows that none was made.
  EXPECT_THAT(f.gl.callsOf("glVertexAttrib"),
              ElementsAre("glVertexAttribLPointer(4, 3, 5130, 24, 0)",
                          "glVertexAttribPointer(4, 4, 5121, 1, 4, " + recording_gl::argText(colours) + ")",
                          "glVertexAttribPointer(4, 2, 5131, 0, 4, 0)"));
}

TEST(VertexAttributes, CountersFollowEnablesPointersAndDisables) {
  Fixture f;
  const float data[4] = {};
  const auto normal = uint32_t(VertexArrayKind::kNormal);
  f.state->enableVertexAttribute(normal, data, 12, 2);
  // Enabling an enabled attribute replaces its record, so both counters stay at 1.
  f.state->enableVertexAttribute(normal, data + 1, 12, 2);
  EXPECT_EQ(f.state->enabledAttributeCount(), 1u);
  EXPECT_EQ(f.state->pointerAttributeCount(), 1u);
  // A null pointer means data at offset 0 of a buffer, so the attribute stays enabled but leaves
  // the count of client pointers.
  f.state->enableVertexAttribute(normal, nullptr, 12, 2);
  EXPECT_EQ(f.state->pointerAttributeCount(), 0u);
  f.state->disableVertexAttribute(normal);
  EXPECT_EQ(f.state->enabledAttributeCount(), 0u);
  f.gl.clear();
  // The counter is unsigned, so a second decrement would wrap to 4294967295; it has to stay at 0.
  f.state->disableVertexAttribute(normal);
  EXPECT_THAT(f.gl.calls, ElementsAre("glDisableVertexAttribArray(4)")) << "a disabled record still disables GL's";
  EXPECT_EQ(f.state->enabledAttributeCount(), 0u);

  f.shader->location = KvTrRndNoGLShaderState::kNoLocation;
  f.gl.clear();
  f.state->enableVertexAttribute(normal, data, 12, 2);
  EXPECT_THAT(f.gl.calls, IsEmpty()) << "an attribute the program lacks is recorded only";
  EXPECT_EQ(f.state->enabledAttributeCount(), 1u);
}

TEST(VertexAttributes, ResetReappliesOnlyWhenTheProgramOrKeyChanged) {
  Fixture f;
  f.state->setBoundProgram(3);
  f.state->enableVertexAttribute(0, nullptr, 12, 2);
  // Neither the program nor the option key has changed since the program was bound, so the reset
  // clears the attribute records without applying the shader state.
  f.state->resetAttributeStates();
  EXPECT_EQ(f.applied, 0);
  EXPECT_EQ(f.state->enabledAttributeCount(), 0u);
  // One bit in the second word is enough to make the key differ from its default. The reset then
  // applies the shader state once and leaves the key at its default again.
  f.state->optionKey().current[1] = 0x40;
  f.state->resetAttributeStates();
  EXPECT_EQ(f.applied, 1);
  EXPECT_TRUE(f.state->optionKey().isDefault());
}

TEST(VertexAttributes, TeardownDeletesTheFourBuffersAndUnbindsUnlessDetached) {
  for (const uint32_t flags : {0u, uint32_t(KvTrRndNoGLBaseShaderState::kDetached)}) {
    RecordingContext gl;
    {
      // The inner scope ends the state's life while the context is still there to be examined.
      // Clearing the calls as its last step leaves only what the destructor does.
      KvTrRndNoGLBaseShaderState state(&gl, flags);
      // The second name is 0 and still gets its own glDeleteBuffers call, hence four in total; GL
      // ignores a 0 there.
      state.ownedBuffers() = {5, 0, 7, 8};
      state.setBoundProgram(2);
      gl.clear();
    }
    EXPECT_EQ(gl.callsOf("glDeleteBuffers").size(), 4u);
    EXPECT_EQ(gl.callsOf("glUseProgram(0)").size(), flags ? 0u : 1u);
  }
}

}  // namespace
