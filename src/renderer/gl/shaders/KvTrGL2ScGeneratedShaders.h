// The built-in shader templates: the instruction lists and text pieces that the template translator writes at build
// time from the readable templates in src/shaders/, each stage's input sets, and the list of keys that the build
// checks every stage text of.
#pragma once

#include <cstdint>
#include <span>

#include "renderer/gl/shaders/KvTrVisScInstruction.h"
#include "renderer/gl/shaders/KvTrVisScOptionKey.h"

// One key of the checked list: a name, its option bits and the variables it sets apart from their defaults.
struct KvTrVisScCheckedKeyVariable {
  uint32_t id;
  uint32_t raw;  // integer value or float bits
};
struct KvTrVisScCheckedKey {
  const char* name;
  KvTrVisScOptionBits bits;
  std::span<const KvTrVisScCheckedKeyVariable> variables;

  KvTrVisScVariableValues values() const;
};

class KvTrGL2ScGeneratedShaders {
 public:
  static const KvTrVisScTemplateSet& templates();
  // The option bits that the stage's template names anywhere: two keys that agree on them share the stage.
  static const KvTrVisScOptionBits& stageInputBits(KvTrVisScStage stage);
  // The variable options that the stage's template names anywhere.
  static KvTrVisScMaskBits stageVariableBits(KvTrVisScStage stage);
  // The keys whose every stage text the build hands to the GLSL validator.
  static std::span<const KvTrVisScCheckedKey> checkedKeys();
};
