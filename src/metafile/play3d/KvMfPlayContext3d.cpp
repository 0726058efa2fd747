#include "metafile/play3d/KvMfPlayContext3d.h"

#include "kvbase/gs/vectorize/KvGsBaseVectorizer.h"

namespace {

constexpr uint16_t kVertexMarkerColorIndex = 251;
constexpr uint16_t kFrameHighlightColorIndex = 34;
constexpr int32_t kGripSize = 5;
constexpr int32_t kOwnerDrawShown = 0;

}  // namespace

KvGsBaseVectorizeView* kvmfViewOf(const KvGiConveyorContext* context) {
  const auto* vectorizer = dynamic_cast<const KvGsBaseVectorizer*>(context);
  return vectorizer ? vectorizer->view() : nullptr;
}

// The host of this system offers none of these settings, so the records draw with the values the host would
// answer by default.
uint16_t kvmfVertexMarkerColorIndex() { return kVertexMarkerColorIndex; }
uint16_t kvmfFrameHighlightColorIndex() { return kFrameHighlightColorIndex; }
int32_t kvmfVertexMarkerSize() { return kGripSize; }
int32_t kvmfOwnerDrawDisplay() { return kOwnerDrawShown; }
