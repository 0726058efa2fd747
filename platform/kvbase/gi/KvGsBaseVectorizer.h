// The vectorizer as a graphics-system view uses it: the graphics-interface vectorizer plus what the view tells it
// (its viewport, the line-weight mapping to pixels, the fading intensity, the transform from eye to output
// coordinates and whether it drags). The view classes join it with a vectorize view.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/KvGiBaseVectorizer.h"

class KvGsView;

class KvGsBaseVectorizer : public KvGiBaseVectorizer {
 public:
  KvGsBaseVectorizer();
  ~KvGsBaseVectorizer() override;

  KvRxClass* isA() const override;
  static KvRxClass* desc();

  void setGsView(KvGsView* view) { m_view = view; }
  KvGsView* gsView() const { return m_view; }
  // The viewport that viewport draws see; null outside a view's vectorization.
  void setGiViewport(const KvGiViewport* viewport) { setViewport(viewport); }

  // Line weights to pixels: by a table indexed by the line weight's position in the standard list of weights when
  // the view has one, otherwise by the view's scale (pixels per millimetre). Weights that defer (ByLayer, ByBlock,
  // default) count as 0 here: the output resolves them before asking.
  void setLineweightToDcScale(double pixelsPerMillimetre) { m_lineweightScale = pixelsPerMillimetre; }
  double lineweightToDcScale() const { return m_lineweightScale; }
  void setLineweightTable(std::vector<uint8_t> pixels) { m_lineweightTable = std::move(pixels); }
  const std::vector<uint8_t>& lineweightTable() const { return m_lineweightTable; }
  int32_t lineweightToPixels(KvGiLineWeight lineWeight) const;
  double lineweightToPixels(double millimetres) const;

  // Fading of what is drawn, in percent (0: none).
  void setFadingIntensity(int32_t percent) { m_fading = percent; }
  int32_t fadingIntensity() const { return m_fading; }

  void setEyeToOutputTransform(const KvGeMatrix3d& transform) { m_eyeToOutput = transform; }
  const KvGeMatrix3d& eyeToOutputTransform() const { return m_eyeToOutput; }

  void setDragging(bool dragging) { m_dragging = dragging; }
  bool isDragging() const override { return m_dragging; }

 private:
  KvGsView* m_view = nullptr;
  double m_lineweightScale = 0.0;
  std::vector<uint8_t> m_lineweightTable;
  int32_t m_fading = 0;
  KvGeMatrix3d m_eyeToOutput;
  bool m_dragging = false;
};
