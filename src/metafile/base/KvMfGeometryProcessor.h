// The common base of the metafilers' geometry processors. A processor sits at the end of a view's conveyor while an
// entity is recorded: as a geometry simplifier it receives every primitive, writes records of its own format into
// the container being recorded, and lets the simplifier break down what it does not record itself. Traits arrive
// through setPendingTraits before the geometry they apply to.
#pragma once

#include <climits>
#include <cstdint>

#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"

class KvGeMatrix3d;
class KvGiEdgeData;
class KvGiFaceData;
class KvGiSelfGdiDrawable;
class KvGiTextStyle;
class KvMfGeometryContainer;
class KvPsPlotStyleData;

// The mode a metafiler hands its processor (setMode), 2 at construction.
inline constexpr int32_t kKvMfDefaultProcessorMode = 2;

// Whether a count of points, rows or face-list entries is one to record: above zero and within the signed range,
// since a negative count handed on as unsigned arrives here as a huge one.
inline constexpr bool kvmfCountValid(uint32_t count) { return count > 0 && count <= uint32_t{INT32_MAX}; }

class KvMfGeometryProcessor : public KvGiGeometrySimplifier {
 public:
  KvMfGeometryProcessor();
  ~KvMfGeometryProcessor() override;

  // The traits that apply to the geometry that follows: changedFlags tells which of them changed, blockTraits what
  // ByBlock values resolve to, plotStyle the plot style when one applies, fillPlaneNormal the plane of a fill.
  // Answers false when no container is being recorded.
  virtual bool setPendingTraits(uint32_t changedFlags, const KvGiSubEntityTraitsData* traits,
                                const KvGiSubEntityTraitsData* blockTraits, const KvPsPlotStyleData* plotStyle,
                                const KvGeVector3d* fillPlaneNormal) = 0;
  // Brackets TrueType text that the device may draw as text (deviceText) instead of from its outlines.
  virtual void beginTtfText(const KvGiTextStyle& style, bool deviceText) {}
  virtual void endTtfText() {}
  // An owner-drawn object spanned by origin and the width and height edges: ownerDrawRecord gets them in their
  // final coordinates, ownerDrawRecord2 before the first-level block transform.
  virtual void ownerDrawRecord(const KvGePoint3d& origin, const KvGeVector3d& widthEdge, const KvGeVector3d& heightEdge,
                               const KvGiSelfGdiDrawable* object, bool deviceAligned, bool allowClipping) {}
  virtual void ownerDrawRecord2(const KvGePoint3d& origin, const KvGeVector3d& widthEdge,
                                const KvGeVector3d& heightEdge, const KvGiSelfGdiDrawable* object, bool deviceAligned,
                                bool allowClipping);
  // Writes the pending traits now when flush is true.
  virtual void flushTraitsIf(bool flush) = 0;
  virtual int32_t beginContainer(KvMfGeometryContainer* container);
  virtual int32_t endContainer();
  // Per-face and per-edge traits of shells and meshes drawn face by face; false skips an invisible face or edge.
  virtual bool applyFaceTraits(const KvGiFaceData* faceData, int32_t faceIndex);
  virtual bool applyEdgeTraits(const KvGiEdgeData* edgeData, int32_t edgeIndex);

  KvMfGeometryContainer* container() const { return m_container; }
  bool isRecording() const { return m_container != nullptr; }
  void setMode(int32_t mode) { m_mode = mode; }
  int32_t mode() const { return m_mode; }
  const KvGiSubEntityTraitsData* pendingTraits() const { return m_pendingTraits; }
  const KvGiSubEntityTraitsData* pendingBlockTraits() const { return m_pendingBlockTraits; }

 protected:
  void setPending(const KvGiSubEntityTraitsData* traits, const KvGiSubEntityTraitsData* blockTraits) {
    m_pendingTraits = traits;
    m_pendingBlockTraits = blockTraits;
  }
  const KvGiSubEntityTraitsData& defaultTraits() const { return m_defaultTraits; }

 private:
  KvMfGeometryContainer* m_container = nullptr;
  int32_t m_mode = kKvMfDefaultProcessorMode;
  const KvGiSubEntityTraitsData* m_pendingTraits = nullptr;
  const KvGiSubEntityTraitsData* m_pendingBlockTraits = nullptr;
  KvGiSubEntityTraitsData m_defaultTraits;
};
