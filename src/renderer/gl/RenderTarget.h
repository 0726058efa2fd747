// Off-screen targets of the renderer: up to eight colour attachments, an optional depth and stencil (textures or
// renderbuffers, separate or packed into one object) and one framebuffer per output set, so that one target can
// be drawn through different subsets of its attachments. Each requested format is resolved against what the
// context supports; GL objects are made on the first bind, their storage made again when the pass size changes,
// and completeness checked once per output set and size. All GL goes through the record's context holder.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "renderer/gl/GLFunctions.h"
#include "renderer/gl/KvTrRndLocalContext.h"
#include "renderer/rendition/KvTrVisTexture.h"

class KvTrGL2ExtensionsRegistry;
struct KvTrRndPassRenderState;
struct RenderPassTarget;

// The renderer's texture format ids; 30 is no attachment.
inline constexpr uint32_t kNoRenderFormat = 30;
inline constexpr int kMaxColorAttachments = 8;
inline constexpr int kMaxDrawOutputs = 4;

namespace KvTrRndStatus {
// Binding a target with nothing described.
inline constexpr int eRenderTargetNotDescribed = 374;
// More colour outputs in one output set than can be drawn at once.
inline constexpr int eTooManyColorOutputs = 20087;
}  // namespace KvTrRndStatus

// Kinds of depth and stencil attachments.
enum class AttachmentKind : uint32_t { kNone = 0, kRenderbuffer = 1, kTexture = 2 };

struct AttachmentRequest {
  // Preference list ended by 30; a null list or one that starts with 30 ends the attachment list.
  const uint32_t* formats;
  // 0-7: that output set; 8: output set j for attachment j; above 8: bits 4 to 11 are output sets 0 to 7.
  uint32_t outputs;
};

struct DepthRequest {
  AttachmentKind kind = AttachmentKind::kNone;
  // Non-zero asks a depth-only texture for 32-bit depth.
  uint32_t precise = 0;
};

// The GL row of a texture format id.
struct GLFormatRow {
  GLenum sizedInternal;
  GLenum baseInternal;
  GLenum pixelFormat;
  GLenum pixelType;
  int8_t extensions[2];  // registry ids that must both be supported, -1 for none
};
const GLFormatRow& glFormatRow(uint32_t format);

class RenderTarget {
 public:
  enum Flag : uint32_t {
    kCreated = 1,
    kPacked = 2,
    kNotDesktop = 4,
    kShortDepth = 8,
    kCubeMap = 16,
    kSizedFormats = 32,
  };

  RenderTarget();
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  KvTrRndNoGLContextHolder holder;
  std::array<uint32_t, kMaxColorAttachments> requested;
  std::array<uint32_t, kMaxColorAttachments> resolved;
  AttachmentKind requestedStencil = AttachmentKind::kNone;
  AttachmentKind resolvedStencil = AttachmentKind::kNone;
  AttachmentKind requestedDepth = AttachmentKind::kNone;
  AttachmentKind resolvedDepth = AttachmentKind::kNone;
  std::array<uint8_t, kMaxColorAttachments> outputSets{};
  std::array<uint8_t, kMaxColorAttachments> attachmentOutputs{};
  uint32_t flags = 0;
  uint16_t attachedMask = 0;
  uint16_t verifiedMask = 0;
  std::array<GLuint, kMaxColorAttachments> colorTextures{};
  GLuint stencilTexture = 0;
  GLuint depthTexture = 0;
  GLuint packedTexture = 0;
  GLuint stencilRenderbuffer = 0;
  GLuint depthRenderbuffer = 0;
  GLuint packedRenderbuffer = 0;
  std::array<GLuint, kMaxColorAttachments> framebuffers{};
  GLuint currentFramebuffer = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  GLuint savedFramebuffer = 0;
  KvTrRndPassRenderState* renderState = nullptr;
  RenderPassTarget* pass = nullptr;
  KvTrGL2ExtensionsRegistry* registry = nullptr;
  // What bind changed and unbind puts back.
  std::unique_ptr<ScopedDrawBuffers> restoreDrawBuffers;
  std::unique_ptr<ScopedReadBuffer> restoreReadBuffer;
  struct ColorClamp {
    KvTrGL2ExtensionsRegistry* registry = nullptr;
    GLint previous = 0;
  } restoreClamp;

  bool isDescribed() const { return resolved[0] != kNoRenderFormat || resolvedDepth != AttachmentKind::kNone; }
  bool isBound() const { return pass != nullptr; }
};

// A depth-stencil texture that the rendition keeps beside its targets.
struct TextureHolder {
  KvTrRndNoGLContextHolder holder;
  GLuint texture = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Results of setting a target up.
enum class RenderTargetSetup : int { kRefused = 0, kExact = 1, kFellBack = 2 };

void initRenderTargetDesc(RenderTarget& target);
bool isRenderFormatSupported(KvTrRndLocalContext* context, uint32_t format);
std::array<uint8_t, kMaxColorAttachments> packAttachmentFormats(const AttachmentRequest* attachments);
RenderTargetSetup setupRenderTarget(RenderTarget& target, KvTrRndLocalContext* context,
                                    const AttachmentRequest* attachments, DepthRequest depth, AttachmentKind stencil);
RenderTargetSetup updateRenderTarget(RenderTarget& target, KvTrRndLocalContext* context,
                                     const AttachmentRequest* attachments, DepthRequest depth, AttachmentKind stencil);
// Binds output set k (for cube maps, the face). False, with nothing left bound, when the framebuffer is
// incomplete. Throws KvError 374 when nothing is described and 20087 for more than four colour outputs.
bool bindRenderTarget(RenderTarget& target, RenderPassTarget& pass, uint32_t outputSet, bool preserveContents);
void unbindRenderTarget(RenderTarget& target);
void releaseRenderTarget(RenderTarget& target);
// Reads the bound read framebuffer into the texture (of the target's size) and answers it.
KvTrVisTexture& readRenderTargetPixels(RenderTarget& target, KvTrVisTexture& texture);

void initDepthStencilTexture(TextureHolder& holder, uint32_t width, uint32_t height, GLenum internalFormat);
void releaseTextureHolder(TextureHolder& holder);
