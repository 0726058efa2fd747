/*
 * Fills the process-wide table of OpenGL entry points that the rest of the renderer reads by
 * GLEntry index. A load first matches the context's extension string against a table, then looks
 * up each group of functions and stores the pointers, and last puts substitutes into certain slots
 * that stayed null. What is missing gathers in one Messages object on the way and goes to the
 * client as a single warning or error text. Fallbacks have to be installed after the groups,
 * because a group load overwrites its slots without looking at them.
 */
#include "renderer/gl/GLLoader.h"

#include <array>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "kvbase/rx/basics/KvError.h"
#include "renderer/device/KvTrVisRenderClient.h"
#include "renderer/gl/GLEntryPoints.h"
#include "renderer/gl/GLTypes.h"
#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"

// The entry points are called as plain function pointers: x64 has one calling convention, so GL's APIENTRY
// (__stdcall) changes nothing there.

const char* const kGLSoftwareModeText =
    "OpenGL run in software mode. Renderer requires hardware\nacceleration for corrrect operation.\nCheck that your "
    "execution environment has active GPU card\nwith correctly installed and configured GPU drivers.\nDetailed error "
    "description:\n";

namespace {

// The numbers matter: the entry lists carry a class number per function, and Need(cls) turns it
// straight into one of these values.
enum class Need { kRequired = 0, kRecommended = 1, kOptional = 2 };

// Indexed by GLEntry. A null slot means that the function was not found and has no substitute.
// There is one table per process, so a later load replaces the pointers of an earlier one.
std::array<void*, size_t(GLEntry::kCount)> g_entries{};

// Position in this array is the GLEntry value, so the list behind KV_GL_LOAD_ALL has to follow the
// order of the enumerators. Otherwise a function would be looked up under another one's name.
constexpr const char* kEntryNames[] = {
#define KV_GL_ENTRY_NAME(name, cls) #name,
    KV_GL_LOAD_ALL(KV_GL_ENTRY_NAME)
#undef KV_GL_ENTRY_NAME
};

struct EntryToLoad {
  GLEntry entry;
  Need need;
};

// Turns a list item such as (glFoo, 1) into {GLEntry::glFoo, Need(1)}, which is a recommended
// entry.
#define KV_GL_ENTRY_ROW(name, cls) {GLEntry::name, Need(cls)},
constexpr EntryToLoad kGroupsBeforeDepth[] = {KV_GL_LOAD_GL13(KV_GL_ENTRY_ROW) KV_GL_LOAD_GL14(KV_GL_ENTRY_ROW)
                                                  KV_GL_LOAD_GL15(KV_GL_ENTRY_ROW) KV_GL_LOAD_GL20(KV_GL_ENTRY_ROW)
                                                      KV_GL_LOAD_GL30(KV_GL_ENTRY_ROW) KV_GL_LOAD_SYNC(KV_GL_ENTRY_ROW)
                                                          KV_GL_LOAD_ES2(KV_GL_ENTRY_ROW)};
// Kept apart from the other groups because loadGLFunctions loads it on one condition, the presence
// of the ES2 compatibility extension.
constexpr EntryToLoad kEs2Depth[] = {KV_GL_LOAD_ES2_DEPTH(KV_GL_ENTRY_ROW)};
constexpr EntryToLoad kGl40[] = {KV_GL_LOAD_GL40(KV_GL_ENTRY_ROW)};
constexpr EntryToLoad kGl4x[] = {KV_GL_LOAD_GL4X(KV_GL_ENTRY_ROW)};
constexpr EntryToLoad kFallbackTargets[] = {KV_GL_LOAD_FALLBACK_TARGETS(KV_GL_ENTRY_ROW)};
#undef KV_GL_ENTRY_ROW

// The extensions checked before anything is loaded.
struct ExtensionCheck {
  const char* name;
  // A second extension name that satisfies the row as well, or null when there is none.
  const char* alternative;
  Need need;
};

// Shared by the table row and the later hasFound test, so that both use the same spelling.
constexpr const char* kEs2Compatibility = "GL_ARB_ES2_compatibility";

constexpr ExtensionCheck kExtensionChecks[] = {
    {kEs2Compatibility, nullptr, Need::kOptional},
    {"GL_ARB_vertex_shader", nullptr, Need::kRequired},
    {"GL_ARB_fragment_shader", nullptr, Need::kRequired},
    {"GL_ARB_shader_objects", nullptr, Need::kRequired},
    {"GL_ARB_vertex_buffer_object", nullptr, Need::kRequired},
    {"GL_ARB_framebuffer_object", "GL_EXT_framebuffer_object", Need::kRecommended},
    {"GL_ARB_multisample", nullptr, Need::kRecommended},
    {"GL_ARB_multitexture", nullptr, Need::kRequired},
    {"GL_ARB_texture_compression", nullptr, Need::kRecommended},
    {"GL_ARB_texture_cube_map", "GL_EXT_texture_cube_map", Need::kRecommended},
    {"GL_ARB_texture_env_add", "GL_EXT_texture_env_add", Need::kOptional},
    {"GL_ARB_texture_mirrored_repeat", "GL_IBM_texture_mirrored_repeat", Need::kOptional},
    {"GL_EXT_texture_edge_clamp", nullptr, Need::kRecommended},
    {"GL_EXT_blend_color", nullptr, Need::kOptional},
    {"GL_EXT_blend_equation_separate", nullptr, Need::kOptional},
    {"GL_EXT_blend_func_separate", nullptr, Need::kRecommended},
    {"GL_EXT_blend_subtract", nullptr, Need::kOptional},
    {"GL_ATI_separate_stencil", nullptr, Need::kOptional},
};

// The warning text (recommended pieces) and the error text (required pieces), entries joined by ";\n".
struct Messages {
  KvAnsiString warnings;
  KvAnsiString errors;

  // Two missing required functions A and B give "A function not found;\nB function not found" in
  // errors. The separator goes in before an entry when the text already holds something, so none
  // trails at the end.
  void add(Need need, const char* name, const char* what) {
    // Missing optional pieces leave no trace in either text.
    if (need == Need::kOptional)
      return;
    KvAnsiString& text = need == Need::kRequired ? errors : warnings;
    if (!text.isEmpty())
      text += ";\n";
    text += name;
    text += what;
  }
};

// Appends the missing function to the text of its class; always true.
bool reportMissingGLFunction(const char* name, Messages& messages, Need need) {
  messages.add(need, name, " function not found");
  return true;
}

template <class Fn>
Fn entryAs(GLEntry entry) {
  // The slot is read at the time of the call, so a fallback follows whatever pointer is in the
  // table then. The caller must name the function's true signature, since the cast checks nothing.
  return reinterpret_cast<Fn>(g_entries[size_t(entry)]);
}

// Fallbacks for entry points that a context lacks; they drop what the older call cannot express.
void blendFuncSeparateFallback(GLenum srgb, GLenum drgb, GLenum, GLenum) {
  // The two alpha factors are dropped, so the colour factors also govern alpha.
  if (auto blendFunc = entryAs<void (*)(GLenum, GLenum)>(GLEntry::glBlendFunc))
    blendFunc(srgb, drgb);
}
// Does nothing, which lets callers use the slot without a null test; the blend colour simply stays
// as it was.
void blendColorFallback(GLfloat, GLfloat, GLfloat, GLfloat) {}
void blendEquationFallback(GLenum) {}
void blendEquationSeparateFallback(GLenum rgb, GLenum) {
  // When glBlendEquation itself was missing, its slot holds the empty fallback above, and this
  // call then has no effect.
  if (auto blendEquation = entryAs<void (*)(GLenum)>(GLEntry::glBlendEquation))
    blendEquation(rgb);
}
void depthRangefFallback(GLfloat n, GLfloat f) {
  // Desktop GL's older call takes doubles; the floats widen without loss.
  if (auto depthRange = entryAs<void (*)(GLdouble, GLdouble)>(GLEntry::glDepthRange))
    depthRange(n, f);
}
void clearDepthfFallback(GLfloat d) {
  if (auto clearDepth = entryAs<void (*)(GLdouble)>(GLEntry::glClearDepth))
    clearDepth(d);
}

void installFallback(GLEntry entry, void* fallback) {
  // A pointer that the context supplied wins over the substitute.
  if (!g_entries[size_t(entry)])
    g_entries[size_t(entry)] = fallback;
}

void loadGroup(std::span<const EntryToLoad> group, GLLoaderSource& source, Messages& messages) {
  for (const EntryToLoad& row : group) {
    const char* name = kEntryNames[size_t(row.entry)];
    // Stored even when null. On a repeated load this clears a pointer or fallback left from the
    // previous context, so installFallback can judge the slot afresh.
    g_entries[size_t(row.entry)] = source.lookup(name);
    if (!g_entries[size_t(row.entry)])
      reportMissingGLFunction(name, messages, row.need);
  }
}

// The first names of the checked extensions that the context has; missing required and recommended ones go to
// the messages.
std::vector<const char*> checkExtensions(GLLoaderSource& source, Messages& messages) {
  std::vector<const char*> found;
  try {
    // The check table has 18 rows, so the later push_back calls stay within this capacity and
    // cannot allocate outside the try block.
    found.reserve(50);
  } catch (const std::bad_alloc&) {
    throw KvError(Kvix::eOutOfMemory);
  }
  const char* extensions = nullptr;
  for (const ExtensionCheck& row : kExtensionChecks) {
    // The string is fetched once and reused for the remaining rows; while it is null, each row
    // asks again.
    if (!extensions)
      extensions = source.extensions();
    const bool present =
        hasExtensionWord(extensions, row.name) || (row.alternative && hasExtensionWord(extensions, row.alternative));
    // The row's first name is recorded even if the alternative matched. A context with just
    // GL_EXT_framebuffer_object is therefore listed under GL_ARB_framebuffer_object.
    if (present)
      found.push_back(row.name);
    else
      messages.add(row.need, row.name, " extension not found");
  }
  return found;
}

bool hasFound(const std::vector<const char*>& found, const char* name) {
  for (const char* entry : found) {
    // Compares the text, so the caller need not pass the very pointer that the table holds.
    if (std::strcmp(entry, name) == 0)
      return true;
  }
  return false;
}

}  // namespace

void* glEntryPointer(GLEntry entry) { return g_entries[size_t(entry)]; }
// Replaces one slot directly. The next loadGLFunctions overwrites it if the entry belongs to a
// loaded group.
void setGLEntryPointer(GLEntry entry, void* pointer) { g_entries[size_t(entry)] = pointer; }
const char* glEntryName(GLEntry entry) { return kEntryNames[size_t(entry)]; }

bool loadGLFunctions(KvTrVisRenderClient& client, GLLoaderSource& source) {
  Messages messages;
  const std::vector<const char*> found = checkExtensions(source, messages);
  // Reported before any lookup: reportError does not return, so without the required extensions
  // the table is left untouched.
  if (!messages.errors.isEmpty())
    client.reportError(KvAnsiString(kGLSoftwareModeText) + messages.errors.view());

  loadGroup(kFallbackTargets, source, messages);
  loadGroup(kGroupsBeforeDepth, source, messages);
  if (hasFound(found, kEs2Compatibility)) {
    loadGroup(kEs2Depth, source, messages);
  } else {
    // Without the extension the float forms go to the double ones, whatever the lookup would give.
    g_entries[size_t(GLEntry::glDepthRangef)] = nullptr;
    // A null slot is what installFallback tests for, so clearing it here selects the substitute
    // below.
    g_entries[size_t(GLEntry::glClearDepthf)] = nullptr;
  }
  loadGroup(kGl40, source, messages);
  // Its absence is not reported; the table skips a barrier that the context cannot issue.
  g_entries[size_t(GLEntry::glMemoryBarrier)] = source.lookup("glMemoryBarrier");
  loadGroup(kGl4x, source, messages);

  // These calls must stay behind the last loadGroup, which would otherwise overwrite the
  // substitutes with null.
  installFallback(GLEntry::glBlendFuncSeparate, reinterpret_cast<void*>(&blendFuncSeparateFallback));
  installFallback(GLEntry::glBlendColor, reinterpret_cast<void*>(&blendColorFallback));
  installFallback(GLEntry::glBlendEquation, reinterpret_cast<void*>(&blendEquationFallback));
  installFallback(GLEntry::glBlendEquationSeparate, reinterpret_cast<void*>(&blendEquationSeparateFallback));
  installFallback(GLEntry::glDepthRangef, reinterpret_cast<void*>(&depthRangefFallback));
  installFallback(GLEntry::glClearDepthf, reinterpret_cast<void*>(&clearDepthfFallback));

  // The warning goes first because reportError leaves the function, and the recommended pieces
  // would then go unreported.
  if (!messages.warnings.isEmpty())
    client.reportWarning(messages.warnings);
  // Missing extensions already left through the earlier report, so the errors here name functions.
  if (!messages.errors.isEmpty())
    client.reportError(KvAnsiString(kGLSoftwareModeText) + messages.errors.view());
  return true;
}
