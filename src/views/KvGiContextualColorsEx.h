// The contextual colours of a classic view: the host's contextual colour item for the kind of window the view shows
// (paper space, the block editor, or model space), and the base's colours for every other role.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiContextualColors.h"

class KvGsBaseTraditionalView;

class KvGiContextualColorsEx : public KvGiContextualColorsImpl {
 public:
  // The role whose colour the host keeps per kind of window, as its contextual colour item.
  static constexpr int32_t kHostContextColor = 3;

  explicit KvGiContextualColorsEx(const KvGsBaseTraditionalView* view) : m_view(view) {}

  bool contextualColor(uint32_t& color, int32_t kind) const override;

 private:
  const KvGsBaseTraditionalView* m_view;
};
