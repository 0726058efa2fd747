#include "metafile/base/KvMfGeometryProcessor.h"

#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/KvGiSubEntityTraits.h"

KvMfGeometryProcessor::KvMfGeometryProcessor() = default;

KvMfGeometryProcessor::~KvMfGeometryProcessor() = default;

void KvMfGeometryProcessor::ownerDrawRecord2(const KvGePoint3d& origin, const KvGeVector3d& widthEdge,
                                             const KvGeVector3d& heightEdge, const KvGiSelfGdiDrawable* object,
                                             bool firstOption, bool secondOption) {
  ownerDrawRecord(origin, widthEdge, heightEdge, object, firstOption, secondOption);
}

int32_t KvMfGeometryProcessor::beginContainer(KvMfGeometryContainer* container) {
  m_container = container;
  setPending(nullptr, nullptr);
  return 0;
}

int32_t KvMfGeometryProcessor::endContainer() {
  m_container = nullptr;
  setPending(nullptr, nullptr);
  return 0;
}

bool KvMfGeometryProcessor::applyFaceTraits(const KvGiFaceData* faceData, int32_t faceIndex) {
  return true;
}

bool KvMfGeometryProcessor::applyEdgeTraits(const KvGiEdgeData* edgeData, int32_t edgeIndex) {
  return true;
}
