// The fixed-function OpenGL output geometry of the classic pipeline: what a classic window draws through in the
// shaded render modes. Primitives arrive in world coordinates; each viewport loads the view's world-to-eye
// transform as the model-view matrix and a projection that maps the view onto its part of the GL viewport, so GL
// transforms, depth-tests and lights them. It draws with OpenGL 1.1 immediate mode and client vertex arrays into
// whatever context the device made current, filters state changes against what it sent last, and copies every
// array it hands GL into its own staging buffers.
//
// Index of the definitions: KvGiOpenGLGeometry.cpp (life, pass brackets, output state, extensions, draw
// operators); KvGiOpenGLGeometryViewport.cpp (viewport set-up, projection, default and user lights);
// KvGiOpenGLGeometryPrimitives.cpp (points, polylines, wide lines, polygons, glyphs, images);
// KvGiOpenGLGeometryShells.cpp (shells, meshes, face and edge passes, normals); KvGiOpenGLGeometryTextures.cpp
// (raster images as textures).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "output/opengl/KvGLStagingBuffer.h"
#include "output/opengl/KvGiMaterialGeometry.h"
#include "output/base/KvGiBaseGeometry.h"
#include "output/base/KvGiOutputQueries.h"
#include "output/base/KvGsDeviceGeometry.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/traits/KvGiLightTraitsData.h"
#include "kvbase/gi/KvGiPrimitiveData.h"

class KvOpenGLWideLineBatch;
class KvGiOpenGLMaterialTextureData;
class KvGiOpenGLGeometry;

// What the geometry and the classic device ask of the OpenGL device they draw through: whether it keeps a background
// copy of each view (so that transients redraw without the view's drawables), the copy's restore at a viewport begun
// without a clear, its save once the view's own drawables are drawn, and the backup bracket of a drag.
class KvGiOpenGLOutputDevice : public KvGiOutputDevice {
 public:
  virtual bool keepsViewBackgrounds() const = 0;
  // Draws the view's saved background into its GL viewport, once in an update, unless the viewport is cleared
  // (the view is then drawn in full).
  virtual void restoreViewPixels(KvGsViewImpl* view, bool clearScreen) = 0;
  // Reads the view's pixels back into its copy: called after the view's drawables, before its after pass.
  virtual void saveViewPixels(KvGsViewImpl* view) = 0;
  // Whether the view's copy shows the view where it is now, so that restoring it stands for drawing it.
  virtual bool holdsViewBackground(KvGsViewImpl* view) = 0;
  virtual void onViewportFinished(KvGsViewImpl* view) = 0;
  // While open, restores draw the background from before it and saves go aside; closing it makes each view's last
  // saved picture its background.
  virtual void beginBackup() {}
  virtual void endBackup() {}
};

// The render modes as the views number them.
enum class KvGiRenderMode : int32_t {
  k2DOptimized = 0,
  kWireframe = 1,
  kHiddenLine = 2,
  kFlatShaded = 3,
  kGouraudShaded = 4,
  kFlatShadedWithEdges = 5,
  kGouraudShadedWithEdges = 6,
};

// The numbered control operations that reach the geometry through drawOperatorProc.
enum class KvGiOpenGLOperator : int32_t {
  kBeginEdges = 1,
  kEndEdges = 2,
  kBeginEdges2 = 3,
  kEndEdges2 = 4,
  kPolygonOffsetOff = 5,
  kPolygonOffsetOn = 6,
  kQueryFaceFill = 10,
  kQueryEdgeModel = 11,
  kQuerySilhouetteEdgesPlain = 12,
  kDepthTestOff = 19,
  kDepthTestRestore = 20,
  kSetOperatorFlags = 23,
  kClearOperatorFlags = 24,
};

// Bits of the word that operation 23 sets.
enum KvGiOpenGLOperatorFlag : uint32_t {
  kKvGiNoNormals = 0x1,
  kKvGiNoSilhouettes = 0x2,
  kKvGiNoFillWithoutNormals = 0x4,
  kKvGiNoFaceFill = 0x8,
};

// The extensions whose answers are cached by index.
enum class KvGiOpenGLExtension : int32_t {
  kBgra = 0,
  kTextureNonPowerOfTwo = 1,
  kTextureMirroredRepeat = 2,
  kTransposeMatrix = 3,
  kBlendColor = 4,
};
inline constexpr int kKvGiOpenGLExtensionCount = 5;

// The unit normal on the side from which the face's vertices run clockwise (the opposite of the right-hand normal
// of their order); the Z axis for a degenerate face.
KvGeVector3d computeFaceNormal(uint32_t count, const KvGePoint3d* vertices, const int32_t* indices);

class KvGiOpenGLGeometry : public KvGiMaterialGeometry, public KvGsDeviceGeometry {
 public:
  // The ambient light of a viewport without lighting traits: colour index 250, a dark grey.
  static constexpr uint16_t kDefaultAmbientIndex = 250;
  KvGiOpenGLGeometry();
  ~KvGiOpenGLGeometry() override;
  KvGiOpenGLGeometry(const KvGiOpenGLGeometry&) = delete;
  KvGiOpenGLGeometry& operator=(const KvGiOpenGLGeometry&) = delete;

  // KvGsDeviceGeometry
  void setupForPass(KvGsBaseDevice* device, KvGiOutputDevice* outputDevice) override;
  void endPass() override { endView(); }
  void setDeviceRect(const KvGsDCRect& rect) override;
  void setDevicePalette(std::span<const uint32_t> palette) override;

  // Pass and viewport brackets.
  void setupForView(KvGsBaseVectorizeDevice* device, KvGiOutputDevice* outputDevice) override;
  void endView() override;
  void beginViewport(KvGsViewImpl* view, bool clearScreen, bool frame) override;
  void endViewport() override;
  // In the two-dimensional mode only a drag hides by depth (the dragged objects over the picture).
  bool wantsDepth() const override { return isDragging(); }
  KvGiOpenGLOutputDevice* openGLDevice() const { return m_openGLDevice; }

  // Output state.
  void setOutputColor(KvddColor color) override;
  KvddColor outputColor() const override { return m_sentColor; }
  void setPenWidth(int32_t pixels) override;
  int32_t penWidth() const override { return int32_t(m_penWidthPixels); }
  void setFillOn(bool on) override { m_fillOn = on; }
  bool isFillOn() const override { return m_fillOn; }
  void setTransparencyAlpha(int32_t alpha) override;
  int32_t transparencyAlpha() const override { return m_alpha; }
  void applyHighlightStyle() override;
  void applyPlotStyle(const KvPsPlotStyleData& plotStyle) override;
  KvddColor backgroundColor() const override;
  bool isFlatViewport() const { return m_flatViewport; }
  // The render mode of the current view, else the one last set; in the numbering of KvGiRenderMode.
  int32_t renderMode() const;
  void setRenderType(int32_t mode) { m_renderMode = mode; }
  // Calls the callback with the context as its argument; other back ends ignore it.
  void runCallback(void* context, void (*callback)(void*));

  // Extensions, cached per index for the geometry's life.
  bool isExtensionSupported(KvGiOpenGLExtension extension);
  virtual bool checkExtension(const char* name, int32_t index);
  virtual const char* extensionName(int32_t index) const;
  virtual bool isExtensionAllowed(int32_t index) const;

  // Enables or disables the depth test; answers whether it was on.
  bool setGLDepthTest(bool enable);
  // 0x00BBGGRR of an entity colour: the palette entry of an index, the colour's own bytes, else 0.
  KvddColor toGLColor(const KvCmEntityColor& color) const;

  // Lights of a shaded view, on top of the default lights; ignored while the view's default lighting is on.
  void addPointLight(const KvGiPointLightTraitsData& light);
  void addSpotLight(const KvGiSpotLightTraitsData& light);
  void addDistantLight(const KvGiDistantLightTraitsData& light);
  void addWebLight(const KvGiWebLightTraitsData& light);
  // 0 or 1: user lights on, depth test on; 2 or 3: the default light back, depth test off.
  void setLightsState(int32_t state);
  // The view's default lighting: on (user lights ignored) and its type (1: two lights, else one).
  void setDefaultLighting(bool on, int32_t type);
  int32_t defaultLightType() const { return m_defaultLightType; }
  int32_t userLightCount() const { return m_lightCount; }
  // The default lights' intensity and the ambient light of the viewport under way.
  double lightIntensity() const { return m_lightIntensity; }
  const KvCmEntityColor& ambientColor() const { return m_ambientColor; }

  // Primitives (world coordinates).
  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override;
  void polylineOut(uint32_t pointCount, const int32_t* vertexIndices) override;
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr) override;
  void polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) override;
  void polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                     const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                     const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize) override;
  void polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                      const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) override;
  void ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                       const int32_t* faceList, const uint8_t* curveTypes, const KvGiFaceData* faceData) override;
  bool drawOperatorProc(KvGiDrawOperator op, int32_t* data = nullptr) override;

  // Raster images: the texture the simplifier's fill of an image's outline is drawn with, and its end.
  void initTexture(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                   const KvGiRasterImage* image, bool transparent, double brightness, double contrast,
                   double fade) override;
  void uninitTexture() override;
  // Uploads pixels in a GL format (GL_BGRA_EXT: alpha kept only with the alpha test) and generates texture
  // coordinates from the planes (four doubles each, in GL's memory until drawn).
  virtual void uploadImageTexture(bool alphaTest, uint32_t format, int32_t width, int32_t height, const void* pixels,
                                  int32_t filter, int32_t environmentMode, const double* sPlane, const double* tPlane,
                                  bool halfAlpha);
  void setupTextureGeneration(bool alphaTest, bool halfAlpha, int32_t environmentMode, const double* sPlane,
                              const double* tPlane);
  bool drawOperator(int32_t operation, void* data);

  // Materials (KvGiMaterialGeometry): the record and texture of a material, applied through glMaterial, the colour
  // material and the texture environment; an opacity below 1 draws through a polygon stipple.
  bool isNonShadedMode() const override { return renderMode() <= int32_t(KvGiRenderMode::kHiddenLine); }
  KvGiMaterialItemPtr createMaterialItem(KvGiObjectId material, const KvGiMaterialTraitsData& traits) override;
  void applyMaterialItem(KvGiMaterialItemPtr item) override;
  void resetMaterial() override;
  // Keeps the draw flag that leaves hidden-line faces in their own colour.
  void setDrawFlags(uint32_t flags) override;
  // The largest texture side GL takes (1024 when it does not say); a seam for tests, like checkExtension.
  virtual int32_t textureSizeLimit();
  // Whether faces in this render mode get texture coordinates from the current material's diffuse map.
  bool usesTextures(int32_t mode) const;
  bool isMaterialStippleOn() const { return m_materialStippleOn; }
  // The runtime class of the material texture data, found by name.
  static KvRxClass* materialTextureDataClass();

  // Shells and meshes.
  void shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                 const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void generateShellFaces(uint32_t faceListSize, const int32_t* faceList, const KvGiEdgeData* edgeData,
                          const KvGiFaceData* faceData) override;
  void generateShellWires(uint32_t faceListSize, const int32_t* faceList, const KvGiEdgeData* edgeData,
                          const KvGiFaceData* faceData) override;
  void generateMeshFaces(uint32_t rows, uint32_t columns, const KvGiFaceData* faceData) override;
  void generateMeshWires(uint32_t rows, uint32_t columns, const KvGiEdgeData* edgeData,
                         const KvGiFaceData* faceData) override;
  void shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal) override;
  void meshFaceOut(const int32_t* quad, const KvGeVector3d* normal) override;
  void triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) override;
  // Faces that cross themselves too often to be tessellated are filled as spans of window rows by the odd rule
  // (KvGiOpenGLGeometryLoops.cpp); textured ones give each span's corners the mapper's coordinates of their point.
  bool fillsLoopsDirectly() const override { return true; }
  void filledLoopsOut(std::span<const std::vector<uint32_t>> loops, const KvGeVector3d* normal) override;
  // Whether shells and meshes draw their faces (first) and their edges (second) in the current render mode.
  bool shmFillMode(bool& first, bool& second) const;

  // Silhouettes: shown only with a visual style that asks for them.
  bool isSilhouettedisplay() const;
  void beginSilhouettedisplay(int32_t widthPixels);
  void endSilhouettedisplay();

  // The state tests read.
  uint32_t operatorFlags() const { return m_operatorFlags; }
  int32_t edgeModel() const { return m_edgeModel; }
  double penWidthPixels() const { return m_penWidthPixels; }
  const KvGLStagingBuffer& vertexStaging() const { return m_vertexStaging; }
  const KvGLStagingBuffer& indexStaging() const { return m_indexStaging; }
  // The projection loaded at the last beginViewport (row-major) and whether it mirrors.
  const KvGeMatrix3d& projection() const { return m_projection; }
  bool isProjectionMirrored() const { return m_mirrored; }
  // The unit half-circle outline of a wide-line cap with n points per half (3..14), built on first use.
  const std::vector<KvGePoint3d>& capOutline(int32_t n);

 protected:
  // The face pass: lighting, the hidden-line repaint, the visual-style face colour; answers the face data to use.
  virtual const KvGiFaceData* beginFaces(uint32_t primitiveMode, int32_t mode, const KvGiFaceData* faceData,
                                         bool begin);
  virtual void endFaces(int32_t mode, bool end);
  virtual const KvGiEdgeData* beginEdges(int32_t mode, const KvGiEdgeData* edgeData);
  virtual void endEdges(int32_t mode);
  virtual void prepareVertexAttributes(const KvGiFaceData* faceData, int32_t mode);

 private:
  friend class KvOpenGLWideLineBatch;

  // Viewport set-up steps.
  void computeProjection(KvGeMatrix3d& projection, bool& mirrored, KvddRect& rect) const;
  static bool sceneDepthRange(const KvGsViewImpl& view, double& front, double& back);
  // Whether a filled polygon is drawn as a lit face in the current material (shaded modes, a material set).
  bool drawsAsMaterialFace() const;
  // Whether the current fill is a wipeout's, which hides what lies beneath it in the background colour.
  bool isWipeoutFill() const;
  void loadMatrix(uint32_t matrixMode, const KvGeMatrix3d& rowMajor);
  void readViewportLighting(KvGsViewImpl& view);
  void setupDefaultLights();
  void applyDefaultMaterial();
  uint32_t nextLight(const KvCmEntityColor& color, float colorOut[4]);
  void applyLightAttenuation(uint32_t light, KvGiLightAttenuation attenuation, double intensity);
  // The next light, coloured, placed and attenuated as the point light says; not yet switched on.
  uint32_t placePointLight(const KvGiPointLightTraitsData& light);
  bool hasRoomForLight() const;
  std::array<float, 4> lightColor(const KvCmEntityColor& color) const;
  std::array<float, 4> materialColor(const KvGiMaterialColor& color) const;
  bool hasDiffuseTexture() const;
  KvSmartPtr<KvGiOpenGLMaterialTextureData> newMaterialTextureData();
  void texCoordElement(int32_t index);

  // Output helpers.
  void resetLitState();
  bool isWide() const;
  void drawWidePolyline(uint32_t count, const KvGePoint3d* points, const int32_t* indices);
  void drawLineStrip(uint32_t pointCount, const KvGePoint3d* points);
  // Draws the pieces of a polyline that lie within a guard band around the view, cut there in doubles; false when
  // every point lies inside the band, and the polyline goes to GL as it is.
  bool drawGuardedPolyline(uint32_t pointCount, const KvGePoint3d* points);
  void bindVertexArray(uint32_t count, const KvGePoint3d* points);
  void restoreVertexArray(const KvGePoint3d* vertices, const KvGePoint3d* array, uint32_t count);
  void setVertexArrays(uint32_t count, const KvGePoint3d* vertices, const KvGiVertexData* vertexData);
  void bindPointColors(uint32_t count, const KvCmEntityColor* colors, const KvCmTransparency* transparencies);
  void endShell(KvddColor rememberedColor, bool hadVertexData);
  bool drawTriangleShellFast(uint32_t faceListSize, const int32_t* faceList, const KvGiFaceData* faceData,
                             int32_t mode);
  void drawShellSilhouette(uint32_t faceListSize, const int32_t* faceList);
  bool drawShellEdgesFast(uint32_t faceListSize, const int32_t* faceList, const KvGiEdgeData* edgeData,
                          const KvGiFaceData* faceData, int32_t mode);
  KvGeVector3d orientedNormal(const KvGeVector3d& vertexNormal, const KvGeVector3d* faceNormal) const;
  void vertexElement(int32_t index);
  KvGiOrientation vertexOrientation() const;
  void glVertexPointerFor(const KvGePoint3d* points);

  KvGiOpenGLOutputDevice* m_openGLDevice = nullptr;
  KvddColor m_sentColor = 0xFF000000;
  bool m_flatViewport = false;
  std::array<int32_t, kKvGiOpenGLExtensionCount> m_extensionSupport;
  bool m_fillOn = false;
  bool m_materialStippleOn = false;
  bool m_textureCoordinatesOn = false;
  bool m_vertexNormalsOn = false;
  bool m_faceNormalsOn = false;
  bool m_drawingRasterImage = false;
  bool m_inTrueTypePolyDraw = false;
  // kStipplesOff or kStipplesOn: whether the highlight stipples are enabled in GL.
  int32_t m_stippleState = -2;
  bool m_keepFaceColor = false;
  int32_t m_lineWeightPixels = 0;
  double m_penWidthPixels = 1.0;
  int32_t m_lightCount = 0;
  // GL_MAX_LIGHTS, read with the default lights.
  int32_t m_maxLights = 8;
  int32_t m_alpha = kKvddOpaque;
  KvddColor m_backgroundColor = 0;
  int32_t m_colorRestore = 0;
  KvCmEntityColor m_savedEntityColor;
  bool m_inEdges = false;
  bool m_inSilhouette = false;
  int32_t m_edgeModel = 2;
  std::vector<std::vector<KvGePoint3d>> m_capCache;
  bool m_defaultLightingOn = true;
  int32_t m_defaultLightType = 1;
  double m_lightIntensity = 1.0;
  KvCmEntityColor m_ambientColor;
  bool m_litStateDirty = false;
  uint32_t m_operatorFlags = 0;
  int32_t m_renderMode = 0;
  KvGeMatrix3d m_projection;
  // From the coordinates that primitives arrive in (world, or eye under a large-coordinate offset) to GL's clip
  // space, as loaded at the last beginViewport.
  KvGeMatrix3d m_inputToClip;
  bool m_mirrored = false;
  std::unique_ptr<KvOpenGLWideLineBatch> m_wideLines;
  KvGLStagingBuffer m_vertexStaging;
  KvGLStagingBuffer m_indexStaging;
  // The vertex array bound for the shell or mesh being drawn (the caller's list, copied into the staging buffer).
  const KvGePoint3d* m_boundVertices = nullptr;
  const KvGePoint3d* m_boundArray = nullptr;
  uint32_t m_boundCount = 0;
  // GL was handed the caller's memory, and must finish before the call returns.
  bool m_fallbackWait = false;
  std::vector<uint8_t> m_colorFallback;
  KvGiFaceData m_faceFilter;
  KvGiEdgeData m_edgeFilter;
  bool m_hiddenLineAttribs = false;
  // Between glBegin(GL_TRIANGLES) of a face pass and its glEnd.
  bool m_insideTriangles = false;
  bool m_blendOn = false;
  // Per-vertex texture coordinates of the shell or mesh being drawn, while textureCoordinatesOn.
  std::vector<std::array<double, 2>> m_textureCoordinates;
  // The visual style's face and edge colours, while they override the entities'.
  bool m_faceColorOverride = false;
  KvddColor m_faceColor = 0;
  bool m_edgeColorOverride = false;
  KvCmEntityColor m_edgeColor;
  KvddColor m_savedOutputColor = 0;
};
