// The shader runtime on Mesa's llvmpipe: every checked key's program compiles and links with a location for each
// name it declares, the programs of the first templates draw their expected pixels into a render target, and
// compile, link, location and template errors reach the render client once, with nothing left half built.
#include <gmock/gmock.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "FakeRenderClient.h"
#include "OneStageTemplates.h"
#include "renderer/gl/GLEntryPoints.h"
#include "renderer/gl/KvGLES2LocalContext.h"
#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"
#include "renderer/gl/KvTrGL2ScShadersRuntime.h"
#include "renderer/gl/KvTrGL2ShaderState.h"
#include "renderer/gl/RenderPassTarget.h"
#include "renderer/gl/RenderTarget.h"
#include "renderer/gl/TextureUnitAllocator.h"
#include "renderer/rendition/KvTrVisTextureUtils.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

constexpr GLenum kShaderStorageBuffer = 0x90D2;
constexpr GLenum kUniformBuffer = 0x8A11;
constexpr GLenum kPatches = 0xE;
constexpr GLenum kPatchVertices = 0x8E72;
constexpr GLenum kProgramPointSize = 0x8642;
// Side of the square target in pixels. With the identity transform, clip coordinates from -1 to 1
// span these 32 pixels, so a length of 0.5 is 8 pixels and the origin falls at 16.
constexpr int kSize = 32;

using U = KvTrVisScUniform;
// Uniforms are addressed by their enum value, both in the shader state and in the arrays of a
// program.
uint32_t id(U uniform) { return uint32_t(uniform); }

// The channels are signed, so IsColor can subtract them in either order.
struct Rgba {
  int r, g, b, a;
};

// Gives each test a real context, a bound 32 by 32 target and a runtime with its shader state. A
// test picks a program with use(), supplies vertices with positions(), draws, and looks at single
// pixels. Errors collect in client.
class OnLlvmpipe : public ::testing::Test {
 protected:
  void SetUp() override {
    context = createGLES2LocalContext(client);
    // The context current before the test has to be saved before this one is made current, since
    // TearDown goes back to it.
    context->saveCurrentContext();
    context->makeCurrent();
    units.holder().setContext(context.get());
    units.initLimits(context->extensionsRegistry(), &client);
    // Format 4 is also the format in which pixel() reads the target back. The 30 ends the list.
    const uint32_t rgba8[] = {4, 30};
    const AttachmentRequest list[] = {{rgba8, 0}, {nullptr, 0}};
    // A failed assertion here leaves SetUp early and the test body is skipped, but TearDown still
    // runs, with state and runtime null.
    ASSERT_EQ(setupRenderTarget(target, context.get(), list, {}, AttachmentKind::kNone), RenderTargetSetup::kExact);
    ASSERT_TRUE(bindRenderTarget(target, pass, 0, false));
    context->glViewport(0, 0, kSize, kSize);
    makeRuntime(KvTrVisScTemplateSource::builtIn());
  }
  void TearDown() override {
    // The shader state is bound to the runtime, so it goes first. The target's GL objects are
    // released while the context is still current, before the saved one is restored.
    state.reset();
    runtime.reset();
    unbindRenderTarget(target);
    releaseRenderTarget(target);
    context->restoreSavedContext();
    context.release();
    // The window system is shared by the whole process, so it is set back to its default for the
    // test that follows.
    gles2WindowSystem() = KvGLES2WindowSystem{};
  }

  // A runtime as the render factory makes it, with a shader state over it that the test's context serves.
  void makeRuntime(const KvTrVisScTemplateSource& source) {
    // The old state is bound to the old runtime, which the next line destroys, so it has to go
    // before that. Tests call this again to get an empty program cache or other templates.
    state.reset();
    runtime = std::make_unique<KvTrGL2ScShadersRuntime>(source);
    runtime->setUniformFilter(KvTrGL2ShaderState::kUniformMask);
    // All 64 bits are set, so no vertex attribute is filtered out.
    runtime->setAttributeFilter(~uint64_t(0));
    // Errors of the runtime go to the client, where tests read them from client.errors. Tests of
    // the quiet path detach the sink after this call.
    runtime->attachErrorSink(&client, context->extensionsRegistry());
    state = std::make_unique<KvTrRndNoGLBaseShaderState>(context.get());
    state->attachShaderState(std::make_unique<KvTrGL2ShaderState>());
    state->bindRuntime(runtime.get());
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // With an identity transform the positions that a test gives are clip coordinates already.
    state->setDoubles(id(U::kXformMatrix), identity);
  }

  // Finds a key by its name. An unknown name marks the test as failed, but a reference must be
  // returned, so the caller goes on with the first key.
  const KvTrVisScCheckedKey& checkedKey(const char* name) {
    for (const KvTrVisScCheckedKey& key : KvTrGL2ScGeneratedShaders::checkedKeys()) {
      if (std::string(key.name) == name)
        return key;
    }
    ADD_FAILURE() << "no checked key " << name;
    return KvTrGL2ScGeneratedShaders::checkedKeys()[0];
  }
  // Selects the key and binds its program.
  const KvTrRndNoGLShadersRuntime::NoGLProgram* use(const KvTrVisScCheckedKey& key) {
    // Key and values together select the variant, so both are set before applyShaderState, which
    // looks up or builds the program and binds it.
    runtime->currentKey() = key.bits;
    runtime->currentValues() = key.values();
    state->shaderState()->applyShaderState();
    return state->program();
  }
  // Reads the key selected now, which is why use() has to be called before positions().
  bool is2d() const { return runtime->currentKey().test(uint32_t(KvTrVisScOption::kUse2dVertex)); }
  // Takes x, y, z triples whatever the key. For a 2D key each z is dropped, so the 12 floats of
  // square() become 8, with a stride of 8 bytes instead of 12. The values are kept in a member so
  // that the pointer passed on is still valid at the draw.
  void positions(const std::vector<float>& xyz) {
    m_positions = xyz;
    if (is2d()) {
      m_positions.clear();
      for (size_t i = 0; i < xyz.size(); i += 3) {
        m_positions.push_back(xyz[i]);
        m_positions.push_back(xyz[i + 1]);
      }
      state->enableVertexAttribute(uint32_t(VertexArrayKind::kPosition2d), m_positions.data(), 8, 2);
      return;
    }
    state->enableVertexAttribute(uint32_t(VertexArrayKind::kPosition), m_positions.data(), 12, 2);
  }
  // The four corners of clip space in triangle strip order, so a draw covers the whole target.
  static std::vector<float> square() { return {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0}; }
  // Clears to transparent black, so a pixel that no draw touched reads 0, 0, 0, 0 and differs from
  // an opaque black one.
  void clear() {
    context->glClearColor(0, 0, 0, 0);
    context->glClear(kvgl::kColorBufferBit);
  }
  // Reads the whole target back for each pixel asked for, which is simple but slow in a loop over
  // all pixels.
  Rgba pixel(int x, int y) {
    KvTrVisTexturePtr pixels = createTextureForFormat(4, kSize, kSize, nullptr, 4);
    readRenderTargetPixels(target, *pixels);
    TextureColor color;
    pixels->getColor(x, y, color);
    return {int(color.i.c[0]), int(color.i.c[1]), int(color.i.c[2]), int(color.i.c[3])};
  }
  // Creates a buffer with the given data and attaches it to an indexed binding point, where a
  // shader block with that binding finds it. It stays attached for the later draws of the test.
  GLuint buffer(GLenum target, GLuint binding, const void* data, size_t size) {
    GLuint name = 0;
    context->glGenBuffers(1, &name);
    context->glBindBuffer(target, name);
    context->glBufferData(target, GLsizeiptr(size), data, 0x88E8);  // GL_DYNAMIC_DRAW
    context->glBindBufferBase(target, binding, name);
    m_buffers.push_back(name);
    return name;
  }

  FakeRenderClient client;
  KvTrRndLocalContextPtr context;
  TextureUnitAllocator units;
  KvTrRndPassRenderState passState;
  // Points at passState and units, which are declared above it in the class.
  RenderPassTarget pass{kSize, kSize, 0, &passState, &units};
  RenderTarget target;
  std::unique_ptr<KvTrGL2ScShadersRuntime> runtime;
  // Declared after runtime, so it is also destroyed first should TearDown not have reset it.
  std::unique_ptr<KvTrRndNoGLBaseShaderState> state;

 private:
  std::vector<float> m_positions;
  std::vector<GLuint> m_buffers;
};

// Allows a difference of 2 in each channel, because blending and conversion to 8 bits may round
// either way: a half may come back as 127 or 128.
MATCHER_P4(IsColor, r, g, b, a, "") {
  return std::abs(arg.r - r) <= 2 && std::abs(arg.g - g) <= 2 && std::abs(arg.b - b) <= 2 && std::abs(arg.a - a) <= 2;
}

TEST_F(OnLlvmpipe, EveryCheckedKeyLinksWithALocationForEachNameItDeclares) {
  for (const KvTrVisScCheckedKey& key : KvTrGL2ScGeneratedShaders::checkedKeys()) {
    const auto* program = use(key);
    // An assertion, since the checks below read through the pointer.
    ASSERT_NE(program, nullptr) << key.name;
    EXPECT_NE(program->program, 0u) << key.name;
    // A program that counts uniforms must also list at least one of them.
    EXPECT_FALSE(program->listedUniforms.empty() && program->uniformCount != 0) << key.name;
    for (uint32_t attribute = 0; attribute < program->attributeCount; ++attribute) {
      // The count covers attribute indices the program may not use, so those it does not declare
      // are skipped. GL answers -1 for a name that it does not know in the linked program.
      if (program->declaresAttribute(attribute)) {
        EXPECT_NE(program->attributeLocation(attribute), -1) << key.name << " " << kShaderAttributeNames[attribute];
      }
    }
  }
  EXPECT_THAT(client.errors, IsEmpty());
  EXPECT_THAT(client.warnings, IsEmpty());
}

TEST_F(OnLlvmpipe, TheColourComesFromTheUniformAVertexAttributeOrTheAttributeBuffer) {
  const float red[] = {1, 0, 0, 1};
  state->setFloats(id(U::kColorVec), red);
  // The three keys must give the same picture, whether the position comes with two or three
  // components.
  for (const char* name : {"default", "kind0", "kind0-2d"}) {
    clear();
    use(checkedKey(name));
    positions(square());
    context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_THAT(pixel(16, 16), IsColor(255, 0, 0, 255)) << name;
  }

  // Four bytes for each of the four vertices, hence the stride of 4 below.
  const uint8_t green[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  for (const char* name : {"kind2", "kind2-2d"}) {
    clear();
    use(checkedKey(name));
    positions(square());
    state->enableVertexAttribute(uint32_t(VertexArrayKind::kColor), green, 4, 0);
    context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_THAT(pixel(16, 16), IsColor(0, 255, 0, 255)) << name;
    // The colour array is switched off again so that the keys that follow draw without it.
    state->disableVertexAttribute(uint32_t(VertexArrayKind::kColor));
  }

  // RGBA8 words: per vertex for kind 4; kind 29 takes the entry of the draw in the index array at binding 1.
  const uint32_t colors[] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF00FFFF};
  // The lowest byte of a word is red: 0xFFFF0000 is opaque blue and 0xFF00FFFF opaque yellow.
  buffer(kShaderStorageBuffer, 0, colors, sizeof colors);
  // The index 4 picks the fifth word, the only yellow one. A shader that took its colour per
  // vertex instead would draw blue and fail.
  const int32_t indices[4] = {4, 0, 0, 0};
  buffer(kUniformBuffer, 1, indices, sizeof indices);
  for (const char* name : {"kind4", "kind4-2d"}) {
    clear();
    use(checkedKey(name));
    positions(square());
    context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_THAT(pixel(16, 16), IsColor(0, 0, 255, 255)) << name;
  }
  for (const char* name : {"kind29", "kind29-2d"}) {
    clear();
    use(checkedKey(name));
    positions(square());
    context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_THAT(pixel(16, 16), IsColor(255, 255, 0, 255)) << name;
  }
  EXPECT_THAT(client.errors, IsEmpty());
}

TEST_F(OnLlvmpipe, ATextureReplacesOrModulatesTheColour) {
  // A 2x2 texture: left column red, right column white.
  const uint8_t texels[] = {255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255};
  GLuint texture = 0;
  context->glGenTextures(1, &texture);
  context->glActiveTexture(0x84C0);  // GL_TEXTURE0
  context->glBindTexture(GL_TEXTURE_2D, texture);
  context->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  // The default minifying filter needs mipmaps, and just level 0 is given. Nearest sampling also
  // keeps the two columns from mixing, so the pixels have exact colours.
  context->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  context->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  const float white[] = {1, 1, 1, 1};
  state->setFloats(id(U::kColorVec), white);
  state->setInt(id(U::kTextureUnit), 0);
  state->setInt(id(U::kTextureLut), 0);
  state->setInt(id(U::kTexturePaletteUnit), 1);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  state->setFloats(id(U::kTextureXformMatrix), identity);
  // The coordinates follow the strip order of square(), with u from 0 at the left to 1 at the
  // right. Pixel 4 has u of about 0.14 and hits the red column, pixel 28 about 0.89 and hits the
  // white one.
  const float uv[] = {0, 0, 1, 0, 0, 1, 1, 1};
  // Modulating multiplies channel by channel: red times blue is black, white times blue is blue.
  // The other two keys must ignore this array, although it is enabled for them too.
  const uint8_t blue[] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};

  struct Case {
    const char* key;
    Rgba left;
    Rgba right;
  };
  for (const Case& c : {Case{"texture", {255, 0, 0, 255}, {255, 255, 255, 255}},
                        Case{"texture-modulate", {0, 0, 0, 255}, {0, 0, 255, 255}},
                        Case{"default-texture", {255, 0, 0, 255}, {255, 255, 255, 255}}}) {
    clear();
    use(checkedKey(c.key));
    positions(square());
    state->enableVertexAttribute(uint32_t(VertexArrayKind::kTexCoord), uv, 8, 2);
    state->enableVertexAttribute(uint32_t(VertexArrayKind::kColor), blue, 4, 0);
    context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_THAT(pixel(4, 16), IsColor(c.left.r, c.left.g, c.left.b, c.left.a)) << c.key;
    EXPECT_THAT(pixel(28, 16), IsColor(c.right.r, c.right.g, c.right.b, c.right.a)) << c.key;
  }
  context->glDeleteTextures(1, &texture);
  EXPECT_THAT(client.errors, IsEmpty());
}

TEST_F(OnLlvmpipe, EachOfNumLightsLightsAddsItsDiffuseColour) {
  const float white[] = {1, 1, 1, 1};
  state->setFloats(id(U::kColorVec), white);
  state->setInt(id(U::kLighting), 1);
  const float ambient[] = {0.2f, 0.2f, 0.2f, 1};
  state->setFloats(id(U::kAmbientLight), ambient);
  const float normalMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  state->setFloats(id(U::kNormalMatrix), normalMatrix);
  // Lights shining along the normal, each a tenth of white; one more than numLights is given.
  std::vector<Matrix4f> lights(9);
  for (Matrix4f& light : lights)
    light = {0, 0, 1, 0, 0.1f, 0.1f, 0.1f, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<float> normals(12, 0.0f);
  std::vector<float> up = normals;
  // The normals are x, y, z triples, so every third float from index 2 on is a z, and the normals
  // end up as 0, 0, 1.
  for (size_t i = 2; i < up.size(); i += 3)
    up[i] = 1;
  // The number of lights is part of the key, so each count has a program of its own. One light
  // more than n is supplied, and a shader that read it would come out a tenth too bright.
  for (int n = 0; n <= 8; ++n) {
    const std::string name = "lights" + std::to_string(n);
    state->setLights(std::span(lights.data(), size_t(n) + 1), {}, {});
    clear();
    ASSERT_NE(use(checkedKey(name.c_str())), nullptr);
    positions(square());
    state->enableVertexAttribute(uint32_t(VertexArrayKind::kNormal), up.data(), 12, 2);
    context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Ambient light gives 0.2 and each light adds 0.1: no lights give 51, three give 128, and
    // eight reach 1.0, which is 255.
    const int expected = int(std::lround(255 * std::min(1.0, 0.2 + 0.1 * n)));
    EXPECT_THAT(pixel(16, 16), IsColor(expected, expected, expected, 255)) << name;
  }
  // Both keys get three lights. The first uses them all, 0.2 + 0.3 = 0.5 or 128. The second uses
  // two, 0.2 + 0.2 = 0.4 or 102.
  state->setLights(std::span(lights.data(), 3), {}, {});
  for (const char* name : {"vertex-lights3", "default-lighting"}) {
    clear();
    use(checkedKey(name));
    positions(square());
    state->enableVertexAttribute(uint32_t(VertexArrayKind::kNormal), up.data(), 12, 2);
    context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    const int expected = name == std::string("vertex-lights3") ? 128 : 102;  // three lights, or numLights 2
    EXPECT_THAT(pixel(16, 16), IsColor(expected, expected, expected, 255)) << name;
  }
  EXPECT_THAT(client.errors, IsEmpty());
}

TEST_F(OnLlvmpipe, HighlightLightensHoveredEntitiesChecksFacesAndWidensPoints) {
  const float red[] = {1, 0, 0, 1};
  state->setFloats(id(U::kColorVec), red);
  state->setInt(id(U::kHoverHighlight), 1);
  state->setInt(id(U::kEntityType), 0);
  const float cell[] = {1, 1};
  state->setFloats(id(U::kHltOutlineSize), cell);
  clear();
  use(checkedKey("highlight43"));
  positions(square());
  context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // A hovered entity is moved halfway to white: red stays at 255, green and blue rise from 0 to
  // 128.
  EXPECT_THAT(pixel(16, 16), IsColor(255, 128, 128, 255));

  state->setInt(id(U::kHoverHighlight), 0);
  state->setInt(id(U::kEntityType), 1);
  // The same key is used again with changed uniforms, so the program is dropped first and the next
  // use() binds it anew.
  state->setProgram(nullptr);
  clear();
  use(checkedKey("highlight43"));
  positions(square());
  context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // With a cell size of 1 by 1 the pattern changes from pixel to pixel: 16 is drawn, its neighbour
  // 17 keeps the cleared value.
  EXPECT_THAT(pixel(16, 16), IsColor(255, 0, 0, 255));
  EXPECT_THAT(pixel(17, 16), IsColor(0, 0, 0, 0)) << "every other cell of a face is left out";

  // The point outline: a point of size 1 + 2 * 2 covers two pixels on each side of its centre.
  const float outline[] = {2, 2};
  state->setFloats(id(U::kHltOutlineSize), outline);
  state->setInt(id(U::kEntityType), 0);
  clear();
  // The size of a point is taken from the vertex shader only while this is enabled. It is disabled
  // again after the draw.
  context->glEnable(kProgramPointSize);
  use(checkedKey("highlight42"));
  positions({0.0f, 0.0f, 0.0f});
  context->drawArrays(GL_POINTS, 0, 1);
  context->glDisable(kProgramPointSize);
  EXPECT_THAT(pixel(17, 16), IsColor(255, 0, 0, 255));
  EXPECT_THAT(pixel(18, 16), IsColor(255, 0, 0, 255));
  EXPECT_THAT(pixel(19, 16), IsColor(0, 0, 0, 0));
  EXPECT_THAT(client.errors, IsEmpty());
}

TEST_F(OnLlvmpipe, TheLineWeightStageDrawsABandOfTheSpriteSize) {
  const uint32_t colors[] = {0xFF00FF00, 0xFF00FF00};
  buffer(kShaderStorageBuffer, 0, colors, sizeof colors);
  const float viewport[] = {0, 0, kSize, kSize};
  state->setFloats(id(U::kViewportDims), viewport);
  // The full width of the band in pixels, so half of it, 4.5, lies on each side of the segment.
  state->setInt(id(U::kSpriteSize), 9);
  state->setInt(id(U::kLineJoinAndEndStyle), 0);
  const float noFade[] = {0, 0};
  // Without a fade at the edges a pixel is either fully coloured or empty, which makes the checks
  // near the edge definite.
  state->setFloats(id(U::kAntiAliasLevel), noFade);
  clear();
  ASSERT_NE(use(checkedKey("lineweight7")), nullptr);
  positions({-0.5f, 0, 0, 0.5f, 0, 0});
  context->drawArrays(GL_LINES, 0, 2);
  // The segment runs along y = 16 from x = 8 to 24; the band reaches 4.5 pixels to each side, the ends are flat.
  EXPECT_THAT(pixel(16, 19), IsColor(0, 255, 0, 255));
  // Pixel centres lie at a half: rows 12 and 19 are 3.5 away from y = 16 and inside the band, row
  // 21 is 5.5 away and outside. Column 6 lies before the flat end at x = 8.
  EXPECT_THAT(pixel(16, 12), IsColor(0, 255, 0, 255));
  EXPECT_THAT(pixel(16, 21), IsColor(0, 0, 0, 0));
  EXPECT_THAT(pixel(6, 16), IsColor(0, 0, 0, 0));

  state->setInt(id(U::kLineJoinAndEndStyle), 1);
  state->setProgram(nullptr);
  clear();
  use(checkedKey("lineweight7"));
  positions({-0.5f, 0, 0, 0.5f, 0, 0});
  context->drawArrays(GL_LINES, 0, 2);
  // Half the width added to the end at x = 8 reaches to 3.5, so column 5, empty with flat ends, is
  // now covered.
  EXPECT_THAT(pixel(5, 16), IsColor(0, 255, 0, 255)) << "square ends reach half the width further";
  EXPECT_THAT(client.errors, IsEmpty());
}

TEST_F(OnLlvmpipe, AnEllipsePatchBecomesAnIsolineAroundItsCentre) {
  // Just the first word, the one of the centre vertex, is white. Had the curve taken its colour
  // from another word, its pixels would read 0 and count as empty.
  const uint32_t colors[] = {0xFFFFFFFF, 0, 0};
  buffer(kShaderStorageBuffer, 0, colors, sizeof colors);
  const float viewport[] = {0, 0, kSize, kSize};
  state->setFloats(id(U::kViewportDims), viewport);
  clear();
  ASSERT_NE(use(checkedKey("ellipse13")), nullptr);
  // Centre, end of the major axis, end of the minor axis: a circle of 8 pixels around the target's centre.
  positions({0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0});
  // The patch size equals the vertex count of the draw, so exactly one patch is made.
  context->glPatchParameteri(kPatchVertices, 3);
  context->drawArrays(kPatches, 0, 3);
  int onCircle = 0;
  // Counts the lit pixels that are more than 1.5 away from the circle, on either side of it, so a
  // filled disc or a stray line through the centre would show here.
  int inside = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (pixel(x, y).r == 0)
        continue;
      // Distance from the pixel's centre to the middle of the target at 16, 16.
      const double r = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
      (std::abs(r - 8) < 1.5 ? onCircle : inside) += 1;
    }
  }
  // The circle is about 50 pixels long, 2 * pi * 8, so the bound leaves room for the way lines are
  // rasterized while still asking for most of the curve.
  EXPECT_GT(onCircle, 30);
  EXPECT_EQ(inside, 0);
  EXPECT_THAT(client.errors, IsEmpty());
}

TEST_F(OnLlvmpipe, AnErrorInstructionIsReportedOnceAndLeavesAnEmptyProgram) {
  KvTrVisScCheckedKey key = checkedKey("lineweight7");
  KvTrVisScOptionBits bits = key.bits;
  // The line weight stage does not accept points, so this one added bit leads the template run to
  // its error instruction.
  bits.set(uint32_t(KvTrVisScOption::kGsPointsInput));
  runtime->currentKey() = bits;
  runtime->currentValues() = key.values();
  // The first apply throws and also leaves the failed variant in the cache. The second finds it
  // there, so the same error is not reported on every draw.
  EXPECT_THROW(state->shaderState()->applyShaderState(), KvError);
  EXPECT_NO_THROW(state->shaderState()->applyShaderState()) << "the failed variant is not built again";
  EXPECT_THAT(client.errors,
              ElementsAre("Lineweights generation geometry shader can't process point primitive input."));
  EXPECT_EQ(state->boundProgram(), 0u);

  // Starts from the key's own bits again, without the points input. With line weights off the
  // pass-through geometry stage is generated, which has its own error for adjacency input.
  bits = key.bits;
  bits.reset(uint32_t(KvTrVisScOption::kLineweight));
  bits.set(uint32_t(KvTrVisScOption::kGsAdjacencyInput));
  runtime->currentKey() = bits;
  EXPECT_THROW(state->shaderState()->applyShaderState(), KvError);
  EXPECT_EQ(client.errors.back(), "Pass-through geometry shader can't process adjacency primitive input.");

  // Without a sink the run fails quietly: the geometry stage is left without text, and nothing is reported.
  client.errors.clear();
  makeRuntime(KvTrVisScTemplateSource::builtIn());
  // makeRuntime attaches the client as the sink, so it can only be detached afterwards. The new
  // runtime also has an empty cache, without which the variant that failed above would not be
  // built again.
  runtime->attachErrorSink(nullptr, nullptr);
  bits = key.bits;
  bits.set(uint32_t(KvTrVisScOption::kGsPointsInput));
  runtime->currentKey() = bits;
  runtime->currentValues() = key.values();
  EXPECT_NO_THROW(state->shaderState()->applyShaderState());
  EXPECT_THAT(client.errors, IsEmpty());
  // The stages are members of the runtime's own node type, so the base pointer is cast down to
  // reach them.
  const auto* program = static_cast<const KvTrGL2ScShadersRuntime::ProgramNode*>(runtime->currentProgram());
  ASSERT_NE(program, nullptr);
  ASSERT_NE(program->stages[uint32_t(KvTrVisScStage::kGeometry)], nullptr);
  EXPECT_TRUE(program->stages[uint32_t(KvTrVisScStage::kGeometry)]->text.isEmpty());
  // The stage has a node but no GL shader, since there was no text to compile.
  EXPECT_EQ(
      static_cast<const KvTrGL2ScShadersRuntime::ShaderNode*>(program->stages[uint32_t(KvTrVisScStage::kGeometry)])
          ->shader,
      0u);
}

TEST_F(OnLlvmpipe, ACompileFailureReportsTheStageTheKeyAndTheLogOnce) {
  // The name nonsense is not declared, so the text passes the template step and fails in the GLSL
  // compiler, whose log should then quote it.
  OneStageTemplates broken("#version 120\nvoid main() { gl_Position = nonsense; }\n");
  makeRuntime(broken.source);
  EXPECT_THROW(state->shaderState()->applyShaderState(), KvError);
  EXPECT_NO_THROW(state->shaderState()->applyShaderState());
  // The second apply must not add an error, so exactly one is expected after both calls.
  ASSERT_EQ(client.errors.size(), 1u);
  // The message carries the key as 127 binary digits, one for each option bit.
  const std::string bits(127, '0');
  EXPECT_THAT(client.errors[0], StartsWith("Failed to compile vertex shader (\"" + bits + "\"):\n"));
  EXPECT_THAT(client.errors[0], HasSubstr("nonsense"));
}

TEST_F(OnLlvmpipe, AUniformTheShaderDoesNotUseFailsTheProgramByName) {
  // The uniform is declared and listed by the template, but main does not read it. The linker
  // drops such a uniform, so asking for its location fails.
  OneStageTemplates unused("#version 120\nuniform vec4 u_ColorVec;\nvoid main() { gl_Position = vec4(0.0); }\n",
                           {id(U::kColorVec)});
  makeRuntime(unused.source);
  EXPECT_THROW(state->shaderState()->applyShaderState(), KvError);
  EXPECT_THAT(client.errors, ElementsAre("Failed to get uniform (\"u_ColorVec\") location in shading program (\"" +
                                         std::string(127, '0') + "\")."));
  // The program's node stays in the runtime as the record of the failure, while its GL program is
  // gone and its name reads 0.
  const auto* failed = runtime->currentProgram();
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->program, 0u) << "the program is deleted";

  // Without a sink nothing is reported and the same state results.
  client.errors.clear();
  makeRuntime(unused.source);
  // Again detached after makeRuntime, which attaches the client. Without a sink the apply does not
  // throw, and the caller can tell the failure just by the program name 0.
  runtime->attachErrorSink(nullptr, nullptr);
  EXPECT_NO_THROW(state->shaderState()->applyShaderState());
  EXPECT_THAT(client.errors, IsEmpty());
  ASSERT_NE(state->program(), nullptr);
  EXPECT_EQ(state->program()->program, 0u);
}

TEST_F(OnLlvmpipe, OldTextWithABadLayoutListIsAParsingErrorAndAnUnappliableOneFailsTheProgram) {
  // Version 120 is old enough for the layout parser to read the list, and the unknown qualifier
  // stops the build there, before the GLSL compiler could report anything.
  OneStageTemplates badList("#version 120\nlayout(bogus) in;\nvoid main() { gl_Position = vec4(0.0); }\n");
  makeRuntime(badList.source);
  EXPECT_THROW(state->shaderState()->applyShaderState(), KvError);
  EXPECT_THAT(client.errors, ElementsAre("Shader layout parsing error (shader source code syntax error)."));

  // The location qualifier is commented out, so the text compiles, but no program parameter places an attribute.
  client.errors.clear();
  OneStageTemplates located(
      "#version 120\nlayout(location = 0) in vec4 a_Corner;\nvoid main() { gl_Position = a_Corner; }\n");
  makeRuntime(located.source);
  // This failure comes a step later than the parsing error: the list is well formed, and the error
  // arises when its entry is applied to the program.
  EXPECT_THROW(state->shaderState()->applyShaderState(), KvError);
  EXPECT_THAT(client.errors, ElementsAre("Program parameters applying error (incorrectly specified shader layout)."));
  const auto* failed = runtime->currentProgram();
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->program, 0u);
}

TEST_F(OnLlvmpipe, VisitingProgramsStampsOnlyThoseThatHaveTheUniform) {
  const auto* program = use(checkedKey("kind0"));
  ASSERT_NE(program, nullptr);
  // The count is the highest uniform index of the program plus one, not the number of uniforms it
  // uses, because the stamps are indexed by uniform.
  ASSERT_EQ(program->uniformCount, id(U::kColorVec) + 1) << "u_XformMatrix and u_ColorVec";
  EXPECT_TRUE(runtime->visitPrograms(id(U::kColorVec), 7));
  // The program has no stipple uniform. The visit still returns true, leaves the stamps alone and
  // does not enlarge their array.
  EXPECT_TRUE(runtime->visitPrograms(id(U::kStippleUnit), 9));
  EXPECT_EQ(program->uniformStamps[id(U::kColorVec)], 7u);
  // The transform is a uniform of this program too, but a visit for another uniform must leave its
  // stamp at 0.
  EXPECT_EQ(program->uniformStamps[id(U::kXformMatrix)], 0u);
  EXPECT_EQ(program->uniformStamps.size(), program->uniformCount);

  // Clearing the cache unbinds the program first; the next apply builds it again.
  runtime->clearProgramCache();
  // From here on the pointer taken at the start of the test must not be used, since the cache that
  // held its program has been cleared.
  EXPECT_EQ(state->program(), nullptr);
  EXPECT_EQ(state->boundProgram(), 0u);
  EXPECT_NE(use(checkedKey("kind0")), nullptr);
  EXPECT_NE(state->boundProgram(), 0u);
}

}  // namespace
