// Render targets over a recording context: format and depth-stencil resolution against the context's extensions,
// output sets, what the first bind makes and attaches, a new size, buffer selection, and the errors of bind.
#include <gmock/gmock.h>

#include "RecordingGL.h"
#include "kvbase/rx/basics/KvError.h"
#include "renderer/gl/RenderPassTarget.h"
#include "renderer/gl/RenderTarget.h"
#include "renderer/gl/TextureUnitAllocator.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Rows of the format table, in the numbers that preference lists hold and that resolved and
// requested report. A list is read from its first entry on, and kEnd closes it, so each array
// handed to an AttachmentRequest has to finish with kEnd.
constexpr uint32_t kRG8 = 2, kRGBA8 = 4, kDepth24Stencil8 = 10, kPalette = 7, kRGBA32F = 18, kEnd = 30;
// The recording context keeps its calls as text with decimal arguments, so the expected strings
// need the constant as text too.
const std::string kFramebuffer = std::to_string(kvgl::kFramebuffer);

// Ties a 32 by 16 pass to its own render state and unit allocator. The pass holds pointers to the
// neighbouring members, so a copied or moved Fixture would still point into the old object.
struct Fixture {
  RecordingContext gl;
  TextureUnitAllocator units;
  KvTrRndPassRenderState state;
  RenderPassTarget pass;
  RenderTarget target;

  // The extension string decides what a target can resolve to. Tests that look at fallbacks pass a
  // shorter one to take formats away.
  explicit Fixture(const char* extensions = "GL_ARB_texture_rg GL_ARB_depth_texture GL_EXT_packed_depth_stencil") {
    gl.extensionString = extensions;
    // The allocator reaches GL through its own holder, which is set apart from the context passed
    // to setupRenderTarget.
    units.holder().setContext(&gl);
    pass.width = 32;
    pass.height = 16;
    pass.renderState = &state;
    pass.textureUnits = &units;
  }
};

TEST(RenderTargetSetup, FormatsFallBackAlongThePreferenceList) {
  // Without GL_ARB_texture_rg the first choice kRG8 is passed over and kRGBA8 is taken. The result
  // is kFellBack, and requested keeps the first choice beside the resolved one.
  Fixture f("GL_ARB_depth_texture");
  const uint32_t preferences[] = {kRG8, kRGBA8, kEnd};
  // Both entries point to the same preference array, and the entry with a null list ends the
  // attachments.
  const AttachmentRequest two[] = {{preferences, 0}, {preferences, 1}, {nullptr, 0}};
  EXPECT_EQ(setupRenderTarget(f.target, &f.gl, two, {}, AttachmentKind::kNone), RenderTargetSetup::kFellBack);
  EXPECT_EQ(f.target.resolved[0], kRGBA8);
  EXPECT_EQ(f.target.resolved[1], kRGBA8) << "a shared list resolves once";
  EXPECT_EQ(f.target.requested[0], kRG8);

  // Depth rows cannot be colour attachments: the upload sends RGBA bytes.
  RenderTarget depthAsColour;
  const uint32_t depthFirst[] = {kDepth24Stencil8, kRGBA8, kEnd};
  const AttachmentRequest one[] = {{depthFirst, 0}, {nullptr, 0}};
  EXPECT_EQ(setupRenderTarget(depthAsColour, &f.gl, one, {}, AttachmentKind::kNone), RenderTargetSetup::kFellBack);
  EXPECT_EQ(depthAsColour.resolved[0], kRGBA8);

  // When no row of a list can be used, setup answers kRefused instead of throwing. The error comes
  // later, when someone tries to bind the refused target.
  RenderTarget exhausted;
  const uint32_t onlyRg[] = {kRG8, kEnd};
  const AttachmentRequest none[] = {{onlyRg, 0}, {nullptr, 0}};
  EXPECT_EQ(setupRenderTarget(exhausted, &f.gl, none, {}, AttachmentKind::kNone), RenderTargetSetup::kRefused);
  RenderPassTarget pass;
  // The inner handler checks the error code and throws the same exception on, because EXPECT_THROW
  // can check the type but gives no access to the object.
  EXPECT_THROW(
      {
        try {
          bindRenderTarget(exhausted, pass, 0, false);
        } catch (const KvError& error) {
          EXPECT_EQ(error.code(), 374);
          throw;
        }
      },
      KvError);
}

// One row of the depth and stencil table: the first three fields go into setupRenderTarget, the
// other four are the result and the state expected in the target.
struct DepthCase {
  const char* extensions;
  DepthRequest depth;
  AttachmentKind stencil;
  RenderTargetSetup result;
  AttachmentKind depthKind;
  bool packed;
  bool shortDepth;
};

TEST(RenderTargetSetup, DepthAndStencilResolveToWhatTheContextHas) {
  using K = AttachmentKind;
  using R = RenderTargetSetup;
  // The first two rows differ just in the second number of the depth request: 0 gives a short
  // depth texture, 1 does not. In the fourth row a depth texture is asked for without
  // GL_ARB_depth_texture, so it falls back to a packed renderbuffer. The last row asks for stencil
  // alone, and the target still reports a depth kind, because the packed format carries both.
  const DepthCase cases[] = {
      {"GL_ARB_depth_texture", {K::kTexture, 0}, K::kNone, R::kExact, K::kTexture, false, true},
      {"GL_ARB_depth_texture", {K::kTexture, 1}, K::kNone, R::kExact, K::kTexture, false, false},
      {"GL_EXT_packed_depth_stencil", {K::kRenderbuffer, 0}, K::kNone, R::kExact, K::kRenderbuffer, true, false},
      {"GL_EXT_packed_depth_stencil", {K::kTexture, 0}, K::kNone, R::kFellBack, K::kRenderbuffer, true, false},
      {"", {K::kRenderbuffer, 0}, K::kRenderbuffer, R::kFellBack, K::kNone, false, false},
      {"GL_EXT_packed_depth_stencil",
       {K::kRenderbuffer, 0},
       K::kRenderbuffer,
       R::kExact,
       K::kRenderbuffer,
       true,
       false},
      {"GL_ARB_depth_texture GL_EXT_packed_depth_stencil",
       {K::kNone, 0},
       K::kTexture,
       R::kExact,
       K::kTexture,
       true,
       false},
  };
  const uint32_t colour[] = {kRGBA8, kEnd};
  const AttachmentRequest list[] = {{colour, 0}, {nullptr, 0}};
  for (const DepthCase& c : cases) {
    // A new fixture for each row gives a context with that row's extensions and a target without
    // state from the row before.
    Fixture f(c.extensions);
    SCOPED_TRACE(c.extensions);
    EXPECT_EQ(setupRenderTarget(f.target, &f.gl, list, c.depth, c.stencil), c.result);
    EXPECT_EQ(f.target.resolvedDepth, c.depthKind);
    // The flags are bits of one word, so the masked value is turned into a bool before it is
    // compared.
    EXPECT_EQ(bool(f.target.flags & RenderTarget::kPacked), c.packed);
    EXPECT_EQ(bool(f.target.flags & RenderTarget::kShortDepth), c.shortDepth);
  }
  Fixture f;
  const AttachmentRequest empty[] = {{nullptr, 0}};
  EXPECT_EQ(setupRenderTarget(f.target, &f.gl, empty, {}, AttachmentKind::kRenderbuffer), RenderTargetSetup::kRefused)
      << "stencil without colour or depth";
}

// A result element is a bit mask for one output set, with bit j standing for attachment j.
TEST(RenderTargetSetup, OutputSelectorsMakeTheOutputSets) {
  const uint32_t colour[] = {kRGBA8, kEnd};
  // With selector 8 the two attachments land in sets of their own: attachment 0 gives mask 1 in
  // set 0, attachment 1 gives mask 2 in set 1.
  const AttachmentRequest perAttachment[] = {{colour, 8}, {colour, 8}, {nullptr, 0}};
  EXPECT_THAT(packAttachmentFormats(perAttachment), ElementsAre(1, 2, 0, 0, 0, 0, 0, 0));
  // Bits from 0x10 up name the sets directly, so 0x30 puts attachment 0 into sets 0 and 1. The
  // plain selector 1 puts attachment 1 into set 1. Set 0 is then 1, and set 1 is 1 | 2 = 3.
  const AttachmentRequest masked[] = {{colour, 0x30}, {colour, 1}, {nullptr, 0}};
  EXPECT_THAT(packAttachmentFormats(masked), ElementsAre(1, 3, 0, 0, 0, 0, 0, 0));
}

TEST(RenderTargetBind, PackedRenderbuffersGoToBothPointsAndTheSizeIsCheckedAgain) {
  Fixture f;
  const uint32_t colour[] = {kRGBA8, kEnd};
  const AttachmentRequest list[] = {{colour, 0}, {nullptr, 0}};
  const DepthRequest depth{AttachmentKind::kRenderbuffer, 0};
  ASSERT_EQ(updateRenderTarget(f.target, &f.gl, list, depth, AttachmentKind::kRenderbuffer), RenderTargetSetup::kExact);
  ASSERT_TRUE(bindRenderTarget(f.target, f.pass, 0, false));
  // The renderbuffer name is read after the bind, since setup and update settle the description
  // and the first bind makes the GL objects.
  const std::string rb = std::to_string(f.target.packedRenderbuffer);
  EXPECT_THAT(f.gl.callsOf("glRenderbufferStorage"), ElementsAre("glRenderbufferStorage(36161, 35056, 32, 16)"));
  // One renderbuffer name appears at two attachment points, which is what packed storage means
  // here: there is no second renderbuffer for stencil.
  EXPECT_THAT(f.gl.callsOf("glFramebufferRenderbuffer"),
              ElementsAre("glFramebufferRenderbuffer(" + kFramebuffer + ", 36096, 36161, " + rb + ")",
                          "glFramebufferRenderbuffer(" + kFramebuffer + ", 36128, 36161, " + rb + ")"));
  EXPECT_THAT(f.gl.callsOf("glTexImage2D"), ElementsAre("glTexImage2D(3553, 0, 6408, 32, 16, 0, 6408, 5121, 0)"));
  // The third argument of bindRenderTarget chooses the output set, and the pass then carries that
  // set's framebuffer until unbindRenderTarget puts the former one back.
  EXPECT_EQ(f.pass.framebuffer, f.target.framebuffers[0]);
  EXPECT_TRUE(f.state.noStencilBuffer == false && f.state.noDepthBuffer == false);
  EXPECT_EQ(f.units.usedCount(), 0u) << "creation gives its texture unit back";
  unbindRenderTarget(f.target);
  EXPECT_EQ(f.pass.framebuffer, 0u);

  // Unchanged description, new size: kept, re-specified, checked again.
  f.gl.clear();
  EXPECT_EQ(updateRenderTarget(f.target, &f.gl, list, depth, AttachmentKind::kRenderbuffer), RenderTargetSetup::kExact);
  // The description is the same as before, so the changed pass width alone has to make the bind
  // specify the storage again.
  f.pass.width = 64;
  ASSERT_TRUE(bindRenderTarget(f.target, f.pass, 0, false));
  // callsOf also takes the beginning of a name, so this covers the glGen calls of textures,
  // renderbuffers and framebuffers together.
  EXPECT_THAT(f.gl.callsOf("glGen"), IsEmpty()) << "names stay";
  EXPECT_THAT(f.gl.callsOf("glTexImage2D"), ElementsAre("glTexImage2D(3553, 0, 6408, 64, 16, 0, 6408, 5121, 0)"));
  EXPECT_THAT(f.gl.callsOf("glRenderbufferStorage"), ElementsAre("glRenderbufferStorage(36161, 35056, 64, 16)"));
  EXPECT_EQ(f.gl.callsOf("glCheckFramebufferStatus").size(), 1u);
  unbindRenderTarget(f.target);

  f.gl.clear();
  releaseRenderTarget(f.target);
  EXPECT_EQ(f.gl.callsOf("glDelete").size(), 3u) << "one call each for textures, renderbuffers, framebuffers";
  EXPECT_EQ(f.target.resolved[0], kRGBA8) << "the description stays";
}

TEST(RenderTargetBind, OutputSetsSelectTheirDrawBuffersAndRefuseMoreThanFour) {
  Fixture f("GL_ARB_texture_float GL_ARB_color_buffer_float");
  // The recorder answers state queries from this map. The value put in here has to come back as
  // 35101 in the second glClampColorARB call below.
  f.gl.integers[kvgl::kClampFragmentColor] = 0x891D;  // GL_FIXED_ONLY
  const uint32_t colour[] = {kRGBA32F, kEnd};
  AttachmentRequest list[6];
  // Attachments 0 to 2 go into sets 0 and 1, attachments 3 and 4 into set 1 alone. Set 0 therefore
  // has three outputs and binds, while set 1 has five and is refused.
  for (int j = 0; j < 5; ++j)
    list[j] = {colour, j < 3 ? 0x10u | 0x20u : 0x20u};
  list[5] = {nullptr, 0};
  ASSERT_NE(setupRenderTarget(f.target, &f.gl, list, {}, AttachmentKind::kNone), RenderTargetSetup::kRefused);
  ASSERT_TRUE(bindRenderTarget(f.target, f.pass, 0, false));
  // The four slots are passed together, and the slot without an output is filled with 0.
  EXPECT_THAT(f.gl.calls, Contains("setDrawBuffers(36064, 36065, 36066, 0)"));
  // The target has no depth, so the render state says so while it is bound. The unbind below turns
  // the flag back.
  EXPECT_EQ(f.state.noDepthBuffer, true);
  unbindRenderTarget(f.target);
  EXPECT_THAT(f.gl.callsOf("glClampColorARB"),
              ElementsAre("glClampColorARB(35099, 0)", "glClampColorARB(35099, 35101)"))
      << "float targets draw unclamped, and clamping is put back";
  EXPECT_THAT(f.gl.calls, Contains("setDrawBuffers(0, 0, 0, 0)")) << "the previous set is put back";
  EXPECT_FALSE(f.state.noDepthBuffer);

  f.gl.clear();
  // A plain try block lets the test check the error code and then look at the target. Reaching
  // ADD_FAILURE means that the bind came back without throwing.
  try {
    bindRenderTarget(f.target, f.pass, 1, false);
    ADD_FAILURE() << "five outputs were bound";
  } catch (const KvError& error) {
    EXPECT_EQ(error.code(), 20087);
  }
  // The count of outputs is checked before the first GL call, so a refused bind needs no undoing.
  EXPECT_THAT(f.gl.calls, IsEmpty()) << "nothing is changed";
  EXPECT_FALSE(f.target.isBound());
}

TEST(RenderTargetBind, AnIncompleteFramebufferIsReportedAndLeftUnbound) {
  Fixture f;
  // The recorder returns this status for the completeness check, so the bind fails although its
  // calls are otherwise ordinary. It is the 36054 of the printed line.
  f.gl.framebufferStatus = 0x8CD6;  // GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT
  const uint32_t colour[] = {kPalette, kEnd};
  const AttachmentRequest list[] = {{colour, 0}, {nullptr, 0}};
  ASSERT_EQ(setupRenderTarget(f.target, &f.gl, list, {AttachmentKind::kTexture, 0}, AttachmentKind::kNone),
            RenderTargetSetup::kExact);
  // A framebuffer other than 0 makes the way back visible: after the failure both the last GL bind
  // and the pass field must hold 9 again.
  f.pass.framebuffer = 9;
  // The message goes to standard output, so capturing has to start before the bind and is ended by
  // the call that fetches the text.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(bindRenderTarget(f.target, f.pass, 0, false));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "OpenGL FBO incomplete: status: 36054, ct: 7, cd: 2, cs: 0\n");
  EXPECT_EQ(f.gl.callsOf("glBindFramebuffer").back(), "glBindFramebuffer(" + kFramebuffer + ", 9)");
  EXPECT_EQ(f.pass.framebuffer, 9u);
  EXPECT_FALSE(f.target.isBound());
  EXPECT_THAT(f.gl.callsOf("glTexImage2D"), Contains("glTexImage2D(3553, 0, 33189, 32, 16, 0, 6402, 5123, 0)"))
      << "a 16-bit depth texture";
}

TEST(RenderTargetBind, PreservedContentsSeedTheNewTexturesAndTheStencilTestIsReissued) {
  Fixture f;
  // These values come back in decimal in the last four calls of the bind: 0x0202 is 514, 0x0F is
  // the mask 15, and 0x1E00 and 0x1E01 are 7680 and 7681.
  f.state.stencilStack.push_back({true, 0x0202, 1, 0xFF, 0x0F, 0x1E00, 0x1E00, 0x1E01});
  const uint32_t colour[] = {kRGBA8, kEnd};
  const AttachmentRequest list[] = {{colour, 0}, {nullptr, 0}};
  ASSERT_EQ(setupRenderTarget(f.target, &f.gl, list, {}, AttachmentKind::kNone), RenderTargetSetup::kExact);
  // The last argument asks the bind to keep what the pass shows now: it reads the pixels back and
  // uploads them as the new texture's first contents.
  ASSERT_TRUE(bindRenderTarget(f.target, f.pass, 0, true));
  // The search text stops before the pixel pointer, whose value changes from run to run.
  const std::vector<std::string> reads = f.gl.callsOf("glReadPixels(0, 0, 32, 16, 6408, 5121, ");
  ASSERT_EQ(reads.size(), 1u);
  const std::string upload = f.gl.callsOf("glTexImage2D").at(0);
  // Cutting at the last comma takes the pointer off, so the stable arguments can be compared
  // exactly and the pointer is only checked for not being null.
  EXPECT_EQ(upload.substr(0, upload.rfind(',')), "glTexImage2D(3553, 0, 6408, 32, 16, 0, 6408, 5121");
  EXPECT_NE(upload.substr(upload.rfind(',')), ", 0)") << "the read-back pixels are the initial contents";
  EXPECT_TRUE(f.state.noStencilBuffer);
  // The stencil calls have to be the very last of the bind, after all its framebuffer and texture
  // work. They are issued although the new target has no stencil buffer.
  EXPECT_THAT(std::vector<std::string>(f.gl.calls.end() - 4, f.gl.calls.end()),
              ElementsAre("glEnable(2960)", "glStencilFunc(514, 1, 255)", "glStencilMask(15)",
                          "glStencilOp(7680, 7680, 7681)"));
}

TEST(RenderTargetBind, TheDepthStencilHolderKeepsItsNameAcrossSizes) {
  RecordingContext gl;
  TextureHolder holder;
  holder.holder.setContext(&gl);
  // The first call makes the texture name. The second, with another size, specifies the same name
  // again, so whoever holds the name can keep using it.
  initDepthStencilTexture(holder, 8, 4, 0x8CAD);  // GL_DEPTH32F_STENCIL8
  initDepthStencilTexture(holder, 16, 8, 0x8CAD);
  EXPECT_EQ(gl.callsOf("glGenTextures").size(), 1u);
  EXPECT_EQ(gl.callsOf("glTexImage2D").back(), "glTexImage2D(3553, 0, 36013, 16, 8, 0, 34041, 34042, 0)");
  EXPECT_EQ(holder.width, 16u);
  releaseTextureHolder(holder);
  // The first release sets the name to 0, and the second finds nothing to delete, so releasing
  // twice is allowed.
  releaseTextureHolder(holder);
  EXPECT_EQ(gl.callsOf("glDeleteTextures").size(), 1u);
  EXPECT_EQ(holder.texture, 0u);
}

}  // namespace
