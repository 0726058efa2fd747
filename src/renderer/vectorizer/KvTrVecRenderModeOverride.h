// The view that the renderer vectorizer hands out while it draws in a render mode other than its view's own (a visual
// style's mode, or the second pass of a two-pass visual-style drawing): every operation reaches the real view except
// mode, which answers the override mode. Detached, both modes are 7 and no view is wrapped.
#pragma once

#include "renderer/vectorizer/KvGsViewWrapper.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"

class KvTrVecVectorizer::RenderModeOverride : public KvGsViewWrapper {
 public:
  RenderModeOverride() = default;
  ~RenderModeOverride() override { reset(); }
  RenderModeOverride(const RenderModeOverride&) = delete;
  RenderModeOverride& operator=(const RenderModeOverride&) = delete;

  RenderMode mode() const override { return m_overrideMode; }

  // Wraps the view with another mode; false, changing nothing, when the view already draws in that mode.
  bool attach(KvGsView& view, RenderMode mode) {
    if (view.mode() == mode)
      return false;
    m_savedMode = view.mode();
    m_overrideMode = mode;
    setWrappedView(&view);
    return true;
  }
  void reset() {
    if (!wrappedView())
      return;
    m_overrideMode = kNoMode;
    m_savedMode = kNoMode;
    setWrappedView(nullptr);
  }
  bool isAttached() const { return wrappedView() != nullptr; }
  RenderMode savedMode() const { return m_savedMode; }

 private:
  RenderMode m_overrideMode = kNoMode;
  RenderMode m_savedMode = kNoMode;
};
