// A base-library view with nothing to update, for tests that need only its camera, viewport and drawables.
#pragma once

#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class TestView : public KvGsViewImpl {
 public:
  void update() override {}
  void select(const KvGsDCPoint*, int, KvGsSelectionReactor*, SelectionMode) override {}
};

inline KvSmartPtr<KvGsViewImpl> newTestView() { return {new KvRxObjectImpl<TestView>(), kKvRxObjAttach}; }
