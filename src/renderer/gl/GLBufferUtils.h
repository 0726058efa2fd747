// The GL call sequences that the renderer repeats for its buffers: uploads of vertex, index, storage and uniform
// data, streaming into buffers that grow in whole mebibytes, indirect draw commands behind a fence, deletion, and a
// texture array of 2048 x 2048 layers. The functions keep no state: the caller owns every name, capacity (bytes)
// and fence. With a holder that has no context no GL object is made or changed: the functions answer the name they
// were given, the streaming ones still work out the new capacity, and no fence is left pending.
#pragma once

#include <cstdint>

#include "renderer/gl/GLFunctions.h"

// Flag of uploadArrayBuffer: specify the existing buffer's store again at the new size.
inline constexpr uint32_t kRespecifyArrayBuffer = 32;
// The layer size of uploadTextureArray, in texels; the shaders get the same number as "u_FaceVerAttrTextureSize".
inline constexpr GLsizei kTextureArrayLayerSize = 2048;
inline constexpr uint32_t kMebibyte = 0x100000;

GLuint uploadArrayBuffer(const KvTrRndNoGLContextHolder& holder, GLuint name, const void* data, int32_t size,
                         uint32_t flags);
GLuint uploadElementArrayBuffer(const KvTrRndNoGLContextHolder& holder, GLuint name, const void* data, int32_t size);
// Defers the barrier bits to the next draw.
GLuint uploadStorageBuffer(const KvTrRndNoGLContextHolder& holder, GLuint name, const void* data, int32_t size,
                           GLbitfield barrierBits);
// Writes size bytes at the start of the buffer, growing its store first when they do not fit.
void streamBufferData(const KvTrRndNoGLContextHolder& holder, const void* data, const uint32_t* size, GLenum target,
                      GLuint* name, uint32_t* capacity);
uint32_t streamStorageBuffer(const KvTrRndNoGLContextHolder& holder, GLuint* name, const void* data, uint32_t size,
                             uint32_t capacity, GLbitfield barrierBits);
// Waits for and deletes the previous upload's fence, streams the commands, and leaves a new fence.
uint32_t streamIndirectCommands(const KvTrRndNoGLContextHolder& holder, GLuint* name, const void* data, uint32_t size,
                                uint32_t capacity, GLsync* fence);
void uploadUniformBuffer(const KvTrRndNoGLContextHolder& holder, GLuint* name, const void* data, int32_t size,
                         GLuint binding);
void deleteGLBuffer(const KvTrRndNoGLContextHolder& holder, GLuint name);
void deleteGLVertexArray(const KvTrRndNoGLContextHolder& holder, GLuint name);
// Creates the array with layerCount layers from layers[0 ..), or, for an existing texture, replaces the one layer
// of index layerOrIndex with layers[0].
GLuint uploadTextureArray(const KvTrRndNoGLContextHolder& holder, GLuint name, GLenum format, GLenum internalFormat,
                          const void* const* layers, uint32_t layerOrIndex);

// The capacity rules of the streamed buffers, in bytes: a new buffer gets whole mebibytes strictly above the size
// (exactly 1 MiB for up to 1 MiB); an existing one grows to the next multiple of its capacity above the size.
// Where that multiple would not fit 32 bits, the capacity is the size itself.
uint32_t newStreamCapacity(uint32_t size);
uint32_t grownStreamCapacity(uint32_t capacity, uint32_t size);
