/*
 * Turns generated shader text into GL shader objects and links them into programs, keeping the
 * handles and locations in the collection's nodes. The collection calls the overridden operations:
 * generateStageSource produces text and hands it to compileShader, and resolveProgramStages
 * settles the stages and hands them to linkProgram, which reads the locations. A handle of 0 marks
 * a node without a GL object, and kHasGLObject is set and cleared along with it. Each failure
 * found by a status check deletes the object first and then goes to reportError, so a failed node
 * is already back at 0 when the error sink hears of it.
 */
#include "renderer/gl/KvTrGL2ScShadersRuntime.h"

#include <cstdio>
#include <cstring>

#include "renderer/device/KvTrVisRenderClient.h"
#include "renderer/gl/GLEntryPoints.h"
#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"

namespace {

constexpr GLenum kCompileStatus = 0x8B81;
constexpr GLenum kLinkStatus = 0x8B82;
constexpr GLenum kInfoLogLength = 0x8B84;
constexpr GLenum kStageTypes[] = {0x8B31, 0x8B30, 0x8DD9, 0x8E88, 0x8E87};  // vertex to tessellation evaluation
constexpr uint32_t kVertPositionLocation = 0;

// The shader-object entry points, called directly through the pointers that the loader filled.
template <class Fn>
Fn entry(GLEntry id) {
  return reinterpret_cast<Fn>(glEntryPointer(id));
}
#define KV_SHADER_CALL(name, signature) entry<signature>(GLEntry::name)

using GetivFn = void (*)(GLuint, GLenum, GLint*);
using GetLogFn = void (*)(GLuint, GLsizei, GLsizei*, char*);
using NameFn = void (*)(GLuint);

// Prints a log unchanged and answers it as text.
KvAnsiString fetchLog(GLuint object, GetivFn getiv, GetLogFn getLog) {
  GLint length = 0;
  getiv(object, kInfoLogLength, &length);
  if (length <= 0)
    return KvAnsiString();
  std::string log(size_t(length), '\0');
  getLog(object, length, nullptr, log.data());
  log.resize(std::strlen(log.c_str()));
  return KvAnsiString(std::move(log));
}

// The first snprintf only measures, the second writes into a string of that size, its terminator
// landing on the string's own. A format with a single %s ignores the second argument. Logs are
// appended by the callers and not passed as the format, so a percent sign in them does no harm.
KvAnsiString quoted(const char* format, const char* first, const char* second = nullptr) {
  std::string text;
  const int size = std::snprintf(nullptr, 0, format, first, second);
  text.resize(size_t(size));
  std::snprintf(text.data(), text.size() + 1, format, first, second);
  return KvAnsiString(std::move(text));
}

void printText(const KvAnsiString& text) {
  std::fwrite(text.c_str(), 1, size_t(text.length()), stdout);
  std::fflush(stdout);
}

}  // namespace

GLenum shaderStageGLType(uint32_t stage) { return stage < std::size(kStageTypes) ? kStageTypes[stage] : 0; }

KvTrGL2ScShadersRuntime::KvTrGL2ScShadersRuntime(const KvTrVisScTemplateSource& source)
    : KvTrGL2ScShadersCollection(source) {
  // The runtime interface gets raw pointers into the two keys held by the collection, so their
  // storage must stay in place as long as this object lives.
  bindOptionKeys(currentKey().words.data(), defaultKey().words.data());
}

KvTrGL2ScShadersRuntime::~KvTrGL2ScShadersRuntime() {
  notifyProgramUsers(true);
  // Programs first, then shaders, while the releasing operations are still this class's.
  clearCache();
}

void KvTrGL2ScShadersRuntime::clearProgramCache() {
  notifyProgramUsers(false);
  clearCache();
}

void KvTrGL2ScShadersRuntime::resetOptionKey() { currentKey() = defaultKey(); }

bool KvTrGL2ScShadersRuntime::visitPrograms(uint32_t uniformId, uint32_t stamp) {
  tree(kProgramTree).forEachNode([&](const KvTrVisScShadersCollectionTree::ObjectNode& node) {
    // The tree hands its nodes out as const; the stamps are the runtime's own data in them.
    auto& program = const_cast<ProgramNode&>(static_cast<const ProgramNode&>(node));
    // uniformStamps has uniformCount elements, so this is the bounds check: with a count of 10, id
    // 9 is the last one written. A program that was deleted after a failure has a count of 0 and
    // is passed over.
    if (program.uniformCount > uniformId)
      program.uniformStamps[uniformId] = stamp;
  });
  return true;
}

KvTrRndNoGLShadersRuntime::NoGLProgram* KvTrGL2ScShadersRuntime::currentProgram() {
  // The cast has to go through ProgramNode: its two bases lie at different addresses, and only the
  // full type lets the compiler adjust the pointer. Null stays null.
  return static_cast<ProgramNode*>(programForCurrentKey());
}

bool KvTrGL2ScShadersRuntime::onWarning(uint32_t, const KvAnsiString& text) {
  if (m_errorSink)
    m_errorSink->reportWarning(text);
  return true;
}

bool KvTrGL2ScShadersRuntime::onError(uint32_t, const KvAnsiString& text) {
  reportError(text);
  return false;
}

void KvTrGL2ScShadersRuntime::reportError(const KvAnsiString& text) {
  if (m_errorSink)
    m_errorSink->reportError(text);
}

KvAnsiString KvTrGL2ScShadersRuntime::decipher(const KvTrVisScShadersCollectionTree::ObjectNode& node) const {
  return decipherOptions(node.key, node.usedVariables, currentValues());
}

std::unique_ptr<KvTrGL2ScShadersCollection::ShaderDefNode> KvTrGL2ScShadersRuntime::createShaderNode(
    uint32_t, const KvTrVisScOptionBits& key) {
  return std::make_unique<ShaderNode>(key);
}

std::unique_ptr<KvTrGL2ScShadersCollection::ProgramDefNode> KvTrGL2ScShadersRuntime::createProgramNode(
    const KvTrVisScOptionBits& key) {
  // ProgramNode inherits members of the same names from both bases, hence the qualified access.
  // The NoGLProgram side receives pointers to the masks and holders of the ProgramDefNode side, so
  // both views share one set of data; a copied node would still point into the original.
  auto program = std::make_unique<ProgramNode>(key);
  NoGLProgram& linked = *program;
  linked.uniformMask = program->ProgramDefNode::uniformMask.words.data();
  linked.attributeMask = program->ProgramDefNode::attributeMask.words.data();
  linked.usedVariableMask = program->usedVariables.words.data();
  linked.holders = &program->ProgramDefNode::holders;
  return program;
}

void KvTrGL2ScShadersRuntime::generateStageSource(uint32_t stage, ShaderDefNode& node,
                                                  const KvTrVisScVariableValues& values) {
  KvTrGL2ScShadersCollection::generateStageSource(stage, node, values);
  compileShader(stage, static_cast<ShaderNode&>(node));
}

void KvTrGL2ScShadersRuntime::compileShader(uint32_t stage, ShaderNode& node) {
  const GLenum type = shaderStageGLType(stage);
  // A node that already has its shader is not compiled again, and a stage without a GL type
  // (compute) or without text gets no object. The status check below still runs and returns at
  // once for a handle of 0.
  if (node.shader == 0 && !node.text.isEmpty() && type != 0) {
    std::string text = node.text.str();
    // Parsing may rewrite the text and fills the node's layout, so it must come before the source
    // is handed to GL. A parse error is reported, but does not in itself keep the text from being
    // compiled.
    const bool parsed = parseShaderLayout(text, node.layout);
    node.text = KvAnsiString(std::move(text));
    if (!parsed)
      reportError("Shader layout parsing error (shader source code syntax error).");
    const GLuint shader = KV_SHADER_CALL(glCreateShader, GLuint(*)(GLenum))(type);
    const char* source = node.text.c_str();
    KV_SHADER_CALL(glShaderSource, void (*)(GLuint, GLsizei, const char* const*, const GLint*))
    (shader, 1, &source, nullptr);
    KV_SHADER_CALL(glCompileShader, NameFn)(shader);
    node.shader = shader;
    node.flags |= kHasGLObject;
  }
  checkCompileStatus(stage, node);
}

void KvTrGL2ScShadersRuntime::checkCompileStatus(uint32_t stage, ShaderNode& node) {
  if (node.shader == 0)
    return;
  const auto getiv = KV_SHADER_CALL(glGetShaderiv, GetivFn);
  GLint status = 0;
  getiv(node.shader, kCompileStatus, &status);
  if (status != 0) {
    // GL keeps its own copy of the source, so the text is released once it has compiled. After a
    // failure it stays in the node.
    node.text = KvAnsiString();
    return;
  }
  // The log belongs to the shader object, so it has to be read before deleteShader.
  const KvAnsiString log = fetchLog(node.shader, getiv, KV_SHADER_CALL(glGetShaderInfoLog, GetLogFn));
  printText(log);
  deleteShader(stage, node);
  const KvAnsiString bits = decipher(node);
  if (log.isEmpty())
    reportError(quoted("Failed to compile %s shader (\"%s\").", shaderStageName(stage), bits.c_str()));
  else
    reportError(quoted("Failed to compile %s shader (\"%s\"):\n", shaderStageName(stage), bits.c_str()) + log.view());
}

void KvTrGL2ScShadersRuntime::deleteShader(uint32_t, ShaderDefNode& base) {
  auto& node = static_cast<ShaderNode&>(base);
  if (node.shader == 0)
    return;
  // The layout goes with the object it was parsed for, so that linkProgram does not apply
  // qualifiers of a shader that is gone.
  node.layout.clear();
  // GL puts off the deletion while the shader is attached to a program, so programs linked from it
  // keep working.
  KV_SHADER_CALL(glDeleteShader, NameFn)(node.shader);
  node.flags &= ~kHasGLObject;
  node.shader = 0;
}

void KvTrGL2ScShadersRuntime::resolveProgramStages(ProgramDefNode& program, const KvTrVisScVariableValues* values) {
  KvTrGL2ScShadersCollection::resolveProgramStages(program, values);
  linkProgram(static_cast<ProgramNode&>(program));
}

bool KvTrGL2ScShadersRuntime::applyLayouts(ProgramNode& program) {
  for (ShaderDefNode* stage : program.stages) {
    const auto* node = static_cast<const ShaderNode*>(stage);
    // Empty stages and stages that failed to compile have nothing to apply.
    if (!node || node->shader == 0)
      continue;
    for (const LayoutEntry& entry : node->layout) {
      if (!applyLayoutEntry(entry, program.program, m_registry)) {
        deleteProgram(program);
        reportError("Program parameters applying error (incorrectly specified shader layout).");
        return false;
      }
    }
  }
  return true;
}

void KvTrGL2ScShadersRuntime::linkProgram(ProgramNode& program) {
  if (program.program == 0) {
    program.program = KV_SHADER_CALL(glCreateProgram, GLuint(*)())();
    const auto attach = KV_SHADER_CALL(glAttachShader, void (*)(GLuint, GLuint));
    for (ShaderDefNode* stage : program.stages) {
      const auto* node = static_cast<const ShaderNode*>(stage);
      // A stage whose compilation failed is left out, and the link goes ahead with the remaining
      // ones.
      if (node && node->shader != 0)
        attach(program.program, node->shader);
    }
    // The binding takes effect only at the next link, so it must come before glLinkProgram. It
    // fixes the position attribute at location 0 in each program.
    KV_SHADER_CALL(glBindAttribLocation, void (*)(GLuint, GLuint, const char*))
    (program.program, kVertPositionLocation, kShaderAttributeNames[uint32_t(KvTrVisScAttribute::kVertPosition)]);
  }
  bool layouts = false;
  for (ShaderDefNode* stage : program.stages)
    layouts = layouts || (stage && !static_cast<const ShaderNode*>(stage)->layout.empty());
  // Program parameters such as the geometry shader's also count only from the next link, which is
  // why they are applied here.
  if (layouts && !applyLayouts(program)) {
    checkLinkStatus(program);
    return;
  }
  KV_SHADER_CALL(glLinkProgram, NameFn)(program.program);
  GLint status = 0;
  KV_SHADER_CALL(glGetProgramiv, GetivFn)(program.program, kLinkStatus, &status);
  program.flags |= kHasGLObject;
  // Locations exist only in a linked program. After a failed link the arrays are not filled, and
  // checkLinkStatus stops at the status before it looks at them.
  if (status != 0)
    readLocations(program);
  checkLinkStatus(program);
}

void KvTrGL2ScShadersRuntime::readLocations(ProgramNode& program) {
  const KvTrVisScMaskBits& attributes = program.ProgramDefNode::attributeMask;
  const KvTrVisScOptionBits& uniforms = program.ProgramDefNode::uniformMask;
  // The count serves as an upper bound of the ids and not as the number of declared attributes:
  // the loops test each id against the mask and leave gaps at -1.
  program.attributeCount = attributes.countBelow(kShaderAttributeCount);
  program.attributeLocations.assign(program.attributeCount, -1);
  const auto attribLocation = KV_SHADER_CALL(glGetAttribLocation, GLint(*)(GLuint, const char*));
  for (uint32_t id = 0; id < program.attributeCount; ++id) {
    if (!attributes.test(id))
      continue;
    program.attributeLocations[id] = attribLocation(program.program, kShaderAttributeNames[id]);
    // A declared attribute that the linker dropped fails the program; its check below reports it.
    if (program.attributeLocations[id] == -1)
      return;
  }
  const uint32_t uniformCount = uniforms.countBelow(kShaderUniformCount);
  program.uniformLocations.assign(uniformCount, -1);
  program.uniformStamps.assign(uniformCount, m_uniformStampBase);
  program.uniformCount = uniformCount;
  const auto uniformLocation = KV_SHADER_CALL(glGetUniformLocation, GLint(*)(GLuint, const char*));
  for (uint32_t id = 0; id < uniformCount; ++id) {
    if (!uniforms.test(id))
      continue;
    // GL also answers -1 for a uniform that the linker removed as unused, so the mask must name
    // only uniforms that the finished program really uses. Stopping at the first miss is enough,
    // because checkLinkStatus scans in the same order and fails the program on it.
    program.uniformLocations[id] = uniformLocation(program.program, kShaderUniformNames[id]);
    if (program.uniformLocations[id] == -1)
      break;
  }
  // A program can be linked again, and without the clearing its ids would be listed twice.
  program.listedUniforms.clear();
  program.listedAttributes.clear();
  if (m_flags & kUniformFilterSet) {
    for (uint32_t id = 0; id < uniformCount; ++id) {
      // The filter holds 64 ids per word, so id 70 is bit 6 of word 1. Without a filter the lists
      // stay empty, and KvTrGL2ShaderState, which walks them, then finds no listed uniform to send
      // and no attribute to rebind.
      if (uniforms.test(id) && (m_uniformFilter[id / 64] >> (id % 64) & 1))
        program.listedUniforms.push_back(id);
    }
  }
  if (m_flags & kAttributeFilterSet) {
    for (uint32_t id = 0; id < program.attributeCount; ++id) {
      if (attributes.test(id) && (m_attributeFilter >> id & 1))
        program.listedAttributes.push_back(id);
    }
  }
}

void KvTrGL2ScShadersRuntime::checkLinkStatus(ProgramNode& program) {
  if (program.program == 0)
    return;
  const auto getiv = KV_SHADER_CALL(glGetProgramiv, GetivFn);
  GLint status = 0;
  getiv(program.program, kLinkStatus, &status);
  if (status == 0) {
    const KvAnsiString log = fetchLog(program.program, getiv, KV_SHADER_CALL(glGetProgramInfoLog, GetLogFn));
    deleteProgram(program);
    // The dump still works after the deletion, since deleteProgram leaves the key and the used
    // variables alone.
    const KvAnsiString bits = decipher(program);
    if (log.isEmpty())
      reportError(quoted("Failed to link shading program (\"%s\").", bits.c_str()));
    else
      reportError(quoted("Failed to link shading program (\"%s\"):\n", bits.c_str()) + log.view());
    return;
  }
  for (uint32_t id = 0; id < program.attributeCount; ++id) {
    // Only the mask tells a lost attribute from a gap, as both hold -1.
    if (program.ProgramDefNode::attributeMask.test(id) && program.attributeLocations[id] == -1) {
      deleteProgram(program);
      reportError(quoted("Failed to get attrib (\"%s\") location in shading program (\"%s\").",
                         kShaderAttributeNames[id], decipher(program).c_str()));
      // The loop cannot go on, because deleteProgram has emptied the locations and set the counts
      // to 0.
      return;
    }
  }
  for (uint32_t id = 0; id < program.uniformCount; ++id) {
    if (program.ProgramDefNode::uniformMask.test(id) && program.uniformLocations[id] == -1) {
      deleteProgram(program);
      reportError(quoted("Failed to get uniform (\"%s\") location in shading program (\"%s\").",
                         kShaderUniformNames[id], decipher(program).c_str()));
      return;
    }
  }
}

// Puts the node back into its unlinked state but keeps its key, masks and stages, so that
// linkProgram can build it anew. The early return makes a second call harmless.
void KvTrGL2ScShadersRuntime::deleteProgram(ProgramDefNode& base) {
  auto& program = static_cast<ProgramNode&>(base);
  if (program.program == 0)
    return;
  KV_SHADER_CALL(glDeleteProgram, NameFn)(program.program);
  program.flags &= ~kHasGLObject;
  program.program = 0;
  program.uniformLocations.clear();
  program.uniformStamps.clear();
  program.attributeLocations.clear();
  program.listedUniforms.clear();
  program.listedAttributes.clear();
  program.uniformCount = 0;
  program.attributeCount = 0;
}
