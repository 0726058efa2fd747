// Each object made here is reference counted, and the caller takes over its first reference.
#include "module/creators/KvGsInnerCreator.h"

#include "views/KvGsPreviewView.h"
#include "views/KvGsVisualView.h"

KvGsInnerCreator* kvgsInnerCreator() {
  static KvGsInnerCreator creator;
  return &creator;
}

KvGsBaseVectorizeView* KvGsInnerCreator::previewView() {
  return KvRxObjectImpl<KvGsPreviewView>::createObject().detach();
}

KvGsBaseVectorizeView* KvGsInnerCreator::view() { return KvRxObjectImpl<KvGsVisualView>::createObject().detach(); }

KvGsBaseVectorizeView* KvGsInnerCreator::secondView() {
  return KvRxObjectImpl<KvGsVectorizeView>::createObject().detach();
}
