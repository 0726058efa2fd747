// Render targets of the renderer: framebuffers with their colour, depth and stencil attachments as textures or
// renderbuffers, chosen by what the context supports, resized, bound per output set, read back and released.
// Sections: the format table and attachment resolution; texture and renderbuffer storage; creating, resizing and
// attaching objects; buffer selection and clamping; the public set-up, bind, unbind, release and read-back; the
// depth-stencil texture holder.
#include "renderer/gl/RenderTarget.h"

#include <bit>
#include <cstdio>
#include <vector>

#include "kvbase/rx/basics/KvError.h"
#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"
#include "renderer/gl/RenderPassTarget.h"
#include "renderer/gl/TextureUnitAllocator.h"
#include "renderer/rendition/KvTrVisTextureUtils.h"

namespace {

using namespace kvgl;

// The half-float pixel type of ES contexts; desktop GL names it GL_HALF_FLOAT.
constexpr GLenum kHalfFloatOes = 0x8D61;

// By format id. Depth24Stencil8 is the packed format: a 24-bit depth component cannot carry the packed type.
constexpr GLFormatRow kFormats[] = {
    {kR8, kvgl::kRed, kvgl::kRed, kUnsignedByte, {15, -1}},
    {kAlpha8, kvgl::kAlpha, kvgl::kAlpha, kUnsignedByte, {-1, -1}},
    {kRg8, kRg, kRg, kUnsignedByte, {15, -1}},
    {kRgb8, kRgb, kRgb, kUnsignedByte, {-1, -1}},
    {kRgba, kRgba, kRgba, kUnsignedByte, {-1, -1}},
    {kRgb8, kRgb, kBgr, kUnsignedByte, {3, -1}},
    {kRgba8, kRgba, kBgra, kUnsignedByte, {2, -1}},
    {kLuminance8, kLuminance, kLuminance, kUnsignedByte, {-1, -1}},
    {kStencilIndex8, kStencilIndex, kStencilIndex, kUnsignedByte, {12, -1}},
    {kDepthComponent16, kDepthComponent, kDepthComponent, kUnsignedShort, {7, -1}},
    {kDepth24Stencil8, kDepthStencil, kDepthStencil, kUnsignedInt24_8, {7, 9}},
    {kDepthComponent32, kDepthComponent, kDepthComponent, kUnsignedInt, {7, 10}},
    {kR16, kvgl::kRed, kvgl::kRed, kUnsignedShort, {16, -1}},
    {kRg16, kRg, kRg, kUnsignedShort, {16, -1}},
    {kRgba16, kRgba, kRgba, kUnsignedShort, {16, -1}},
    {kAlpha16, kvgl::kAlpha, kvgl::kAlpha, kUnsignedShort, {16, -1}},
    {kR32f, kvgl::kRed, kvgl::kRed, kFloat, {14, 15}},
    {kRg32f, kRg, kRg, kFloat, {14, 15}},
    {kRgba32f, kRgba, kRgba, kFloat, {14, -1}},
    {kR16f, kvgl::kRed, kvgl::kRed, kHalfFloat, {13, 15}},
    {kRg16f, kRg, kRg, kHalfFloat, {13, 15}},
    {kRgba16f, kRgba, kRgba, kHalfFloat, {13, -1}},
    {kR8Snorm, kRedSnorm, kvgl::kRed, kByte, {17, -1}},
    {kAlpha8Snorm, kAlphaSnorm, kvgl::kAlpha, kByte, {17, -1}},
    {kRg8Snorm, kRgSnorm, kRg, kByte, {17, -1}},
    {kRgba8Snorm, kRgbaSnorm, kRgba, kByte, {17, -1}},
    {kR16Snorm, kRedSnorm, kvgl::kRed, kShort, {18, -1}},
    {kAlpha16Snorm, kAlphaSnorm, kvgl::kAlpha, kShort, {18, -1}},
    {kRg16Snorm, kRgSnorm, kRg, kShort, {18, -1}},
    {kRgba16Snorm, kRgbaSnorm, kRgba, kShort, {18, -1}},
};
// The "no format" id equals the row count, so a format below it is a valid index into the table.
// Adding a row without moving that id stops the build.
static_assert(std::size(kFormats) == kNoRenderFormat);

// Rows 8 to 11 of the table: stencil index, 16-bit depth, packed depth-stencil and 32-bit depth.
// The two bounds are row positions, so they must move with the rows.
constexpr uint32_t kFirstDepthFormat = 8;
constexpr uint32_t kLastDepthFormat = 11;

bool has(KvTrGL2ExtensionsRegistry* registry, GLExtension id) { return queryExtensionCached(registry, id); }

// Uses the table's type except for half floats outside desktop GL: row 19 (kR16f) gives kHalfFloat
// on desktop and 0x8D61 on ES. It reads kNotDesktop, so set-up must have filled the flags first.
GLenum pixelTypeOf(const RenderTarget& target, uint32_t format) {
  const GLenum type = kFormats[format].pixelType;
  return (target.flags & RenderTarget::kNotDesktop) && type == kHalfFloat ? kHalfFloatOes : type;
}

// The list ends at an entry whose formats pointer is null or whose first candidate is
// kNoRenderFormat. A list that fills all kMaxColorAttachments entries needs no terminator, and a
// null list counts as zero.
int attachmentCount(const AttachmentRequest* attachments) {
  int count = 0;
  while (attachments && count < kMaxColorAttachments && attachments[count].formats &&
         attachments[count].formats[0] != kNoRenderFormat)
    ++count;
  return count;
}

// A colour attachment's format must be renderable; the desktop upload sends colour rows as RGBA bytes, which no
// depth or stencil format takes.
bool isColorFormatUsable(KvTrRndLocalContext* context, uint32_t format) {
  if (format >= kNoRenderFormat)
    return false;
  if (context->isDesktopGL() && format >= kFirstDepthFormat && format <= kLastDepthFormat)
    return false;
  return isRenderFormatSupported(context, format);
}

// The outcome of the depth and stencil choice. With packed set, one object serves both parts and
// both kinds are equal; fellBack makes set-up answer kFellBack instead of kExact.
struct DepthStencil {
  AttachmentKind depth;
  AttachmentKind stencil;
  bool packed;
  bool fellBack;
};

// Works from the simplest request to the combined ones: neither, depth alone, stencil renderbuffer
// alone, anything with a texture, then two renderbuffers. Depth and stencil together are resolved
// only to a packed object, so without the packed extension that request ends as none.
DepthStencil resolveDepthStencil(KvTrGL2ExtensionsRegistry* registry, AttachmentKind depth, AttachmentKind stencil) {
  using K = AttachmentKind;
  const bool depthTexture = has(registry, GLExtension::kDepthTexture);
  const bool packed = has(registry, GLExtension::kPackedDepthStencil);
  const DepthStencil none{K::kNone, K::kNone, false, true};
  const DepthStencil packedRenderbuffer{K::kRenderbuffer, K::kRenderbuffer, true, false};
  const DepthStencil packedTexture{K::kTexture, K::kTexture, true, false};
  if (depth == K::kNone && stencil == K::kNone)
    return {K::kNone, K::kNone, false, false};
  if (stencil == K::kNone) {
    if (depth == K::kTexture) {
      if (depthTexture)
        return {K::kTexture, K::kNone, false, false};
      // A depth texture that cannot be had becomes a packed renderbuffer, which can be tested
      // against but not sampled; that is why it reports a fallback.
      return packed ? DepthStencil{K::kRenderbuffer, K::kRenderbuffer, true, true} : none;
    }
    if (has(registry, GLExtension::kDepth24))
      return {K::kRenderbuffer, K::kNone, false, false};
    // The packed buffer brings a stencil part that was not asked for, yet the depth request is
    // met, so this does not count as a fallback.
    return packed ? packedRenderbuffer : none;
  }
  if (depth == K::kNone && stencil == K::kRenderbuffer) {
    if (has(registry, GLExtension::kStencil8))
      return {K::kNone, K::kRenderbuffer, false, false};
    return packed ? packedRenderbuffer : none;
  }
  // A stencil texture asked for without depth also comes here and receives a packed texture, so
  // the resolved depth may be kTexture although the request said kNone.
  if (depth == K::kTexture || stencil == K::kTexture) {
    if (depthTexture && packed)
      return packedTexture;
    return packed ? DepthStencil{K::kRenderbuffer, K::kRenderbuffer, true, true} : none;
  }
  return packed ? packedRenderbuffer : none;
}

bool isCube(const RenderTarget& target) { return target.flags & RenderTarget::kCubeMap; }
// A cube-map target whose sixth colour attachment is resolved draws the six faces of attachment 0's texture.
bool isSixFaceCube(const RenderTarget& target) { return isCube(target) && target.resolved[5] != kNoRenderFormat; }
// With slot 5 free, the colour attachments of a cube target are separate cube textures, and each
// is attached whole rather than face by face.
bool isLayeredCubeTarget(const RenderTarget& target) { return isCube(target) && target.resolved[5] == kNoRenderFormat; }

int faceCount(const RenderTarget& target) { return isCube(target) ? 6 : 1; }
// GL numbers the cube faces consecutively from positive X, so face 3 is negative Y. A target that
// is not a cube has the single face 0 and uses the plain 2D target.
GLenum faceTarget(const RenderTarget& target, int face) {
  return isCube(target) ? kTextureCubeMapPositiveX + GLenum(face) : kTexture2D;
}

// Reads whichever framebuffer is bound at the time, so it has to run before the target's own is
// bound. Rows of four-byte pixels are already multiples of 4, so alignment 4 adds no padding: 640
// by 480 takes 1,228,800 bytes. A zero width or height gives an empty vector.
std::vector<uint8_t> readBackCurrentFramebuffer(GLFunctions& gl, const RenderPassTarget& pass) {
  std::vector<uint8_t> pixels(size_t(pass.width) * pass.height * 4);
  gl.glPixelStorei(kPackAlignment, 4);
  gl.glReadPixels(0, 0, GLsizei(pass.width), GLsizei(pass.height), kRgba, kUnsignedByte, pixels.data());
  return pixels;
}

// Specifies one face of colour attachment j at the target's size, with the read-back pixels (RGBA bytes) or none.
void uploadColorAttachment(RenderTarget& target, int j, GLenum face, const uint8_t* pixels) {
  GLFunctions& gl = target.holder.gl();
  const uint32_t format = target.resolved[j];
  const GLFormatRow& row = kFormats[format];
  const auto w = GLsizei(target.width);
  const auto h = GLsizei(target.height);
  // Desktop GL converts RGBA bytes to the internal format during the upload, and an RGBA8
  // attachment needs no conversion, so both take the pixels as they are. A null pointer only
  // allocates the storage.
  if (!(target.flags & RenderTarget::kNotDesktop) || format == uint32_t(KvTrVisFormat::kRGBA8)) {
    gl.glPixelStorei(kUnpackAlignment, 4);
    gl.glTexImage2D(face, 0, GLint(row.sizedInternal), w, h, 0, kRgba, kUnsignedByte, pixels);
    return;
  }
  // ES ties the client format and type to the internal format, so from here on the pixels must
  // already be in the attachment's own layout. The sized name is used only where the context was
  // found to accept it.
  const GLint internal = GLint(target.flags & RenderTarget::kSizedFormats ? row.sizedInternal : row.baseInternal);
  if (!pixels) {
    gl.glPixelStorei(kUnpackAlignment, 4);
    gl.glTexImage2D(face, 0, internal, w, h, 0, row.pixelFormat, pixelTypeOf(target, format), nullptr);
    return;
  }
  const KvTrVisTexturePtr source = createTextureFromData(uint32_t(KvTrVisFormat::kRGBA8), target.width, target.height,
                                                         4, const_cast<uint8_t*>(pixels), true);
  const KvTrVisTexturePtr converted = convertTextureFormat(format, source.get());
  // The unpack alignment has to match the rows of the converted image, or GL would step through
  // them at the wrong stride. If the conversion gives nothing, the storage is still allocated with
  // undefined contents.
  gl.glPixelStorei(kUnpackAlignment, GLint(converted ? converted->rowAlignment() : 4));
  gl.glTexImage2D(face, 0, internal, w, h, 0, row.pixelFormat, pixelTypeOf(target, format),
                  converted ? converted->data() : nullptr);
}

// GL's default minification filter expects mipmaps, and these textures have only level 0, so
// without this they would be incomplete when sampled. The parameters go to the texture bound on
// the active unit.
void setNearestClamped(GLFunctions& gl, GLenum kind) {
  gl.glTexParameteri(kind, kTextureMinFilter, kNearest);
  gl.glTexParameteri(kind, kTextureMagFilter, kNearest);
  gl.glTexParameteri(kind, kTextureWrapS, kClampToEdge);
  gl.glTexParameteri(kind, kTextureWrapT, kClampToEdge);
}

struct DepthTextureFormat {
  GLint internal;
  GLenum format;
  GLenum type;
};

DepthTextureFormat stencilTextureFormat(const RenderTarget& target) {
  const bool es = target.flags & RenderTarget::kNotDesktop;
  return {GLint(es ? kStencilIndex : kStencilIndex8), kStencilIndex, kUnsignedByte};
}
// On ES the internal format is the unsized one, so the type carries the precision; on desktop the
// sized format does. With kShortDepth both say 16 bits, otherwise 32.
DepthTextureFormat depthTextureFormat(const RenderTarget& target) {
  const bool es = target.flags & RenderTarget::kNotDesktop;
  const bool shortDepth = target.flags & RenderTarget::kShortDepth;
  const GLint internal = es ? GLint(kDepthComponent) : GLint(shortDepth ? kDepthComponent16 : kDepthComponent32);
  return {internal, kDepthComponent, shortDepth ? kUnsignedShort : kUnsignedInt};
}
DepthTextureFormat packedTextureFormat(const RenderTarget& target) {
  const bool es = target.flags & RenderTarget::kNotDesktop;
  return {GLint(es ? kDepthStencil : kDepth24Stencil8), kDepthStencil, kUnsignedInt24_8};
}

// Allocates without data on the texture that is already bound. A cube target needs all six faces
// at one size, or the cube texture is not complete.
void specifyDepthTexture(RenderTarget& target, DepthTextureFormat format) {
  GLFunctions& gl = target.holder.gl();
  for (int face = 0; face < faceCount(target); ++face)
    gl.glTexImage2D(faceTarget(target, face), 0, format.internal, GLsizei(target.width), GLsizei(target.height), 0,
                    format.format, format.type, nullptr);
}

// Makes a texture bound on a unit of the pass, sets it up with specify, and gives the unit back.
template <class Specify>
void makeTexture(RenderTarget& target, RenderPassTarget& pass, GLuint* name, Specify specify) {
  // The specify callback runs between binding and releasing the unit because glTexImage2D acts on
  // the current binding. The name is written before the callback, so it is already stored in the
  // target by then.
  GLFunctions& gl = target.holder.gl();
  const GLenum kind = isCube(target) ? kTextureCubeMap : kTexture2D;
  const int unit = createBoundTexture(gl, pass.textureUnits, kind, name);
  setNearestClamped(gl, kind);
  specify();
  if (pass.textureUnits)
    pass.textureUnits->releaseUnit(unit);
}

// Specifies an existing texture again on a unit of the pass.
template <class Specify>
void respecifyTexture(RenderTarget& target, RenderPassTarget& pass, GLuint name, Specify specify) {
  // A zero name means the target has no such attachment, which lets resizing pass every texture
  // field without testing it. Filter and wrap settings belong to the texture object and survive,
  // so they are not set again.
  if (name == 0)
    return;
  GLFunctions& gl = target.holder.gl();
  const GLenum kind = isCube(target) ? kTextureCubeMap : kTexture2D;
  TextureUnitAllocator* units = pass.textureUnits;
  const int unit = units ? units->activateUnit(TextureStage::kAnyStage, kind) : -1;
  if (unit >= 0)
    units->bindUnitTexture(unit, name);
  else
    gl.glBindTexture(kind, name);
  specify();
  if (units)
    units->releaseUnit(unit);
}

// Prefers 24 bits, then 32, and ends at 16 when neither extension is present.
GLenum depthRenderbufferFormat(const RenderTarget& target) {
  if (has(target.registry, GLExtension::kDepth24))
    return kDepthComponent24;
  return has(target.registry, GLExtension::kDepth32) ? kDepthComponent32 : kDepthComponent16;
}
GLenum packedRenderbufferFormat(const RenderTarget& target) {
  return has(target.registry, GLExtension::kSeparateDepthStencilPoints) ? kDepth24Stencil8 : kDepthStencil;
}

// Leaves the renderbuffer bound, since the storage call works on the binding; specifyRenderbuffers
// clears the binding once after its loop.
void specifyRenderbuffer(GLFunctions& gl, GLuint name, GLenum format, const RenderTarget& target) {
  gl.glBindRenderbuffer(kRenderbuffer, name);
  gl.glRenderbufferStorage(kRenderbuffer, format, GLsizei(target.width), GLsizei(target.height));
}

// The storage of every attachment at the target's size, for a new target (names made) or a resized one.
void specifyRenderbuffers(RenderTarget& target, bool create) {
  GLFunctions& gl = target.holder.gl();
  const bool packed = target.flags & RenderTarget::kPacked;
  struct Buffer {
    bool wanted;
    GLuint* name;
    GLenum format;
  };
  // A packed target uses only the last entry and an unpacked one only the first two. Testing the
  // depth kind is enough for the packed entry, because packing resolves depth and stencil to the
  // same kind.
  const Buffer buffers[] = {
      {!packed && target.resolvedStencil == AttachmentKind::kRenderbuffer, &target.stencilRenderbuffer, kStencilIndex8},
      {!packed && target.resolvedDepth == AttachmentKind::kRenderbuffer, &target.depthRenderbuffer,
       depthRenderbufferFormat(target)},
      {packed && target.resolvedDepth == AttachmentKind::kRenderbuffer, &target.packedRenderbuffer,
       packedRenderbufferFormat(target)},
  };
  bool any = false;
  for (const Buffer& buffer : buffers) {
    if (!buffer.wanted)
      continue;
    // Creating generates a name first. Resizing keeps the existing name, so framebuffers that
    // already refer to it stay attached, and skips a buffer that was not made.
    if (create)
      gl.glGenRenderbuffers(1, buffer.name);
    else if (*buffer.name == 0)
      continue;
    specifyRenderbuffer(gl, *buffer.name, buffer.format, target);
    any = true;
  }
  if (any || !create)
    gl.glBindRenderbuffer(kRenderbuffer, 0);
}

void createObjects(RenderTarget& target, RenderPassTarget& pass, const uint8_t* pixels) {
  GLFunctions& gl = target.holder.gl();
  // The size is stored first because the upload and storage helpers take it from the target, not
  // from the pass.
  target.width = pass.width;
  target.height = pass.height;
  // A six-face cube needs one cube texture only: output set k draws into face k of attachment 0's
  // texture. Other targets get one texture for each resolved attachment.
  const int colorTextures = isSixFaceCube(target) ? 1 : kMaxColorAttachments;
  for (int j = 0; j < colorTextures; ++j) {
    if (target.resolved[j] == kNoRenderFormat || target.colorTextures[j] != 0)
      continue;
    makeTexture(target, pass, &target.colorTextures[j], [&] {
      for (int face = 0; face < faceCount(target); ++face)
        uploadColorAttachment(target, j, faceTarget(target, face), pixels);
    });
  }
  const bool packed = target.flags & RenderTarget::kPacked;
  if (!packed && target.resolvedStencil == AttachmentKind::kTexture)
    makeTexture(target, pass, &target.stencilTexture,
                [&] { specifyDepthTexture(target, stencilTextureFormat(target)); });
  if (!packed && target.resolvedDepth == AttachmentKind::kTexture)
    makeTexture(target, pass, &target.depthTexture, [&] { specifyDepthTexture(target, depthTextureFormat(target)); });
  if (packed && target.resolvedDepth == AttachmentKind::kTexture)
    makeTexture(target, pass, &target.packedTexture, [&] { specifyDepthTexture(target, packedTextureFormat(target)); });

  // Counts output sets from the front and stops at the first empty one, so masks 1, 2, 0 give two
  // framebuffers. The names fill the array from index 0, which keeps framebuffer k matched to
  // output set k.
  int framebuffers = 0;
  while (framebuffers < kMaxColorAttachments && target.outputSets[framebuffers] != 0)
    ++framebuffers;
  // A depth-only target has no output sets but still needs one framebuffer to hold the depth
  // attachment, at index 0.
  if (framebuffers == 0 && target.resolvedDepth != AttachmentKind::kNone)
    framebuffers = 1;
  if (framebuffers > 0)
    specifyRenderbuffers(target, true);
  if (framebuffers > 0)
    gl.glGenFramebuffers(framebuffers, target.framebuffers.data());
  target.flags |= RenderTarget::kCreated;
}

// Gives the existing objects new storage at the pass's size and keeps their names, so attachedMask
// stays valid. Completeness may change with the storage, so verifiedMask is cleared. It ends with
// framebuffer 0 bound, and the caller must bind the target's framebuffer afterwards.
void resizeObjects(RenderTarget& target, RenderPassTarget& pass, uint32_t outputSet, const uint8_t* pixels) {
  GLFunctions& gl = target.holder.gl();
  gl.glBindFramebuffer(kFramebuffer, target.framebuffers[outputSet]);
  target.width = pass.width;
  target.height = pass.height;
  const int colorTextures = isSixFaceCube(target) ? 1 : kMaxColorAttachments;
  for (int j = 0; j < colorTextures; ++j) {
    respecifyTexture(target, pass, target.colorTextures[j], [&] {
      for (int face = 0; face < faceCount(target); ++face)
        uploadColorAttachment(target, j, faceTarget(target, face), pixels);
    });
  }
  respecifyTexture(target, pass, target.stencilTexture,
                   [&] { specifyDepthTexture(target, stencilTextureFormat(target)); });
  respecifyTexture(target, pass, target.depthTexture, [&] { specifyDepthTexture(target, depthTextureFormat(target)); });
  respecifyTexture(target, pass, target.packedTexture,
                   [&] { specifyDepthTexture(target, packedTextureFormat(target)); });
  specifyRenderbuffers(target, false);
  target.verifiedMask = 0;
  gl.glBindFramebuffer(kFramebuffer, 0);
}

// Attaches one texture to the point of framebuffer k, in the way the target's kind asks.
void attachTexture(RenderTarget& target, GLenum point, GLuint texture, uint32_t outputSet) {
  GLFunctions& gl = target.holder.gl();
  // Three ways to attach: a layered cube goes in whole, a six-face cube gives the face numbered by
  // the output set, and a plain target gives its 2D image. Depth and stencil textures take the
  // same path, so with a six-face cube set 2 uses the positive Y face of colour and depth alike.
  if (isLayeredCubeTarget(target))
    target.registry->callFramebufferTexture(kFramebuffer, point, texture, 0);
  else if (isSixFaceCube(target))
    gl.glFramebufferTexture2D(kFramebuffer, point, kTextureCubeMapPositiveX + outputSet, texture, 0);
  else
    gl.glFramebufferTexture2D(kFramebuffer, point, kTexture2D, texture, 0);
}

// Indices without a framebuffer name are skipped, so a target that uses only two output sets
// passes once both are attached.
bool everyFramebufferAttached(const RenderTarget& target) {
  for (int i = 0; i < kMaxColorAttachments; ++i) {
    if (target.framebuffers[i] != 0 && !(target.attachedMask & (1u << i)))
      return false;
  }
  return true;
}

void attachOutputSet(RenderTarget& target, uint32_t k) {
  GLFunctions& gl = target.holder.gl();
  gl.glBindFramebuffer(kFramebuffer, target.framebuffers[k]);
  // Attachment points are handed out without gaps, in order of attachment number. Mask 0b1010 puts
  // texture 1 on colour point 0 and texture 3 on point 1, so a shader output follows the position
  // within the set, not the attachment number. selectBuffers relies on this packing.
  GLenum point = kColorAttachment0;
  for (int j = 0; j < kMaxColorAttachments; ++j) {
    if (!(target.outputSets[k] & (1u << j)))
      continue;
    attachTexture(target, point++, isSixFaceCube(target) ? target.colorTextures[0] : target.colorTextures[j], k);
  }
  if (target.depthTexture)
    attachTexture(target, kDepthAttachment, target.depthTexture, k);
  if (target.stencilTexture)
    attachTexture(target, kStencilAttachment, target.stencilTexture, k);
  if (target.packedTexture) {
    // A packed texture fills both the depth and the stencil point; without separate points it goes
    // on the combined point in one call.
    if (has(target.registry, GLExtension::kSeparateDepthStencilPoints)) {
      attachTexture(target, kDepthAttachment, target.packedTexture, k);
      attachTexture(target, kStencilAttachment, target.packedTexture, k);
    } else {
      attachTexture(target, kDepthStencilAttachment, target.packedTexture, k);
    }
  }
  if (target.stencilRenderbuffer)
    gl.glFramebufferRenderbuffer(kFramebuffer, kStencilAttachment, kRenderbuffer, target.stencilRenderbuffer);
  if (target.depthRenderbuffer)
    gl.glFramebufferRenderbuffer(kFramebuffer, kDepthAttachment, kRenderbuffer, target.depthRenderbuffer);
  if (target.packedRenderbuffer) {
    if (target.flags & RenderTarget::kNotDesktop) {
      gl.glFramebufferRenderbuffer(kFramebuffer, kDepthStencilAttachment, kRenderbuffer, target.packedRenderbuffer);
    } else {
      gl.glFramebufferRenderbuffer(kFramebuffer, kDepthAttachment, kRenderbuffer, target.packedRenderbuffer);
      gl.glFramebufferRenderbuffer(kFramebuffer, kStencilAttachment, kRenderbuffer, target.packedRenderbuffer);
    }
  }
  // The attachments are now in place for this set, but GL has not confirmed them, so the verified
  // bit is dropped and the next check in bindRenderTarget runs.
  target.attachedMask |= uint16_t(1u << k);
  target.verifiedMask &= uint16_t(~(1u << k));
}

// Chooses the colour points that drawing and reading use, by the number of outputs in the set. The
// guards are kept in the target until unbindRenderTarget resets them. It must run with the
// target's framebuffer bound, because these selections belong to that framebuffer.
void selectBuffers(RenderTarget& target, uint32_t k) {
  KvTrRndLocalContext* context = target.holder.context();
  const int outputs = std::popcount(unsigned(target.outputSets[k]));
  // With no colour output both stay kNone; desktop GL otherwise expects a colour attachment for a
  // depth-only framebuffer.
  GLDrawBufferSet draw{kNone, 0, 0, 0};
  GLenum read = kNone;
  // A new framebuffer object already draws to and reads from colour attachment 0, which is all
  // that one output needs. The test reads savedFramebuffer, so bindRenderTarget has to store it
  // before calling this.
  if (outputs == 1) {
    if (target.savedFramebuffer != 0)
      return;
    draw = {kColorAttachment0, 0, 0, 0};
    read = kColorAttachment0;
  } else if (outputs > 1) {
    // Three outputs fill the first three entries and leave the last at zero. The set has room for
    // four, which the output count check in bindRenderTarget guarantees.
    for (int i = 0; i < outputs; ++i)
      draw[i] = kColorAttachment0 + GLenum(i);
    read = kColorAttachment0;
  }
  target.restoreDrawBuffers = std::make_unique<ScopedDrawBuffers>(context, draw);
  target.restoreReadBuffer = std::make_unique<ScopedReadBuffer>(context, read);
}

// Picks out the pixel types that can hold values outside 0 to 1, which fragment clamping would cut
// off.
bool isSignedOrFloatType(GLenum type) {
  return type == kByte || type == kShort || type == kInt || type == kFloat || type == kDouble || type == kHalfFloat ||
         type == kHalfFloatOes;
}

void turnClampingOff(RenderTarget& target) {
  bool unclamped = false;
  for (uint32_t format : target.resolved) {
    if (format != kNoRenderFormat && isSignedOrFloatType(kFormats[format].pixelType))
      unclamped = true;
  }
  if (!unclamped || !has(target.registry, GLExtension::kColorBufferFloat))
    return;
  // The earlier setting is read before it is changed. Storing the registry beside it also marks
  // that there is something to restore, which is what unbindRenderTarget tests.
  GLint previous = 0;
  target.holder.gl().glGetIntegerv(kClampFragmentColor, &previous);
  target.registry->callClampColor(kClampFragmentColor, kFalse);
  target.restoreClamp = {target.registry, previous};
}

}  // namespace

// An id outside the table answers row 4, plain RGBA bytes, so the reference is valid for any
// input.
const GLFormatRow& glFormatRow(uint32_t format) { return kFormats[format < kNoRenderFormat ? format : 4]; }

RenderTarget::RenderTarget() { initRenderTargetDesc(*this); }
// Releasing here deletes GL objects if there are any, so the context that made them should still
// be current when the target is destroyed.
RenderTarget::~RenderTarget() { releaseRenderTarget(*this); }

// Resets every field to the empty state and forgets GL names without deleting them. Use it on a
// new target or after releaseRenderTarget, otherwise the GL objects are leaked.
void initRenderTargetDesc(RenderTarget& target) {
  target.requested.fill(kNoRenderFormat);
  target.resolved.fill(kNoRenderFormat);
  target.requestedStencil = target.resolvedStencil = AttachmentKind::kNone;
  target.requestedDepth = target.resolvedDepth = AttachmentKind::kNone;
  target.outputSets = {};
  target.attachmentOutputs = {};
  target.flags = 0;
  target.attachedMask = target.verifiedMask = 0;
  target.colorTextures = {};
  target.stencilTexture = target.depthTexture = target.packedTexture = 0;
  target.stencilRenderbuffer = target.depthRenderbuffer = target.packedRenderbuffer = 0;
  target.framebuffers = {};
  target.currentFramebuffer = target.savedFramebuffer = 0;
  target.width = target.height = 0;
  target.renderState = nullptr;
  target.pass = nullptr;
  target.registry = nullptr;
  target.restoreDrawBuffers.reset();
  target.restoreReadBuffer.reset();
  target.restoreClamp = {};
  target.holder = KvTrRndNoGLContextHolder();
}

// A format passes when every extension listed in its row is present; a negative slot asks for
// nothing. kR32f needs both 14 and 15, kRgba32f only 14. "No format" counts as supported, even
// without a context.
bool isRenderFormatSupported(KvTrRndLocalContext* context, uint32_t format) {
  if (format == kNoRenderFormat)
    return true;
  if (format > kNoRenderFormat || !context)
    return false;
  KvTrGL2ExtensionsRegistry* registry = context->extensionsRegistry();
  for (int8_t id : kFormats[format].extensions) {
    if (id >= 0 && !queryExtensionCached(registry, uint32_t(id)))
      return false;
  }
  return true;
}

// Turns each attachment's output selector into one mask per output set, where bit j stands for
// attachment j. A selector below 8 names a single set, 8 means the set with the attachment's own
// number, and a larger value is a bit mask that starts at bit 4. Selector 0x30 therefore joins
// sets 0 and 1, and three attachments with selector 8 give masks 1, 2 and 4.
std::array<uint8_t, kMaxColorAttachments> packAttachmentFormats(const AttachmentRequest* attachments) {
  std::array<uint8_t, kMaxColorAttachments> sets{};
  const int count = attachmentCount(attachments);
  for (uint32_t k = 0; k < kMaxColorAttachments; ++k) {
    for (int j = 0; j < count; ++j) {
      const uint32_t selector = attachments[j].outputs;
      const bool member =
          selector == k || (selector == 8 && uint32_t(j) == k) || (selector > 8 && (selector & (1u << (4 + k))));
      if (member)
        sets[k] |= uint8_t(1u << j);
    }
  }
  return sets;
}

// Records and resolves the request without making GL objects; the first bindRenderTarget creates
// them, since the size is known only from the pass. A target that is described and created is
// refused and has to be released first, which updateRenderTarget does.
RenderTargetSetup setupRenderTarget(RenderTarget& target, KvTrRndLocalContext* context,
                                    const AttachmentRequest* attachments, DepthRequest depth, AttachmentKind stencil) {
  if (!context || ((target.flags & RenderTarget::kCreated) && target.isDescribed()))
    return RenderTargetSetup::kRefused;
  // Clears the earlier outcome before the checks, so a refusal below does not leave old resolved
  // formats standing. Only flags that set-up itself decides are dropped; kCubeMap stays as it was.
  target.resolved.fill(kNoRenderFormat);
  target.resolvedDepth = target.resolvedStencil = AttachmentKind::kNone;
  target.outputSets = {};
  target.attachmentOutputs = {};
  target.flags &= ~uint32_t(RenderTarget::kPacked | RenderTarget::kNotDesktop | RenderTarget::kShortDepth |
                            RenderTarget::kSizedFormats);
  target.registry = nullptr;

  const int count = attachmentCount(attachments);
  // Stencil alone is refused: a target needs colour or depth beside it.
  if (count == 0 && stencil != AttachmentKind::kNone && depth.kind == AttachmentKind::kNone)
    return RenderTargetSetup::kRefused;
  const std::array<uint8_t, kMaxColorAttachments> sets = packAttachmentFormats(attachments);
  for (int j = 0; j < kMaxColorAttachments; ++j)
    target.requested[j] = j < count ? attachments[j].formats[0] : kNoRenderFormat;
  target.requestedStencil = stencil;
  target.requestedDepth = depth.kind;

  RenderTargetSetup result = RenderTargetSetup::kExact;
  std::array<uint32_t, kMaxColorAttachments> resolved;
  resolved.fill(kNoRenderFormat);
  for (int j = 0; j < count; ++j) {
    // This compares addresses, not contents: neighbours sharing one candidate list get the same
    // format without testing it again.
    if (j > 0 && attachments[j].formats == attachments[j - 1].formats) {
      resolved[j] = resolved[j - 1];
      continue;
    }
    // Candidates are in order of preference, and each one passed over turns the result into
    // kFellBack. With the list 18, 21 and a context that has extension 13 but not 14, kRgba32f is
    // skipped and kRgba16f is taken. One attachment without a usable candidate refuses the whole
    // target.
    for (const uint32_t* format = attachments[j].formats; *format != kNoRenderFormat; ++format) {
      if (isColorFormatUsable(context, *format)) {
        resolved[j] = *format;
        break;
      }
      result = RenderTargetSetup::kFellBack;
    }
    if (resolved[j] == kNoRenderFormat)
      return RenderTargetSetup::kRefused;
  }

  KvTrGL2ExtensionsRegistry* registry = context->extensionsRegistry();
  const DepthStencil ds = resolveDepthStencil(registry, depth.kind, stencil);
  if (ds.fellBack)
    result = RenderTargetSetup::kFellBack;
  if (ds.packed)
    target.flags |= RenderTarget::kPacked;
  if (!context->isDesktopGL())
    target.flags |= RenderTarget::kNotDesktop;
  // The 16-bit choice applies only to a depth texture without stencil, because a packed texture
  // has a fixed layout.
  if (ds.depth == AttachmentKind::kTexture && ds.stencil == AttachmentKind::kNone && depth.precise == 0)
    target.flags |= RenderTarget::kShortDepth;
  if (has(registry, GLExtension::kSizedInternalFormats))
    target.flags |= RenderTarget::kSizedFormats;

  target.resolved = resolved;
  target.outputSets = sets;
  // Builds the inverse map, from attachment to output sets: if set 0 has mask 0b011, attachments 0
  // and 1 each get bit 0.
  for (int k = 0; k < kMaxColorAttachments; ++k) {
    for (int j = 0; j < kMaxColorAttachments; ++j) {
      if (sets[k] & (1u << j))
        target.attachmentOutputs[j] |= uint8_t(1u << k);
    }
  }
  target.resolvedDepth = ds.depth;
  target.resolvedStencil = ds.stencil;
  if (resolved[0] == kNoRenderFormat && ds.depth == AttachmentKind::kNone)
    return RenderTargetSetup::kRefused;
  target.holder.setContext(context);
  target.registry = registry;
  return result;
}

RenderTargetSetup updateRenderTarget(RenderTarget& target, KvTrRndLocalContext* context,
                                     const AttachmentRequest* attachments, DepthRequest depth, AttachmentKind stencil) {
  // Compares with the request as recorded, not with the resolved formats, so a target that had to
  // fall back is not rebuilt on each call. kExact here says only that nothing had to change.
  if ((target.flags & RenderTarget::kCreated) && target.isDescribed()) {
    const int count = attachmentCount(attachments);
    bool same = target.requestedStencil == stencil && target.requestedDepth == depth.kind &&
                packAttachmentFormats(attachments) == target.outputSets;
    for (int j = 0; j < kMaxColorAttachments && same; ++j)
      same = target.requested[j] == (j < count ? attachments[j].formats[0] : kNoRenderFormat);
    if (same)
      return RenderTargetSetup::kExact;
  }
  // Release clears kCreated, without which set-up would refuse a described target.
  releaseRenderTarget(target);
  return setupRenderTarget(target, context, attachments, depth, stencil);
}

// The checks come before any change, so a throw leaves the target and the pass as they were. After
// that the order is: read back, create or resize, attach, bind, select buffers, verify. On success
// the pass points at the target's framebuffer until unbindRenderTarget.
bool bindRenderTarget(RenderTarget& target, RenderPassTarget& pass, uint32_t outputSet, bool preserveContents) {
  if (!target.isDescribed())
    throw KvError(KvTrRndStatus::eRenderTargetNotDescribed, "render target without attachments");
  if (outputSet >= kMaxColorAttachments)
    throw KvError(Kvix::eInvalidIndex);
  if (std::popcount(unsigned(target.outputSets[outputSet])) > kMaxDrawOutputs)
    throw KvError(KvTrRndStatus::eTooManyColorOutputs, "more than four colour outputs in one output set");
  // Unbinding first puts the outer framebuffer back, so the read-back below reads that one and
  // savedFramebuffer does not end up naming the target's own framebuffer.
  if (target.isBound())
    unbindRenderTarget(target);
  GLFunctions& gl = target.holder.gl();

  std::vector<uint8_t> pixels;
  const bool created = target.flags & RenderTarget::kCreated;
  const bool resized = created && (pass.width != target.width || pass.height != target.height);
  // Pixels are needed only when storage is about to be specified; a target that keeps its size
  // also keeps its contents. This has to precede creating and resizing, which change bindings and
  // storage.
  if (preserveContents && (!created || resized))
    pixels = readBackCurrentFramebuffer(gl, pass);
  const uint8_t* initial = pixels.empty() ? nullptr : pixels.data();
  if (!created)
    createObjects(target, pass, initial);
  else if (resized)
    resizeObjects(target, pass, outputSet, initial);

  // Attaching is done per output set on its first use, and the attachments persist in the
  // framebuffer object, so later binds skip it.
  const bool attachedAlready = everyFramebufferAttached(target) || (target.attachedMask & (1u << outputSet));
  if (!attachedAlready && target.framebuffers[outputSet] != 0)
    attachOutputSet(target, outputSet);

  target.currentFramebuffer = target.framebuffers[outputSet];
  // Needed even right after attaching or resizing: resizing leaves framebuffer 0 bound, and
  // creating binds none.
  gl.glBindFramebuffer(kvgl::kFramebuffer, target.currentFramebuffer);
  target.renderState = pass.renderState;
  if (target.renderState) {
    target.renderState->noStencilBuffer = target.resolvedStencil == AttachmentKind::kNone;
    target.renderState->noDepthBuffer = target.resolvedDepth == AttachmentKind::kNone;
  }
  // The old framebuffer is saved before the pass is redirected, which lets targets nest. If the
  // pass has 0, target A with framebuffer 5 saves 0, and target B with 7 then saves 5. They must
  // be unbound in reverse order.
  target.savedFramebuffer = pass.framebuffer;
  pass.framebuffer = target.currentFramebuffer;
  target.pass = &pass;

  selectBuffers(target, outputSet);
  turnClampingOff(target);

  // The completeness query runs once per output set and again after a resize or a new attachment,
  // not on every bind.
  if (!(target.verifiedMask & (1u << outputSet))) {
    const GLenum status = gl.glCheckFramebufferStatus(kvgl::kFramebuffer);
    if (status != kvgl::kFramebufferComplete) {
      // For the message, a single output reports its own attachment's format: mask 4 has its
      // lowest bit at 2, so attachment 2. Otherwise attachment 0 stands in.
      const bool single = std::popcount(unsigned(target.outputSets[outputSet])) == 1;
      const uint32_t shown =
          single ? target.resolved[std::countr_zero(unsigned(target.outputSets[outputSet]))] : target.resolved[0];
      std::printf("OpenGL FBO incomplete: status: %d, ct: %d, cd: %d, cs: %d\n", int(status), int(shown),
                  int(target.resolvedDepth), int(target.resolvedStencil));
      std::fflush(stdout);
      // Puts the pass back on its earlier framebuffer before answering false. The objects stay and
      // the verified bit is still unset, so the next bind checks again.
      unbindRenderTarget(target);
      return false;
    }
    target.verifiedMask |= uint16_t(1u << outputSet);
  }
  if (target.renderState)
    reapplyStencilTest(gl, *target.renderState);
  return true;
}

void unbindRenderTarget(RenderTarget& target) {
  if (target.flags & RenderTarget::kCreated) {
    // Clamping and the buffer guards are undone while the target's framebuffer is still bound,
    // because draw and read buffer selections belong to the bound framebuffer. Binding the saved
    // one first would direct those changes at the wrong object.
    if (target.restoreClamp.registry)
      target.restoreClamp.registry->callClampColor(kvgl::kClampFragmentColor, GLenum(target.restoreClamp.previous));
    target.restoreClamp = {};
    target.restoreDrawBuffers.reset();
    target.restoreReadBuffer.reset();
    if (target.pass) {
      target.holder.gl().glBindFramebuffer(kvgl::kFramebuffer, target.savedFramebuffer);
      target.pass->framebuffer = target.savedFramebuffer;
    }
    if (target.renderState) {
      target.renderState->noStencilBuffer = false;
      target.renderState->noDepthBuffer = false;
    }
  }
  // Cleared for a target without objects too. With the pass gone, a second unbind touches neither
  // the framebuffer binding nor the pass.
  target.currentFramebuffer = 0;
  target.savedFramebuffer = 0;
  target.renderState = nullptr;
  target.pass = nullptr;
}

// Deletes the GL objects but keeps the description: requested and resolved formats, output sets
// and context. A later bindRenderTarget can therefore create the objects again without a new
// set-up.
void releaseRenderTarget(RenderTarget& target) {
  if (!(target.flags & RenderTarget::kCreated))
    return;
  // Deleting the bound framebuffer would make GL fall back to framebuffer 0, and the pass would
  // keep a dead name; unbinding restores the saved one first.
  if (target.isBound())
    unbindRenderTarget(target);
  GLFunctions& gl = target.holder.gl();
  std::vector<GLuint> names;
  for (GLuint name : target.colorTextures)
    if (name)
      names.push_back(name);
  for (GLuint name : {target.stencilTexture, target.depthTexture, target.packedTexture})
    if (name)
      names.push_back(name);
  if (!names.empty())
    gl.glDeleteTextures(GLsizei(names.size()), names.data());
  names.clear();
  for (GLuint name : {target.stencilRenderbuffer, target.depthRenderbuffer, target.packedRenderbuffer})
    if (name)
      names.push_back(name);
  if (!names.empty())
    gl.glDeleteRenderbuffers(GLsizei(names.size()), names.data());
  names.clear();
  for (GLuint name : target.framebuffers)
    if (name)
      names.push_back(name);
  if (!names.empty())
    gl.glDeleteFramebuffers(GLsizei(names.size()), names.data());
  target.colorTextures = {};
  target.stencilTexture = target.depthTexture = target.packedTexture = 0;
  target.stencilRenderbuffer = target.depthRenderbuffer = target.packedRenderbuffer = 0;
  target.framebuffers = {};
  // Without kCreated the next bind takes the creating path, and the cleared masks make it attach
  // and verify the new framebuffers.
  target.flags &= ~uint32_t(RenderTarget::kCreated);
  target.attachedMask = target.verifiedMask = 0;
  target.width = target.height = 0;
}

// Reads from the framebuffer that is currently bound, so the target should be bound first. The
// texture sets the size of the area, which starts at GL's lower left corner.
KvTrVisTexture& readRenderTargetPixels(RenderTarget& target, KvTrVisTexture& texture) {
  GLFunctions& gl = target.holder.gl();
  gl.glPixelStorei(kvgl::kPackAlignment, GLint(texture.rowAlignment()));
  const auto w = GLsizei(texture.width());
  const auto h = GLsizei(texture.height());
  const uint32_t attachment = target.resolved[0];
  if ((target.flags & RenderTarget::kNotDesktop) && attachment < kNoRenderFormat && attachment != texture.format()) {
    // ES reads only in the attachment's own format: read that and convert.
    KvTrVisTexturePtr read = createTextureForFormat(attachment, texture.width(), texture.height(), nullptr, 4);
    // Replaces the alignment set from the caller's texture, since these rows go into the
    // intermediate one.
    gl.glPixelStorei(kvgl::kPackAlignment, 4);
    gl.glReadPixels(0, 0, w, h, kFormats[attachment].pixelFormat, pixelTypeOf(target, attachment), read->data());
    copyTextureInto(&texture, read.get());
    return texture;
  }
  // The texture's own format decides the layout, and on desktop glReadPixels converts to it. A
  // texture without a valid format is filled in the attachment's format.
  const uint32_t format = texture.format() < kNoRenderFormat ? texture.format() : attachment;
  gl.glReadPixels(0, 0, w, h, kFormats[format].pixelFormat, pixelTypeOf(target, format), texture.data());
  return texture;
}

// Makes the texture on the first call and gives it new storage on later ones, keeping the name.
// The data layout is fixed to packed depth-stencil, so internalFormat has to be a depth-stencil
// format. The 2D binding of the active unit is 0 afterwards.
void initDepthStencilTexture(TextureHolder& holder, uint32_t width, uint32_t height, GLenum internalFormat) {
  GLFunctions& gl = holder.holder.gl();
  if (holder.texture == 0) {
    gl.glGenTextures(1, &holder.texture);
    gl.glBindTexture(kvgl::kTexture2D, holder.texture);
    setNearestClamped(gl, kvgl::kTexture2D);
  }
  gl.glBindTexture(kvgl::kTexture2D, holder.texture);
  gl.glTexImage2D(kvgl::kTexture2D, 0, GLint(internalFormat), GLsizei(width), GLsizei(height), 0, kvgl::kDepthStencil,
                  kvgl::kUnsignedInt24_8, nullptr);
  gl.glBindTexture(kvgl::kTexture2D, 0);
  holder.width = width;
  holder.height = height;
}

// Resetting the name to 0 makes a second release harmless and lets initDepthStencilTexture create
// a new texture in the same holder.
void releaseTextureHolder(TextureHolder& holder) {
  if (holder.texture != 0)
    holder.holder.gl().glDeleteTextures(1, &holder.texture);
  holder.texture = 0;
  holder.width = 0;
  holder.height = 0;
}
