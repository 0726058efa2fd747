// Templates that a test brings: a vertex stage of one piece of text that declares the given uniforms and attributes,
// and empty other stages.
#pragma once

#include <cstring>
#include <initializer_list>
#include <span>

#include "renderer/gl/shaders/KvTrGL2ScShadersCollection.h"

struct OneStageTemplates {
  KvTrVisScTextPiece pieces[1];
  KvTrVisScInstruction vertex[16];
  KvTrVisScInstruction end[1] = {{uint32_t(KvTrVisScOpcode::kEnd), 0, 0}};
  KvTrVisScTemplateSource source;

  explicit OneStageTemplates(const char* text, std::initializer_list<uint32_t> uniforms = {},
                             std::initializer_list<uint32_t> attributes = {}) {
    pieces[0] = {text, uint32_t(std::strlen(text))};
    uint32_t n = 0;
    vertex[n++] = {uint32_t(KvTrVisScOpcode::kEmit), 0, 0};
    for (uint32_t uniform : uniforms)
      vertex[n++] = {uint32_t(KvTrVisScOpcode::kDeclareUniform), uniform, 0};
    for (uint32_t attribute : attributes)
      vertex[n++] = {uint32_t(KvTrVisScOpcode::kDeclareAttribute), attribute, 0};
    vertex[n++] = {uint32_t(KvTrVisScOpcode::kEnd), 0, 0};
    source.templates.programs[0] = std::span(vertex, n);
    for (uint32_t stage = 1; stage < kShaderStageCount; ++stage)
      source.templates.programs[stage] = end;
    source.templates.pieces = pieces;
  }
};
