/*
 * Builds and caches shader programs through seven trees that call back into the collection by way
 * of their TreesResponder. A program request goes to the program tree; initialising a new program
 * node looks up one node in each of the six stage trees, and initialising a new stage node runs
 * its template. The results then flow back up: each stage reports the options, variables,
 * attributes and uniforms it used, and the program takes their union. Programs hold their stage
 * nodes by a count, so they have to be released before the stages.
 */
#include "renderer/gl/shaders/KvTrGL2ScShadersCollection.h"

#include "kvbase/rx/basics/KvError.h"

namespace {

// The program tree answers repeated requests for the same few variants from a list of this many entries.
constexpr uint32_t kRecentPrograms = 4;

const char* const kStageNames[kShaderStageCount] = {"vertex",      "fragment", "geometry",
                                                    "tesscontrol", "tesseval", "compute"};

}  // namespace

const char* shaderStageName(uint32_t stage) { return stage < kShaderStageCount ? kStageNames[stage] : ""; }

const KvTrVisScTemplateSource& KvTrVisScTemplateSource::builtIn() {
  static const KvTrVisScTemplateSource source = [] {
    KvTrVisScTemplateSource s;
    s.templates = KvTrGL2ScGeneratedShaders::templates();
    for (uint32_t stage = 0; stage < kShaderStageCount; ++stage) {
      s.stageInputs[stage] = KvTrGL2ScGeneratedShaders::stageInputBits(static_cast<KvTrVisScStage>(stage));
      s.stageVariables[stage] = KvTrGL2ScGeneratedShaders::stageVariableBits(static_cast<KvTrVisScStage>(stage));
    }
    return s;
  }();
  return source;
}

// Only a reference to the source is kept, so it must outlive the collection, as the static one
// from builtIn() does. The responders keep the collection's address and the trees are given the
// responders' addresses, so the object cannot be copied or moved member by member.
KvTrGL2ScShadersCollection::KvTrGL2ScShadersCollection(const KvTrVisScTemplateSource& source) : m_source(source) {
  for (uint32_t i = 0; i < m_trees.size(); ++i) {
    m_responders[i].bind(this, i);
    m_trees[i].attach(&m_responders[i]);
  }
}

KvTrGL2ScShadersCollection::~KvTrGL2ScShadersCollection() { clearCache(); }

bool KvTrGL2ScShadersCollection::onWarning(uint32_t code, const KvAnsiString& text) { return true; }

bool KvTrGL2ScShadersCollection::onError(uint32_t code, const KvAnsiString& text) {
  throw KvError(KvixEx::eRendererError, text.str());
}

std::unique_ptr<KvTrGL2ScShadersCollection::ShaderDefNode> KvTrGL2ScShadersCollection::createShaderNode(
    uint32_t stage, const KvTrVisScOptionBits& key) {
  return std::make_unique<ShaderDefNode>(key);
}

std::unique_ptr<KvTrGL2ScShadersCollection::ProgramDefNode> KvTrGL2ScShadersCollection::createProgramNode(
    const KvTrVisScOptionBits& key) {
  return std::make_unique<ProgramDefNode>(key);
}

// The run must come before the narrowing, because it reads node.key. If the key has options 3, 7
// and 12 and the run tests 3 and 9, the key shrinks to 3, while usedOptions keeps 3 and 9 and so
// still tells that 9 was tested and found clear.
void KvTrGL2ScShadersCollection::generateStageSource(uint32_t stage, ShaderDefNode& node,
                                                     const KvTrVisScVariableValues& values) {
  KvTrVisScUsageRecord usage;
  node.text =
      runShaderTemplate(m_source.templates, static_cast<KvTrVisScStage>(stage), node.key, values, *this, &usage);
  node.usedOptions = usage.options;
  node.usedVariables = usage.variables;
  node.attributeMask = usage.attributes;
  node.uniformMask = usage.uniforms;
  node.key = node.key & node.usedOptions;
}

void KvTrGL2ScShadersCollection::resolveProgramStages(ProgramDefNode& program, const KvTrVisScVariableValues* values) {
  const KvTrVisScVariableValues& asked = values ? *values : m_currentValues;
  for (uint32_t stage = 0; stage < kShaderStageCount; ++stage) {
    // A stage is keyed only by the options and variables its template names.
    KvTrVisScOptionBits stageKey = program.key & m_source.stageInputs[stage];
    // Masking key and values lets programs share stages: two program keys that differ only in an
    // option the vertex template does not name ask the vertex tree for the same key.
    auto* node =
        static_cast<ShaderDefNode*>(m_trees[stage].lookup(stageKey, asked.masked(m_source.stageVariables[stage])));
    // Counts this program as a holder; releaseProgram takes the count back.
    ++node->holders;
    program.stages[stage] = node;
  }
  KvTrVisScOptionBits usedOptions;
  // The loop below only adds bits, so the masks have to start empty.
  program.usedVariables = {};
  program.attributeMask = {};
  program.uniformMask = {};
  for (ShaderDefNode* node : program.stages) {
    usedOptions |= node->usedOptions;
    program.usedVariables |= node->usedVariables;
    program.attributeMask |= node->attributeMask;
    program.uniformMask |= node->uniformMask;
  }
  program.usedOptions = usedOptions;
  // An option that no stage tested drops out: with stages that tested 3, 9 and 7, a key of 3, 7
  // and 12 becomes 3 and 7.
  program.key = program.key & usedOptions;
}

// The tree owns the returned node; the pointer is valid until the tree releases it, at the latest
// in clearCache().
KvTrGL2ScShadersCollection::ProgramDefNode* KvTrGL2ScShadersCollection::program(const KvTrVisScOptionBits& key,
                                                                                const KvTrVisScVariableValues& values) {
  return static_cast<ProgramDefNode*>(m_trees[kProgramTree].lookup(key, values));
}

void KvTrGL2ScShadersCollection::clearCache() {
  // Programs go first because releasing one writes to the holder counts of its stage nodes, which
  // must still exist then.
  m_trees[kProgramTree].clear();
  for (uint32_t stage = 0; stage < kShaderStageCount; ++stage)
    m_trees[stage].clear();
}

void KvTrGL2ScShadersCollection::releaseProgram(ProgramDefNode& program) {
  // Runs before the stage pointers are cleared, so an override can still reach the stage nodes.
  deleteProgram(program);
  for (ShaderDefNode*& node : program.stages) {
    // A stage is null when the program was never fully resolved.
    if (node)
      --node->holders;
    node = nullptr;
  }
  // Stage nodes that no program holds any more may now go, where their tree is beyond its bound.
  for (uint32_t stage = 0; stage < kShaderStageCount; ++stage)
    m_trees[stage].trim();
}

std::unique_ptr<KvTrVisScShadersCollectionTree::ObjectNode> KvTrGL2ScShadersCollection::TreesResponder::createNode(
    const KvTrVisScOptionBits& key) {
  if (m_index == kProgramTree)
    return m_owner->createProgramNode(key);
  return m_owner->createShaderNode(m_index, key);
}

// The casts here and in releaseNode rest on m_index: a responder creates program nodes only for
// the program tree and shader nodes only for the others.
void KvTrGL2ScShadersCollection::TreesResponder::initNode(KvTrVisScShadersCollectionTree::ObjectNode& node,
                                                          const KvTrVisScVariableValues& values) {
  if (m_index == kProgramTree)
    m_owner->resolveProgramStages(static_cast<ProgramDefNode&>(node), &values);
  else
    m_owner->generateStageSource(m_index, static_cast<ShaderDefNode&>(node), values);
}

void KvTrGL2ScShadersCollection::TreesResponder::releaseNode(KvTrVisScShadersCollectionTree::ObjectNode& node) {
  if (m_index == kProgramTree)
    m_owner->releaseProgram(static_cast<ProgramDefNode&>(node));
  else
    m_owner->deleteShader(m_index, static_cast<ShaderDefNode&>(node));
}

uint32_t KvTrGL2ScShadersCollection::TreesResponder::recentlyUsedCapacity() const {
  return m_index == kProgramTree ? kRecentPrograms : 0;
}
