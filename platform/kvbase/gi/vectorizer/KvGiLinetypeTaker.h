// What a linetype gives the lines drawn with it. The vectorizer hands a taker to the linetype's drawable
// (setAttributes), which tells it whether it stands for the layer's or the block's linetype, and its pattern.
#pragma once

#include <vector>

#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"

class KvGiLinetypeTaker : public KvGiLayerTraitsTaker {
 public:
  KVRX_DECLARE_MEMBERS(KvGiLinetypeTaker);

  enum class Kind {
    kPattern,  // the pattern below; an empty one is a continuous line
    kByLayer,  // the linetype of the layer of what is drawn
    kByBlock,  // the linetype of the block reference that draws it
  };

  // Dash lengths in drawing units: positive a dash, negative a gap, 0 a dot.
  void setLinetype(Kind kind, std::vector<double> dashes) {
    m_kind = kind;
    m_dashes = std::move(dashes);
  }
  Kind kind() const { return m_kind; }
  const std::vector<double>& dashes() const { return m_dashes; }

 private:
  Kind m_kind = Kind::kPattern;
  std::vector<double> m_dashes;
};
