/*
 * Creates, fills and deletes the GL buffers and texture arrays of the renderer. A name of 0 stands
 * for an object not made yet: the upload functions then generate one and hand the name back, by
 * return value or through the pointer, and the caller must keep it for the next call. Plain
 * uploads size a buffer exactly, while streaming uploads reserve spare capacity so that data
 * growing from frame to frame seldom needs a new store. Streaming callers must keep the capacity
 * along with the name, since GL is not asked for it. The calls need the holder's context to be
 * current.
 */
#include "renderer/gl/GLBufferUtils.h"

#include <limits>

namespace {

// Capacities are kept in 32 bits, so they are computed in 64 bits and checked against this limit.
constexpr uint64_t kMaxCapacity = std::numeric_limits<uint32_t>::max();

GLuint createBuffer(GLFunctions& gl, GLenum target, const void* data, GLsizeiptr size) {
  GLuint name = 0;
  gl.glGenBuffers(1, &name);
  gl.glBindBuffer(target, name);
  gl.glBufferData(target, size, data, kvgl::kDynamicDraw);
  return name;
}

// The plain upload: an existing buffer is written in place, a new one made at the exact size.
GLuint uploadBuffer(GLFunctions& gl, GLenum target, GLuint name, const void* data, int32_t size) {
  if (name == 0)
    return createBuffer(gl, target, data, size);
  gl.glBindBuffer(target, name);
  // This cannot enlarge the store: GL rejects a write past its end, so size must not exceed what
  // the buffer was made with.
  gl.glBufferSubData(target, 0, size, data);
  return name;
}

}  // namespace

uint32_t newStreamCapacity(uint32_t size) {
  if (size <= kMebibyte)
    return kMebibyte;
  // Rounds down to whole units of kMebibyte and adds one, so there is always room to spare: 2.5
  // units become 3, and exactly 2 also become 3.
  const uint64_t capacity = uint64_t(size / kMebibyte) * kMebibyte + kMebibyte;
  // Near the 32-bit limit the spare room is given up and the exact size used, since a truncated
  // capacity would be smaller than the data.
  return capacity > kMaxCapacity ? size : uint32_t(capacity);
}

uint32_t grownStreamCapacity(uint32_t capacity, uint32_t size) {
  if (size <= capacity)
    return capacity;
  // A capacity of 0 has no multiple to grow by: the buffer is sized as a new one.
  if (capacity == 0)
    return newStreamCapacity(size);
  // Gives the first multiple of the old capacity above size: capacity 4 and size 10 give 4 - 2 +
  // 10 = 12, and size 8 also gives 12. The old capacity thus acts as the growth step.
  const uint64_t grown = uint64_t(capacity) - size % capacity + size;
  return grown > kMaxCapacity ? size : uint32_t(grown);
}

GLuint uploadArrayBuffer(const KvTrRndNoGLContextHolder& holder, GLuint name, const void* data, int32_t size,
                         uint32_t flags) {
  GLFunctions& gl = holder.gl();
  if (name == 0) {
    name = createBuffer(gl, kvgl::kArrayBuffer, data, size);
  } else {
    gl.glBindBuffer(kvgl::kArrayBuffer, name);
    // Respecifying replaces the store, so the size may differ from last time. Without the flag the
    // data has to fit the existing store.
    if (flags & kRespecifyArrayBuffer)
      gl.glBufferData(kvgl::kArrayBuffer, size, data, kvgl::kDynamicDraw);
    else
      gl.glBufferSubData(kvgl::kArrayBuffer, 0, size, data);
  }
  // Unlike the element buffer, the array buffer binding is not part of the vertex array, so it can
  // be cleared without disturbing it.
  gl.glBindBuffer(kvgl::kArrayBuffer, 0);
  return name;
}

GLuint uploadElementArrayBuffer(const KvTrRndNoGLContextHolder& holder, GLuint name, const void* data, int32_t size) {
  // The element buffer stays bound: it belongs to the bound vertex array.
  return uploadBuffer(holder.gl(), kvgl::kElementArrayBuffer, name, data, size);
}

GLuint uploadStorageBuffer(const KvTrRndNoGLContextHolder& holder, GLuint name, const void* data, int32_t size,
                           GLbitfield barrierBits) {
  GLFunctions& gl = holder.gl();
  name = uploadBuffer(gl, kvgl::kShaderStorageBuffer, name, data, size);
  gl.addMemoryBarrierBits(barrierBits);
  return name;
}

void streamBufferData(const KvTrRndNoGLContextHolder& holder, const void* data, const uint32_t* size, GLenum target,
                      GLuint* name, uint32_t* capacity) {
  GLFunctions& gl = holder.gl();
  if (*name != 0) {
    gl.glBindBuffer(target, *name);
    if (*size > *capacity || *capacity == 0) {
      *capacity = grownStreamCapacity(*capacity, *size);
      // Allocates without data; the old contents are dropped, and the shared write at the end
      // fills the first size bytes. Bytes beyond them stay undefined, so readers must go by the
      // size and not by the capacity.
      gl.glBufferData(target, *capacity, nullptr, kvgl::kDynamicDraw);
    }
  } else {
    gl.glGenBuffers(1, name);
    gl.glBindBuffer(target, *name);
    *capacity = newStreamCapacity(*size);
    gl.glBufferData(target, *capacity, nullptr, kvgl::kDynamicDraw);
  }
  gl.glBufferSubData(target, 0, *size, data);
}

uint32_t streamStorageBuffer(const KvTrRndNoGLContextHolder& holder, GLuint* name, const void* data, uint32_t size,
                             uint32_t capacity, GLbitfield barrierBits) {
  // The capacity parameter is a local copy that this call may raise, which is why it is returned:
  // a caller that kept the old value would reallocate needlessly next time.
  streamBufferData(holder, data, &size, kvgl::kShaderStorageBuffer, name, &capacity);
  holder.gl().addMemoryBarrierBits(barrierBits);
  return capacity;
}

uint32_t streamIndirectCommands(const KvTrRndNoGLContextHolder& holder, GLuint* name, const void* data, uint32_t size,
                                uint32_t capacity, GLsync* fence) {
  GLFunctions& gl = holder.gl();
  if (*fence) {
    // The GPU must have passed the previous upload before the CPU writes the buffer again.
    gl.glClientWaitSync(*fence, kvgl::kSyncFlushCommandsBit, kvgl::kTimeoutIgnored);
    // A sync object signals once, so each upload needs a fresh one.
    gl.glDeleteSync(*fence);
    *fence = nullptr;
  }
  streamBufferData(holder, data, &size, kvgl::kDrawIndirectBuffer, name, &capacity);
  *fence = gl.glFenceSync(kvgl::kSyncGpuCommandsComplete, 0);
  return capacity;
}

void uploadUniformBuffer(const KvTrRndNoGLContextHolder& holder, GLuint* name, const void* data, int32_t size,
                         GLuint binding) {
  GLFunctions& gl = holder.gl();
  if (*name != 0) {
    // The binding point was attached when the buffer was made and stays.
    gl.glBindBuffer(kvgl::kUniformBuffer, *name);
    // The size must stay within that of the first upload, and the binding argument has no effect
    // on this path.
    gl.glBufferSubData(kvgl::kUniformBuffer, 0, size, data);
    return;
  }
  *name = createBuffer(gl, kvgl::kUniformBuffer, data, size);
  // Connects the buffer to the indexed binding point that shader blocks read from; binding to the
  // target alone would not do that.
  gl.glBindBufferBase(kvgl::kUniformBuffer, binding, *name);
}

// The name comes by value, so the caller's copy still holds the deleted name and must be reset
// before an upload function sees it. GL ignores a name of 0.
void deleteGLBuffer(const KvTrRndNoGLContextHolder& holder, GLuint name) { holder.gl().glDeleteBuffers(1, &name); }

void deleteGLVertexArray(const KvTrRndNoGLContextHolder& holder, GLuint name) {
  holder.gl().glDeleteVertexArrays(1, &name);
}

GLuint uploadTextureArray(const KvTrRndNoGLContextHolder& holder, GLuint name, GLenum format, GLenum internalFormat,
                          const void* const* layers, uint32_t layerOrIndex) {
  GLFunctions& gl = holder.gl();
  // The type describes the caller's texels: bytes for RGBA8, and floats for every other internal
  // format.
  const GLenum type = internalFormat == kvgl::kRgba8 ? kvgl::kUnsignedByte : kvgl::kFloat;
  constexpr GLsizei side = kTextureArrayLayerSize;
  // The last parameter changes meaning with the name. For an existing texture it is the index of
  // the one layer to replace, taken from layers[0]; for a new one it is the number of layers, and
  // layers must hold that many pointers.
  if (name != 0) {
    gl.glBindTexture(kvgl::kTexture2DArray, name);
    gl.glTexSubImage3D(kvgl::kTexture2DArray, 0, 0, 0, GLint(layerOrIndex), side, side, 1, format, type, layers[0]);
    return name;
  }
  gl.glGenTextures(1, &name);
  gl.glBindTexture(kvgl::kTexture2DArray, name);
  // This storage is immutable, so the layer count is fixed here and later updates must use an
  // index below it.
  gl.glTexStorage3D(kvgl::kTexture2DArray, 1, internalFormat, side, side, GLsizei(layerOrIndex));
  // Nearest filtering returns stored texels unblended, and repeat wrapping tiles each layer.
  gl.glTexParameteri(kvgl::kTexture2DArray, kvgl::kTextureMinFilter, kvgl::kNearest);
  gl.glTexParameteri(kvgl::kTexture2DArray, kvgl::kTextureMagFilter, kvgl::kNearest);
  gl.glTexParameteri(kvgl::kTexture2DArray, kvgl::kTextureWrapS, kvgl::kRepeat);
  gl.glTexParameteri(kvgl::kTexture2DArray, kvgl::kTextureWrapT, kvgl::kRepeat);
  for (uint32_t layer = 0; layer < layerOrIndex; ++layer)
    gl.glTexSubImage3D(kvgl::kTexture2DArray, 0, 0, 0, GLint(layer), side, side, 1, format, type, layers[layer]);
  return name;
}
