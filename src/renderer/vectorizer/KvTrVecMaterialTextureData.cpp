#include "renderer/vectorizer/KvTrVecMaterialTextureData.h"

KVGS_DEFINE_MEMBERS(KvTrVecMaterialTextureData)

KvRxObject* KvTrVecMaterialTextureData::pseudoConstructor() { return new KvRxObjectImpl<KvTrVecMaterialTextureData>(); }

void KvTrVecMaterialTextureData::setTextureData(void*, const KvGiRasterImage* image) {
  m_image = image ? KvGiRasterImageBGRA32Copy::createObject(image) : nullptr;
}
