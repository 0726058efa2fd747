// The renderer vectorizer's shell and mesh path: the simplifier steps of shells, meshes and raster images drawn as
// faces, so that nothing is drawn one triangle at a time. For each shell or mesh it decides once how it is shaded
// (normals, vertex colours, texture channels, from the render mode, the visual style, the vertex data and the
// material), applies per-face and per-edge attributes to the traits while the faces and edges are walked, computes
// face normals and texture coordinates where needed, collects every triangle and wire segment with its per-vertex
// data, and hands the collected lists to the geometry packager in as few calls as possible.
//
// The vectorizer derives from this class (it is its geometry simplifier) and answers the questions below about
// its own state: the two flag words, the metafile being recorded, the traits state, the visual style, the draw
// state, the material and mapper, and where packed geometry, raster images and textures go.
//
// Index: vectorizer state (pure virtual); world-geometry shell and mesh; simplifier overrides; helpers of the
// steps (prepareShellOutput, updateShellShading, drawMeshWiresOverFaces).
#pragma once

#include <cstdint>

#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "renderer/vectorizer/KvTrVecMaterialChannels.h"
#include "renderer/vectorizer/KvTrVecRasterTexture.h"
#include "renderer/vectorizer/KvTrVecShellInput.h"
#include "renderer/vectorizer/KvTrVecShellPacking.h"

class KvGiRasterImage;

// How the normals of the current shell are to be produced (the traits state's normals-source field).
enum class KvTrVecNormalsSource : uint32_t { kNone = 0, kDrawFlags = 1, kDataNormals = 3 };

// What the shell path reads of the view's visual style.
struct KvTrVecShellVisualStyle {
  bool present = false;
  // 0 none, 1 isolines, 2 facet edges.
  uint32_t edgeModel = 0;
  bool perFaceLighting = false;
};

class KvTrVecShellSimplifier : public KvGiGeometrySimplifier {
 public:
  // The simplifier state bit that allows the weld of one-sided silhouette edges (a wire walk with edge data runs).
  static constexpr uint32_t kStateWireWalkWithEdges = 0x10;
  static constexpr uint32_t kStateNoWeld = 0x8;
  // Bit 0 of the metafile's flag word: shading normals are wanted.
  static constexpr uint32_t kMetafileNormalsWanted = 0x1;

  KvTrVecShellSimplifier();
  ~KvTrVecShellSimplifier() override;

  // The shading decision of the world-geometry shell and mesh: the vectorizer's shell and mesh call these around
  // the platform's own, which reaches shellProc and meshProc below.
  KvTrVecNormalsSource beginShellRequest(uint32_t drawFlags, const KvGiFaceData* faceData,
                                         const KvGiVertexData* vertexData);
  void endShellRequest() { m_normalsSource = KvTrVecNormalsSource::kNone; }
  KvTrVecNormalsSource normalsSource() const { return m_normalsSource; }

  // Simplifier overrides.
  void meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                 const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                       const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                       bool transparent = false, double brightness = 50.0, double contrast = 50.0,
                       double fade = 0.0) override;
  using KvGiGeometrySimplifier::polylineOut;
  void polylineOut(uint32_t pointCount, const int32_t* vertexIndices) override;
  void triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) override;
  void meshFaceOut(const int32_t* quad, const KvGeVector3d* normal) override;
  void shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal) override;
  void initTexture(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                   const KvGiRasterImage* image, bool transparent, double brightness, double contrast,
                   double fade) override;
  void uninitTexture() override;
  void generateShellFaces(uint32_t faceListSize, const int32_t* faceList, const KvGiEdgeData* edgeData,
                          const KvGiFaceData* faceData) override;
  void generateShellWires(uint32_t faceListSize, const int32_t* faceList, const KvGiEdgeData* edgeData,
                          const KvGiFaceData* faceData) override;
  void generateMeshFaces(uint32_t rows, uint32_t columns, const KvGiFaceData* faceData) override;
  void generateMeshWires(uint32_t rows, uint32_t columns, const KvGiEdgeData* edgeData,
                         const KvGiFaceData* faceData) override;
  bool generateShellFill(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal) override;

  // The fill type's "always" bit of flag word A (the vectorizer's setFillType calls it).
  void noteFillType(bool fillAlways);

  KvTrVecShellPacking& shellPacking() { return m_packing; }
  KvTrVecMaterialChannels& materialChannels() { return m_channels; }
  const KvTrVecRasterImageSubProcessingPersonal* rasterTexture() const { return m_rasterTexture.get(); }
  // Empties the edge normal map at the end of a view vectorization.
  void releaseShellStorage() { m_packing.edgeNormals().release(); }

 protected:
  // The vectorizer's state, answered by the vectorizer.
  // The render mode the primitives are drawn in (0 to 6, as the view's render modes); raster faces are drawn flat
  // shaded for their duration.
  virtual int shellRenderMode() const = 0;
  // Whether the silhouette edges of the shell being walked wait for the silhouette generation instead of going out
  // with the other edges.
  bool silhouettesDeferred(const KvGiEdgeData* edgeData, const KvGiSubEntityTraits* traits, int mode);
  virtual void setShellRenderMode(int mode) = 0;
  virtual uint32_t& flagWordA() = 0;
  virtual uint32_t& flagWordB() = 0;
  // The per-metafile flag word (cleared by endMetafile).
  virtual uint32_t& metafileFlagWord() = 0;
  // A metafile is being recorded (its package record is the recording target).
  virtual bool isRecordingMetafile() const = 0;
  // Where shells and meshes are packed.
  virtual KvTrVecShellMeshSink& shellMeshSink() = 0;
  // The traits state's normals-source field (0 clears its mask bit) and its boolean flags (group 1 or 2, flag 0-7).
  virtual void setTraitsNormalsSource(uint16_t source) = 0;
  virtual void setTraitsBooleanFlag(uint32_t group, uint32_t flag, bool on) = 0;
  // The lines drawn over shaded faces for a selection style carry the faces' normals (element flag 7) rather than
  // being plain (9).
  virtual bool selectionEdgesCarryNormals() const { return false; }
  virtual KvTrVecShellVisualStyle shellVisualStyle() const = 0;
  // Gives the current draw state node the shaded-faces flag, unless it has it or its 0x04 flag.
  virtual void markDrawStateShaded() = 0;
  // Whether a material is being drawn with, its item (which channels carry a texture) and the mapper item that lays
  // its channels; the item and the mapper are null when there is none.
  virtual bool isMaterialAvailable() const { return currentMaterial() != nullptr; }
  virtual const KvGiMaterialItem* currentMaterial() const = 0;
  virtual const KvGiMapperItem* currentMapper() const = 0;
  // The alpha byte of the traits last handed to the packager.
  virtual uint8_t lastAlpha() const = 0;
  // A placed raster image while a metafile is recorded: converted once per device, registered with the rendition,
  // kept alive by the metafile and packed by its identifier.
  virtual void placeRasterImage(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                const KvGiRasterImage& image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                                bool transparent, double brightness, double contrast, double fade) = 0;
  // The texture a raster image drawn as faces becomes: answers its identifier in the device's cache (registering a
  // new texture with the rendition and tying the entry to the recorded metafile, when there is one).
  virtual uint64_t cacheRasterTexture(const KvGiRasterImage& image, bool transparent, double brightness,
                                      double contrast, double fade) = 0;

  // The shell input for the collection steps, from the current state.
  KvTrVecShellInput shellInput();
  uint32_t simplifierState() const { return m_state; }

 private:
  // What prepareShellOutput decided: which walks run, and the line weight it took off the traits (0 for none).
  struct ShellPreparation {
    bool faces = false;
    bool edges = false;
    KvGiLineWeight lineWeight = KvGiLineWeight(0);
  };
  ShellPreparation prepareShellOutput(const KvGiVertexData* vertexData);
  uint32_t updateShellShading(const KvGiVertexData* vertexData);
  bool drawMeshWiresOverFaces(const KvGiVertexData* vertexData);
  // The common steps of shellProc and meshProc around the walks.
  template <class Walk>
  void drawShellOrMesh(const KvGiVertexData* vertexData, bool isShell, Walk walk);
  bool textured();
  bool shadedFacesAllowed();
  KvGiSubEntityTraits* traits() const;
  void dispatchCollected();
  void edgeOut(const int32_t segment[2], bool alone);

  KvTrVecNormalsSource m_normalsSource = KvTrVecNormalsSource::kNone;
  uint32_t m_state = 0;
  KvTrVecShellPacking m_packing;
  KvTrVecMaterialChannels m_channels;
  KvTrVecRasterTexturePtr m_rasterTexture;
};
