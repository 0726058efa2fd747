// The traits a layer gives what is drawn on it. The vectorizer hands a taker to the layer's drawable
// (setAttributes), which sets the layer's colour, line type, weight, transparency, plot style and material on it,
// and its state through setLayerFlags.
#pragma once

#include "kvbase/gi/traits/KvGiLayerTraits.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"

class KvGiLayerTraitsTaker : public KvGiSubEntityTraits {
 public:
  KVRX_DECLARE_MEMBERS(KvGiLayerTraitsTaker);

  // A frozen layer's drawables are not recorded at all, so freezing or thawing regenerates; off, locked and not
  // plottable only change how recorded graphics show (kRedrawOnlyFlags).
  enum LayerFlag : uint32_t {
    // The layer "0": what a block holds on it takes, drawn through a block reference, the reference's layer.
    kZero = 0x10,
    kFrozen = 0x100000,
    kOff = 0x200000,
    kLocked = 0x400000,
    kNotPlottable = 0x800000,
  };
  static constexpr uint32_t kRedrawOnlyFlags = kOff | kLocked | kNotPlottable;

  KvGiLayerTraitsTaker();

  void setLayerFlags(uint32_t flags) { m_layerFlags = flags; }
  uint32_t layerFlags() const { return m_layerFlags; }
  // Off and frozen layers show nothing.
  bool isVisible() const { return (m_layerFlags & (kOff | kFrozen)) == 0; }
  bool isFrozen() const { return (m_layerFlags & kFrozen) != 0; }
  bool isZero() const { return (m_layerFlags & kZero) != 0; }
  const KvGiSubEntityTraitsData& data() const { return m_data; }
  // What a graphics model caches of the collected traits (KvGsLayerNode::layerTraits).
  KvGiLayerTraits layerTraits() const;

  void setColor(uint16_t colorIndex) override { m_data.setColor(colorIndex); }
  void setTrueColor(const KvCmEntityColor& color) override { m_data.setTrueColor(color); }
  void setLayer(KvGiObjectId layer) override { m_data.setLayer(layer); }
  void setLineType(KvGiObjectId lineType) override { m_data.setLineType(lineType); }
  void setSelectionMarker(KvGsMarker marker) override { m_data.setSelectionMarker(marker); }
  void setFillType(KvGiFillType fillType) override { m_data.setFillType(fillType); }
  void setLineWeight(KvGiLineWeight lineWeight) override { m_data.setLineWeight(lineWeight); }
  void setLineTypeScale(double scale) override { m_data.setLineTypeScale(scale); }
  void setThickness(double thickness) override { m_data.setThickness(thickness); }
  void setPlotStyleName(int32_t nameType, KvGiObjectId plotStyle) override {
    m_data.setPlotStyleName(nameType, plotStyle);
  }
  void setMaterial(KvGiObjectId material) override { m_data.setMaterial(material); }
  void setMapper(const KvGiMapper* mapper) override { m_data.setMapper(mapper); }
  void setVisualStyle(KvGiObjectId visualStyle) override { m_data.setVisualStyle(visualStyle); }
  void setTransparency(const KvCmTransparency& transparency) override { m_data.setTransparency(transparency); }
  void setDrawFlags(uint32_t drawFlags) override { m_data.setDrawFlags(drawFlags); }
  void setSelectionGeom(bool selectionGeom) override { m_data.setSelectionGeom(selectionGeom); }
  void setShadowFlags(uint32_t shadowFlags) override { m_data.setShadowFlags(shadowFlags); }
  void setSectionable(bool sectionable) override { m_data.setSectionable(sectionable); }
  void setSelectionFlags(uint8_t selectionFlags) override { m_data.setSelectionFlags(selectionFlags); }
  void setSecondaryTrueColor(const KvCmEntityColor& color) override { m_data.setSecondaryTrueColor(color); }
  void setFill(const KvGiFill* fill) override { m_data.setFill(fill); }

  uint16_t color() const override { return m_data.color(); }
  KvCmEntityColor trueColor() const override { return m_data.trueColor(); }
  KvGiObjectId layer() const override { return m_data.layer(); }
  KvGiObjectId lineType() const override { return m_data.lineType(); }
  KvGsMarker selectionMarker() const override { return m_data.selectionMarker(); }
  KvGiFillType fillType() const override { return m_data.fillType(); }
  KvGiLineWeight lineWeight() const override { return m_data.lineWeight(); }
  double lineTypeScale() const override { return m_data.lineTypeScale(); }
  double thickness() const override { return m_data.thickness(); }
  int32_t plotStyleNameType() const override { return m_data.plotStyleNameType(); }
  KvGiObjectId plotStyleNameId() const override { return m_data.plotStyleNameId(); }
  KvGiObjectId material() const override { return m_data.material(); }
  const KvGiMapper* mapper() const override { return m_data.mapper(); }
  KvGiObjectId visualStyle() const override { return m_data.visualStyle(); }
  KvCmTransparency transparency() const override { return m_data.transparency(); }
  uint32_t drawFlags() const override { return m_data.drawFlags(); }
  bool selectionGeom() const override { return m_data.selectionGeom(); }
  uint32_t shadowFlags() const override { return m_data.shadowFlags(); }
  bool sectionable() const override { return m_data.sectionable(); }
  uint8_t selectionFlags() const override { return m_data.selectionFlags(); }
  KvCmEntityColor secondaryTrueColor() const override { return m_data.secondaryTrueColor(); }
  const KvGiFill* fill() const override { return m_data.fill(); }

 private:
  KvGiSubEntityTraitsData m_data;
  uint32_t m_layerFlags = 0;
};
