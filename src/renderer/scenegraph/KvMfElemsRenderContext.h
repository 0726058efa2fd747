// The record of one pass of the renderer's viewport walk: which three-dimensional models take part, the screen
// rectangle and culling prism of the pass, its settings, and what the walk keeps while it marks the visible elements
// of each model's element storage. Every model embeds a default one; the walk makes its own and copies them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class KvixGsModel3d;
class KvSiFrustum;

// The head of the renderer core's settings of a pass: the draw-pass predicate reads the four flag bytes that follow
// the first 64-bit field.
struct KvMfPassSettings {
  uint64_t options = 0;
  uint8_t passFlags[4] = {};  // F8, F9, F10, F11
};

class KvMfElemsRenderContext {
 public:
  struct Rect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
  };
  // Flag byte 2 belongs to the context it was set on and is not copied.
  static constexpr int kUncopiedFlag = 2;

  KvMfElemsRenderContext();
  // A pass's context: its rectangle, its settings and a new, empty frustum.
  KvMfElemsRenderContext(const Rect& rect, const KvMfPassSettings* settings);
  KvMfElemsRenderContext(const KvMfElemsRenderContext&) = delete;
  ~KvMfElemsRenderContext();
  // Takes the models, values, rectangle and settings of `other`, a copy of its frustum when it has one (else keeps
  // its own) and its ids.
  KvMfElemsRenderContext& operator=(const KvMfElemsRenderContext& other);

  std::vector<KvixGsModel3d*> models;
  const void* view = nullptr;
  uint8_t flags[8] = {};
  bool rebuildMarks = true;
  Rect rect;
  std::shared_ptr<KvSiFrustum> frustum;
  double lowValue = -1.0;
  double highValue = 1.7976931348623157e308;
  std::vector<uint32_t> ids;
  const KvMfPassSettings* settings = nullptr;
};

// Adds a model to the pass; false when it takes part already. With rebuildMarks set the marks of every marker of the
// model's element storage are reset.
bool kvTrMfRegisterModel(KvMfElemsRenderContext& context, KvixGsModel3d& model);

// Whether draw pass `pass` applies under the settings; false above the last pass.
bool matchDrawPassFlags(const KvMfPassSettings& settings, uint32_t pass);
