// The extension registry's answers on a context of the test's extension string, and the loader's reports and
// fallbacks with a lookup that the test controls.
#include <gmock/gmock.h>

#include <set>
#include <string>

#include "FakeRenderClient.h"
#include "RecordingGL.h"
#include "renderer/gl/GLEntryPoints.h"
#include "renderer/gl/GLLoader.h"
#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// A match must be bounded by spaces or the ends of the string.
TEST(ExtensionWords, OnlyWholeWordsCount) {
  EXPECT_FALSE(hasExtensionWord("GL_ARB_draw_buffers_blend GL_X", "GL_ARB_draw_buffers"));
  // The first hit is only the start of a longer name, so the search has to go on past it to the
  // whole word.
  EXPECT_TRUE(hasExtensionWord("GL_ARB_draw_buffers_blend GL_ARB_draw_buffers", "GL_ARB_draw_buffers"));
  EXPECT_TRUE(hasExtensionWord("GL_A GL_B", "GL_B"));
  EXPECT_FALSE(hasExtensionWord("GL_A GL_B", "GL_A GL_B")) << "a name with a space";
  EXPECT_FALSE(hasExtensionWord("", "GL_A"));
  EXPECT_FALSE(hasExtensionWord(nullptr, "GL_A"));
  EXPECT_FALSE(hasExtensionWord("GL_A", ""));
}

TEST(ExtensionRegistry, AnswersFromNamesCoreEntriesAndAlternatives) {
  RecordingContext context;
  // Holds a longer name that begins like GL_ARB_draw_buffers, and packed depth-stencil only under
  // its NV name.
  context.extensionString = "GL_ARB_draw_buffers_blend GL_NV_packed_depth_stencil";
  KvTrGL2ExtensionsRegistry* registry = context.extensionsRegistry();
  EXPECT_FALSE(queryExtensionCached(registry, GLExtension::kDrawBuffers));
  EXPECT_TRUE(queryExtensionCached(registry, GLExtension::kPackedDepthStencil)) << "found through its alternative";
  EXPECT_FALSE(queryExtensionCached(registry, 26));
  // None of these is named in the extension string, yet a desktop context must answer yes to each.
  for (uint32_t always : {24u, 25u, 32u, 37u, 10u, 12u})
    EXPECT_TRUE(queryExtensionCached(registry, always)) << always;
  // Cached answers are never asked again, even when the context changes its mind.
  context.extensionString = "GL_ARB_draw_buffers";
  EXPECT_FALSE(queryExtensionCached(registry, GLExtension::kDrawBuffers));
  // Asking the registry directly passes by the cache, so it sees the new string while the cached
  // answer above stays no.
  EXPECT_TRUE(registry->isExtensionSupported(uint32_t(GLExtension::kDrawBuffers)));

  RecordingContext es;
  // The same numbers follow other rules on ES: 10 was granted on the desktop above but needs an
  // extension here.
  es.desktop = false;
  es.extensionString = "GL_EXT_render_snorm";
  EXPECT_TRUE(es.extensionsRegistry()->isExtensionSupported(17));
  EXPECT_FALSE(es.extensionsRegistry()->isExtensionSupported(18)) << "\"+\" asks for a second extension as well";
  // Needs no new context, since these direct questions read the string each time.
  es.extensionString = "GL_EXT_render_snorm GL_EXT_texture_norm16";
  EXPECT_TRUE(es.extensionsRegistry()->isExtensionSupported(18));
  EXPECT_FALSE(es.extensionsRegistry()->isExtensionSupported(10)) << "ES needs GL_OES_depth32";
}

TEST(ExtensionRegistry, EntryPointsAreLookedUpOnFirstUseAndAgainWhileMissing) {
  RecordingContext context;
  KvTrGL2ExtensionsRegistry* registry = context.extensionsRegistry();
  EXPECT_TRUE(registry->loadExtensionFunction(KvTrGL2ExtensionsRegistry::kVertexAttribDivisor));
  registry->callVertexAttribDivisor(3, 1);
  EXPECT_FALSE(registry->loadExtensionFunction(KvTrGL2ExtensionsRegistry::kMapBuffer));
  // With the entry missing, the wrappers answer null and false and do not call through a null
  // pointer. The call list at the end therefore holds only the divisor call.
  EXPECT_EQ(registry->callMapBuffer(0x8892, 0x88B8), nullptr);
  EXPECT_FALSE(registry->callUnmapBuffer(0x8892));
  EXPECT_THAT(context.calls, ElementsAre("glVertexAttribDivisor(3, 1)"));
}

// Every loaded name is found, except those the test takes away; the extension string is the test's.
class FakeSource : public GLLoaderSource {
 public:
  std::string extensionString;
  std::set<std::string> missing;
  std::vector<std::string> lookups;

  const char* extensions() override { return extensionString.c_str(); }
  void* lookup(const char* name) override {
    // Noted before the check for missing names, so failed lookups count too and the order of
    // loading can be tested.
    lookups.push_back(name);
    if (missing.count(name))
      return nullptr;
    // The one entry that a test really calls, so it gets a function with the right signature. The
    // others only have to be non-null.
    if (std::string(name) == "glDepthRange")
      return reinterpret_cast<void*>(&depthRange);
    return reinterpret_cast<void*>(&unused);
  }

  // Static because a GL entry point is a plain function and has no object to store its arguments
  // in.
  static inline double s_near = 0, s_far = 0;

 private:
  static void depthRange(double n, double f) {
    s_near = n;
    s_far = f;
  }
  static void unused() {}
};

// Without one of these names the loader throws; those in the next list only lead to a warning.
constexpr const char* kRequired =
    "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_shader_objects GL_ARB_vertex_buffer_object "
    "GL_ARB_multitexture";
constexpr const char* kRecommended =
    "GL_ARB_framebuffer_object GL_ARB_multisample GL_ARB_texture_compression GL_ARB_texture_cube_map "
    "GL_EXT_texture_edge_clamp GL_EXT_blend_func_separate";

TEST(GLLoader, AMissingRequiredExtensionStopsBeforeAnyLookup) {
  FakeSource source;
  // Two required names are left out. Both must appear in one error, joined by a semicolon and a
  // line break with none after the last.
  source.extensionString = "GL_ARB_vertex_shader GL_ARB_multitexture GL_ARB_shader_objects";
  FakeRenderClient client;
  EXPECT_THROW(loadGLFunctions(client, source), KvError);
  EXPECT_THAT(source.lookups, IsEmpty());
  EXPECT_THAT(client.warnings, IsEmpty());
  EXPECT_THAT(client.errors,
              ElementsAre(std::string(kGLSoftwareModeText) + "GL_ARB_fragment_shader extension not found;\n"
                                                             "GL_ARB_vertex_buffer_object extension not found"));
  EXPECT_THAT(client.errors[0], StartsWith("OpenGL run in software mode. Renderer requires hardware\n"
                                           "acceleration for corrrect operation.\n"));
}

TEST(GLLoader, RecommendedPiecesJoinOneWarningAndRequiredFunctionsFailAtTheEnd) {
  FakeSource source;
  // The EXT framebuffer name is accepted in place of the ARB one, so only multisample and texture
  // compression are warned about.
  source.extensionString = std::string(kRequired) +
                           " GL_EXT_framebuffer_object GL_ARB_texture_cube_map GL_EXT_texture_edge_clamp "
                           "GL_EXT_blend_func_separate";
  // A missing function of the recommended kind joins the same warning after the extensions, and
  // loading still succeeds.
  source.missing = {"glIsBuffer"};
  FakeRenderClient client;
  EXPECT_TRUE(loadGLFunctions(client, source));
  EXPECT_THAT(client.warnings, ElementsAre("GL_ARB_multisample extension not found;\n"
                                           "GL_ARB_texture_compression extension not found;\n"
                                           "glIsBuffer function not found"));
  EXPECT_THAT(client.errors, IsEmpty());

  // Three outcomes in one run: glCreateShader is an error, glTexStorage3D a warning, and the last
  // two are passed over in silence with the entry left null.
  source.missing = {"glCreateShader", "glTexStorage3D", "glMemoryBarrier", "glCopyImageSubData"};
  source.extensionString = std::string(kRequired) + " " + kRecommended;
  client.warnings.clear();
  EXPECT_THROW(loadGLFunctions(client, source), KvError);
  EXPECT_EQ(source.lookups.back(), "glCopyTexSubImage3D") << "every group was loaded first";
  EXPECT_THAT(client.warnings, ElementsAre("glTexStorage3D function not found"));
  EXPECT_THAT(client.errors, ElementsAre(std::string(kGLSoftwareModeText) + "glCreateShader function not found"));
  EXPECT_EQ(glEntryPointer(GLEntry::glMemoryBarrier), nullptr);
}

TEST(GLLoader, WithoutEs2CompatibilityTheFloatDepthRangeGoesToTheDoubleOne) {
  FakeSource source;
  // Neither list names ES2 compatibility, which is what sends the loader to its fallback.
  source.extensionString = std::string(kRequired) + " " + kRecommended;
  FakeRenderClient client;
  loadGLFunctions(client, source);
  using DepthRangef = void (*)(float, float);
  // The source would have found glDepthRangef if asked, but as the function that does nothing.
  // Values arriving in s_near and s_far therefore prove that the entry is the loader's own wrapper
  // around glDepthRange.
  auto depthRangef = reinterpret_cast<DepthRangef>(glEntryPointer(GLEntry::glDepthRangef));
  ASSERT_NE(depthRangef, nullptr);
  // Both numbers are exact in float and in double, so the widened values can be compared with
  // plain equality.
  depthRangef(0.25f, 0.75f);
  EXPECT_EQ(FakeSource::s_near, 0.25);
  EXPECT_EQ(FakeSource::s_far, 0.75);
}

}  // namespace
