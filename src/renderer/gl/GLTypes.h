// The GL scalar types and the GL enumerants that the renderer's GL layer names. They are spelled here so that the
// layer's headers need no Windows or GL header and also build on the native leg; the values are GL's own.
#pragma once

#include <cstddef>
#include <cstdint>

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLbyte = signed char;
using GLshort = short;
using GLint = int;
using GLsizei = int;
using GLubyte = unsigned char;
using GLushort = unsigned short;
using GLuint = unsigned int;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;
using GLvoid = void;
using GLchar = char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;
using GLuint64 = uint64_t;
using GLsync = struct __GLsync*;

namespace kvgl {

inline constexpr GLenum kNone = 0;
// Shares the value 0 with kNone. In a list of draw buffers, 0 marks an unused slot, and
// queryDrawBuffers stops reading there.
inline constexpr GLenum kFalse = 0;
inline constexpr GLenum kTrue = 1;

// Buffers and clears.
inline constexpr GLenum kFront = 0x0404;
inline constexpr GLenum kBack = 0x0405;
// The three clear masks are separate bits and can be joined for one clear: 0x4000 | 0x0100 |
// 0x0400 = 0x4500.
inline constexpr GLbitfield kColorBufferBit = 0x4000;
inline constexpr GLbitfield kDepthBufferBit = 0x0100;
inline constexpr GLbitfield kStencilBufferBit = 0x0400;
// Names a kind of buffer, as in glCopyPixels, and cannot stand in for the kColorBufferBit mask.
inline constexpr GLenum kColor = 0x1800;
inline constexpr GLenum kDrawBuffer = 0x0C01;
inline constexpr GLenum kReadBuffer = 0x0C02;
inline constexpr GLenum kMaxDrawBuffers = 0x8824;
// First of a consecutive run: slot i is queried as kDrawBuffer0 + i, so slot 3 is 0x8828.
inline constexpr GLenum kDrawBuffer0 = 0x8825;
inline constexpr GLenum kExtensions = 0x1F03;
inline constexpr GLenum kVersion = 0x1F02;
inline constexpr GLenum kStencilTest = 0x0B90;
inline constexpr GLenum kDepthTest = 0x0B71;

// Pixel types.
inline constexpr GLenum kByte = 0x1400;
inline constexpr GLenum kUnsignedByte = 0x1401;
inline constexpr GLenum kShort = 0x1402;
inline constexpr GLenum kUnsignedShort = 0x1403;
inline constexpr GLenum kInt = 0x1404;
inline constexpr GLenum kUnsignedInt = 0x1405;
inline constexpr GLenum kFloat = 0x1406;
inline constexpr GLenum kDouble = 0x140A;
inline constexpr GLenum kHalfFloat = 0x140B;
// A packed type: depth takes the upper 24 bits of each 32-bit value and stencil the lower 8.
inline constexpr GLenum kUnsignedInt24_8 = 0x84FA;

// Pixel formats and internal formats.
inline constexpr GLenum kStencilIndex = 0x1901;
inline constexpr GLenum kDepthComponent = 0x1902;
inline constexpr GLenum kRed = 0x1903;
inline constexpr GLenum kAlpha = 0x1906;
inline constexpr GLenum kRgb = 0x1907;
inline constexpr GLenum kRgba = 0x1908;
inline constexpr GLenum kLuminance = 0x1909;
// An order of components in client memory, for pixel transfers. It is not an internal format,
// unlike sized names such as kRgb8.
inline constexpr GLenum kBgr = 0x80E0;
inline constexpr GLenum kBgra = 0x80E1;
inline constexpr GLenum kRg = 0x8227;
// From here the names with a bit count are sized internal formats, which fix the storage per
// component; kRed or kRg alone leave the size to the driver.
inline constexpr GLenum kR8 = 0x8229;
inline constexpr GLenum kR16 = 0x822A;
inline constexpr GLenum kRg8 = 0x822B;
inline constexpr GLenum kRg16 = 0x822C;
inline constexpr GLenum kR16f = 0x822D;
inline constexpr GLenum kR32f = 0x822E;
inline constexpr GLenum kRg16f = 0x822F;
inline constexpr GLenum kRg32f = 0x8230;
inline constexpr GLenum kAlpha8 = 0x803C;
inline constexpr GLenum kAlpha16 = 0x803E;
inline constexpr GLenum kLuminance8 = 0x8040;
inline constexpr GLenum kRgb8 = 0x8051;
inline constexpr GLenum kRgba8 = 0x8058;
inline constexpr GLenum kRgba16 = 0x805B;
inline constexpr GLenum kRgba32f = 0x8814;
inline constexpr GLenum kRgb32f = 0x8815;
inline constexpr GLenum kRgba16f = 0x881A;
inline constexpr GLenum kDepthComponent16 = 0x81A5;
inline constexpr GLenum kDepthComponent24 = 0x81A6;
inline constexpr GLenum kDepthComponent32 = 0x81A7;
// The pixel format that goes with the kUnsignedInt24_8 type and with kDepth24Stencil8 storage.
inline constexpr GLenum kDepthStencil = 0x84F9;
inline constexpr GLenum kDepth24Stencil8 = 0x88F0;
inline constexpr GLenum kStencilIndex8 = 0x8D48;
inline constexpr GLenum kRedSnorm = 0x8F90;
inline constexpr GLenum kRgSnorm = 0x8F91;
inline constexpr GLenum kRgbaSnorm = 0x8F93;
// Signed normalized storage: in 8 bits, 127 reads as 1.0 and -127 as -1.0, and -128 is clamped to
// -1.0 as well.
inline constexpr GLenum kR8Snorm = 0x8F94;
inline constexpr GLenum kRg8Snorm = 0x8F95;
inline constexpr GLenum kRgba8Snorm = 0x8F97;
inline constexpr GLenum kR16Snorm = 0x8F98;
inline constexpr GLenum kRg16Snorm = 0x8F99;
inline constexpr GLenum kRgba16Snorm = 0x8F9B;
inline constexpr GLenum kAlphaSnorm = 0x9010;
inline constexpr GLenum kAlpha8Snorm = 0x9014;
inline constexpr GLenum kAlpha16Snorm = 0x9018;

// Textures.
inline constexpr GLenum kTexture2D = 0x0DE1;
inline constexpr GLenum kTexture2DArray = 0x8C1A;
inline constexpr GLenum kTextureCubeMap = 0x8513;
// The six cube faces are consecutive from here, in the order +X, -X, +Y, -Y, +Z, -Z, so face 5 is
// 0x851A.
inline constexpr GLenum kTextureCubeMapPositiveX = 0x8515;
// Texture unit n is kTexture0 + n. Samplers, in contrast, take the plain index n.
inline constexpr GLenum kTexture0 = 0x84C0;
inline constexpr GLenum kTextureMagFilter = 0x2800;
inline constexpr GLenum kTextureMinFilter = 0x2801;
inline constexpr GLenum kTextureWrapS = 0x2802;
inline constexpr GLenum kTextureWrapT = 0x2803;
// Filter and wrap values are GLint, not GLenum, because glTexParameteri takes its value as a
// GLint.
inline constexpr GLint kNearest = 0x2600;
inline constexpr GLint kRepeat = 0x2901;
inline constexpr GLint kClampToEdge = 0x812F;
// Row alignment for reading pixels back. With GL's default of 4, a row of 5 RGB byte pixels takes
// 16 bytes, not 15.
inline constexpr GLenum kPackAlignment = 0x0D05;
inline constexpr GLenum kUnpackAlignment = 0x0CF5;
// This limit covers the fragment stage alone; the vertex and geometry stages have their own, and
// the combined one bounds all stages together.
inline constexpr GLenum kMaxTextureImageUnits = 0x8872;
inline constexpr GLenum kMaxVertexTextureImageUnits = 0x8B4C;
inline constexpr GLenum kMaxCombinedTextureImageUnits = 0x8B4D;
inline constexpr GLenum kMaxGeometryTextureImageUnits = 0x8C29;

// Buffers.
inline constexpr GLenum kArrayBuffer = 0x8892;
inline constexpr GLenum kElementArrayBuffer = 0x8893;
inline constexpr GLenum kUniformBuffer = 0x8A11;
inline constexpr GLenum kDrawIndirectBuffer = 0x8F3F;
inline constexpr GLenum kShaderStorageBuffer = 0x90D2;
inline constexpr GLenum kDynamicDraw = 0x88E8;
// Has the same value as kSyncFlushCommandsBit, but the two belong to different calls: this one
// goes to glMemoryBarrier, the other to glClientWaitSync.
inline constexpr GLbitfield kVertexAttribArrayBarrierBit = 0x0001;
inline constexpr GLbitfield kShaderStorageBarrierBit = 0x2000;
// The one condition that glFenceSync accepts.
inline constexpr GLenum kSyncGpuCommandsComplete = 0x9117;
inline constexpr GLbitfield kSyncFlushCommandsBit = 0x0001;
// The cast comes before the complement so that all 64 bits are set. ~0u would widen to
// 0x00000000FFFFFFFF, an ordinary timeout of about 4.3 seconds in nanoseconds.
inline constexpr GLuint64 kTimeoutIgnored = ~GLuint64(0);

// Framebuffers and renderbuffers.
inline constexpr GLenum kFramebuffer = 0x8D40;
inline constexpr GLenum kRenderbuffer = 0x8D41;
// The status to compare with after attaching images; glCheckFramebufferStatus answers 0 on an
// error, so a test for non-zero would not do.
inline constexpr GLenum kFramebufferComplete = 0x8CD5;
// Attachment n is kColorAttachment0 + n.
inline constexpr GLenum kColorAttachment0 = 0x8CE0;
inline constexpr GLenum kDepthAttachment = 0x8D00;
inline constexpr GLenum kStencilAttachment = 0x8D20;
// Attaches one packed image to both the depth and the stencil point.
inline constexpr GLenum kDepthStencilAttachment = 0x821A;
inline constexpr GLenum kClampFragmentColor = 0x891B;

}  // namespace kvgl
