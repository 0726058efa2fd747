// The instruction form of the shader templates: each stage's template is a list of 12-byte instructions that emit
// pieces of GLSL text, test the option bits and variable options of a key, keep small locals, loop and format
// numbers. The interpreter (KvTrVisScOps.h) runs them; the template translator, a build-machine tool, writes them
// from the readable templates, so this header needs nothing but the standard library.
#pragma once

#include <cstdint>
#include <span>

// The stages, by the index that the template tables, the caches and the usage records use.
enum class KvTrVisScStage : uint32_t {
  kVertex = 0,
  kFragment = 1,
  kGeometry = 2,
  kTessControl = 3,
  kTessEvaluation = 4,
  kCompute = 5,
};
inline constexpr uint32_t kShaderStageCount = 6;

// What `operand` and `extra` hold depends on the opcode; "skip" passes over `extra` instructions.
enum class KvTrVisScOpcode : uint32_t {
  kEmit = 0,                    // append text piece `operand`
  kIfOption = 1,                // skip `extra` when option `operand` is clear
  kIfNotOption = 2,             // skip `extra` when option `operand` is set
  kLoopUpVariable = 3,          // body of `extra` instructions, counters 0 .. value - 1 of variable `operand`
  kLoopDownVariable = 4,        // the same, counters value - 1 .. 0
  kLoopStep = 5,                // closes a loop: `operand` 0 counts up, else down; `extra` jumps back (signed)
  kSetLocal = 6,                // local `operand` := immediate `extra`
  kAddToLocal = 7,              // local `operand` += immediate `extra`
  kCompute = 8,                 // local `operand` := local `operand` (operator `extra`) accumulator
  kIfLocal = 9,                 // skip `extra` when local `operand` is 0
  kIfNotLocal = 10,             // skip `extra` when local `operand` is not 0
  kLoopUpLocal = 11,            // as kLoopUpVariable over integer local `operand`
  kLoopDownLocal = 12,          // as kLoopDownVariable over integer local `operand`
  kLoadImmediate = 13,          // accumulator := (code `operand`, value `extra`)
  kLoadOption = 14,             // accumulator := (code `extra`, option `operand` as 0 or 1)
  kLoadVariable = 15,           // accumulator := (code `extra`, variable `operand`)
  kLoadValue = 16,              // accumulator := (code `extra`, value operand `operand`)
  kLoadLoopCounter = 17,        // accumulator := (code `extra`, counter of the loop at depth `operand`)
  kIfOptionCompares = 18,       // skip `extra` unless option `operand` compares true with the accumulator
  kIfNotOptionCompares = 19,    // skip `extra` when it does
  kIfVariableCompares = 20,     // skip `extra` unless variable `operand` compares true with the accumulator
  kIfNotVariableCompares = 21,  // skip `extra` when it does
  kIfValueCompares = 22,        // skip `extra` unless value operand `operand` compares true with the accumulator
  kIfNotValueCompares = 23,     // skip `extra` when it does
  kAppendToTextLocal = 24,      // text local `operand` - 512 += text of the accumulator (or of reference `extra`)
  kDeclareAttribute = 25,       // records attribute id `operand`
  kDeclareUniform = 26,         // records uniform id `operand`
  kEmitVariable = 27,           // append variable `operand` as text
  kEmitValue = 28,              // append value operand `operand` as text
  kEmitLoopCounter = 29,        // append the counter of the loop at depth `operand`
  kWarning = 30,                // hand text piece `operand` and code `extra` to the handler's warning
  kError = 31,                  // hand text piece `operand` and code `extra` to the handler's error
  kEnd = 32,                    // the block ends with success
};

struct KvTrVisScInstruction {
  uint32_t op;
  uint32_t operand;
  uint32_t extra;
};
static_assert(sizeof(KvTrVisScInstruction) == 12);

// A piece of GLSL text; `text` is terminated by a NUL that `length` does not count.
struct KvTrVisScTextPiece {
  const char* text;
  uint32_t length;
};

// A complete set of templates: one instruction list per stage, each ending with kEnd, and the pieces they emit.
struct KvTrVisScTemplateSet {
  std::span<const KvTrVisScInstruction> programs[kShaderStageCount];
  std::span<const KvTrVisScTextPiece> pieces;
};

// Local ids. Locals that were never written read as false, 0, 0.0 or the empty text.
namespace KvTrVisScLocal {
inline constexpr uint32_t kFirstBool = 0;              // 0 .. 239 booleans
inline constexpr uint32_t kFirstPackedBool = 240;      // 240 .. 255 booleans held packed in one 16-bit word
inline constexpr uint32_t kFirstInt = 256;             // 256 .. 383 signed 32-bit integers
inline constexpr uint32_t kFirstFloat = 384;           // 384 .. 511 floats
inline constexpr uint32_t kFirstText = 512;            // 512 + k is text local k
inline constexpr uint32_t kTextReferenceLocals = 128;  // text locals that a text reference can name
}  // namespace KvTrVisScLocal

// A text reference r: r >= 0 text piece r; -1 the empty text; -129 <= r <= -2 text local -2 - r; r <= -130 the text
// of variable option -130 - r. A value operand of 512 or more stands for the text reference 510 - operand.
namespace KvTrVisScTextReference {
inline constexpr int32_t kEmpty = -1;
constexpr int32_t textLocal(uint32_t k) { return -2 - static_cast<int32_t>(k); }
constexpr int32_t variableText(uint32_t variable) { return -130 - static_cast<int32_t>(variable); }
}  // namespace KvTrVisScTextReference

// The accumulator's 16-bit code: category * 6 + comparison.
enum class KvTrVisScCategory : uint32_t { kInt = 0, kFloat = 1, kText = 2 };
enum class KvTrVisScComparison : uint32_t {
  kEqual = 0,
  kNotEqual = 1,
  kLess = 2,
  kLessOrEqual = 3,
  kGreater = 4,
  kGreaterOrEqual = 5,
};
constexpr uint32_t accumulatorCode(KvTrVisScCategory category, KvTrVisScComparison comparison) {
  return static_cast<uint32_t>(category) * 6 + static_cast<uint32_t>(comparison);
}

// The operators of kCompute, with a the local and b the accumulator.
enum class KvTrVisScOperator : uint32_t {
  kAssign = 0,  // b
  kInvert = 1,  // 1 / b in float, the bitwise complement of b for two integers
  kMin = 2,
  kMinToo = 3,  // the same as kMin
  kMax = 4,
  kMaxToo = 5,  // the same as kMax
  kAdd = 6,
  kSubtract = 7,
  kMultiply = 8,
  kDivide = 9,      // integers truncate toward zero
  kRemainder = 10,  // with the sign of a
  kPower = 11,
  kSquareRoot = 12,   // of b
  kExponential = 13,  // e to the power b
  kAnd = 14,          // the bitwise ones work on both sides truncated to integers
  kOr = 15,
  kXor = 16,
  kAndNot = 17,
  kOrNot = 18,
  kXorNot = 19,
};

// The operand of kAppendToTextLocal that appends the accumulator itself.
inline constexpr uint32_t kAppendAccumulator = 0xFFFFFFFF;
