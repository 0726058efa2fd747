/*
 * Edits the option key of the current draw and has the program selected again only when a bit
 * really changed. Each write goes through assignOption, which records a change in the target's
 * change word; applyWhenChanged reads that word. setProgramOptionBits layers its writes, kind
 * options first, then vertex format, line-weight override and style, so a later layer wins where
 * two touch the same option. The style itself comes from selectPassStyle, which only reads flags.
 */
#include "renderer/passes/KvTrRndProgramKindOptions.h"

#include <vector>

#include "renderer/gl/GLBufferUtils.h"
#include "renderer/gl/shaders/KvTrVisScProgramKinds.h"

namespace {

// Bit 1 of the reader's pass flags: the passes stipple instead of highlighting.
constexpr uint32_t kStipplePasses = 2;
// The two pass-mode forms of the draw pass flags.
constexpr uint32_t kPassModeMask = 0x300;
constexpr uint32_t kHighlightPassMode = 0x100;
constexpr uint32_t kStipplePassMode = 0x200;
constexpr uint32_t kBothFacePasses = 0x30;
// The uniform-buffer binding point of the colour-index array.
constexpr GLuint kIntArrayBinding = 1;
// std140 gives each element of an int array a 16-byte stride.
constexpr size_t kStd140ArrayStride = 16;

// These constants are row indices into kProgramKinds, so they must stay in step with the order of
// that table.
constexpr uint32_t kHighlightPointsKind = 42;
constexpr uint32_t kHighlightKind = 43;
constexpr uint32_t kStippleLinesKind = 44;
constexpr uint32_t kStippleKind = 45;
constexpr uint32_t kImageStippleKind = 46;
constexpr uint32_t kDesktopCoreKind = 0;
constexpr uint32_t kBlockInfoKind = 1;

void assignOption(KvTrRndProgramOptionTarget& target, KvTrVisScOption option, bool on) {
  KvTrVisScOptionBits& key = target.currentKey();
  uint32_t bit = shaderOptionIndex(option);
  if (key.test(bit) == on)
    return;
  key.assign(bit, on);
  target.optionDirty() |= kOptionsChanged;
}

void applyWhenChanged(KvTrRndProgramOptionTarget& target) {
  // The bit gathers changes over several calls, so this also applies changes left pending by
  // earlier ones. Nothing here clears it.
  if (target.optionDirty() & kOptionsChanged)
    target.applyShaderState();
}

}  // namespace

void setProgramKindOptions(KvTrRndProgramOptionTarget& target, uint32_t kind, bool on, bool applyNow) {
  // An unknown kind or an empty row returns before the apply step, so even a pending change is not
  // applied, whatever applyNow says.
  if (kind >= kProgramKindCount)
    return;
  const KvTrVisScProgramKind& row = kProgramKinds[kind];
  if (row.count == 0 || !row.options)
    return;
  for (KvTrVisScOption option : row.list())
    assignOption(target, option, on);
  if (applyNow)
    applyWhenChanged(target);
}

void applyHighlightStyleOptions(KvTrRndProgramOptionTarget& target, bool on, KvTrRndHighlightStyle style) {
  switch (style) {
    case KvTrRndHighlightStyle::kHighlightPoints:
    case KvTrRndHighlightStyle::kHighlight:
      setProgramKindOptions(
          target, style == KvTrRndHighlightStyle::kHighlightPoints ? kHighlightPointsKind : kHighlightKind, on, false);
      // Highlighted draws take the highlight colour, never their own, also while the style is being switched on.
      assignOption(target, KvTrVisScOption::kColors, false);
      assignOption(target, KvTrVisScOption::kColorFromAttrBuffer, false);
      break;
    case KvTrRndHighlightStyle::kStippleLines:
      setProgramKindOptions(target, kStippleLinesKind, on, false);
      break;
    case KvTrRndHighlightStyle::kStipple:
      setProgramKindOptions(target, kStippleKind, on, false);
      break;
    case KvTrRndHighlightStyle::kImageStipple:
      setProgramKindOptions(target, kImageStippleKind, on, false);
      break;
    case KvTrRndHighlightStyle::kNone:
    case KvTrRndHighlightStyle::kStipplePoints:
      break;
  }
}

void setProgramOptionBits(KvTrRndProgramOptionTarget& target, uint32_t kind, bool is3d, bool blockInfo, bool on,
                          KvTrRndHighlightStyle style) {
  setProgramKindOptions(target, kDesktopCoreKind, on, false);
  if (blockInfo)
    setProgramKindOptions(target, kBlockInfoKind, on, false);
  setProgramKindOptions(target, kind, on, false);
  // Only the draw's own vertex format is touched; the other one keeps what it had.
  assignOption(target, is3d ? KvTrVisScOption::kUse3dVertex : KvTrVisScOption::kUse2dVertex, on);
  // Runs after the kind's options in order to overrule them. These writes do not follow the on
  // argument: switching off also sets the geometry shader option here.
  if (target.gsLineweightOverride() & kForceGeometryLineweights) {
    assignOption(target, KvTrVisScOption::kLineweight, false);
    assignOption(target, KvTrVisScOption::kLwFromAttrBuffer, false);
    assignOption(target, KvTrVisScOption::kLwDrawUseAdjacency, false);
    assignOption(target, KvTrVisScOption::kGsAdjacencyInput, false);
    assignOption(target, KvTrVisScOption::kGeometryShader, true);
  }
  applyHighlightStyleOptions(target, on, style);
  // Switching off only edits the key and leaves the change recorded, so the program is not
  // selected again for a state that nothing draws with yet.
  if (on)
    applyWhenChanged(target);
}

bool isPassMode(uint32_t drawPassFlags) {
  // The two mode bits are compared as a pair: 0x100 and 0x200 are pass modes, but 0x300 is not.
  // 0x330 still passes, through the face bits, while 0x310 fails because only one of them is set.
  uint32_t mode = drawPassFlags & kPassModeMask;
  return mode == kHighlightPassMode || mode == kStipplePassMode || (drawPassFlags & kBothFacePasses) == kBothFacePasses;
}

KvTrRndHighlightStyle selectPassStyle(uint32_t passFlags, uint32_t drawPassFlags, uint32_t primitive) {
  // Stippling is tested first and wins over a pass mode. kImageStipple is never chosen here; a
  // caller has to ask for it.
  if (passFlags & kStipplePasses) {
    if (primitive == 0)
      return KvTrRndHighlightStyle::kStipplePoints;
    if (primitive == 1 || primitive == 2 || primitive == 3 || primitive == 11)
      return KvTrRndHighlightStyle::kStippleLines;
    return KvTrRndHighlightStyle::kStipple;
  }
  if (isPassMode(drawPassFlags))
    return primitive == 0 ? KvTrRndHighlightStyle::kHighlightPoints : KvTrRndHighlightStyle::kHighlight;
  return KvTrRndHighlightStyle::kNone;
}

void uploadIntArrayToUniformBuffer(const KvTrRndNoGLContextHolder& holder, GLuint* buffer,
                                   std::span<const int32_t> values) {
  // Returning here leaves the buffer's earlier contents as they were.
  if (values.empty())
    return;
  // Each value takes four ints, the last three zero. Values 5, 6, 7 give 12 ints with the values
  // at indices 0, 4 and 8, so 48 bytes are uploaded.
  std::vector<int32_t> elements(values.size() * (kStd140ArrayStride / sizeof(int32_t)), 0);
  for (size_t i = 0; i < values.size(); ++i)
    elements[i * (kStd140ArrayStride / sizeof(int32_t))] = values[i];
  uploadUniformBuffer(holder, buffer, elements.data(), static_cast<int32_t>(elements.size() * sizeof(int32_t)),
                      kIntArrayBinding);
}
