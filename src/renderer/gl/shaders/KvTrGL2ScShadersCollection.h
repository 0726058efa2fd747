// The shader collection: turns option keys into shader nodes (one cache tree per stage) and program nodes (a seventh
// tree) and caches them. At this level a shader node gets its GLSL text from the template interpreter and a program
// node gets its six stage nodes; the shader runtime derives from the collection and adds the GL objects by
// overriding the virtual operations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "kvbase/rx/basics/KvString.h"
#include "renderer/gl/shaders/KvTrGL2ScGeneratedShaders.h"
#include "renderer/gl/shaders/KvTrVisScOps.h"
#include "renderer/gl/shaders/KvTrVisScShadersCollectionTree.h"

// The templates a collection generates from, with each stage's input sets. The built-in set is the default; tests
// bring their own programs.
struct KvTrVisScTemplateSource {
  KvTrVisScTemplateSet templates;
  KvTrVisScOptionBits stageInputs[kShaderStageCount];
  KvTrVisScMaskBits stageVariables[kShaderStageCount];

  static const KvTrVisScTemplateSource& builtIn();
};

// The key state that the collection and the runtime interface share: the current and default option keys and the
// current variable values.
class KvTrRndNoGLShadersCollection : public KvTrGL2ScGeneratedShaders {
 public:
  KvTrVisScOptionBits& currentKey() { return m_currentKey; }
  const KvTrVisScOptionBits& defaultKey() const { return m_defaultKey; }
  KvTrVisScOptionBits& defaultKey() { return m_defaultKey; }
  KvTrVisScVariableValues& currentValues() { return m_currentValues; }
  const KvTrVisScVariableValues& currentValues() const { return m_currentValues; }

 protected:
  KvTrVisScOptionBits m_currentKey = kDefaultShaderOptions;
  KvTrVisScOptionBits m_defaultKey = kDefaultShaderOptions;
  KvTrVisScVariableValues m_currentValues;
};

// "vertex", "fragment", "geometry", "tesscontrol", "tesseval", "compute"; the empty text for any other index.
const char* shaderStageName(uint32_t stage);

class KvTrGL2ScShadersCollection : public virtual KvTrRndNoGLShadersCollection, public KvTrVisScErrorHandler {
 public:
  // The flag value that marks a node whose GL object exists.
  static constexpr uint32_t kHasGLObject = 2;
  // Tree index of the program nodes; trees 0 to 5 hold the shader nodes of stages 0 to 5.
  static constexpr uint32_t kProgramTree = kShaderStageCount;

  class ScDefNode : public KvTrVisScShadersCollectionTree::ObjectNode {
   public:
    using ObjectNode::ObjectNode;
    KvTrVisScMaskBits attributeMask;  // ids 0-25
    KvTrVisScOptionBits uniformMask;  // ids 0-70
    uint32_t flags = 0;
  };
  class ShaderDefNode : public ScDefNode {
   public:
    using ScDefNode::ScDefNode;
    KvAnsiString text;
  };
  class ProgramDefNode : public ScDefNode {
   public:
    using ScDefNode::ScDefNode;
    // Held by the program (see ObjectNode::holders); empty only while the program is being resolved.
    std::array<ShaderDefNode*, kShaderStageCount> stages{};
  };

  explicit KvTrGL2ScShadersCollection(const KvTrVisScTemplateSource& source = KvTrVisScTemplateSource::builtIn());
  // Releases the programs first, then the shaders. A derived class that owns GL objects clears the cache in its own
  // destructor, while its releasing operations are still its own.
  ~KvTrGL2ScShadersCollection() override;
  KvTrGL2ScShadersCollection(const KvTrGL2ScShadersCollection&) = delete;
  KvTrGL2ScShadersCollection& operator=(const KvTrGL2ScShadersCollection&) = delete;

  // The handler of template runs: warnings let the run go on; an error raises a KvError carrying the text.
  bool onWarning(uint32_t code, const KvAnsiString& text) override;
  bool onError(uint32_t code, const KvAnsiString& text) override;

  virtual std::unique_ptr<ShaderDefNode> createShaderNode(uint32_t stage, const KvTrVisScOptionBits& key);
  // Gives the node the text of its stage for its key and the values, and its masks from the run's usage record;
  // the node's key is narrowed to the options the run tested.
  virtual void generateStageSource(uint32_t stage, ShaderDefNode& node, const KvTrVisScVariableValues& values);
  virtual void deleteShader(uint32_t stage, ShaderDefNode& node) {}
  virtual std::unique_ptr<ProgramDefNode> createProgramNode(const KvTrVisScOptionBits& key);
  // Finds (or makes) the six stage nodes of the program; with no values given, the current ones.
  virtual void resolveProgramStages(ProgramDefNode& program, const KvTrVisScVariableValues* values);
  virtual void deleteProgram(ProgramDefNode& program) {}

  // The program for a key and values, built on the first request.
  ProgramDefNode* program(const KvTrVisScOptionBits& key, const KvTrVisScVariableValues& values);
  ProgramDefNode* programForCurrentKey() { return program(m_currentKey, m_currentValues); }
  // Releases every program, then every shader.
  void clearCache();

  KvTrVisScShadersCollectionTree& tree(uint32_t index) { return m_trees[index]; }
  const KvTrVisScTemplateSource& templateSource() const { return m_source; }

 private:
  class TreesResponder : public KvTrVisScShadersCollectionTree::TreeInterface {
   public:
    TreesResponder() = default;
    void bind(KvTrGL2ScShadersCollection* owner, uint32_t index) {
      m_owner = owner;
      m_index = index;
    }
    std::unique_ptr<KvTrVisScShadersCollectionTree::ObjectNode> createNode(const KvTrVisScOptionBits& key) override;
    void initNode(KvTrVisScShadersCollectionTree::ObjectNode& node, const KvTrVisScVariableValues& values) override;
    void releaseNode(KvTrVisScShadersCollectionTree::ObjectNode& node) override;
    uint32_t recentlyUsedCapacity() const override;
    bool moveToFront() const override { return false; }

   private:
    KvTrGL2ScShadersCollection* m_owner = nullptr;
    uint32_t m_index = 0;
  };

  void releaseProgram(ProgramDefNode& program);

  const KvTrVisScTemplateSource& m_source;
  std::array<TreesResponder, kShaderStageCount + 1> m_responders;
  std::array<KvTrVisScShadersCollectionTree, kShaderStageCount + 1> m_trees;
};
