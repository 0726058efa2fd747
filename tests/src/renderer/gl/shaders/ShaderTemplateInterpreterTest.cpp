// The template interpreter on hand-written instruction lists: emission, option and variable tests, loops, locals,
// the accumulator's arithmetic, comparisons and number texts, usage records, errors and malformed programs.
#include <gmock/gmock.h>

#include <bit>
#include <string>
#include <vector>

#include "renderer/gl/shaders/KvTrVisScOps.h"

namespace {

using Op = KvTrVisScOpcode;
using I = KvTrVisScInstruction;

// Integer, float and text locals share one numbering, and the range a number falls in decides the
// local's type. kFloat0 and kInt0 are therefore different locals.
constexpr uint32_t kInt0 = KvTrVisScLocal::kFirstInt;
constexpr uint32_t kInt1 = KvTrVisScLocal::kFirstInt + 1;
constexpr uint32_t kFloat0 = KvTrVisScLocal::kFirstFloat;
constexpr uint32_t kText0 = KvTrVisScLocal::kFirstText;
constexpr uint32_t kNumLights = static_cast<uint32_t>(KvTrVisScVariable::kNumLights);
constexpr uint32_t kNumPlanes = static_cast<uint32_t>(KvTrVisScVariable::kNumPlanes);
constexpr uint32_t kSelectionLevel = static_cast<uint32_t>(KvTrVisScVariable::kSelectionLevel);

// Builds one instruction; operands left out are zero. What operand and extra mean depends on the
// opcode.
constexpr I in(Op op, uint32_t operand = 0, uint32_t extra = 0) { return {static_cast<uint32_t>(op), operand, extra}; }
// Instruction operands are unsigned integers, so a float travels as its bit pattern, not as a
// converted number.
uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }
// The comparison is packed into the code that loads the accumulator, not into the test
// instruction. To compare in another way, the accumulator has to be loaded with another code.
constexpr uint32_t code(KvTrVisScCategory category, KvTrVisScComparison comparison = KvTrVisScComparison::kEqual) {
  return accumulatorCode(category, comparison);
}
// Negative numbers, such as the distance back to a loop's body, are stored as their unsigned two's
// complement value.
constexpr uint32_t back(int32_t k) { return static_cast<uint32_t>(k); }

// Each piece carries its length beside its characters. The constants below are indexes into this
// table, so the order of the two must stay in step.
const KvTrVisScTextPiece kPieces[] = {{"A", 1}, {"B", 1},  {" ", 1},
                                      {"|", 1}, {"in", 2}, {"Unknown selection level.", 24}};
constexpr uint32_t kA = 0, kB = 1, kSpace = 2, kBar = 3, kIn = 4, kMessage = 5;

class Handler : public KvTrVisScErrorHandler {
 public:
  // Returning true lets the run go on after a warning.
  bool onWarning(uint32_t code, const KvAnsiString& text) override {
    warnings.push_back(text.str());
    return true;
  }
  // Returning false stops the run, which then gives an empty text. The text and the code are kept
  // so that tests can check both.
  bool onError(uint32_t code, const KvAnsiString& text) override {
    errors.push_back(text.str());
    codes.push_back(code);
    return false;
  }
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  std::vector<uint32_t> codes;
};

struct Interpreter : testing::Test {
  // Appends the end instruction, so the lists in the tests leave it out. The list is taken by
  // value, which lets a test run the same one again. The usage record starts empty on each run,
  // while the variable values and the handler's messages last for the whole test.
  std::string run(std::vector<I> program, KvTrVisScOptionBits key = {}) {
    program.push_back(in(Op::kEnd));
    usage.clear();
    return runShaderProgram(program, kPieces, key, values, handler, &usage).str();
  }
  KvTrVisScVariableValues values;
  Handler handler;
  KvTrVisScUsageRecord usage;
};

TEST_F(Interpreter, LoopsRunTheirBodyOncePerCounterAndAZeroCountNever) {
  // With three lights the loop at index 0 enters its two-instruction body, and the step at index 3
  // goes back 2 to index 1 until the count is used up. A count of zero has to skip the body and
  // the step as well, landing on the bar at index 4, because a step outside a loop is an error.
  values.setInt(kNumLights, 3);
  // loop k=2 {emit counter, emit " "} step -2
  const std::vector<I> up = {in(Op::kLoopUpVariable, kNumLights, 2), in(Op::kEmitLoopCounter, 0), in(Op::kEmit, kSpace),
                             in(Op::kLoopStep, 0, back(-2)), in(Op::kEmit, kBar)};
  EXPECT_EQ(run(up), "0 1 2 |");
  std::vector<I> down = up;
  down[0].op = static_cast<uint32_t>(Op::kLoopDownVariable);
  // The step's operand gives the direction, 0 for up and 1 for down, and must match the opcode
  // that opened the loop.
  down[3].operand = 1;
  EXPECT_EQ(run(down), "2 1 0 |");
  EXPECT_TRUE(usage.variables.test(kNumLights));

  values.setInt(kNumLights, 0);
  EXPECT_EQ(run(up), "|");
  // A negative count acts like zero: the body is skipped and the bar alone is left.
  values.setInt(kNumLights, -4);
  EXPECT_EQ(run(down), "|");
}

TEST_F(Interpreter, NestedLoopsReachEachCounterByDepth) {
  values.setInt(kNumLights, 2);
  values.setInt(kNumPlanes, 2);
  // The outer loop spans six instructions, including the whole inner loop with its step, so its
  // own step goes back 6. Depth 0 is the outer counter and depth 1 the inner one, which gives the
  // pairs in the order 00, 01, 10, 11.
  const std::vector<I> program = {
      in(Op::kLoopUpVariable, kNumLights, 6),
      in(Op::kLoopUpVariable, kNumPlanes, 3),
      in(Op::kEmitLoopCounter, 0),
      in(Op::kEmitLoopCounter, 1),
      in(Op::kEmit, kSpace),
      in(Op::kLoopStep, 0, back(-3)),
      // The outer counter loaded into the accumulator and appended to a text, at depth 0.
      in(Op::kLoadLoopCounter, 0, code(KvTrVisScCategory::kInt)),
      in(Op::kLoopStep, 0, back(-6)),
  };
  EXPECT_EQ(run(program), "00 01 10 11 ");
}

TEST_F(Interpreter, OperatorsFollowTheAccumulatorsCategory) {
  // In each row the local is the left operand a, the accumulator is the right operand b, and the
  // result goes back into the local.
  struct Case {
    uint32_t local, localInit, accumulatorCode, accumulator, op;
    const char* text;
  } cases[] = {
      {kInt0, 0, code(KvTrVisScCategory::kInt), 5, 1, "-6"},                                 // complement
      {kFloat0, bitsOf(0), code(KvTrVisScCategory::kFloat), bitsOf(4.0f), 1, "0.25000000"},  // 1 / b
      {kInt0, 7, code(KvTrVisScCategory::kInt), 2, 9, "3"},
      {kInt0, static_cast<uint32_t>(-7), code(KvTrVisScCategory::kInt), 2, 10, "-1"},  // sign of a
      {kInt0, 3, code(KvTrVisScCategory::kInt), 4, 11, "81"},
      {kInt0, 3, code(KvTrVisScCategory::kInt), 0, 11, "1"},
      {kInt0, 7, code(KvTrVisScCategory::kFloat), bitsOf(2.0f), 9, "3"},  // float, truncated
      {kInt0, 2, code(KvTrVisScCategory::kInt), 9, 3, "2"},
      {kInt0, 2, code(KvTrVisScCategory::kInt), 9, 5, "9"},
      {kInt0, 0, code(KvTrVisScCategory::kInt), 16, 12, "4"},
      {kInt0, 12, code(KvTrVisScCategory::kInt), 10, 17, "4"},  // a AND NOT b
      {kFloat0, bitsOf(6.5f), code(KvTrVisScCategory::kInt), 3, 14, "2.00000000"},
      {kInt0, 12, code(KvTrVisScCategory::kInt), 10, 20, "0"},
      {kInt0, 0, code(KvTrVisScCategory::kText), kIn, 6, "0"},  // "in" reads as 0
  };
  for (const Case& c : cases) {
    // The local's type decides how the result is stored and printed. For 7 divided by the float
    // 2.0 the quotient is 3.5, and the integer local keeps 3. For 12 AND NOT 10 the bits are 1100
    // and 0101, which gives 4.
    EXPECT_EQ(run({in(Op::kSetLocal, c.local, c.localInit), in(Op::kLoadImmediate, c.accumulatorCode, c.accumulator),
                   in(Op::kCompute, c.local, c.op), in(Op::kEmitValue, c.local)}),
              c.text)
        << "operator " << c.op;
  }
}

TEST_F(Interpreter, ComparisonsMixIntegersFloatsAndTexts) {
  // Evaluates "local compares to accumulator", with the local on the left. A failed test skips the
  // one instruction that emits A, so the text itself is the answer.
  auto holds = [&](uint32_t local, uint32_t init, uint32_t accCode, uint32_t acc) {
    return run({in(Op::kSetLocal, local, init), in(Op::kLoadImmediate, accCode, acc),
                in(Op::kIfValueCompares, local, 1), in(Op::kEmit, kA)}) == "A";
  };
  using C = KvTrVisScComparison;
  EXPECT_TRUE(holds(kFloat0, bitsOf(1.0f), code(KvTrVisScCategory::kInt, C::kEqual), 1));
  // Floats this close count as equal. The same pair must then fail a strict "less" and pass "less
  // or equal", although 0.000000005 is in fact above 0.
  EXPECT_TRUE(holds(kFloat0, bitsOf(0.000000005f), code(KvTrVisScCategory::kFloat, C::kEqual), bitsOf(0.0f)));
  EXPECT_FALSE(holds(kFloat0, bitsOf(0.000000005f), code(KvTrVisScCategory::kFloat, C::kLess), bitsOf(0.0f)));
  EXPECT_TRUE(holds(kFloat0, bitsOf(0.000000005f), code(KvTrVisScCategory::kFloat, C::kLessOrEqual), bitsOf(0.0f)));
  // The stored bits must be compared as signed numbers. Read as unsigned, -3 would be 4294967293
  // and not less than 2.
  EXPECT_TRUE(holds(kInt0, static_cast<uint32_t>(-3), code(KvTrVisScCategory::kInt, C::kLess), 2));
  EXPECT_FALSE(holds(kInt0, 2, code(KvTrVisScCategory::kInt, C::kNotEqual), 2));
  EXPECT_TRUE(holds(kInt0, 2, code(KvTrVisScCategory::kInt, C::kGreaterOrEqual), 2));
  // A text local against texts byte by byte, and against a number by its value.
  EXPECT_TRUE(holds(kText0, kIn, code(KvTrVisScCategory::kText, C::kEqual), kIn));
  EXPECT_TRUE(holds(kText0, kIn, code(KvTrVisScCategory::kText, C::kGreater), kA));

  // A variable compared in its own type: selectionLevel == 2.
  values.setInt(kSelectionLevel, 2);
  // One load serves both tests, since testing a variable leaves the accumulator as it was. The two
  // tests are opposites, so exactly one letter comes out.
  const std::vector<I> level = {in(Op::kLoadImmediate, code(KvTrVisScCategory::kInt), 2),
                                in(Op::kIfVariableCompares, kSelectionLevel, 1), in(Op::kEmit, kA),
                                in(Op::kIfNotVariableCompares, kSelectionLevel, 1), in(Op::kEmit, kB)};
  EXPECT_EQ(run(level), "A");
  values.setInt(kSelectionLevel, 1);
  EXPECT_EQ(run(level), "B");
}

TEST_F(Interpreter, NumbersBecomeTextsWithEightDecimalsForFloats) {
  EXPECT_EQ(run({in(Op::kSetLocal, kFloat0, bitsOf(1.0f)), in(Op::kEmitValue, kFloat0)}), "1.00000000");
  // The eighth decimal shows float precision: the float nearest to 0.3 is about 0.300000012.
  EXPECT_EQ(run({in(Op::kSetLocal, kFloat0, bitsOf(0.3f)), in(Op::kEmitValue, kFloat0)}), "0.30000001");
  EXPECT_EQ(run({in(Op::kEmitVariable, static_cast<uint32_t>(KvTrVisScVariable::kBlurMinVal))}), "0.10000000");
  EXPECT_EQ(run({in(Op::kSetLocal, kInt0, static_cast<uint32_t>(-12)), in(Op::kEmitValue, kInt0)}), "-12");
}

TEST_F(Interpreter, TextLocalsAppendPiecesAndTheAccumulator) {
  // The text local grows from "in" to "in42", then "in42B", then "in42B42". A kAppendAccumulator
  // extra appends the accumulator, while another number there names a piece. The integer local
  // ends as 0 because "in42B42" does not start with a digit.
  const std::vector<I> program = {
      in(Op::kSetLocal, kText0, kIn),
      in(Op::kLoadImmediate, code(KvTrVisScCategory::kInt), 42),
      in(Op::kAppendToTextLocal, kText0, kAppendAccumulator),
      in(Op::kAppendToTextLocal, kText0, kB),  // a piece, the accumulator stays 42
      in(Op::kAppendToTextLocal, kText0, kAppendAccumulator),
      in(Op::kEmitValue, kText0),
      // An integer local takes the number a text starts with.
      in(Op::kSetLocal, kText0 + 1, kA),
      in(Op::kLoadValue, kText0, code(KvTrVisScCategory::kText)),
      in(Op::kCompute, kInt0, 0),
      in(Op::kEmit, kBar),
      in(Op::kEmitValue, kInt0),
  };
  EXPECT_EQ(run(program), "in42B42|0");
}

TEST_F(Interpreter, OnlyExecutedInstructionsRecord) {
  KvTrVisScOptionBits texture;
  texture.set(shaderOptionIndex(KvTrVisScOption::kTexture));
  const uint32_t geometry = shaderOptionIndex(KvTrVisScOption::kGeometryShader);
  // A whole-stage guard: without its option nothing behind it runs or records.
  const std::vector<I> stage = {in(Op::kIfOption, geometry, 4), in(Op::kIfOption, 1, 1), in(Op::kEmit, kA),
                                in(Op::kDeclareUniform, 35), in(Op::kDeclareAttribute, 5)};
  EXPECT_EQ(run(stage, texture), "");
  // Testing an option records it even when it is off. Option 1 is on in the key but stays
  // unrecorded, because its test is behind the failed guard and was not reached.
  KvTrVisScUsageRecord onlyGuard;
  onlyGuard.options.set(geometry);
  EXPECT_EQ(usage.options, onlyGuard.options);
  EXPECT_FALSE(usage.uniforms.any());
  EXPECT_FALSE(usage.attributes.any());

  texture.set(geometry);
  EXPECT_EQ(run(stage, texture), "A");
  EXPECT_TRUE(usage.options.test(1));
  EXPECT_TRUE(usage.uniforms.test(35));
  EXPECT_TRUE(usage.attributes.test(5));
  // A text reference to a variable names it without recording it.
  EXPECT_EQ(run({in(Op::kSetLocal, kText0, static_cast<uint32_t>(KvTrVisScTextReference::variableText(kNumLights))),
                 in(Op::kEmitValue, kText0)}),
            "");
  EXPECT_FALSE(usage.variables.any());
}

TEST_F(Interpreter, AnErrorEmptiesTheTextButKeepsTheUsageRecord) {
  // Option 2 guards the error: without it the error is skipped and the text is "A". With it, the
  // "A" emitted before the error is thrown away too.
  const std::vector<I> program = {in(Op::kEmit, kA), in(Op::kDeclareUniform, 3), in(Op::kIfOption, 2, 1),
                                  in(Op::kError, kMessage, 7)};
  EXPECT_EQ(run(program), "A");
  KvTrVisScOptionBits lighting;
  lighting.set(2);
  EXPECT_EQ(run(program, lighting), "");
  EXPECT_THAT(handler.errors, testing::ElementsAre("Unknown selection level."));
  // The handler receives the code from the instruction's extra operand, and the message is the
  // piece named by its operand.
  EXPECT_THAT(handler.codes, testing::ElementsAre(7));
  // The uniform was declared before the error, so it is still on record although its text is gone.
  EXPECT_TRUE(usage.uniforms.test(3));
  EXPECT_TRUE(usage.options.test(2));

  // A warning that the handler lets pass leaves the text.
  EXPECT_EQ(run({in(Op::kWarning, kMessage), in(Op::kEmit, kB)}), "B");
  EXPECT_THAT(handler.warnings, testing::ElementsAre("Unknown selection level."));
}

TEST_F(Interpreter, MalformedProgramsFailTheRun) {
  // The first three programs emit a letter before the fault, which shows that text already
  // produced is dropped. The last arithmetic case is 2 to the power -1, which integers cannot
  // hold.
  const std::vector<std::vector<I>> programs = {
      {in(Op::kEmit, kA), in(Op::kEmitLoopCounter, 0)},  // a counter without its loop
      {in(Op::kEmit, kA), in(Op::kLoadLoopCounter, 1)},
      {in(Op::kEmit, kA), in(Op::kLoopStep, 0, back(-1))},                                      // a step outside a loop
      {in(Op::kSetLocal, kInt0, 1), in(Op::kLoadImmediate, 0, 0), in(Op::kCompute, kInt0, 9)},  // 1 / 0
      {in(Op::kSetLocal, kInt0, 1), in(Op::kLoadImmediate, 0, 0), in(Op::kCompute, kInt0, 10)},  // 1 % 0
      {in(Op::kSetLocal, kInt0, 2), in(Op::kLoadImmediate, 0, back(-1)), in(Op::kCompute, kInt0, 11)},
      {in(Op::kIfOption, 5, 40)},  // a skip past the end
  };
  for (const auto& program : programs) {
    // The handler outlives each run, so its codes are emptied first. The check then demands
    // exactly one report per program.
    handler.codes.clear();
    EXPECT_EQ(run(program), "");
    EXPECT_THAT(handler.codes, testing::ElementsAre(kMalformedTemplate));
  }
  // Unknown opcodes are passed over.
  EXPECT_EQ(run({in(static_cast<Op>(40)), in(Op::kEmit, kA)}), "A");
}

TEST_F(Interpreter, LocalTestsReadTheLocalAsAnInteger) {
  // 0.5 truncates to 0: the test skips.
  EXPECT_EQ(run({in(Op::kSetLocal, kFloat0, bitsOf(0.5f)), in(Op::kIfLocal, kFloat0, 1), in(Op::kEmit, kA),
                 in(Op::kIfNotLocal, kFloat0, 1), in(Op::kEmit, kB)}),
            "B");
  // A float count of 2.75 loops twice.
  EXPECT_EQ(run({in(Op::kSetLocal, kFloat0, bitsOf(2.75f)), in(Op::kLoopUpLocal, kFloat0, 1),
                 in(Op::kEmitLoopCounter, 0), in(Op::kLoopStep, 0, back(-1))}),
            "01");
}

TEST_F(Interpreter, LocalsThatWereNeverWrittenReadAsZero) {
  // The unwritten integer prints 0, the float 0.00000000 and the text nothing. Local 250 also
  // reads as zero, so A is skipped; adding 1 makes it nonzero, and B is emitted.
  EXPECT_EQ(run({in(Op::kEmitValue, kInt1), in(Op::kEmitValue, kFloat0), in(Op::kEmitValue, kText0 + 9),
                 in(Op::kIfLocal, 250, 1), in(Op::kEmit, kA), in(Op::kAddToLocal, 250, 1), in(Op::kIfLocal, 250, 1),
                 in(Op::kEmit, kB)}),
            "00.00000000B");
}

}  // namespace
