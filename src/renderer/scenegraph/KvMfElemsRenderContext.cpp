/*
 * Holds the state for rendering the elements of a set of models: the model list, view, flags,
 * frustum and pass settings. Models join through kvTrMfRegisterModel, which can also reset their
 * pool marks, and matchDrawPassFlags tells from the settings' flag bytes whether a numbered pass
 * applies.
 */
#include "renderer/scenegraph/KvMfElemsRenderContext.h"

#include <algorithm>

#include "renderer/scenegraph/KvSiFrustum.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "renderer/storage/KvTrMfElementStorage.h"

KvMfElemsRenderContext::KvMfElemsRenderContext() = default;

KvMfElemsRenderContext::KvMfElemsRenderContext(const Rect& r, const KvMfPassSettings* s)
    : rect(r), frustum(std::make_shared<KvSiFrustum>()), settings(s) {}

KvMfElemsRenderContext::~KvMfElemsRenderContext() = default;

KvMfElemsRenderContext& KvMfElemsRenderContext::operator=(const KvMfElemsRenderContext& other) {
  // Assigning a context to itself would empty its model list on the way.
  if (this == &other)
    return *this;
  models = other.models;
  view = other.view;
  // The flag at kUncopiedFlag keeps the target's own value.
  for (int i = 0; i < 8; ++i)
    if (i != kUncopiedFlag)
      flags[i] = other.flags[i];
  rebuildMarks = other.rebuildMarks;
  lowValue = other.lowValue;
  highValue = other.highValue;
  rect = other.rect;
  settings = other.settings;
  // The frustum is cloned, so later changes to one context's frustum do not reach the other. If
  // the source has none, the target keeps its own.
  if (other.frustum)
    frustum = std::make_shared<KvSiFrustum>(*other.frustum);
  ids = other.ids;
  return *this;
}

bool kvTrMfRegisterModel(KvMfElemsRenderContext& context, KvixGsModel3d& model) {
  if (std::find(context.models.begin(), context.models.end(), &model) != context.models.end())
    return false;
  context.models.push_back(&model);
  // Marks are reset only on a model's first registration, so registering it again leaves them
  // alone.
  if (context.rebuildMarks) {
    for (GlPool::MarkerBase* marker : model.elementStorage().pools().markers())
      kvTrMfResetMarks(*marker);
  }
  return true;
}

namespace {

constexpr bool bit(uint8_t byte, int n) { return (byte >> n) & 1; }

}  // namespace

// Bits count from the least significant. Passes 2 and 4 narrow passes 1 and 3: with first byte
// 0x04 and second byte 0x04, pass 1 matches but pass 2 does not. Unknown passes never match.
bool matchDrawPassFlags(const KvMfPassSettings& settings, uint32_t pass) {
  const uint8_t f8 = settings.passFlags[0];
  const uint8_t f9 = settings.passFlags[1];
  const uint8_t f10 = settings.passFlags[2];
  const uint8_t f11 = settings.passFlags[3];
  switch (pass) {
    case 0:
      return !bit(f9, 1);
    case 1:
      return bit(f8, 2);
    case 2:
      return bit(f8, 2) && !bit(f9, 2);
    case 3:
      return bit(f8, 1);
    case 4:
      return bit(f8, 1) && !bit(f9, 2);
    case 5:
      return bit(f8, 3);
    case 6:
      return bit(f8, 5);
    case 7:
      return bit(f8, 4);
    case 8:
      return bit(f8, 6);
    case 9:
      return bit(f8, 4) || bit(f8, 6);
    case 10:
      // With bytes 0x02, 0x00 and 0x08 all three alternatives fail, so the pass is refused.
      return !bit(f9, 1) && (!bit(f8, 1) || bit(f9, 5) || !bit(f10, 3));
    case 11:
      return bit(f8, 1) && bit(f8, 4) && bit(f11, 4);
    case 12:
      return bit(f8, 7);
    case 13:
      return bit(f9, 0);
    default:
      return false;
  }
}
