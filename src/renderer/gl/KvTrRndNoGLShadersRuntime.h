// What the renderer's shader state and core reach of the shader runtime: the current and default option keys, the
// variable options, the filters that decide which uniform and attribute ids a linked program lists, the error sink,
// the program cache, and the linked program data that the shader state binds and fills.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/gl/GLTypes.h"

class KvTrVisRenderClient;
class KvTrGL2ExtensionsRegistry;

// What holds a program of the runtime's cache (a shader state that bound one): told before the cache releases its
// programs, and when the runtime goes.
class KvTrRndNoGLProgramUser {
 public:
  virtual ~KvTrRndNoGLProgramUser() = default;
  virtual void forgetPrograms(bool runtimeGoes) = 0;
};

class KvTrRndNoGLShadersRuntime {
 public:
  // A linked program as the shader state reads it. The masks belong to the program's cache node.
  struct NoGLProgram {
    const uint64_t* uniformMask = nullptr;       // two words, uniform ids 0-70 that the program declares
    const uint64_t* attributeMask = nullptr;     // one word, attribute ids 0-25
    const uint64_t* usedVariableMask = nullptr;  // one word, the variable options its text depends on
    uint32_t* holders = nullptr;                 // the cache node's count of holders, which keep it from being evicted
    std::vector<GLint> uniformLocations;         // by uniform id below uniformCount; -1 when not declared
    std::vector<uint32_t> uniformStamps;
    uint32_t uniformCount = 0;
    GLuint program = 0;
    uint32_t attributeCount = 0;
    std::vector<GLint> attributeLocations;  // by attribute id below attributeCount; -1 when not declared
    std::vector<uint32_t> listedUniforms;   // declared and passing the uniform filter, ascending
    std::vector<uint32_t> listedAttributes;

    GLint uniformLocation(uint32_t id) const { return id < uniformCount ? uniformLocations[id] : -1; }
    GLint attributeLocation(uint32_t id) const { return id < attributeCount ? attributeLocations[id] : -1; }
    bool declaresAttribute(uint32_t id) const { return attributeMask && id < 64 && (*attributeMask >> id & 1); }
    bool usesVariable(uint32_t id) const { return usedVariableMask && id < 64 && (*usedVariableMask >> id & 1); }
  };

  // Flag bits of the runtime.
  enum Flag : uint16_t { kUniformFilterSet = 4, kAttributeFilterSet = 8 };

  virtual ~KvTrRndNoGLShadersRuntime() = default;

  uint64_t* currentOptionKey() const { return m_currentKey; }
  // The default key as the drawing set-up writes it.
  uint64_t* defaultOptionKeyStorage() const { return m_defaultKey; }
  virtual const uint64_t* defaultOptionKey() const { return m_defaultKey; }
  virtual void resetOptionKey() {}
  virtual int32_t getIntVariable(uint32_t id) const = 0;
  virtual void setIntVariable(uint32_t id, int32_t value) = 0;
  virtual float getFloatVariable(uint32_t id) const = 0;
  virtual void setFloatVariable(uint32_t id, float value) = 0;
  virtual std::string getStringVariable(uint32_t id) const = 0;
  virtual void setStringVariable(uint32_t id, const std::string& value) = 0;
  virtual void setUniformFilter(const uint64_t filter[2]);
  virtual void resetUniformFilter();
  virtual void setAttributeFilter(uint64_t filter);
  virtual void resetAttributeFilter();
  virtual void clearProgramCache() {}
  // Sets the stamp of the uniform in every cached program that has it.
  virtual bool visitPrograms(uint32_t uniformId, uint32_t stamp) { return true; }
  // The program of the current option key and variable values, built on first use; null when none results.
  virtual NoGLProgram* currentProgram() = 0;

  const uint64_t* uniformFilter() const { return m_uniformFilter; }
  uint64_t attributeFilter() const { return m_attributeFilter; }
  uint16_t flags() const { return m_flags; }
  KvTrVisRenderClient* errorSink() const { return m_errorSink; }
  KvTrGL2ExtensionsRegistry* extensionsRegistry() const { return m_registry; }
  // The render client of the target being drawn and the context's registry, both for the length of a target update.
  void attachErrorSink(KvTrVisRenderClient* sink, KvTrGL2ExtensionsRegistry* registry) {
    m_errorSink = sink;
    m_registry = registry;
  }
  uint32_t uniformStampBase() const { return m_uniformStampBase; }

  void addProgramUser(KvTrRndNoGLProgramUser* user) { m_programUsers.push_back(user); }
  void removeProgramUser(KvTrRndNoGLProgramUser* user) { std::erase(m_programUsers, user); }

 protected:
  void bindOptionKeys(uint64_t* current, uint64_t* defaults) {
    m_currentKey = current;
    m_defaultKey = defaults;
  }

  uint64_t* m_currentKey = nullptr;
  uint64_t* m_defaultKey = nullptr;
  uint64_t m_uniformFilter[2] = {~uint64_t(0), ~uint64_t(0)};
  uint64_t m_attributeFilter = ~uint64_t(0);
  KvTrVisRenderClient* m_errorSink = nullptr;
  KvTrGL2ExtensionsRegistry* m_registry = nullptr;
  const uint32_t* m_uniformStamps = nullptr;
  uint32_t m_uniformStampBase = 0;
  uint16_t m_flags = 0;

  // Tells every user that the programs go; runtimeGoes when the runtime itself does.
  void notifyProgramUsers(bool runtimeGoes) {
    const std::vector<KvTrRndNoGLProgramUser*> users = m_programUsers;
    for (KvTrRndNoGLProgramUser* user : users)
      user->forgetPrograms(runtimeGoes);
    if (runtimeGoes)
      m_programUsers.clear();
  }

 private:
  std::vector<KvTrRndNoGLProgramUser*> m_programUsers;
};
