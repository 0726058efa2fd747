// The records of faceted primitives: shells, meshes and glyph outlines. They keep owned copies of the face list and
// of the per-edge, per-face and per-vertex data, and their extents, from which they decide at playback whether to
// draw in a cheaper form: a primitive of at most 2 x 2 pixels becomes its diagonal, and while the device draws fast
// (real-time display or a drag) tiny ones are skipped and dense ones drawn as their vertices.
#pragma once

#include <memory>

#include "kvbase/ge/KvGeExtents3d.h"
#include "metafile/records3d/KvMfGeoRecord3d.h"
#include "metafile/records3d/KvMfPrimitiveData3d.h"
#include "util/KvVector.h"

class KvMfShellRecord3d : public KvMfGeometryRecord3d {
 public:
  KvMfShellRecord3d(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                    const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData,
                    KvGsMarker selectionMarker);
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override;
  bool playShortcut(KvMfGeoRecordPlayer3d& player) override;
  KvGsMarker selectionMarker() const { return m_selectionMarker; }
  const KvGeExtents3d& extents() const { return m_extents; }
  const KvMfEdgeData* edgeData() const { return m_edgeData.get(); }
  const KvMfFaceData* faceData() const { return m_faceData.get(); }
  const KvMfVertexData* vertexData() const { return m_vertexData.get(); }

 private:
  bool playTiny(KvMfGeoRecordPlayer3d& player, int32_t width, int32_t height);
  void playBracketed(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context, int32_t kind);

  KvVector<int32_t> m_faceList;
  std::unique_ptr<KvMfEdgeData> m_edgeData;
  std::unique_ptr<KvMfFaceData> m_faceData;
  std::unique_ptr<KvMfVertexData> m_vertexData;
  KvGeExtents3d m_extents;
  KvGsMarker m_selectionMarker;
};

class KvMfMeshRecord3d : public KvMfGeometryRecord3d {
 public:
  KvMfMeshRecord3d(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                   const KvGiFaceData* faceData, const KvGiVertexData* vertexData);
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override;
  bool playShortcut(KvMfGeoRecordPlayer3d& player) override;

 private:
  uint32_t m_rows;
  uint32_t m_columns;
  std::unique_ptr<KvMfEdgeData> m_edgeData;
  std::unique_ptr<KvMfFaceData> m_faceData;
  std::unique_ptr<KvMfVertexData> m_vertexData;
  KvGeExtents3d m_extents;
};

// A glyph outline (contours in the face-list form). The curve types (on-curve points and quadratic control points)
// are kept, so that the replayed outline bends where the recorded one did.
class KvMfTtfRecord3d : public KvMfGeometryRecord3d {
 public:
  KvMfTtfRecord3d(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                  const uint8_t* curveTypes, const KvGiFaceData* faceData);
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override;
  bool playShortcut(KvMfGeoRecordPlayer3d& player) override;

 private:
  KvVector<int32_t> m_faceList;
  std::vector<uint8_t> m_curveTypes;
  std::unique_ptr<KvMfFaceData> m_faceData;
  KvGeExtents3d m_extents;
};

// The size on screen of extents, in whole pixels, through the player's model-to-device matrix.
struct KvMfPixelSize {
  int32_t width = 0;
  int32_t height = 0;
  int64_t area() const { return int64_t(width) * height; }
};
KvMfPixelSize kvmfPixelSize(const KvGeExtents3d& extents, const KvMfGeoRecordPlayer3d& player);
// Draws a primitive of at most 2 x 2 pixels as its diagonal, and skips one under 10 pixels while the device draws
// fast. Answers true when the record is not to be played normally. Needs a target whose draw context has a view.
bool kvmfTinyExtentsRule(const KvGeExtents3d& extents, KvMfGeoRecordPlayer3d& player);
