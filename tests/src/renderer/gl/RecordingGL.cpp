/*
 * Answers GL calls from values that a test sets, after writing each call down as text. An override
 * first runs its RecordingTable version, which appends to the call list, and then fills in names,
 * a query result, a status or a fence. Entry points handed out by getProcAddress are plain
 * functions without an object, so they reach the recording through one file-wide pointer. That
 * pointer is set by the constructor and again by getProcAddress, so with several contexts the
 * latest of these decides where such calls are recorded.
 */
#include "RecordingGL.h"

#include <cstring>

#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"

namespace {

// The context whose registry entry points are being called; the entry points are plain functions.
RecordingContext* g_current = nullptr;

// Gives entry points the same text form as the table's own calls. Without a current context the
// call is dropped, so a function pointer kept after the context's end does no harm here.
template <class... Args>
void recordEntry(const char* name, Args... args) {
  if (g_current)
    g_current->record(std::string(name) + "(" + recording_gl::joinArgs(args...) + ")");
}

void drawBuffers(GLsizei n, const GLenum* buffers) {
  std::string list;
  for (GLsizei i = 0; i < n; ++i)
    list += (i ? " " : "") + std::to_string(buffers[i]);
  // The call has to be recorded first, because the list is appended to the newest entry. Two
  // buffers 36064 and 0 give "glDrawBuffers(2) [36064 0]".
  recordEntry("glDrawBuffers", n);
  if (g_current)
    g_current->calls.back() += " [" + list + "]";
}
void clampColor(GLenum target, GLenum clamp) { recordEntry("glClampColorARB", target, clamp); }
void framebufferTexture(GLenum target, GLenum attachment, GLuint texture, GLint level) {
  recordEntry("glFramebufferTexture", target, attachment, texture, level);
}
void vertexAttribDivisor(GLuint index, GLuint divisor) { recordEntry("glVertexAttribDivisor", index, divisor); }

}  // namespace

RecordingContext::RecordingContext() { g_current = this; }
RecordingContext::~RecordingContext() {
  // Only the current context clears the pointer, so destroying an older one does not cut off a
  // newer one. The pointer does not go back to an earlier context by itself.
  if (g_current == this)
    g_current = nullptr;
}

std::vector<std::string> RecordingContext::callsOf(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& call : calls) {
    // A prefix can select a whole family of calls, or one exact call when its arguments are
    // included. A call shorter than the prefix does not match.
    if (call.compare(0, prefix.size(), prefix) == 0)
      found.push_back(call);
  }
  return found;
}

bool RecordingContext::hasExtension(const char* name) const { return hasExtensionWord(extensionString.c_str(), name); }

void* RecordingContext::getProcAddress(const char* name) const {
  // The functions returned below must record into the context that was asked, even if another was
  // constructed later. The cast is needed because this method is const while recording changes the
  // object.
  g_current = const_cast<RecordingContext*>(this);
  if (std::strcmp(name, "glDrawBuffers") == 0)
    return reinterpret_cast<void*>(&drawBuffers);
  if (std::strcmp(name, "glClampColorARB") == 0)
    return reinterpret_cast<void*>(&clampColor);
  if (std::strcmp(name, "glFramebufferTexture") == 0)
    return reinterpret_cast<void*>(&framebufferTexture);
  if (std::strcmp(name, "glVertexAttribDivisor") == 0)
    return reinterpret_cast<void*>(&vertexAttribDivisor);
  return nullptr;
}

GLDrawBufferSet RecordingContext::setDrawBuffers(const GLDrawBufferSet& set) {
  // Read before the new set is stored, so that the caller gets back what it needs to restore.
  const GLDrawBufferSet previous = storedDrawBuffers();
  storeDrawBuffers(set);
  record("setDrawBuffers(" + recording_gl::joinArgs(set[0], set[1], set[2], set[3]) + ")");
  return previous;
}

GLenum RecordingContext::setReadBuffer(GLenum buffer) {
  const GLenum previous = storedReadBuffer();
  storeReadBuffer(buffer);
  record("setReadBuffer(" + std::to_string(buffer) + ")");
  return previous;
}

// All kinds of object share one counter, so a texture and a buffer in the same test do not get the
// same name: texture 1, then buffer 2. The array must hold n names.
void RecordingContext::generate(GLsizei n, GLuint* names) {
  for (GLsizei i = 0; i < n; ++i)
    names[i] = nextName++;
}

void RecordingContext::glGenTextures(GLsizei n, GLuint* names) {
  RecordingTable::glGenTextures(n, names);
  generate(n, names);
}
void RecordingContext::glGenFramebuffers(GLsizei n, GLuint* names) {
  RecordingTable::glGenFramebuffers(n, names);
  generate(n, names);
}
void RecordingContext::glGenRenderbuffers(GLsizei n, GLuint* names) {
  RecordingTable::glGenRenderbuffers(n, names);
  generate(n, names);
}
void RecordingContext::glGenBuffers(GLsizei n, GLuint* names) {
  RecordingTable::glGenBuffers(n, names);
  generate(n, names);
}
void RecordingContext::glGenVertexArrays(GLsizei n, GLuint* names) {
  RecordingTable::glGenVertexArrays(n, names);
  generate(n, names);
}

void RecordingContext::glGetIntegerv(GLenum pname, GLint* data) {
  RecordingTable::glGetIntegerv(pname, data);
  // A name missing from the table leaves the caller's value as it was, so presets survive here
  // too.
  const auto found = integers.find(pname);
  if (found != integers.end())
    *data = found->second;
}

GLenum RecordingContext::glCheckFramebufferStatus(GLenum target) {
  RecordingTable::glCheckFramebufferStatus(target);
  return framebufferStatus;
}

GLsync RecordingContext::glFenceSync(GLenum condition, GLbitfield flags) {
  RecordingTable::glFenceSync(condition, flags);
  // The handle is a number, not an object: it counts up from 0x100, so it is not null and differs
  // from one fence to the next. It may be compared but not dereferenced.
  return reinterpret_cast<GLsync>(nextFence++);
}
