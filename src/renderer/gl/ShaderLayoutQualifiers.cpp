/*
 * Splits GLSL text into tokens, finds the layout lists, wraps them in block comments and keeps
 * their contents as entries that can later be sent as geometry program parameters.
 * parseShaderLayout walks the text with nextSignificant, hands each "layout" token to
 * commentOutList and goes on from the position it answers. Tokens are offsets into the text, so an
 * insertion ahead of a token makes that token stale. Entries point into the static qualifier
 * table, and applyLayoutEntry picks the GL call from the row's apply field.
 */
#include "renderer/gl/ShaderLayoutQualifiers.h"

#include <cstdlib>
#include <cstring>

#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"

namespace {

// Program parameters of the geometry stage.
constexpr GLenum kGeometryVerticesOut = 0x8DDA;
constexpr GLenum kGeometryInputType = 0x8DDB;
constexpr GLenum kGeometryOutputType = 0x8DDC;
// The first version whose GLSL knows layout qualifiers.
constexpr int kLayoutVersion = 140;

enum class TokenKind { kEnd, kNewlines, kBlanks, kOther, kNumber, kName, kPunctuation };

enum class CharClass { kEnd, kNewline, kBlank, kOther, kDigit, kNameChar, kPunctuation };

// A NUL counts as the end even when the string goes on behind it. The line-break and tab tests
// must stay ahead of the test for control characters, which would otherwise claim them.
CharClass classOf(const std::string& text, size_t pos) {
  if (pos >= text.size() || text[pos] == 0)
    return CharClass::kEnd;
  const auto c = static_cast<unsigned char>(text[pos]);
  if (c == '\n' || c == '\r')
    return CharClass::kNewline;
  if (c == '\t' || c == ' ')
    return CharClass::kBlank;
  if (c < 0x20 || c >= 0x7F)
    return CharClass::kOther;
  if (c >= '0' && c <= '9')
    return CharClass::kDigit;
  // '#' and '.' belong to names, so "#version" is one token and so is "gl_Position.x".
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#' || c == '.')
    return CharClass::kNameChar;
  return CharClass::kPunctuation;
}

// A half-open range [begin, end) of the text. Being offsets, it survives a reallocation of the
// string, but it is valid only while nothing before its end changes.
struct Token {
  TokenKind kind = TokenKind::kEnd;
  size_t begin = 0;
  size_t end = 0;

  bool significant() const {
    return kind == TokenKind::kNumber || kind == TokenKind::kName || kind == TokenKind::kPunctuation;
  }
  std::string_view view(const std::string& text) const { return std::string_view(text).substr(begin, end - begin); }
  bool is(const std::string& text, TokenKind k, const char* word) const { return kind == k && view(text) == word; }
};

// Stops at the end of the text because none of the predicates passed in accepts kEnd; a new one
// must not accept it either.
size_t runOf(const std::string& text, size_t pos, bool (*accepts)(CharClass)) {
  while (accepts(classOf(text, pos)))
    ++pos;
  return pos;
}

// Takes the longest run of a class, but punctuation one character at a time, so "))" gives two
// tokens. A digit continues a name and cannot start one: "vec4" is one name, "4x" a number and
// then a name.
Token tokenAt(const std::string& text, size_t pos) {
  switch (classOf(text, pos)) {
    case CharClass::kEnd:
      return {TokenKind::kEnd, pos, pos};
    case CharClass::kNewline:
      return {TokenKind::kNewlines, pos, runOf(text, pos, [](CharClass c) { return c == CharClass::kNewline; })};
    case CharClass::kBlank:
      return {TokenKind::kBlanks, pos, runOf(text, pos, [](CharClass c) { return c == CharClass::kBlank; })};
    case CharClass::kOther:
      return {TokenKind::kOther, pos, runOf(text, pos, [](CharClass c) { return c == CharClass::kOther; })};
    case CharClass::kDigit:
      return {TokenKind::kNumber, pos, runOf(text, pos + 1, [](CharClass c) { return c == CharClass::kDigit; })};
    case CharClass::kNameChar:
      return {TokenKind::kName, pos,
              runOf(text, pos + 1, [](CharClass c) { return c == CharClass::kNameChar || c == CharClass::kDigit; })};
    case CharClass::kPunctuation:
      return {TokenKind::kPunctuation, pos, pos + 1};
  }
  return {};
}

// A number is a digit followed by digits and dots; the tokenizer above stops at a dot, so extend it here.
Token numberAt(const std::string& text, Token token) {
  while (token.end < text.size() && (classOf(text, token.end) == CharClass::kDigit || text[token.end] == '.'))
    ++token.end;
  return token;
}

// Answers a token that carries syntax, or the end token with its empty range. Blanks, line breaks
// and other bytes are passed over, so a list may spread over several lines.
Token nextSignificant(const std::string& text, size_t pos) {
  for (;;) {
    Token token = tokenAt(text, pos);
    if (token.kind == TokenKind::kNumber)
      return numberAt(text, token);
    if (token.kind == TokenKind::kEnd || token.significant())
      return token;
    pos = token.end;
  }
}

// The match is exact and case-sensitive. The pointer goes into a static table, so an entry can
// keep it.
const LayoutQualifier* findQualifier(std::string_view name) {
  for (const LayoutQualifier& qualifier : kLayoutQualifiers) {
    if (name == qualifier.name)
      return &qualifier;
  }
  return nullptr;
}

// The view is copied because strtol needs a terminated string. Reading stops at a dot, so "3.7"
// gives 3.
int32_t numberValue(const std::string& text, const Token& token) {
  return int32_t(std::strtol(std::string(token.view(text)).c_str(), nullptr, 10));
}

// Left to right, no precedence, in wrapping signed 32-bit arithmetic. False on a division by zero.
bool combine(int32_t& value, char op, int32_t operand) {
  // Unsigned operands make an overflow wrap where signed arithmetic would be undefined: 2147483647
  // + 1 becomes -2147483648.
  const auto a = uint32_t(value);
  const auto b = uint32_t(operand);
  switch (op) {
    case '+':
      value = int32_t(a + b);
      return true;
    case '-':
      value = int32_t(a - b);
      return true;
    case '*':
      value = int32_t(a * b);
      return true;
    // Stands for '/', since readValue lets through no operator but these four.
    default:
      if (operand == 0)
        return false;
      // INT32_MIN / -1 does not fit; it wraps to itself.
      value = operand == -1 ? int32_t(0u - a) : value / operand;
      return true;
  }
}

// Reads "= NUMBER (OP NUMBER)*" at pos; the value as decimal text.
bool readValue(const std::string& text, size_t& pos, std::string& valueText) {
  Token token = nextSignificant(text, pos);
  if (!token.is(text, TokenKind::kPunctuation, "="))
    return false;
  token = nextSignificant(text, token.end);
  if (token.kind != TokenKind::kNumber)
    return false;
  int32_t value = numberValue(text, token);
  pos = token.end;
  // pos moves only past tokens that belong to the value, so the "," or ")" that ends the loop is
  // still there for the caller. "= 2 + 3 * 4" gives (2 + 3) * 4 = 20.
  for (;;) {
    const Token op = nextSignificant(text, pos);
    if (op.kind != TokenKind::kPunctuation || std::strchr("+-*/", text[op.begin]) == nullptr)
      break;
    const Token operand = nextSignificant(text, op.end);
    if (operand.kind != TokenKind::kNumber || !combine(value, text[op.begin], numberValue(text, operand)))
      return false;
    pos = operand.end;
  }
  valueText = std::to_string(value);
  return true;
}

// Parses one "layout(...) [in|out] declaration;" whose "layout" token is given, comments it out and appends its
// entries. Answers the position after the changed text, or npos on a syntax error.
size_t commentOutList(std::string& text, const Token& layout, std::vector<LayoutEntry>& entries) {
  Token token = nextSignificant(text, layout.end);
  if (!token.is(text, TokenKind::kPunctuation, "("))
    return std::string::npos;
  // Entries collect here and move to the caller's vector once the whole statement has parsed,
  // which keeps a list in error out of it.
  std::vector<LayoutEntry> list;
  size_t pos = token.end;
  for (;;) {
    token = nextSignificant(text, pos);
    const LayoutQualifier* qualifier = token.kind == TokenKind::kName ? findQualifier(token.view(text)) : nullptr;
    // An empty list, "layout()", fails here too, as ")" is not a name.
    if (!qualifier)
      return std::string::npos;
    LayoutEntry entry;
    entry.qualifier = qualifier;
    pos = token.end;
    if (qualifier->takesValue && !readValue(text, pos, entry.value))
      return std::string::npos;
    list.push_back(std::move(entry));
    token = nextSignificant(text, pos);
    pos = token.end;
    if (token.is(text, TokenKind::kPunctuation, ")"))
      break;
    if (!token.is(text, TokenKind::kPunctuation, ","))
      return std::string::npos;
  }
  token = nextSignificant(text, pos);
  if (token.kind != TokenKind::kName)
    return std::string::npos;
  LayoutStorage storage = LayoutStorage::kNone;
  size_t declarationBegin = token.begin;
  if (token.view(text) == "in" || token.view(text) == "out") {
    storage = token.view(text) == "in" ? LayoutStorage::kIn : LayoutStorage::kOut;
    declarationBegin = nextSignificant(text, token.end).begin;
  }
  const size_t semicolon = text.find(';', declarationBegin);
  // The tokenizer ends at a NUL, so a ";" behind one does not count. Without a NUL the terminator
  // is npos, which no found position exceeds.
  const size_t terminator = text.find('\0', declarationBegin);
  if (semicolon == std::string::npos || semicolon > terminator)
    return std::string::npos;
  const std::string declaration = text.substr(declarationBegin, semicolon - declarationBegin);
  // Each qualifier of a list gets the same storage and declaration: "layout(triangle_strip,
  // max_vertices = 4) out;" makes two entries, both kOut with an empty declaration.
  for (LayoutEntry& entry : list) {
    entry.storage = storage;
    entry.declaration = declaration;
    entries.push_back(std::move(entry));
  }
  const size_t close = declaration.empty() ? semicolon + 1 : declarationBegin;
  // The later position is changed first; inserting at layout.begin before this would shift close
  // by two.
  text.insert(close, "*/");
  text.insert(layout.begin, "/*");
  // The 4 is the length of both comment marks. In "layout(points) in;" the ";" is at 17 and the
  // answer is 22, the length of the changed text, so the scan does not meet the same "layout"
  // again.
  return semicolon + 1 + 4;
}

}  // namespace

// What a row becomes depends on its apply field, not on glValue: the 0 of "points" is a real
// primitive, while the 0 in rows of another kind is not read. The size is repeated in the extern
// declaration, so adding a row changes both.
const LayoutQualifier kLayoutQualifiers[19] = {
    {"location", true, LayoutApply::kCannotApply, 0},
    {"binding", true, LayoutApply::kCannotApply, 0},
    {"std140", false, LayoutApply::kCannotApply, 0},
    {"offset", true, LayoutApply::kCannotApply, 0},
    {"index", true, LayoutApply::kCannotApply, 0},
    {"xfb_buffer", true, LayoutApply::kCannotApply, 0},
    {"xfb_offset", true, LayoutApply::kCannotApply, 0},
    {"xfb_stride", true, LayoutApply::kCannotApply, 0},
    {"vertices", true, LayoutApply::kCannotApply, 0},
    {"points", false, LayoutApply::kGeometryPrimitive, 0x0},
    {"lines", false, LayoutApply::kGeometryPrimitive, 0x1},
    {"line_strip", false, LayoutApply::kGeometryPrimitive, 0x3},
    {"triangles", false, LayoutApply::kGeometryPrimitive, 0x4},
    {"triangle_strip", false, LayoutApply::kGeometryPrimitive, 0x5},
    {"lines_adjacency", false, LayoutApply::kGeometryPrimitive, 0xA},
    {"triangles_adjacency", false, LayoutApply::kGeometryPrimitive, 0xC},
    {"max_vertices", true, LayoutApply::kVertexCount, 0},
    {"origin_upper_left", false, LayoutApply::kCannotApply, 0},
    {"early_fragment_tests", false, LayoutApply::kCannotApply, 0},
};

int shaderTextVersion(const std::string& text) {
  size_t pos = 0;
  for (;;) {
    const Token token = nextSignificant(text, pos);
    if (token.kind == TokenKind::kEnd)
      return 0;
    pos = token.end;
    if (!token.is(text, TokenKind::kName, "#version"))
      continue;
    const Token number = nextSignificant(text, token.end);
    // A "#version" with no number behind it does not end the search; pos is already past it and
    // the scan goes on.
    if (number.kind == TokenKind::kNumber)
      return numberValue(text, number);
  }
}

bool parseShaderLayout(std::string& text, std::vector<LayoutEntry>& entries) {
  const int version = shaderTextVersion(text);
  if (version < 1 || version >= kLayoutVersion)
    return true;
  size_t pos = 0;
  for (;;) {
    const Token token = nextSignificant(text, pos);
    if (token.kind == TokenKind::kEnd)
      return true;
    pos = token.end;
    if (!token.is(text, TokenKind::kName, "layout"))
      continue;
    pos = commentOutList(text, token, entries);
    if (pos == std::string::npos)
      return false;
  }
}

bool applyLayoutEntry(const LayoutEntry& entry, GLuint program, KvTrRndNoGLExtensionsRegistry* registry) {
  if (!registry || !entry.qualifier)
    return false;
  switch (entry.qualifier->apply) {
    // An entry without a storage keyword counts as input. "triangle_strip" after "out" sets the
    // output type to 5.
    case LayoutApply::kGeometryPrimitive:
      registry->callProgramParameteri(program,
                                      entry.storage == LayoutStorage::kOut ? kGeometryOutputType : kGeometryInputType,
                                      GLint(entry.qualifier->glValue));
      return true;
    case LayoutApply::kVertexCount:
      registry->callProgramParameteri(program, kGeometryVerticesOut,
                                      GLint(std::strtol(entry.value.c_str(), nullptr, 10)));
      return true;
    case LayoutApply::kCannotApply:
      return false;
  }
  return false;
}
