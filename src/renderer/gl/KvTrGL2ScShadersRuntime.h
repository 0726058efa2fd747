// The shader collection with OpenGL behind it: shader nodes become compiled GL shader objects, program nodes linked
// GL programs with their attribute and uniform locations, and every failure goes in words to the renderer's error
// sink (the render client of the target being drawn) together with the compile log and the readable dump of the
// key. Text of GLSL versions below 140 has its layout qualifiers commented out and the geometry ones applied as
// program parameters at link.
#pragma once

#include <string>
#include <vector>

#include "renderer/gl/KvTrRndNoGLShadersRuntime.h"
#include "renderer/gl/ShaderLayoutQualifiers.h"
#include "renderer/gl/shaders/KvTrGL2ScShadersCollection.h"

// The GL shader type of a stage (vertex to tessellation evaluation), 0 for compute and any other index.
GLenum shaderStageGLType(uint32_t stage);

class KvTrGL2ScShadersRuntime : public KvTrGL2ScShadersCollection, public KvTrRndNoGLShadersRuntime {
 public:
  class ShaderNode : public ShaderDefNode {
   public:
    using ShaderDefNode::ShaderDefNode;
    std::vector<LayoutEntry> layout;
    GLuint shader = 0;
  };
  class ProgramNode : public ProgramDefNode, public NoGLProgram {
   public:
    using ProgramDefNode::ProgramDefNode;
  };

  explicit KvTrGL2ScShadersRuntime(const KvTrVisScTemplateSource& source = KvTrVisScTemplateSource::builtIn());
  ~KvTrGL2ScShadersRuntime() override;

  // The runtime interface.
  void resetOptionKey() override;
  int32_t getIntVariable(uint32_t id) const override { return currentValues().intValue(id); }
  void setIntVariable(uint32_t id, int32_t value) override { currentValues().setInt(id, value); }
  float getFloatVariable(uint32_t id) const override { return currentValues().floatValue(id); }
  void setFloatVariable(uint32_t id, float value) override { currentValues().setFloat(id, value); }
  std::string getStringVariable(uint32_t id) const override { return currentValues().textValue(id).str(); }
  void setStringVariable(uint32_t id, const std::string& value) override {
    currentValues().setText(id, KvAnsiString(value));
  }
  // Bound programs are unbound before the cache releases them.
  void clearProgramCache() override;
  bool visitPrograms(uint32_t uniformId, uint32_t stamp) override;
  NoGLProgram* currentProgram() override;

  // The collection's operations, with the GL objects added.
  bool onWarning(uint32_t code, const KvAnsiString& text) override;
  bool onError(uint32_t code, const KvAnsiString& text) override;
  std::unique_ptr<ShaderDefNode> createShaderNode(uint32_t stage, const KvTrVisScOptionBits& key) override;
  // Generates the node's text, then compiles it (compileShader).
  void generateStageSource(uint32_t stage, ShaderDefNode& node, const KvTrVisScVariableValues& values) override;
  void deleteShader(uint32_t stage, ShaderDefNode& node) override;
  std::unique_ptr<ProgramDefNode> createProgramNode(const KvTrVisScOptionBits& key) override;
  // Resolves the program's stages, then links them (linkProgram).
  void resolveProgramStages(ProgramDefNode& program, const KvTrVisScVariableValues* values) override;
  void deleteProgram(ProgramDefNode& program) override;
  // Hands the text to the error sink, which raises the renderer's error; without a sink the text is dropped.
  virtual void reportError(const KvAnsiString& text);

 private:
  void compileShader(uint32_t stage, ShaderNode& node);
  void checkCompileStatus(uint32_t stage, ShaderNode& node);
  void linkProgram(ProgramNode& program);
  bool applyLayouts(ProgramNode& program);
  void readLocations(ProgramNode& program);
  void checkLinkStatus(ProgramNode& program);
  KvAnsiString decipher(const KvTrVisScShadersCollectionTree::ObjectNode& node) const;
};
