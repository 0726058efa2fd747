// How the draw paths set the shader options of a draw: the options of a program kind switched on before the first
// draw and off after the last, the vertex-format option, the forced line-weight override, and the highlight and
// stipple styles of the pass-mode draws. Also the upload of the viewport's integer array to uniform buffer 1.
#pragma once

#include <cstdint>
#include <span>

#include "renderer/gl/GLFunctions.h"
#include "renderer/gl/shaders/KvTrVisScOptionKey.h"

// What the option operations change: the current option key of the shader runtime, the change word of the base
// shader state and its line-weight override word, and the apply operation of its attached shader state.
class KvTrRndProgramOptionTarget {
 public:
  virtual ~KvTrRndProgramOptionTarget() = default;
  virtual KvTrVisScOptionBits& currentKey() = 0;
  virtual uint16_t& optionDirty() = 0;
  virtual uint32_t gsLineweightOverride() const = 0;
  // Selects and binds the program of the current key.
  virtual void applyShaderState() = 0;
};

// Bit 3 of optionDirty: an option changed, the program must be selected again.
inline constexpr uint16_t kOptionsChanged = 8;
// Bit 0 of gsLineweightOverride: line weights are drawn by the geometry stage whatever the kind asks.
inline constexpr uint32_t kForceGeometryLineweights = 1;

// The style that a pass-mode draw adds to its program kind.
enum class KvTrRndHighlightStyle : uint32_t {
  kNone = 0,
  kHighlightPoints = 1,  // kind 42, without colours
  kHighlight = 2,        // kind 43, without colours
  kStipplePoints = 3,    // sets nothing
  kStippleLines = 4,     // kind 44
  kStipple = 5,          // kind 45
  kImageStipple = 6,     // kind 46
};

// Sets (on) or clears the options of the kind in list order, each only when it changes; kind 47 and any row without
// options change nothing. Applies afterwards when asked and an option changed.
void setProgramKindOptions(KvTrRndProgramOptionTarget& target, uint32_t kind, bool on, bool applyNow);
// What every draw path calls before its first draw (on) and after its last (off): kind 0, kind 1 for block-info
// draws, the kind itself, the vertex-format option, the line-weight override and the highlight style; applies when
// switching on changed an option.
void setProgramOptionBits(KvTrRndProgramOptionTarget& target, uint32_t kind, bool is3d, bool blockInfo, bool on,
                          KvTrRndHighlightStyle style);
void applyHighlightStyleOptions(KvTrRndProgramOptionTarget& target, bool on, KvTrRndHighlightStyle style);

// The style of a pass-mode draw of the primitive (0 points, 1-3 and 11 line kinds, others faces): a stipple style
// when the reader's pass flags ask for stippling, a highlight style when the draw pass flags are a pass mode.
KvTrRndHighlightStyle selectPassStyle(uint32_t passFlags, uint32_t drawPassFlags, uint32_t primitive);
// Whether the draw pass flags name a pass mode: bits 8-9 equal to 0x100 or 0x200, or bits 4 and 5 both set.
bool isPassMode(uint32_t drawPassFlags);

// Writes each value into the first 4 bytes of a 16-byte element (std140 layout of an int array) and uploads them to
// the uniform buffer of binding point 1, made on first use. An empty array uploads nothing.
void uploadIntArrayToUniformBuffer(const KvTrRndNoGLContextHolder& holder, GLuint* buffer,
                                   std::span<const int32_t> values);
