// The program-kind options of the draw paths: kinds switched on and off, the vertex format, the line-weight
// override, the highlight and stipple styles and the style of a pass; and the integer array of uniform buffer 1.
#include <gmock/gmock.h>

#include <cstring>
#include <vector>

#include "renderer/gl/shaders/KvTrVisScProgramKinds.h"
#include "renderer/passes/KvTrRndProgramKindOptions.h"
#include "src/renderer/gl/RecordingGL.h"

namespace {

using O = KvTrVisScOption;
using S = KvTrRndHighlightStyle;

// Holds the option key, the dirty bits and the override in plain members, which the functions
// under test change through references. Applying clears kOptionsChanged alone, so a bit still set
// afterwards means a change that no apply has picked up.
class Target : public KvTrRndProgramOptionTarget {
 public:
  KvTrVisScOptionBits& currentKey() override { return key; }
  uint16_t& optionDirty() override { return dirty; }
  uint32_t gsLineweightOverride() const override { return lineweightOverride; }
  void applyShaderState() override {
    ++applies;
    dirty = static_cast<uint16_t>(dirty & ~kOptionsChanged);
  }

  KvTrVisScOptionBits key = kDefaultShaderOptions;
  uint16_t dirty = 0;
  uint32_t lineweightOverride = 0;
  int applies = 0;
};

bool has(const KvTrVisScOptionBits& key, O option) { return key.test(shaderOptionIndex(option)); }

TEST(ProgramKindOptions, EachKindSwitchedOnAndOffLeavesTheKeyAsItWas) {
  for (uint32_t kind = 0; kind < kProgramKindCount; ++kind) {
    Target target;
    // The third argument switches the kind on or off and the fourth asks for an apply. The second
    // call passes false for both, so the count stays at 1.
    setProgramKindOptions(target, kind, true, true);
    for (O option : kProgramKinds[kind].list())
      EXPECT_TRUE(has(target.key, option)) << "kind " << kind;
    EXPECT_EQ(target.applies, 1) << "kind " << kind;
    setProgramKindOptions(target, kind, false, false);
    // Comparing the whole key also catches a kind that would clear a default option on its way
    // out.
    EXPECT_EQ(target.key, kDefaultShaderOptions) << "kind " << kind;
    EXPECT_EQ(target.applies, 1);
  }
  // The table has one more slot than kProgramKindCount, and it is empty.
  EXPECT_EQ(kProgramKinds[kProgramKindCount].count, 0u);
  // Kinds stored as "kind 8, then ..." carry the first kind's options in front.
  EXPECT_THAT(
      std::vector<O>(kProgramKinds[9].list().begin(), kProgramKinds[9].list().end()),
      testing::ElementsAre(O::kColors, O::kColorFromAttrBuffer, O::kTesShader, O::kTcsShader, O::kTransferDoublePoint,
                           O::kXlineRayDrawUseTs, O::kLineweight, O::kLwFromAttrBuffer, O::kGeometryShader));
}

TEST(ProgramKindOptions, NoKindAndOptionsAlreadyOnMarkNothing) {
  Target target;
  setProgramKindOptions(target, kNoProgramKind, true, true);
  EXPECT_EQ(target.key, kDefaultShaderOptions);
  EXPECT_EQ(target.dirty, 0);
  // Switched on without an apply, so that the next call finds the options already there. The dirty
  // bits are reset by hand in between, and the apply asked for there is left out because nothing
  // changed.
  setProgramKindOptions(target, 43, true, false);
  target.dirty = 0;
  setProgramKindOptions(target, 43, true, true);
  EXPECT_EQ(target.dirty, 0);
  EXPECT_EQ(target.applies, 0);
}

TEST(ProgramKindOptions, ADrawSetsItsKindAndVertexFormatAndTakesThemAwayAgain) {
  Target target;
  // Put on before the draw, so that the test can tell an option the draw added from one that was
  // there already.
  target.key.set(shaderOptionIndex(O::kUse2dVertex));
  setProgramOptionBits(target, 29, true, true, true, S::kNone);
  for (O option : {O::kDesktop, O::kEnable430Core, O::kBlockInfoFromBuffer, O::kUseBaseInstanceARB, O::kColors,
                   O::kAttrIdxFromAttrIndexBuffer, O::kUse3dVertex})
    EXPECT_TRUE(has(target.key, option));
  EXPECT_EQ(target.applies, 1);
  setProgramOptionBits(target, 29, true, true, false, S::kNone);
  EXPECT_FALSE(has(target.key, O::kUse3dVertex));
  // The other vertex format keeps what it had, and switching off does not apply.
  EXPECT_TRUE(has(target.key, O::kUse2dVertex));
  EXPECT_EQ(target.applies, 1);
  // The second call cleared options without applying, so the mark stays until the next
  // applyShaderState.
  EXPECT_TRUE(target.dirty & kOptionsChanged);
}

TEST(ProgramKindOptions, TheLineweightOverrideForcesTheGeometryStageEvenWhenSwitchingOff) {
  Target target;
  // With this override the geometry stage is on whatever the draw asks for, while the four
  // line-weight options checked below stay off.
  target.lineweightOverride = kForceGeometryLineweights;
  setProgramOptionBits(target, 33, false, false, true, S::kNone);
  EXPECT_TRUE(has(target.key, O::kGeometryShader));
  for (O option : {O::kLineweight, O::kLwFromAttrBuffer, O::kLwDrawUseAdjacency, O::kGsAdjacencyInput})
    EXPECT_FALSE(has(target.key, option));
  // The fifth argument is false here, which would normally take the kind's options away; the
  // override still applies and keeps the geometry stage.
  setProgramOptionBits(target, 33, false, false, false, S::kNone);
  EXPECT_TRUE(has(target.key, O::kGeometryShader));
}

TEST(ProgramKindOptions, HighlightStylesSetTheirKindAndDropTheDrawsColours) {
  // Each row gives a style, the options it must switch on and whether both colour options must be
  // gone afterwards.
  struct Case {
    S style;
    std::vector<O> on;
    bool dropsColours;
  } cases[] = {
      {S::kHighlightPoints, {O::kHighlight, O::kEnableHltPointOutline}, true},
      {S::kHighlight, {O::kHighlight}, true},
      {S::kStipplePoints, {}, false},
      {S::kStippleLines, {O::kStippling, O::kGeometryShader}, false},
      {S::kStipple, {O::kStippling}, false},
      {S::kImageStipple, {O::kImageStippling}, false},
  };
  for (const Case& c : cases) {
    Target target;
    // The same kind 4 is used for each style. The stipple rows find both colour options on, so
    // their absence in the highlight rows comes from the style.
    setProgramOptionBits(target, 4, true, false, true, c.style);
    for (O option : c.on)
      EXPECT_TRUE(has(target.key, option)) << static_cast<int>(c.style);
    EXPECT_EQ(has(target.key, O::kColors), !c.dropsColours) << static_cast<int>(c.style);
    EXPECT_EQ(has(target.key, O::kColorFromAttrBuffer), !c.dropsColours);
  }
  Target unchanged;
  // This style has no options of its own, so even a switch-on must leave the key and the dirty
  // bits alone.
  applyHighlightStyleOptions(unchanged, true, S::kStipplePoints);
  EXPECT_EQ(unchanged.key, kDefaultShaderOptions);
  EXPECT_EQ(unchanged.dirty, 0);
}

TEST(ProgramKindOptions, APassStyleFollowsTheStippleFlagThePassModeAndThePrimitive) {
  // The value 2 in passFlags wins over the draw pass mode: {2, 0x100, 0} is a stipple, not a
  // highlight. The primitive then picks the variant: 0 gives points and 1, 3 and 11 give lines.
  // The modes are compared as whole values, since 0x300 gives no style although 0x100 and 0x200
  // both do.
  struct Case {
    uint32_t passFlags, drawPassFlags, primitive;
    S style;
  } cases[] = {
      {2, 0, 0, S::kStipplePoints},
      {2, 0, 1, S::kStippleLines},
      {2, 0, 3, S::kStippleLines},
      {2, 0, 11, S::kStippleLines},
      {2, 0, 4, S::kStipple},
      {2, 0x100, 0, S::kStipplePoints},
      {0, 0x100, 0, S::kHighlightPoints},
      {0, 0x200, 5, S::kHighlight},
      {0, 0x30, 2, S::kHighlight},
      {0, 0x300, 2, S::kNone},
      {0, 0x10, 2, S::kNone},
      {1, 0, 0, S::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selectPassStyle(c.passFlags, c.drawPassFlags, c.primitive), c.style)
        << c.passFlags << " " << c.drawPassFlags << " " << c.primitive;
  }
}

// Keeps the bytes of every buffer upload.
class CapturingContext : public RecordingContext {
 public:
  void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) override {
    // The base class still records the call, so callsOf keeps working next to the captured bytes.
    RecordingContext::glBufferData(target, size, data, usage);
    capture(data, size);
  }
  void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) override {
    RecordingContext::glBufferSubData(target, offset, size, data);
    capture(data, size);
  }
  std::vector<std::vector<int32_t>> uploads;

 private:
  // An upload without data is stored as zeros of the same length, so that uploads counts each
  // buffer call. The size is cut down to whole 32-bit words.
  void capture(const void* data, GLsizeiptr size) {
    std::vector<int32_t> words(static_cast<size_t>(size) / 4);
    if (data)
      std::memcpy(words.data(), data, words.size() * 4);
    uploads.push_back(words);
  }
};

TEST(IntArrayUniformBuffer, ValuesTakeSixteenBytesEachAndTheBindingIsMadeOnce) {
  CapturingContext gl;
  KvTrRndNoGLContextHolder holder(&gl);
  GLuint buffer = 0;
  const int32_t values[] = {7, -1, 0x00FF00};
  uploadIntArrayToUniformBuffer(holder, &buffer, values);
  ASSERT_EQ(gl.uploads.size(), 1u);
  // The std140 layout gives array elements a stride of 16 bytes, so each value is followed by
  // three zero words and three values take 48 bytes.
  EXPECT_THAT(gl.uploads[0], testing::ElementsAre(7, 0, 0, 0, -1, 0, 0, 0, 0x00FF00, 0, 0, 0));
  uploadIntArrayToUniformBuffer(holder, &buffer, values);
  EXPECT_EQ(gl.uploads.size(), 2u);
  // Two uploads but one binding: the second call writes into the existing store with
  // glBufferSubData and relies on index 1 still being bound.
  EXPECT_THAT(gl.callsOf("glBindBufferBase"),
              testing::ElementsAre("glBindBufferBase(35345, 1, " + std::to_string(buffer) + ")"));
  EXPECT_THAT(gl.callsOf("glBufferSubData"), testing::ElementsAre(testing::HasSubstr("35345, 0, 48,")));

  // Forgets the calls made so far, so the check below sees just the empty array, which must return
  // before any GL call.
  gl.clear();
  uploadIntArrayToUniformBuffer(holder, &buffer, {});
  EXPECT_TRUE(gl.calls.empty());
}

}  // namespace
