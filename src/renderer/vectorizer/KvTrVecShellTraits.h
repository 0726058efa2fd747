// Per-face and per-edge attributes of a shell or mesh applied to the simplifier's sub-entity traits one face or
// edge at a time, while the faces and edges are walked: colours, layers, materials, mappers, transparency,
// visibility, line types and selection markers. A setter runs only when the value changes from one face or edge to
// the next (mappers and selection markers excepted), so the draw context hears of a change only when there was one.
// When the walk ends the traits get back what they held before it, except in render mode 0, where they keep the
// last face's or edge's attributes.
//
// The scope holds what both appliers share; a face applier and an edge applier made together for a wire walk share
// one scope (a virtual base), so that a colour both apply is saved and restored once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gi/traits/KvGiMapper.h"

class KvGiConveyorContext;
class KvGiEdgeData;
class KvGiFaceData;
class KvGiSubEntityTraits;

class KvTrVecShellTraitsScope {
 public:
  // Which attributes are applied, faces in the low 16 bits, edges above.
  enum Flag : uint32_t {
    kFaceColorIndices = 0x1,
    kFaceTrueColors = 0x2,
    kFaceLayers = 0x4,
    kFaceMarkers = 0x8,
    kFaceMaterials = 0x10,
    kFaceMappers = 0x20,
    kFaceTransparency = 0x40,
    kFaceVisibility = 0x80,
    kFaceMarkersNotify = 0x200,  // every face with a marker notifies the draw context
    kEdgeColorIndices = 0x10000,
    kEdgeTrueColors = 0x20000,
    kEdgeLayers = 0x40000,
    kEdgeLinetypes = 0x80000,
    kEdgeMarkers = 0x100000,
    kEdgeVisibility = 0x200000,
    kEdgeMarkersNotify = 0x800000,
  };
  static constexpr uint32_t kFaceFlags = 0xFFFF;
  // Face attributes that get a range and a dispatch of their own when they are applied.
  static constexpr uint32_t kFaceOwnDispatchFlags = kFaceColorIndices | kFaceTrueColors | kFaceLayers | kFaceMaterials |
                                                    kFaceMappers | kFaceTransparency | kFaceVisibility;
  // The draw-context flag that asks for a notification with every selection marker.
  static constexpr uint32_t kContextMarkersNotify = 0x80;

  KvTrVecShellTraitsScope(KvGiSubEntityTraits* traits, KvGiConveyorContext* context, int renderMode);
  virtual ~KvTrVecShellTraitsScope() = default;
  KvTrVecShellTraitsScope(const KvTrVecShellTraitsScope&) = delete;
  KvTrVecShellTraitsScope& operator=(const KvTrVecShellTraitsScope&) = delete;

  uint32_t flags() const { return m_flags; }
  int renderMode() const { return m_renderMode; }

 protected:
  // Sets a colour index when its colour differs from the current one; true when it did.
  bool applyColorIndex(uint16_t index);
  bool applyTrueColor(const KvCmEntityColor& color);
  // Sets a face's or edge's layer, or the entity's layer for a layer that replaces its traits; true when it did.
  bool applyLayer(KvGiObjectId layer);
  bool effectivelyVisible() const;
  void notify() const;

  KvGiSubEntityTraits* m_traits;
  KvGiConveyorContext* m_context;
  int m_renderMode;
  uint32_t m_flags = 0;
  KvGiObjectId m_entityLayer = nullptr;
  KvCmEntityColor m_savedColor, m_currentColor;
  KvGiObjectId m_savedLayer = nullptr, m_currentLayer = nullptr;

 private:
  bool replacesLayer(KvGiObjectId layer);

  std::map<KvGiObjectId, bool> m_layerCache;
};

class KvTrVecFaceTraits : public virtual KvTrVecShellTraitsScope {
 public:
  KvTrVecFaceTraits(const KvGiFaceData* faceData, KvGiSubEntityTraits* traits, KvGiConveyorContext* context,
                    int renderMode, bool excludeMaterials, bool excludeVisibility);
  // Restores the traits (not in render mode 0) and notifies the draw context when that changed them.
  ~KvTrVecFaceTraits() override;

  // Applies face i's attributes; false when the face is not drawn.
  bool applyFace(uint32_t face);
  // Puts the saved attributes back; true when it called a setter.
  bool restoreFaces();

 protected:
  // For the pair constructor: the scope is made by the most derived class.
  KvTrVecFaceTraits(const KvGiFaceData* faceData, bool excludeMaterials, bool excludeVisibility);
  void endFaces();

 private:
  void setUp(const KvGiFaceData* faceData, bool excludeMaterials, bool excludeVisibility);

  const KvGiFaceData* m_faceData = nullptr;
  KvGiObjectId m_savedMaterial = nullptr, m_currentMaterial = nullptr;
  std::optional<KvGiMapper> m_savedMapper;
  const KvGiMapper* m_currentMapper = nullptr;
  KvCmTransparency m_savedTransparency, m_currentTransparency;
  bool m_ended = false;
};

class KvTrVecEdgeTraits : public virtual KvTrVecShellTraitsScope {
 public:
  // Applies edge e's attributes; false when the edge is not drawn.
  bool applyEdge(uint32_t edge);
  void restoreEdges();

 protected:
  // Sets the edge flags on the shared scope, after the face applier has set its own.
  explicit KvTrVecEdgeTraits(const KvGiEdgeData* edgeData);

 private:
  const KvGiEdgeData* m_edgeData = nullptr;
  KvGiObjectId m_savedLinetype = nullptr, m_currentLinetype = nullptr;
};

// The face and edge appliers of one wire walk over one shared scope. Its end restores faces, then edges, and
// notifies when the faces' restore changed anything; then nothing is restored a second time.
class KvTrVecShellWireTraits final : public KvTrVecFaceTraits, public KvTrVecEdgeTraits {
 public:
  KvTrVecShellWireTraits(const KvGiFaceData* faceData, const KvGiEdgeData* edgeData, KvGiSubEntityTraits* traits,
                         KvGiConveyorContext* context, int renderMode);
  ~KvTrVecShellWireTraits() override;
};
