// The interpreter's run: one pass over the executed instructions, writing into one growing output text.
//
// Sections: values and locals; conversions; the accumulator's arithmetic and comparisons; the execution loop.

#include "renderer/gl/shaders/KvTrVisScOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <string>

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvNumberText.h"

namespace {

using Op = KvTrVisScOpcode;
namespace Local = KvTrVisScLocal;

// A value as the instructions see it: an integer, a float or a text reference.
struct Value {
  // The category alone tells how raw is to be read; the same 32 bits can be an integer, the
  // pattern of a float or a signed text reference. A default value is the integer 0.
  KvTrVisScCategory category = KvTrVisScCategory::kInt;
  uint32_t raw = 0;

  int32_t asInt() const { return static_cast<int32_t>(raw); }
  float asFloat() const {
    float f;
    // Copies the bit pattern, since reading the integer through a float pointer would break the
    // aliasing rules. No numeric conversion happens: asFloat() on an integer's bits does not give
    // that integer as a float.
    std::memcpy(&f, &raw, sizeof f);
    return f;
  }
  static Value ofInt(int32_t v) { return {KvTrVisScCategory::kInt, static_cast<uint32_t>(v)}; }
  static Value ofFloat(float v) {
    Value value{KvTrVisScCategory::kFloat, 0};
    std::memcpy(&value.raw, &v, sizeof v);
    return value;
  }
  static Value ofText(int32_t reference) { return {KvTrVisScCategory::kText, static_cast<uint32_t>(reference)}; }
};

// Saturating, so that a float outside the integer range (or NaN) cannot make the conversion undefined.
int32_t truncateToInt(double value) {
  if (std::isnan(value))
    return 0;
  // Both limits are exactly representable as doubles, so whatever passes the two tests lies
  // strictly between them and the cast below is defined. A float of 3e9 ends as 2147483647, while
  // -2.9 passes and truncates to -2.
  if (value >= 2147483647.0)
    return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0)
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Decimal text to an integer: leading blanks and a sign, then digits up to the first other character; 0 for none.
int32_t textToInt(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
    ++at;
  bool negative = false;
  // Consumes one sign of either kind but notes only the minus. A second sign is no digit, so "+-5"
  // gives 0.
  if (at < text.size() && (text[at] == '+' || text[at] == '-'))
    negative = text[at++] == '-';
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // Capping at 2^31 in every round keeps the 64-bit value from overflowing however many digits
    // follow. The cap is one above the largest positive result on purpose: "99999999999" then
    // saturates to 2147483647, while the negative form gives exactly -2147483648. Plain input such
    // as " -42px" yields -42.
    if (value > (int64_t(1) << 31))
      value = int64_t(1) << 31;
  }
  return truncateToInt(static_cast<double>(negative ? -value : value));
}

// State of one running loop. Frames live on the C++ stack of loop() and are linked outward through
// enclosing, so a pointer to one is valid only while that loop runs. Depth counts from 0 at the
// outermost loop, which is how instructions name the loop whose counter they want.
struct Frame {
  int32_t counter;
  int32_t end;
  uint32_t depth;
  const Frame* enclosing;
};

// One run: the key and values it reads, its output, its locals and its accumulator.
class Run {
 public:
  // Keeps references and spans, not copies, so the program, the pieces, the key, the values and
  // the handler must outlive the object. A null usage pointer turns recording off.
  Run(std::span<const KvTrVisScInstruction> program, std::span<const KvTrVisScTextPiece> pieces,
      const KvTrVisScOptionBits& key, const KvTrVisScVariableValues& values, KvTrVisScErrorHandler& handler,
      KvTrVisScUsageRecord* usage)
      : m_program(program), m_pieces(pieces), m_key(key), m_values(values), m_handler(handler), m_usage(usage) {}

  bool execute() {
    // An empty program is a valid one with empty output. Without this exit block() would find the
    // cursor already at the end and report a jump past the program.
    if (m_program.empty())
      return true;
    size_t cursor = 0;
    return block(cursor, nullptr);
  }
  std::string& output() { return m_output; }

 private:
  // ---- values and locals ----

  bool option(uint32_t bit) {
    if (m_usage)
      m_usage->options.set(bit);
    return m_key.test(bit);
  }

  // A variable's value in its own type; ids outside the table read as integer 0 and record nothing.
  Value variable(uint32_t id, bool record) {
    if (id >= kShaderVariableCount)
      return Value::ofInt(0);
    if (record && m_usage)
      m_usage->variables.set(id);
    switch (kShaderVariables[id].type) {
      case KvTrVisScVariableType::kFloat:
        // Passes the stored bits on unchanged and labels them as a float; going through the
        // integer accessor would lose the value.
        return {KvTrVisScCategory::kFloat, m_values.slot(id).raw};
      case KvTrVisScVariableType::kText:
        return Value::ofText(KvTrVisScTextReference::variableText(id));
      case KvTrVisScVariableType::kInt:
        break;
    }
    return Value::ofInt(m_values.intValue(id));
  }

  bool boolLocal(uint32_t id) const {
    // Boolean locals have two stores: low ids use the array, and ids from kFirstPackedBool up are
    // bits of one 16-bit word. Reading and writing must split at the same id.
    if (id >= Local::kFirstPackedBool)
      return (m_packedBools >> (id - Local::kFirstPackedBool)) & 1;
    return m_bools[id];
  }
  void setBoolLocal(uint32_t id, bool on) {
    if (id >= Local::kFirstPackedBool) {
      uint16_t mask = static_cast<uint16_t>(1u << (id - Local::kFirstPackedBool));
      m_packedBools = on ? (m_packedBools | mask) : (m_packedBools & ~mask);
    } else {
      m_bools[id] = on;
    }
  }

  // A numeric local, read as its own kind: booleans and integers as integers, floats as floats.
  Value local(uint32_t id) const {
    if (id < Local::kFirstInt)
      return Value::ofInt(boolLocal(id) ? 1 : 0);
    if (id < Local::kFirstFloat)
      return Value::ofInt(m_ints[id - Local::kFirstInt]);
    if (id < Local::kFirstText)
      return Value::ofFloat(m_floats[id - Local::kFirstFloat]);
    return Value::ofText(KvTrVisScTextReference::textLocal(id - Local::kFirstText));
  }

  // A value operand: below 384 an integer or boolean local, 384-511 a float local, 512 and up the text reference
  // 510 - operand.
  Value valueOperand(uint32_t operand) const {
    if (operand < Local::kFirstText)
      return local(operand);
    // Widened to 64 bits so that the subtraction goes negative instead of wrapping. Operand 512
    // gives -2, the first text local; 640 gives -130, the text of variable 0.
    return Value::ofText(static_cast<int32_t>(510 - static_cast<int64_t>(operand)));
  }

  // Converts to the kind of the target, not of the value: 3.9 stored in an integer local becomes
  // 3, and 0.5 stored in a boolean becomes true, since it is compared with 0 before any
  // truncation. Ids of text locals are ignored.
  void storeNumber(uint32_t id, Value value) {
    if (id < Local::kFirstInt)
      setBoolLocal(id, number(value) != 0);
    else if (id < Local::kFirstFloat)
      m_ints[id - Local::kFirstInt] =
          value.category == KvTrVisScCategory::kFloat ? truncateToInt(value.asFloat()) : value.asInt();
    else if (id < Local::kFirstText)
      m_floats[id - Local::kFirstFloat] =
          value.category == KvTrVisScCategory::kFloat ? value.asFloat() : static_cast<float>(value.asInt());
  }

  // The text a reference names; unknown references name the empty text.
  std::string text(int32_t reference) const {
    if (reference >= 0) {
      if (static_cast<size_t>(reference) >= m_pieces.size() || !m_pieces[reference].text)
        return {};
      return std::string(m_pieces[reference].text, m_pieces[reference].length);
    }
    if (reference == KvTrVisScTextReference::kEmpty)
      return {};
    // References -2 down to -129 are the 128 text locals, so -5 is local 3. The lookup uses find()
    // because a local that was never set must read as empty without being inserted.
    if (reference >= -129) {
      auto found = m_texts.find(static_cast<uint32_t>(-2 - reference));
      return found == m_texts.end() ? std::string() : found->second;
    }
    // Variables continue at -130, so -143 is variable 13 and anything lower names nothing. The
    // 64-bit subtraction matters for references near the lowest integer, where 32 bits would
    // overflow.
    int64_t id = -130 - static_cast<int64_t>(reference);
    return id < kShaderVariableCount ? m_values.textValue(static_cast<uint32_t>(id)).str() : std::string();
  }

  // ---- conversions ----

  std::string toText(Value value) const {
    switch (value.category) {
      case KvTrVisScCategory::kFloat:
        return kvDToStr(value.asFloat(), 'f', 8).str();
      case KvTrVisScCategory::kText:
        return text(value.asInt());
      case KvTrVisScCategory::kInt:
        break;
    }
    return std::to_string(value.asInt());
  }

  // A number as a double, texts read as floats.
  double number(Value value) const {
    switch (value.category) {
      case KvTrVisScCategory::kFloat:
        return value.asFloat();
      case KvTrVisScCategory::kText:
        return kvStrToD(text(value.asInt()).c_str());
      case KvTrVisScCategory::kInt:
        break;
    }
    return value.asInt();
  }

  // A value read as an integer: floats truncated toward zero, texts as decimal text.
  int32_t integer(Value value) const {
    switch (value.category) {
      case KvTrVisScCategory::kFloat:
        return truncateToInt(value.asFloat());
      case KvTrVisScCategory::kText:
        return textToInt(text(value.asInt()));
      case KvTrVisScCategory::kInt:
        break;
    }
    return value.asInt();
  }

  // A text turned into the kind of the other side: an integer, or a float.
  Value textAs(Value value, KvTrVisScCategory kind) const {
    std::string t = text(value.asInt());
    if (kind == KvTrVisScCategory::kFloat)
      return Value::ofFloat(static_cast<float>(kvStrToD(t.c_str())));
    return Value::ofInt(textToInt(t));
  }

  // ---- the accumulator's arithmetic and comparisons ----

  static KvTrVisScCategory categoryOf(uint32_t code) {
    // An accumulator code packs two things, category * 6 + comparison: code 8 is category 1 with
    // comparison 2. Codes of 18 and above have no category of their own and count as integers.
    uint32_t category = code / 6;
    return category <= 2 ? static_cast<KvTrVisScCategory>(category) : KvTrVisScCategory::kInt;
  }

  // local := local (operator) accumulator. Answers false for the faults that fail the run.
  bool compute(uint32_t id, uint32_t op) {
    // Text locals take no arithmetic; the instruction is passed over and the run goes on. This
    // also means that a below is numeric, which the conversion of b relies on.
    if (id >= Local::kFirstText)
      return true;
    Value a = local(id);
    Value b = m_accumulator;
    // Works on a copy, so the accumulator keeps its text for later instructions. The text takes
    // the local's kind: "2.5" counts as 2 against an integer local and as 2.5 against a float one.
    if (b.category == KvTrVisScCategory::kText)
      b = textAs(b, a.category);
    using K = KvTrVisScOperator;
    // Floats are truncated first and the result is an integer whatever came in: 6.7 and 3 under
    // kAnd give 6 & 3 = 2. The operation runs on unsigned values, and storeNumber() converts back
    // if the local is a float.
    auto bitwise = [&](auto f) {
      int32_t x = a.category == KvTrVisScCategory::kFloat ? truncateToInt(a.asFloat()) : a.asInt();
      int32_t y = b.category == KvTrVisScCategory::kFloat ? truncateToInt(b.asFloat()) : b.asInt();
      return Value::ofInt(static_cast<int32_t>(f(static_cast<uint32_t>(x), static_cast<uint32_t>(y))));
    };
    Value result;
    // Depends on the bitwise operators being neighbours in KvTrVisScOperator, from kAnd to
    // kXorNot. Another operator placed between them would land in this switch and be run as
    // kXorNot by its default case.
    if (op >= static_cast<uint32_t>(K::kAnd) && op <= static_cast<uint32_t>(K::kXorNot)) {
      switch (static_cast<K>(op)) {
        case K::kAnd:
          result = bitwise([](uint32_t x, uint32_t y) { return x & y; });
          break;
        case K::kOr:
          result = bitwise([](uint32_t x, uint32_t y) { return x | y; });
          break;
        case K::kXor:
          result = bitwise([](uint32_t x, uint32_t y) { return x ^ y; });
          break;
        case K::kAndNot:
          result = bitwise([](uint32_t x, uint32_t y) { return x & ~y; });
          break;
        case K::kOrNot:
          result = bitwise([](uint32_t x, uint32_t y) { return x | ~y; });
          break;
        default:
          result = bitwise([](uint32_t x, uint32_t y) { return x ^ ~y; });
          break;
      }
    } else if (a.category == KvTrVisScCategory::kFloat || b.category == KvTrVisScCategory::kFloat) {
      // One float side is enough to make the whole operation float. An integer local 7 multiplied
      // by an accumulator of 0.5 gives 3.5, and only the store truncates it to 3.
      float x = static_cast<float>(number(a));
      float y = static_cast<float>(number(b));
      float r = 0;
      switch (static_cast<K>(op)) {
        case K::kAssign:
          r = y;
          break;
        // The same operator differs by kind: here it is the reciprocal, so 4.0 gives 0.25, while
        // on integers it is the bitwise complement, so 5 gives -6.
        case K::kInvert:
          r = 1.0f / y;
          break;
        case K::kMin:
        case K::kMinToo:
          // When just one side is NaN, fmin and fmax return the other side, which a plain
          // comparison would not guarantee.
          r = std::fmin(x, y);
          break;
        case K::kMax:
        case K::kMaxToo:
          r = std::fmax(x, y);
          break;
        case K::kAdd:
          r = x + y;
          break;
        case K::kSubtract:
          r = x - y;
          break;
        case K::kMultiply:
          r = x * y;
          break;
        case K::kDivide:
          r = x / y;
          break;
        case K::kRemainder:
          r = std::fmod(x, y);
          break;
        case K::kPower:
          r = std::pow(x, y);
          break;
        case K::kSquareRoot:
          // Like assign, invert and exponential, this uses the accumulator alone; the old value of
          // the local plays no part.
          r = std::sqrt(y);
          break;
        case K::kExponential:
          r = std::exp(y);
          break;
        default:
          r = 0;
          break;
      }
      result = Value::ofFloat(r);
    } else {
      int32_t x = a.asInt();
      int32_t y = b.asInt();
      int64_t r = 0;
      switch (static_cast<K>(op)) {
        case K::kAssign:
          r = y;
          break;
        case K::kInvert:
          r = ~y;
          break;
        case K::kMin:
        case K::kMinToo:
          r = std::min(x, y);
          break;
        case K::kMax:
        case K::kMaxToo:
          r = std::max(x, y);
          break;
        case K::kAdd:
          // Sums, differences and products are formed in 64 bits, where two 32-bit operands cannot
          // overflow, and are cut to the low 32 bits afterwards. Signed overflow would be
          // undefined if this were done in int32_t.
          r = int64_t(x) + y;
          break;
        case K::kSubtract:
          r = int64_t(x) - y;
          break;
        case K::kMultiply:
          r = int64_t(x) * y;
          break;
        case K::kDivide:
          // Integer division by zero is undefined in C++, so it ends the run with a report before
          // the division happens.
          if (y == 0)
            return malformed("integer division by 0");
          // The 64-bit operand also covers -2147483648 / -1: the quotient 2147483648 fits here and
          // wraps to -2147483648 when stored.
          r = int64_t(x) / y;
          break;
        case K::kRemainder:
          if (y == 0)
            return malformed("integer remainder of a division by 0");
          r = int64_t(x) % y;
          break;
        case K::kPower:
          if (y < 0)
            return malformed("integer power with a negative exponent");
          r = power(x, static_cast<uint32_t>(y));
          break;
        case K::kSquareRoot:
          // A negative operand makes sqrt return NaN, which truncateToInt() turns into 0. The
          // exponential saturates instead of wrapping: exp(21) still fits, exp(22) becomes
          // 2147483647.
          r = truncateToInt(std::sqrt(static_cast<double>(y)));
          break;
        case K::kExponential:
          r = truncateToInt(std::exp(static_cast<double>(y)));
          break;
        default:
          r = 0;
          break;
      }
      // Signed 32-bit arithmetic wraps.
      result = Value::ofInt(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r))));
    }
    storeNumber(id, result);
    return true;
  }

  // Squares the base once per exponent bit and multiplies in the squares whose bit is set. For 3
  // to the 5th, binary 101, that is 3 * 81 = 243. Unsigned arithmetic makes overflow wrap, and an
  // exponent of 0 gives 1 for any base.
  static int32_t power(int32_t base, uint32_t exponent) {
    uint32_t result = 1;
    uint32_t square = static_cast<uint32_t>(base);
    while (exponent) {
      if (exponent & 1)
        result *= square;
      square *= square;
      exponent >>= 1;
    }
    return static_cast<int32_t>(result);
  }

  // a compared with the accumulator by the accumulator's comparison.
  bool compares(Value a) const {
    Value b = m_accumulator;
    auto cmp = static_cast<KvTrVisScComparison>((m_accumulatorCode % 6));
    int order;  // -1 less, 0 equal, 1 greater
    if (a.category == KvTrVisScCategory::kText && b.category == KvTrVisScCategory::kText) {
      std::string x = text(a.asInt());
      std::string y = text(b.asInt());
      int c = std::strcmp(x.c_str(), y.c_str());
      order = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
      // At most one of these two conversions applies, as two texts were handled above. The text
      // takes the kind of the numeric side, so "12" equals the integer 12.
      if (a.category == KvTrVisScCategory::kText)
        a = textAs(a, b.category);
      if (b.category == KvTrVisScCategory::kText)
        b = textAs(b, a.category);
      if (a.category == KvTrVisScCategory::kInt && b.category == KvTrVisScCategory::kInt) {
        order = a.asInt() < b.asInt() ? -1 : a.asInt() > b.asInt() ? 1 : 0;
      } else {
        // Floats are equal within 1e-8.
        float d = static_cast<float>(number(a)) - static_cast<float>(number(b));
        order = d < -1e-8 ? -1 : d > 1e-8 ? 1 : 0;
      }
    }
    switch (cmp) {
      case KvTrVisScComparison::kEqual:
        return order == 0;
      case KvTrVisScComparison::kNotEqual:
        return order != 0;
      case KvTrVisScComparison::kLess:
        return order < 0;
      case KvTrVisScComparison::kLessOrEqual:
        return order <= 0;
      case KvTrVisScComparison::kGreater:
        return order > 0;
      case KvTrVisScComparison::kGreaterOrEqual:
        return order >= 0;
    }
    return false;
  }

  // The category in the code replaces the one the value came with, and the bits are left alone:
  // this relabels, it does not convert. The instruction's code therefore has to match the kind of
  // what it loads.
  void load(uint32_t code, Value value) {
    m_accumulatorCode = static_cast<uint16_t>(code);
    value.category = categoryOf(m_accumulatorCode);
    m_accumulator = value;
  }

  // ---- the execution loop ----

  void emit(const std::string& piece) {
    if (piece.empty())
      return;
    // The buffer grows in whole 256-byte steps.
    size_t needed = m_output.size() + 1 + piece.size();
    // With 200 characters held and 99 to add, needed is 300 and the request is (300 + 255) / 256 *
    // 256 = 512.
    if (needed > m_output.capacity())
      m_output.reserve((needed + 255) / 256 * 256);
    m_output += piece;
  }

  // Answers false whatever the handler returns, so callers can return its result directly and a
  // broken program cannot be continued.
  bool malformed(const char* what) {
    m_handler.onError(kMalformedTemplate, KvAnsiString(std::string("Malformed shader template: ") + what + "."));
    return false;
  }

  // Walks from the innermost loop outward and gives null if no running loop has that depth, which
  // the callers report as malformed.
  static const Frame* frameAt(const Frame* frame, uint32_t depth) {
    for (; frame; frame = frame->enclosing) {
      if (frame->depth == depth)
        return frame;
    }
    return nullptr;
  }

  // Runs a loop whose body is the `extra` instructions after the cursor; the cursor ends on the loop step.
  bool loop(size_t& cursor, const Frame* enclosing, int32_t count, bool up, uint32_t bodyLength) {
    // The body sits between the loop instruction and its step: with the cursor at 10 and a body of
    // 4, the body is 11 to 14 and the step is 15. The test below makes sure of that before
    // anything jumps.
    size_t step = cursor + bodyLength + 1;
    if (step >= m_program.size() || m_program[step].op != static_cast<uint32_t>(Op::kLoopStep))
      return malformed("a loop without its step");
    // Leaves the cursor on the step without running it, so the caller's increment moves past the
    // loop and the body never executes.
    if (count <= 0) {
      cursor = step;
      return true;
    }
    // The counter starts one place before its first value because the run begins at the step,
    // which advances it. For a count of 3, counting up goes from -1 through 0, 1, 2 and stops at
    // 3; counting down goes from 3 through 2, 1, 0 and stops at -1.
    Frame frame{up ? -1 : count, up ? count : -1, enclosing ? enclosing->depth + 1 : 0, enclosing};
    cursor = step;
    return block(cursor, &frame);
  }

  // Skips `extra` instructions when the test fails.
  void skipUnless(size_t& cursor, bool pass, uint32_t extra) {
    if (!pass)
      cursor += extra;
  }

  bool block(size_t& cursor, Frame* frame) {
    while (true) {
      // Checked before every fetch, which catches skips and jumps that leave the program in either
      // direction, since a negative position wraps to a huge unsigned one.
      if (cursor >= m_program.size())
        return malformed("a jump past the end of the program");
      const KvTrVisScInstruction& in = m_program[cursor];
      switch (static_cast<Op>(in.op)) {
        case Op::kEmit:
          emit(text(static_cast<int32_t>(in.operand)));
          break;
        case Op::kIfOption:
          skipUnless(cursor, option(in.operand), in.extra);
          break;
        case Op::kIfNotOption:
          skipUnless(cursor, !option(in.operand), in.extra);
          break;
        case Op::kLoopUpVariable:
        case Op::kLoopDownVariable: {
          int32_t n = integer(variable(in.operand, true));
          if (!loop(cursor, frame, n, in.op == static_cast<uint32_t>(Op::kLoopUpVariable), in.extra))
            return false;
          break;
        }
        case Op::kLoopUpLocal:
        case Op::kLoopDownLocal: {
          // A text local counts no time.
          int32_t n = in.operand >= Local::kFirstText ? 0 : integer(local(in.operand));
          if (!loop(cursor, frame, n, in.op == static_cast<uint32_t>(Op::kLoopUpLocal), in.extra))
            return false;
          break;
        }
        case Op::kLoopStep:
          if (!frame)
            return malformed("a loop step outside a loop");
          // The direction comes from the step's own operand, not from the loop opcode, so the two
          // must agree or the counter moves away from its end value.
          frame->counter += in.operand == 0 ? 1 : -1;
          if (frame->counter == frame->end)
            return true;
          // The distance is signed and counts from the step itself; the continue avoids the
          // increment below, which would miss the first instruction of the body.
          cursor += static_cast<int32_t>(in.extra);
          continue;
        case Op::kSetLocal:
          setLocal(in.operand, in.extra);
          break;
        case Op::kAddToLocal:
          addToLocal(in.operand, in.extra);
          break;
        case Op::kCompute:
          if (!compute(in.operand, in.extra))
            return false;
          break;
        case Op::kIfLocal:
          // Tests the value truncated to an integer, so a float local of 0.5 counts as zero here,
          // and a text local counts by the number it spells.
          skipUnless(cursor, integer(local(in.operand)) != 0, in.extra);
          break;
        case Op::kIfNotLocal:
          skipUnless(cursor, integer(local(in.operand)) == 0, in.extra);
          break;
        case Op::kLoadImmediate:
          // The fields swap roles compared with the other loads: the code is in operand and the
          // 32-bit value in extra, as the value needs the full width.
          load(in.operand & 0xFFFF, Value{KvTrVisScCategory::kInt, in.extra});
          break;
        case Op::kLoadOption:
          load(in.extra & 0xFFFF, Value::ofInt(option(in.operand) ? 1 : 0));
          break;
        case Op::kLoadVariable:
          load(in.extra & 0xFFFF, variable(in.operand, true));
          break;
        case Op::kLoadValue:
          load(in.extra & 0xFFFF, valueOperand(in.operand));
          break;
        case Op::kLoadLoopCounter: {
          const Frame* at = frameAt(frame, in.operand);
          if (!at)
            return malformed("a loop counter without its loop");
          load(in.extra & 0xFFFF, Value::ofInt(at->counter));
          break;
        }
        case Op::kIfOptionCompares:
        case Op::kIfNotOptionCompares: {
          bool result = compares(Value::ofInt(option(in.operand) ? 1 : 0));
          skipUnless(cursor, in.op == static_cast<uint32_t>(Op::kIfOptionCompares) ? result : !result, in.extra);
          break;
        }
        case Op::kIfVariableCompares:
        case Op::kIfNotVariableCompares: {
          bool result = compares(variable(in.operand, true));
          skipUnless(cursor, in.op == static_cast<uint32_t>(Op::kIfVariableCompares) ? result : !result, in.extra);
          break;
        }
        case Op::kIfValueCompares:
        case Op::kIfNotValueCompares: {
          bool result = compares(valueOperand(in.operand));
          skipUnless(cursor, in.op == static_cast<uint32_t>(Op::kIfValueCompares) ? result : !result, in.extra);
          break;
        }
        case Op::kAppendToTextLocal:
          appendToTextLocal(in.operand, in.extra);
          break;
        case Op::kDeclareAttribute:
          if (m_usage && in.operand < kShaderAttributeCount)
            m_usage->attributes.set(in.operand);
          break;
        case Op::kDeclareUniform:
          if (m_usage && in.operand < kShaderUniformCount)
            m_usage->uniforms.set(in.operand);
          break;
        case Op::kEmitVariable:
          emit(toText(variable(in.operand, true)));
          break;
        case Op::kEmitValue:
          emit(toText(valueOperand(in.operand)));
          break;
        case Op::kEmitLoopCounter: {
          const Frame* at = frameAt(frame, in.operand);
          if (!at)
            return malformed("a loop counter without its loop");
          emit(std::to_string(at->counter));
          break;
        }
        case Op::kWarning:
          // The handler decides whether the run goes on; a false answer unwinds through all
          // enclosing loops and fails the whole run.
          if (!m_handler.onWarning(in.extra, KvAnsiString(text(static_cast<int32_t>(in.operand)))))
            return false;
          break;
        case Op::kError:
          if (!m_handler.onError(in.extra, KvAnsiString(text(static_cast<int32_t>(in.operand)))))
            return false;
          break;
        case Op::kEnd:
          return true;
        default:
          break;  // unknown opcodes are passed over
      }
      ++cursor;
    }
  }

  // The meaning of extra depends on the local: a truth value, an integer, the bit pattern of a
  // float or a text reference. A text is resolved and copied now, so a later change to its source
  // does not reach this local.
  void setLocal(uint32_t id, uint32_t extra) {
    if (id < Local::kFirstInt)
      setBoolLocal(id, extra != 0);
    else if (id < Local::kFirstFloat)
      m_ints[id - Local::kFirstInt] = static_cast<int32_t>(extra);
    else if (id < Local::kFirstText)
      m_floats[id - Local::kFirstFloat] = Value{KvTrVisScCategory::kFloat, extra}.asFloat();
    else
      m_texts[id - Local::kFirstText] = text(static_cast<int32_t>(extra));
  }

  void addToLocal(uint32_t id, uint32_t extra) {
    if (id < Local::kFirstInt) {
      // Adds as a number and keeps whether the sum is nonzero: true plus -1 becomes false, false
      // plus -1 becomes true.
      setBoolLocal(id, (boolLocal(id) ? 1 : 0) + int64_t(static_cast<int32_t>(extra)) != 0);
    } else if (id < Local::kFirstFloat) {
      int32_t& value = m_ints[id - Local::kFirstInt];
      // Unsigned addition wraps instead of overflowing, and a negative step works through its
      // two's complement pattern.
      value = static_cast<int32_t>(static_cast<uint32_t>(value) + extra);
    } else if (id < Local::kFirstText) {
      m_floats[id - Local::kFirstFloat] += Value{KvTrVisScCategory::kFloat, extra}.asFloat();
    }
  }

  void appendToTextLocal(uint32_t id, uint32_t extra) {
    if (id < Local::kFirstText)
      return;
    // Appending borrows the accumulator to convert its operand, so value and code are both put
    // back afterwards; a comparison that follows still sees what was loaded before.
    Value saved = m_accumulator;
    uint16_t savedCode = m_accumulatorCode;
    if (extra != kAppendAccumulator)
      load(accumulatorCode(KvTrVisScCategory::kText, KvTrVisScComparison::kEqual),
           Value::ofText(static_cast<int32_t>(extra)));
    // The text is complete before the target is touched, so a local can be appended to itself.
    std::string appended = toText(m_accumulator);
    m_texts[id - Local::kFirstText] += appended;
    m_accumulator = saved;
    m_accumulatorCode = savedCode;
  }

  std::span<const KvTrVisScInstruction> m_program;
  std::span<const KvTrVisScTextPiece> m_pieces;
  const KvTrVisScOptionBits& m_key;
  const KvTrVisScVariableValues& m_values;
  KvTrVisScErrorHandler& m_handler;
  KvTrVisScUsageRecord* m_usage;
  std::string m_output;
  bool m_bools[Local::kFirstPackedBool] = {};
  uint16_t m_packedBools = 0;
  int32_t m_ints[Local::kFirstFloat - Local::kFirstInt] = {};
  float m_floats[Local::kFirstText - Local::kFirstFloat] = {};
  // Holds just the text locals that have been written, keyed from 0; the numeric locals have fixed
  // arrays that start at zero.
  std::map<uint32_t, std::string> m_texts;
  Value m_accumulator;
  uint16_t m_accumulatorCode = 0;
};

}  // namespace

// An empty result can mean a failed run or a program that emitted nothing. Each failing path has
// called the handler first, so the handler is where to tell them apart. After a failure the usage
// record keeps what was noted up to that point.
KvAnsiString runShaderProgram(std::span<const KvTrVisScInstruction> program, std::span<const KvTrVisScTextPiece> pieces,
                              const KvTrVisScOptionBits& key, const KvTrVisScVariableValues& values,
                              KvTrVisScErrorHandler& handler, KvTrVisScUsageRecord* usage) {
  Run run(program, pieces, key, values, handler, usage);
  try {
    if (!run.execute())
      return {};
  } catch (const std::bad_alloc&) {
    // Memory failure leaves as the renderer's own error type, so callers need not catch standard
    // exceptions for it.
    throw KvError(Kvix::eOutOfMemory);
  }
  return KvAnsiString(std::move(run.output()));
}

KvAnsiString runShaderTemplate(const KvTrVisScTemplateSet& templates, KvTrVisScStage stage,
                               const KvTrVisScOptionBits& key, const KvTrVisScVariableValues& values,
                               KvTrVisScErrorHandler& handler, KvTrVisScUsageRecord* usage) {
  auto index = static_cast<uint32_t>(stage);
  // A stage outside the table gives an empty text without calling the handler.
  if (index >= kShaderStageCount)
    return {};
  // Each stage has its own program, but the text pieces are one table shared by them, so piece
  // references are numbered across the whole template set.
  return runShaderProgram(templates.programs[index], templates.pieces, key, values, handler, usage);
}
