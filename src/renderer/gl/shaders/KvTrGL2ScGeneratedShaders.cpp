/*
 * Presents the generated tables in the types that the shader collection works with. Option id
 * lists become bit sets and the instruction and piece spans are gathered into one template set,
 * each built on first use and then shared by reference. The spans only view the generated arrays,
 * so no instruction or text is copied.
 */
#include "renderer/gl/shaders/KvTrGL2ScGeneratedShaders.h"

#include "renderer/gl/shaders/KvTrGL2ScGeneratedData.h"

namespace {

struct StageInputs {
  KvTrVisScOptionBits options[kShaderStageCount];
};

// Turns each stage's list of option ids into a bit set, once, when the module loads.
StageInputs initShaderInputBitsets() {
  StageInputs inputs;
  for (uint32_t stage = 0; stage < kShaderStageCount; ++stage) {
    // The end mark alone stops the walk, so each list must carry it, an empty one included.
    for (const uint32_t* id = KvTrGL2ScGeneratedData::kStageInputLists[stage];
         *id != KvTrGL2ScGeneratedData::kEndOfList; ++id)
      inputs.options[stage].set(*id);
  }
  return inputs;
}

const StageInputs& stageInputs() {
  static const StageInputs inputs = initShaderInputBitsets();
  return inputs;
}

}  // namespace

// Entries with an id outside the variable range are skipped; variables not listed keep the value
// of a default-constructed set.
KvTrVisScVariableValues KvTrVisScCheckedKey::values() const {
  KvTrVisScVariableValues result;
  for (const KvTrVisScCheckedKeyVariable& variable : variables) {
    if (variable.id < kShaderVariableCount)
      result.setRaw(variable.id, variable.raw);
  }
  return result;
}

const KvTrVisScTemplateSet& KvTrGL2ScGeneratedShaders::templates() {
  static const KvTrVisScTemplateSet set = [] {
    KvTrVisScTemplateSet s;
    for (uint32_t stage = 0; stage < kShaderStageCount; ++stage)
      s.programs[stage] = KvTrGL2ScGeneratedData::kPrograms[stage];
    s.pieces = KvTrGL2ScGeneratedData::kPieces;
    return s;
  }();
  return set;
}

const KvTrVisScOptionBits& KvTrGL2ScGeneratedShaders::stageInputBits(KvTrVisScStage stage) {
  // The remainder keeps the index inside the table: a stage value of 6 would read entry 0, the
  // vertex stage.
  return stageInputs().options[static_cast<uint32_t>(stage) % kShaderStageCount];
}

KvTrVisScMaskBits KvTrGL2ScGeneratedShaders::stageVariableBits(KvTrVisScStage stage) {
  KvTrVisScMaskBits bits;
  bits.words[0] = KvTrGL2ScGeneratedData::kStageVariableMasks[static_cast<uint32_t>(stage) % kShaderStageCount];
  return bits;
}

std::span<const KvTrVisScCheckedKey> KvTrGL2ScGeneratedShaders::checkedKeys() {
  return KvTrGL2ScGeneratedData::kCheckedKeys;
}
