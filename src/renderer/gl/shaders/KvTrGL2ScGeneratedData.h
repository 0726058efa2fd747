// What the template translator writes at build time, as the built-in shader data reads it: one instruction list per
// stage, the text pieces, each stage's option inputs (a list of option ids ending with 0xFFFFFFFF) and variable
// inputs (a mask), and the checked keys.
#pragma once

#include <cstdint>
#include <span>

#include "renderer/gl/shaders/KvTrGL2ScGeneratedShaders.h"
#include "renderer/gl/shaders/KvTrVisScInstruction.h"

namespace KvTrGL2ScGeneratedData {
inline constexpr uint32_t kEndOfList = 0xFFFFFFFF;

extern const std::span<const KvTrVisScInstruction> kPrograms[kShaderStageCount];
extern const std::span<const KvTrVisScTextPiece> kPieces;
extern const uint32_t* const kStageInputLists[kShaderStageCount];
extern const uint32_t kStageVariableMasks[kShaderStageCount];
extern const std::span<const KvTrVisScCheckedKey> kCheckedKeys;
}  // namespace KvTrGL2ScGeneratedData
