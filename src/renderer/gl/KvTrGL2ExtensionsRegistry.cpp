/*
 * Answers by feature id whether the context offers an optional GL feature, and forwards ten
 * extension calls through pointers looked up on first use. A question normally enters at
 * queryExtensionCached, which turns to isExtensionSupported for an id not tested yet; that method
 * picks the desktop or the ES name pair from the feature table and asks the context for the names.
 * The call methods take a separate path: each goes through loadExtensionFunction and calls GL only
 * when that yields a pointer. They do not consult the feature table, so a caller that must know
 * beforehand whether a call will take effect has to ask for the feature itself.
 */
#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"

#include <cstring>

#include "renderer/gl/KvTrRndLocalContext.h"

// The entry points are called as plain function pointers: x64 has one calling convention, so GL's APIENTRY
// (__stdcall) changes nothing there.

namespace {

// A name pair of one profile: null is no name, "" is core (always there), and an alternative that begins with "+"
// is a second extension that must be present as well.
struct NamePair {
  const char* name;
  const char* alternative;
};

// One feature's names for both kinds of context. A context is judged by one side only, so a
// feature can be core on desktop and still need an extension on ES, or have no ES names at all.
struct FeatureRow {
  NamePair desktop;
  NamePair es;
};

constexpr const char* kCore = "";

// The row's position is the feature id, so rows must keep their order and a new one belongs at the
// end, together with a larger kGLExtensionCount. Row 18 (kSnorm16Texture), for example, needs
// GL_EXT_texture_snorm on desktop, but both GL_EXT_render_snorm and GL_EXT_texture_norm16 on ES. A
// row left out at the end would be filled with null names and read as unsupported.
constexpr FeatureRow kFeatures[kGLExtensionCount] = {
    {{"GL_ARB_texture_non_power_of_two", nullptr}, {"GL_OES_texture_npot", nullptr}},
    {{"GL_ARB_texture_non_power_of_two", nullptr}, {kCore, nullptr}},
    {{"GL_EXT_bgra", nullptr}, {"GL_EXT_texture_format_BGRA8888", nullptr}},
    {{"GL_EXT_bgra", nullptr}, {nullptr, nullptr}},
    {{"GL_ARB_texture_mirrored_repeat", "GL_IBM_texture_mirrored_repeat"}, {kCore, nullptr}},
    {{"GL_EXT_texture_edge_clamp", "GL_SGIS_texture_edge_clamp"}, {kCore, nullptr}},
    {{"GL_ARB_texture_border_clamp", "GL_SGIS_texture_border_clamp"},
     {"GL_EXT_texture_border_clamp", "GL_NV_texture_border_clamp"}},
    {{"GL_ARB_depth_texture", nullptr}, {"GL_OES_depth_texture", nullptr}},
    {{"GL_EXT_gpu_shader4", nullptr}, {"GL_OES_depth_texture_cube_map", nullptr}},
    {{"GL_ARB_depth_texture", nullptr}, {"GL_OES_depth24", nullptr}},
    {{kCore, nullptr}, {"GL_OES_depth32", nullptr}},
    {{"GL_EXT_packed_depth_stencil", "GL_NV_packed_depth_stencil"}, {"GL_OES_packed_depth_stencil", nullptr}},
    {{kCore, nullptr}, {"GL_OES_stencil8", nullptr}},
    {{"GL_ARB_texture_float", "GL_ATI_texture_float"}, {"GL_OES_texture_half_float", "GL_EXT_color_buffer_half_float"}},
    {{"GL_ARB_texture_float", "GL_ATI_texture_float"}, {"GL_OES_texture_float", "GL_EXT_color_buffer_float"}},
    {{"GL_ARB_texture_rg", nullptr}, {"GL_EXT_texture_rg", nullptr}},
    {{"GL_ARB_texture_rg", nullptr}, {"GL_EXT_texture_norm16", nullptr}},
    {{"GL_EXT_texture_snorm", nullptr}, {"GL_EXT_render_snorm", nullptr}},
    {{"GL_EXT_texture_snorm", nullptr}, {"GL_EXT_render_snorm", "+GL_EXT_texture_norm16"}},
    {{"GL_ARB_color_buffer_float", nullptr}, {nullptr, nullptr}},
    {{kCore, nullptr}, {"GL_EXT_frag_depth", nullptr}},
    {{kCore, nullptr}, {"GL_OES_standard_derivatives", nullptr}},
    {{"GL_ARB_draw_buffers", "GL_ATI_draw_buffers"}, {"GL_EXT_draw_buffers", "GL_NV_draw_buffers"}},
    {{kCore, nullptr}, {"GL_OES_element_index_uint", nullptr}},
    {{kCore, nullptr}, {kCore, nullptr}},
    {{kCore, nullptr}, {kCore, nullptr}},
    {{nullptr, nullptr}, {nullptr, nullptr}},
    {{"GL_ARB_geometry_shader4", "GL_EXT_geometry_shader4"}, {"GL_OES_geometry_shader", "GL_EXT_geometry_shader"}},
    {{"GL_ARB_geometry_shader4", "GL_EXT_geometry_shader4"}, {"GL_OES_geometry_shader", "GL_EXT_geometry_shader"}},
    {{"GL_ARB_ES2_compatibility", nullptr}, {kCore, nullptr}},
    {{"GL_ARB_ES3_1_compatibility", nullptr}, {kCore, nullptr}},
    {{kCore, nullptr}, {"GL_OES_required_internalformat", nullptr}},
    {{kCore, nullptr}, {kCore, nullptr}},
    {{"GL_ARB_copy_buffer", nullptr}, {"GL_NV_copy_buffer", nullptr}},
    {{"GL_ARB_texture_cube_map", nullptr}, {kCore, nullptr}},
    {{"GL_ARB_seamless_cube_map", nullptr}, {nullptr, nullptr}},
    {{kCore, nullptr}, {"GL_EXT_unpack_subimage", nullptr}},
    {{kCore, nullptr}, {kCore, nullptr}},
    {{"GL_ARB_vertex_buffer_object", nullptr}, {"GL_OES_mapbuffer", nullptr}},
    {{"GL_ARB_pixel_buffer_object", "GL_EXT_pixel_buffer_object"}, {"GL_NV_pixel_buffer_object", nullptr}},
    {{"GL_ARB_draw_instanced", "GL_EXT_draw_instanced"}, {"GL_EXT_draw_instanced", "GL_NV_draw_instanced"}},
    {{"GL_ARB_instanced_arrays", nullptr}, {"GL_EXT_instanced_arrays", "GL_NV_instanced_arrays"}},
};

// Indexed by the EntryPoint enum, so both lists must keep the same order; a swapped pair would
// call one function through the signature of another.
constexpr const char* kEntryNames[KvTrGL2ExtensionsRegistry::kEntryPointCount] = {
    "glDrawBuffers", "glProgramParameteri", "glFramebufferTexture",  "glClampColorARB",         "glCopyBufferSubData",
    "glMapBuffer",   "glUnmapBuffer",       "glDrawArraysInstanced", "glDrawElementsInstanced", "glVertexAttribDivisor",
};

}  // namespace

bool hasExtensionWord(const char* extensions, const char* name) {
  // A name with a space could match across two neighbouring words, and the skip in the loop below
  // relies on names without one.
  if (!extensions || !name || !*extensions || !*name || std::strchr(name, ' '))
    return false;
  const size_t length = std::strlen(name);
  // A rejected match can be skipped in full: a whole word starting inside it would need a space
  // before it, and the name holds none. Looking for GL_EXT_bgra in "GL_EXT_bgra8 GL_EXT_bgra"
  // rejects the first match, because '8' follows it, and accepts the second.
  for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + length, name)) {
    // The test for the start of the list comes first, so that at[-1] is never read in front of the
    // string.
    const bool starts = at == extensions || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends)
      return true;
  }
  return false;
}

bool KvTrGL2ExtensionsRegistry::isExtensionSupported(uint32_t id) {
  // The id indexes kFeatures directly, so the range test has to come before the lookup.
  if (id >= kGLExtensionCount || !m_context)
    return false;
  const NamePair& pair = m_context->isDesktopGL() ? kFeatures[id].desktop : kFeatures[id].es;
  if (!pair.name)
    return false;
  if (!*pair.name)
    return true;
  if (m_context->hasExtension(pair.name)) {
    // With a "+" the first name alone is not enough, and the second is looked up without its mark.
    // Any other alternative is a substitute that no longer matters once the first name was found.
    if (pair.alternative && pair.alternative[0] == '+')
      return m_context->hasExtension(pair.alternative + 1);
    return true;
  }
  if (!pair.alternative)
    return false;
  if (!*pair.alternative)
    return true;
  return m_context->hasExtension(pair.alternative);
}

bool KvTrGL2ExtensionsRegistry::loadExtensionFunction(int index) {
  if (index < 0 || index >= kEntryPointCount)
    return false;
  // Only a successful lookup is remembered. An entry that stayed null is looked up again at the
  // next call.
  if (m_entries[index])
    return true;
  if (m_context)
    m_entries[index] = m_context->getProcAddress(kEntryNames[index]);
  return m_entries[index] != nullptr;
}

// Like the other void calls below, this does nothing when the entry point cannot be loaded, and
// the caller gets no sign of it.
void KvTrGL2ExtensionsRegistry::callDrawBuffers(GLsizei count, const GLenum* buffers) {
  if (loadExtensionFunction(kDrawBuffers))
    entry<void (*)(GLsizei, const GLenum*)>(kDrawBuffers)(count, buffers);
}

void KvTrGL2ExtensionsRegistry::callProgramParameteri(GLuint program, GLenum name, GLint value) {
  if (loadExtensionFunction(kProgramParameteri))
    entry<void (*)(GLuint, GLenum, GLint)>(kProgramParameteri)(program, name, value);
}

void KvTrGL2ExtensionsRegistry::callFramebufferTexture(GLenum target, GLenum attachment, GLuint texture, GLint level) {
  if (loadExtensionFunction(kFramebufferTexture))
    entry<void (*)(GLenum, GLenum, GLuint, GLint)>(kFramebufferTexture)(target, attachment, texture, level);
}

void KvTrGL2ExtensionsRegistry::callClampColor(GLenum target, GLenum clamp) {
  if (loadExtensionFunction(kClampColor))
    entry<void (*)(GLenum, GLenum)>(kClampColor)(target, clamp);
}

void KvTrGL2ExtensionsRegistry::callCopyBufferSubData(GLenum readTarget, GLenum writeTarget, GLintptr readOffset,
                                                      GLintptr writeOffset, GLsizeiptr size) {
  if (loadExtensionFunction(kCopyBufferSubData))
    entry<void (*)(GLenum, GLenum, GLintptr, GLintptr, GLsizeiptr)>(kCopyBufferSubData)(readTarget, writeTarget,
                                                                                        readOffset, writeOffset, size);
}

// Null means either that the entry point is missing or that GL could not map the buffer, so
// callers must test the result before they write through it.
void* KvTrGL2ExtensionsRegistry::callMapBuffer(GLenum target, GLenum access) {
  if (!loadExtensionFunction(kMapBuffer))
    return nullptr;
  return entry<void* (*)(GLenum, GLenum)>(kMapBuffer)(target, access);
}

// False covers a missing entry point as well as GL's own GL_FALSE, which says that the buffer's
// contents were lost while it was mapped and must be written again.
bool KvTrGL2ExtensionsRegistry::callUnmapBuffer(GLenum target) {
  if (!loadExtensionFunction(kUnmapBuffer))
    return false;
  return entry<GLboolean (*)(GLenum)>(kUnmapBuffer)(target) != 0;
}

void KvTrGL2ExtensionsRegistry::callDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances) {
  if (loadExtensionFunction(kDrawArraysInstanced))
    entry<void (*)(GLenum, GLint, GLsizei, GLsizei)>(kDrawArraysInstanced)(mode, first, count, instances);
}

void KvTrGL2ExtensionsRegistry::callDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                                          GLsizei instances) {
  if (loadExtensionFunction(kDrawElementsInstanced))
    entry<void (*)(GLenum, GLsizei, GLenum, const void*, GLsizei)>(kDrawElementsInstanced)(mode, count, type, indices,
                                                                                           instances);
}

// A divisor of 0 makes the array advance per vertex again; KvTrGL2ShaderState passes it when it
// disables an instanced attribute.
void KvTrGL2ExtensionsRegistry::callVertexAttribDivisor(GLuint index, GLuint divisor) {
  if (loadExtensionFunction(kVertexAttribDivisor))
    entry<void (*)(GLuint, GLuint)>(kVertexAttribDivisor)(index, divisor);
}

bool queryExtensionCached(KvTrGL2ExtensionsRegistry* registry, uint32_t id) {
  if (!registry || id >= kGLExtensionCount)
    return false;
  // The cast keeps the shift in 64 bits, since a plain int could not hold the bits of the higher
  // ids, which go up to 41. More than 64 features would need a wider cache.
  const uint64_t bit = uint64_t(1) << id;
  if (registry->knownBits() & bit)
    return (registry->supportedBits() & bit) != 0;
  // Negative answers are cached too, so the context is asked about an id once, whatever the
  // outcome.
  const bool supported = registry->isExtensionSupported(id);
  registry->knownBits() |= bit;
  if (supported)
    registry->supportedBits() |= bit;
  else
    registry->supportedBits() &= ~bit;
  return supported;
}
