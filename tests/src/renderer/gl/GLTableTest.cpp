// The GL function table's deferred barriers, the null-context rule, the buffer utilities' capacities and fences,
// and the texture-unit allocator, all through a recording context that makes no GL call.
#include <gmock/gmock.h>

#include "FakeRenderClient.h"
#include "RecordingGL.h"
#include "renderer/gl/GLBufferUtils.h"
#include "renderer/gl/TextureUnitAllocator.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

constexpr uint32_t MiB = kMebibyte;

// The pending bits are merged: 1 for vertex attributes and 8192 for shader storage reach GL as one
// glMemoryBarrier(8193). The first drawElements issues it and clears the pending set, so the
// second draw and the final flush add no barrier.
TEST(GLFunctionTable, BarriersAskedBetweenDrawsCostOneBarrierBeforeTheNextDraw) {
  RecordingContext gl;
  gl.addMemoryBarrierBits(kvgl::kVertexAttribArrayBarrierBit);
  gl.addMemoryBarrierBits(kvgl::kShaderStorageBarrierBit);
  gl.glDrawArrays(4, 0, 3);  // a raw draw leaves them pending
  gl.drawElements(4, 6, kvgl::kUnsignedShort, nullptr);
  gl.drawElements(4, 6, kvgl::kUnsignedShort, nullptr);
  gl.flushMemoryBarrier();
  EXPECT_THAT(gl.calls, ElementsAre("glDrawArrays(4, 0, 3)", "glMemoryBarrier(8193)", "glDrawElements(4, 6, 5123, 0)",
                                    "glDrawElements(4, 6, 5123, 0)"));
}

// Counting stops at the first 0, so a set with a gap in second place counts 1 and its third entry
// is ignored. A set of zeros still counts 1 rather than 0. The comparison looks no further than
// the counted entries, which makes the gapped set equal to one that holds the first attachment
// alone.
TEST(GLFunctionTable, ADrawBufferSetCountsItsLeadingEntries) {
  const GLDrawBufferSet gap{kvgl::kColorAttachment0, 0, kvgl::kColorAttachment0 + 2, 0};
  EXPECT_EQ(drawBufferCount(gap), 1) << "selected with glDrawBuffer";
  EXPECT_EQ(drawBufferCount({0, 0, 0, 0}), 1);
  EXPECT_EQ(drawBufferCount({1, 2, 3, 4}), 4);
  EXPECT_TRUE(sameDrawBuffers(gap, {kvgl::kColorAttachment0, 0, 0, 0}));
  EXPECT_FALSE(sameDrawBuffers({1, 2, 0, 0}, {1, 3, 0, 0}));
}

TEST(GLFunctionTable, AHolderWithoutAContextMakesNoCallAndKeepsPresets) {
  KvTrRndNoGLContextHolder none;
  // The preset shows that a query without a context leaves its output alone, so a caller can put
  // its default there beforehand. Calls that return a value give 0 or null instead.
  GLint units = 8;
  none.gl().glGetIntegerv(kvgl::kMaxTextureImageUnits, &units);
  EXPECT_EQ(units, 8);
  EXPECT_EQ(none.gl().glCheckFramebufferStatus(kvgl::kFramebuffer), 0u);
  EXPECT_EQ(none.gl().glGetString(kvgl::kExtensions), nullptr);

  GLuint name = 0;
  uint32_t capacity = 0;
  // Three whole mebibytes ask for four, because a size above one mebibyte gets its whole steps
  // plus one: 3 / 1 + 1 = 4.
  const uint32_t size = 3 * MiB;
  streamBufferData(none, nullptr, &size, kvgl::kArrayBuffer, &name, &capacity);
  EXPECT_EQ(name, 0u) << "no buffer is made";
  EXPECT_EQ(capacity, 4 * MiB) << "the capacity is still worked out";
  GLsync fence = nullptr;
  // The fence stays null because no sync object was made, so a later call has nothing to wait for.
  streamIndirectCommands(none, &name, nullptr, 16, 0, &fence);
  EXPECT_EQ(fence, nullptr);
  EXPECT_EQ(uploadArrayBuffer(none, 0, nullptr, 16, 0), 0u);
}

// One row of the table: the buffer before the call, the bytes to stream, and the capacity and
// storage call expected afterwards.
struct StreamCase {
  uint32_t capacity;  // 0 with name 0: a new buffer
  bool existing;
  uint32_t size;
  uint32_t expected;
  // True when the storage has to be specified again with glBufferData. The bytes themselves go
  // through glBufferSubData in both cases.
  bool respecified;
};

TEST(GLBufferStreaming, NewBuffersGetWholeMebibytesAndExistingOnesGrowByTheirCapacity) {
  // Growth is counted in steps of the old capacity, or of one mebibyte for a new buffer, as size /
  // step + 1 with the division rounded down. A capacity of 3 MiB asked for 6 MiB gives 6 / 3 + 1 =
  // 3 steps, so 9 MiB; a capacity of 1 MiB asked for 2.5 MiB gives 2 + 1 = 3 MiB. A size that fits
  // the present capacity keeps it. In the last row two steps of 0x80000000 would be 2^32, which
  // wraps to 0 in 32 bits.
  const StreamCase cases[] = {
      {0, false, MiB, MiB, true},
      {0, false, MiB + 1, 2 * MiB, true},
      {0, false, 2 * MiB, 3 * MiB, true},
      {0, false, 0, MiB, true},
      {MiB, true, 5 * MiB / 2, 3 * MiB, true},
      {3 * MiB, true, 6 * MiB, 9 * MiB, true},
      {3 * MiB, true, 3 * MiB, 3 * MiB, false},
      // An existing buffer beside a capacity of 0 is sized as a new one instead of dividing by 0.
      {0, true, 5 * MiB / 2, 3 * MiB, true},
      // A multiple that does not fit 32 bits gives the size itself.
      {0x80000000u, true, 0x80000001u, 0x80000001u, true},
  };
  for (const StreamCase& c : cases) {
    // A context for each row restarts the generated names at 1 and keeps the calls of other rows
    // out of the counts.
    RecordingContext gl;
    KvTrRndNoGLContextHolder holder(&gl);
    // The 7 plays a buffer made earlier. It must come back unchanged, while a new buffer gets the
    // context's first generated name, 1.
    GLuint name = c.existing ? 7 : 0;
    uint32_t capacity = c.capacity;
    streamBufferData(holder, nullptr, &c.size, kvgl::kShaderStorageBuffer, &name, &capacity);
    SCOPED_TRACE(std::to_string(c.capacity) + " <- " + std::to_string(c.size));
    EXPECT_EQ(capacity, c.expected);
    EXPECT_EQ(name, c.existing ? 7u : 1u);
    EXPECT_EQ(gl.callsOf("glBufferData").size(), c.respecified ? 1u : 0u);
    ASSERT_EQ(gl.callsOf("glBufferSubData").size(), 1u);
    // The write starts at offset 0 and covers the requested size, not the rounded capacity. The
    // closing 0 is the null data pointer as text.
    EXPECT_EQ(gl.callsOf("glBufferSubData")[0], "glBufferSubData(37074, 0, " + std::to_string(c.size) + ", 0)");
  }
}

// The caller keeps the name, the capacity and the fence between calls. The first call finds a null
// fence and must not wait; the second must wait for the first fence before it touches the buffer
// again.
TEST(GLBufferStreaming, IndirectCommandsWaitForAndDeleteThePreviousFence) {
  RecordingContext gl;
  KvTrRndNoGLContextHolder holder(&gl);
  GLuint name = 0;
  GLsync fence = nullptr;
  uint32_t capacity = streamIndirectCommands(holder, &name, nullptr, 20, 0, &fence);
  EXPECT_THAT(gl.callsOf("glClientWaitSync"), IsEmpty());
  // The next call overwrites the fence variable, so the old handle is kept here to recognise it in
  // the recorded text.
  const GLsync first = fence;
  ASSERT_NE(first, nullptr);
  gl.clear();
  capacity = streamIndirectCommands(holder, &name, nullptr, 40, capacity, &fence);
  const std::string previous = recording_gl::argText(static_cast<const void*>(first));
  // The order matters: wait, then delete the fence waited for, then write, and place the new fence
  // last so that it follows this call's work. The long number is 2^64 - 1, the largest timeout
  // that GL accepts, in nanoseconds.
  EXPECT_EQ(gl.calls.front(), "glClientWaitSync(" + previous + ", 1, 18446744073709551615)");
  EXPECT_EQ(gl.calls[1], "glDeleteSync(" + previous + ")");
  EXPECT_EQ(gl.calls.back(), "glFenceSync(37143, 0)");
  EXPECT_NE(fence, first);
  // Both 20 and 40 bytes fit in the first mebibyte, so the returned capacity, which the caller
  // passes back in, does not grow.
  EXPECT_EQ(capacity, MiB);
}

TEST(GLBufferUploads, StorageBarriersWaitForTheDrawAndArrayBuffersAreLeftUnbound) {
  RecordingContext gl;
  KvTrRndNoGLContextHolder holder(&gl);
  // The upload only leaves its barrier bit pending. The draw below goes through drawArrays, which
  // flushes pending bits, and not through the raw glDrawArrays, which does not.
  const GLuint storage = uploadStorageBuffer(holder, 0, nullptr, 64, kvgl::kShaderStorageBarrierBit);
  EXPECT_THAT(gl.callsOf("glMemoryBarrier"), IsEmpty());
  gl.drawArrays(4, 0, 3);
  EXPECT_THAT(gl.callsOf("glMemoryBarrier"), ElementsAre("glMemoryBarrier(8192)"));
  EXPECT_EQ(uploadStorageBuffer(holder, storage, nullptr, 64, 0), storage);

  gl.clear();
  // With the respecify flag the buffer gets new storage of 32 bytes; without it the 16 bytes are
  // written into the storage it has. Both end by binding 0, because GL reads a vertex pointer as
  // an offset for as long as an array buffer is bound.
  uploadArrayBuffer(holder, 5, nullptr, 32, kRespecifyArrayBuffer);
  uploadArrayBuffer(holder, 5, nullptr, 16, 0);
  EXPECT_THAT(gl.calls,
              ElementsAre("glBindBuffer(34962, 5)", "glBufferData(34962, 32, 0, 35048)", "glBindBuffer(34962, 0)",
                          "glBindBuffer(34962, 5)", "glBufferSubData(34962, 0, 16, 0)", "glBindBuffer(34962, 0)"));

  gl.clear();
  GLuint uniforms = 0;
  // The first upload creates the buffer and attaches it to binding point 3. The second finds a
  // name and only uploads, so one glBindBufferBase is recorded for two calls.
  uploadUniformBuffer(holder, &uniforms, nullptr, 16, 3);
  uploadUniformBuffer(holder, &uniforms, nullptr, 16, 3);
  EXPECT_THAT(gl.callsOf("glBindBufferBase"),
              ElementsAre("glBindBufferBase(35345, 3, " + std::to_string(uniforms) + ")"));
}

// Storage is made for the requested number of layers, and each layer is uploaded by a call of its
// own. The component type follows the internal format: kRgba8 is sent as 5121, unsigned bytes, and
// kRgb32f as 5126, floats.
TEST(GLBufferUploads, TextureArraysUploadBytesForRgba8AndFloatsOtherwise) {
  RecordingContext gl;
  KvTrRndNoGLContextHolder holder(&gl);
  const void* layers[2] = {nullptr, nullptr};
  const GLuint name = uploadTextureArray(holder, 0, kvgl::kRgba, kvgl::kRgba8, layers, 2);
  EXPECT_THAT(gl.callsOf("glTexStorage3D"), ElementsAre("glTexStorage3D(35866, 1, 32856, 2048, 2048, 2)"));
  EXPECT_EQ(gl.callsOf("glTexSubImage3D").size(), 2u);
  EXPECT_THAT(gl.callsOf("glTexSubImage3D")[1], HasSubstr("1, 2048, 2048, 1, 6408, 5121, 0)"));
  gl.clear();
  uploadTextureArray(holder, name, kvgl::kRgb, kvgl::kRgb32f, layers, 1);
  EXPECT_THAT(gl.callsOf("glTexSubImage3D"),
              ElementsAre("glTexSubImage3D(35866, 0, 0, 0, 1, 2048, 2048, 1, 6407, 5126, 0)"));
}

TEST(TextureUnits, UnitsGoOutLowestFirstAndAReleasedUnitIsNext) {
  // No context is set here, so the test covers the bookkeeping alone.
  TextureUnitAllocator units;
  EXPECT_EQ(units.activateUnit(TextureStage::kFragment, kvgl::kTexture2D), 0);
  EXPECT_EQ(units.activateUnit(TextureStage::kFragment, kvgl::kTexture2D), 1);
  EXPECT_EQ(units.activateUnit(TextureStage::kFragment, kvgl::kTexture2D), 2);
  // With 0, 1 and 2 taken, releasing 1 makes it the lowest free unit, so the next request gets 1
  // and the one after it 3. That leaves four in use.
  units.releaseUnit(1);
  EXPECT_EQ(units.activateUnit(TextureStage::kFragment, kvgl::kTexture2D), 1);
  EXPECT_EQ(units.activateUnit(TextureStage::kFragment, kvgl::kTexture2D), 3);
  EXPECT_EQ(units.stageUsed(TextureStage::kFragment), 4);
  // Releasing kNoUnit is ignored, so a caller may hand back the result of a failed request. The
  // counts drop once for unit 1, from 4 to 3.
  units.releaseUnit(TextureUnitAllocator::kNoUnit);
  units.releaseUnit(1);
  units.releaseUnit(1);  // a second release of a free unit changes nothing
  EXPECT_EQ(units.stageUsed(TextureStage::kFragment), 3);
  EXPECT_EQ(units.usedCount(), 3u);
}

TEST(TextureUnits, StageLimitsAndCapacityAreReportedThroughTheSink) {
  RecordingContext gl;
  gl.integers = {{kvgl::kMaxCombinedTextureImageUnits, 48},
                 {kvgl::kMaxTextureImageUnits, 16},
                 {kvgl::kMaxVertexTextureImageUnits, 16}};
  FakeRenderClient sink;
  TextureUnitAllocator units;
  // The context has to be in the holder before initLimits, which reads the texture-unit limits
  // through it.
  units.holder().setContext(&gl);
  units.initLimits(gl.extensionsRegistry(), &sink);
  EXPECT_EQ(units.capacity(), 48);
  EXPECT_EQ(units.stageLimit(TextureStage::kGeometry), 0) << "no geometry-shader extension";
  for (int i = 0; i < 16; ++i)
    ASSERT_EQ(units.activateUnit(TextureStage::kFragment, kvgl::kTexture2D), i);
  // Unit 17 exceeds the fragment limit of 16 although 32 of the 48 units are still free. With a
  // sink, a failed request both reports its text and throws.
  EXPECT_THROW(units.activateUnit(TextureStage::kFragment, kvgl::kTexture2D), KvError);
  EXPECT_THAT(
      sink.errors,
      ElementsAre("Can't activate texture unit.\nAll fragment shader texture units utilized. 16 maximum reached."));
  // The stage limit is 0 here, so even the first request for this stage fails.
  EXPECT_THROW(units.activateUnit(TextureStage::kTessControl, kvgl::kTexture2D), KvError);
  EXPECT_EQ(sink.errors.back(),
            "Can't activate texture unit.\nAll tesscontrol shader texture units utilized. 0 maximum reached.");
  // The 16 fragment units and these 32 fill the capacity of 48. The request after them fails on
  // the total, so its message names no stage.
  for (int i = 16; i < 48; ++i)
    ASSERT_EQ(units.activateUnit(TextureStage::kAnyStage, kvgl::kTexture2D), i) << "stage 6 ignores stage limits";
  EXPECT_THROW(units.activateUnit(TextureStage::kAnyStage, kvgl::kTexture2D), KvError);
  EXPECT_EQ(sink.errors.back(), "Can't activate texture unit.\nAll texture units utilized. 48 maximum reached.");

  TextureUnitAllocator few;
  // GL now reports 4 units, fewer than the 8 an allocator starts with.
  gl.integers[kvgl::kMaxCombinedTextureImageUnits] = 4;
  few.holder().setContext(&gl);
  few.initLimits(nullptr, nullptr);
  EXPECT_EQ(few.capacity(), 8) << "the capacity never shrinks below its start";
  for (int i = 0; i < 8; ++i)
    few.activateUnit(TextureStage::kAnyStage, kvgl::kTexture2D);
  EXPECT_EQ(few.activateUnit(TextureStage::kAnyStage, kvgl::kTexture2D), TextureUnitAllocator::kNoUnit)
      << "without a sink the caller gets -1 silently";
}

// The allocator remembers the active unit, so the second bind skips glActiveTexture. It also keeps
// the target given to activateUnit, since bindUnitTexture receives only a unit and a name, and
// uses it again to bind 0 on release. Texture 13 leaves no trace because kNoUnit is ignored.
TEST(TextureUnits, BindingTwiceOnOneUnitActivatesItOnce) {
  RecordingContext gl;
  TextureUnitAllocator units;
  units.holder().setContext(&gl);
  const int unit = units.activateUnit(TextureStage::kFragment, kvgl::kTextureCubeMap);
  units.bindUnitTexture(unit, 11);
  units.bindUnitTexture(unit, 12);
  units.bindUnitTexture(TextureUnitAllocator::kNoUnit, 13);
  units.releaseUnit(unit);
  EXPECT_THAT(gl.calls, ElementsAre("glActiveTexture(33984)", "glBindTexture(34067, 11)", "glBindTexture(34067, 12)",
                                    "glBindTexture(34067, 0)"));
}

}  // namespace
