// Layout qualifiers in GLSL text older than version 140, which knows none: the runtime comments each qualifier list
// out of the text before compiling, keeps what it said as layout entries, and applies the geometry-shader ones to
// the program as program parameters at link. The parser reads the text as tokens and changes it in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/gl/GLTypes.h"

class KvTrRndNoGLExtensionsRegistry;

// What a qualifier becomes at link.
enum class LayoutApply : uint8_t {
  kCannotApply,        // no program parameter expresses it: applying fails
  kGeometryPrimitive,  // the geometry input type, or the output type after "out"
  kVertexCount,        // the geometry stage's maximum output vertex count
};

struct LayoutQualifier {
  const char* name;
  bool takesValue;
  LayoutApply apply;
  GLenum glValue;  // the primitive of a kGeometryPrimitive row
};

// The 19 qualifiers that the parser accepts, in table order.
extern const LayoutQualifier kLayoutQualifiers[19];

enum class LayoutStorage : int8_t { kNone = -1, kIn = 0, kOut = 1 };

// One qualifier of a commented-out list, with the storage keyword and the declaration that followed the list.
struct LayoutEntry {
  const LayoutQualifier* qualifier = nullptr;
  std::string value;  // the evaluated value as decimal text, empty for a qualifier without one
  LayoutStorage storage = LayoutStorage::kNone;
  std::string declaration;
};

// The number of the first "#version" line, or 0 when there is none.
int shaderTextVersion(const std::string& text);

// For versions 1 to 139: comments out every "layout(...)" of text and appends its qualifiers to entries. False on
// a syntax error: a name outside the table, a missing "=" or value, a value that divides by zero, text ending before
// the declaration's ";". The entries of the list in error are left out; lists before it stay changed and recorded.
// Text of another version, or without one, is left as it is.
bool parseShaderLayout(std::string& text, std::vector<LayoutEntry>& entries);

// Applies one entry to the program through the registry's glProgramParameteri. False for a qualifier that no
// parameter expresses, and without a registry.
bool applyLayoutEntry(const LayoutEntry& entry, GLuint program, KvTrRndNoGLExtensionsRegistry* registry);
