// The shader-template interpreter: runs one stage's instruction list (KvTrVisScInstruction.h) for an option key and
// variable values and answers the GLSL text of that stage, together with a usage record of every option bit and
// variable the run consulted and every attribute and uniform the text declares.
#pragma once

#include <cstdint>

#include "kvbase/rx/basics/KvString.h"
#include "renderer/gl/shaders/KvTrVisScInstruction.h"
#include "renderer/gl/shaders/KvTrVisScOptionKey.h"

// Receives the warnings and errors that a template raises, and the faults of a malformed template. Each answers
// whether the run goes on.
class KvTrVisScErrorHandler {
 public:
  virtual ~KvTrVisScErrorHandler() = default;
  virtual bool onWarning(uint32_t code, const KvAnsiString& text) = 0;
  virtual bool onError(uint32_t code, const KvAnsiString& text) = 0;
};

// What one run consulted and declared. Only executed instructions record; a text reference to a variable option
// does not record it.
struct KvTrVisScUsageRecord {
  KvTrVisScOptionBits options;
  KvTrVisScMaskBits variables;
  KvTrVisScMaskBits attributes;  // ids 0-25
  KvTrVisScOptionBits uniforms;  // ids 0-70

  void clear() { *this = KvTrVisScUsageRecord(); }
};

// The code that the interpreter hands to the handler's error when a template is malformed: a loop step or a loop
// counter without its loop, an integer division or remainder by 0, a negative integer power, a jump out of the
// program. The run fails whatever the handler answers.
inline constexpr uint32_t kMalformedTemplate = 0xFFFF;

// Runs the template of stage for the key and values. The text is empty when the stage's program emits nothing or
// the run fails (an error instruction, a handler that stops it, a malformed template); the usage record holds what
// was recorded either way.
KvAnsiString runShaderTemplate(const KvTrVisScTemplateSet& templates, KvTrVisScStage stage,
                               const KvTrVisScOptionBits& key, const KvTrVisScVariableValues& values,
                               KvTrVisScErrorHandler& handler, KvTrVisScUsageRecord* usage);
// The same over one instruction list, for tests and tools that bring their own programs.
KvAnsiString runShaderProgram(std::span<const KvTrVisScInstruction> program, std::span<const KvTrVisScTextPiece> pieces,
                              const KvTrVisScOptionBits& key, const KvTrVisScVariableValues& values,
                              KvTrVisScErrorHandler& handler, KvTrVisScUsageRecord* usage);
