// The element storage of one model (or of several models that share it): every GPU-ready primitive of the shader
// renderer in 29 typed pools, added and removed by the packagers of many worker threads at once through the
// add/remove interface, marked and rebuilt into draw lists by the renderer core, and uploaded by the metafile reader.
// Each pool protects itself; the storage adds no lock of its own. clearAll and destruction run with no add or remove
// in flight.
#pragma once

#include <array>

#include "kvbase/gs/KvMfStorage.h"
#include "registration/KvGsClassCache.h"
#include "renderer/storage/KvTrMeshPools.h"
#include "renderer/storage/KvTrMetafileElements.h"

// Keeps the primitives of a model in typed pools owned by value and offers them in two ways:
// through add and remove calls that work on handles, and through direct access to the pool set. A
// handle carries the code of its primitive, and the code leads to the pool, which is how a mixed
// array of handles can be released without knowing which call added each one. The pool set, the
// marker list, the pool ids and the code table describe the same pools and must change together.
// Clearing frees all pools at once, so handles from before it must not reach a remove afterwards.
class KvTrMfElementStorage;

// The 29 pools, in construction order (destroyed in the reverse order).
struct KvTrElementPools {
  KvTrElementPools();

  // Each pool has an enumerator of the same name in KvTrPoolId. A new pool also needs a row in the
  // code table, a case in kvTrMfRemoveElements and a line in releaseAll; without the last,
  // clearAll would leave its contents in place.
  KvGlPoint3dPool point3d;
  KvGlPoint2dPool point2d;
  KvGlLine3dPool line3d;
  KvGlLine2dPool line2d;
  KvGlTriangle3dPool triangle3d;
  KvGlTriangle2dPool triangle2d;
  // The dyn pools can hold more than one kind of primitive. Ellipses and elliptic arcs share
  // dyn3Point3d, for example, so there the code and not the pool tells the kinds apart.
  KvGlDyn2Point3dPool dyn2Point3d;
  KvGlDyn2Point2dPool dyn2Point2d;
  KvGlDyn3Point3dPool dyn3Point3d;
  KvGlDyn3Point2dPool dyn3Point2d;
  KvGlDyn4Point3dPool dyn4Point3d;
  KvGlDyn4Point2dPool dyn4Point2d;
  KvGlDynRow3dPool row3d;
  KvGlDynRow2dPool row2d;
  // The 128 matches the fixed span of addPolyPoint3d and its variants: an element here has exactly
  // 128 points. A run of 300 points can't go in as one element, while the any-point calls accept a
  // span of any length.
  KvGlNPointPool<KvGePoint3d, 128> polyPoint3d;
  KvGlNPointPool<KvGePoint2d, 128> polyPoint2d;
  // Four points to an element, matching the fixed spans of the addQuadPoint calls.
  KvGlNPointPool<KvGePoint3d, 4> quadPoint3d;
  KvGlNPointPool<KvGePoint2d, 4> quadPoint2d;
  KvGlAnyPointPool<KvGePoint3d> anyPoint3d;
  KvGlAnyPointPool<KvGePoint2d> anyPoint2d;
  // The vertex type is the template argument, so these two pools differ in what each vertex
  // carries. Each serves a single code, 51 here and 52 for the pool with normals.
  KvGlAnyPointPoolBaseEx<GlPool::PointColorData> pointColor;
  KvGlAnyPointPoolBaseEx<GlPool::PointColorNormalData> pointColorNormal;
  // Holds single meshes as well as pairs. Codes 41 and 42 are the two halves of a pair and have to
  // be released together; 39, 40 and 48 stand alone.
  KvGlIndexMultiPool3d indexedMesh;
  KvGl3dVertexAttrFacePool attribMesh;
  KvGl3dPntAttrNormalPool normalMesh;
  KvGlImagePool image;
  KvGlTtfTextPool text;
  KvGlOlePool ole;
  // Declared last, so it is destroyed first. As it has no marker, code that walks markers() never
  // sees it and has to handle it separately.
  KvGlElementAttribPool elementAttrib;

  // Every pool's marker, in construction order (the attribute pool has none).
  std::array<GlPool::MarkerBase*, 28> markers();
  // Frees every pool's memory, in the order the storage clears them.
  void releaseAll();
};

// Which pool a primitive code belongs to; kNone for the codes that name no pool of the storage.
enum class KvTrPoolId : uint8_t {
  // Must stay first with the value 0, because the code table is zero filled and reads every code
  // without a row as this id.
  kNone,
  kPoint3d,
  kPoint2d,
  kLine3d,
  kLine2d,
  kTriangle3d,
  kTriangle2d,
  kDyn2Point3d,
  kDyn2Point2d,
  kDyn3Point3d,
  kDyn3Point2d,
  kDyn4Point3d,
  kDyn4Point2d,
  kRow3d,
  kRow2d,
  kPolyPoint3d,
  kPolyPoint2d,
  kQuadPoint3d,
  kQuadPoint2d,
  kAnyPoint3d,
  kAnyPoint2d,
  kPointColor,
  kPointColorNormal,
  // From here the ids follow the mesh pools. For indexed and normal meshes the id is not enough to
  // release a handle, since the code also tells single meshes from halves of a pair.
  kIndexedMesh,
  kAttribMesh,
  kNormalMesh,
  kImage,
  kText,
  kOle,
  kElementAttrib,
};
// Defined for every byte value, so callers need no range check of their own: 41 gives
// kIndexedMesh, 151 gives kElementAttrib, 49 gives kNone.
KvTrPoolId kvTrPoolOfCode(uint8_t code);

// Joins the storage base with the element interface. Code that adds or removes primitives needs
// just the KvTrMetafileElements side, as kvTrMfRemoveElements shows; clearAll and pools() are
// reached through this class.
class KvTrMfElementStorage : public KvMfStorage, public KvTrMetafileElements {
 public:
  KVGS_DECLARE_MEMBERS(KvTrMfElementStorage);
  // Returns a newly allocated object wrapped in KvRxObjectImpl as a raw pointer, so the caller has
  // to take charge of it.
  static KvRxObject* pseudoConstructor();

  KvTrMfElementStorage();
  // Releases the pools itself, so clearAll need not be called first.
  ~KvTrMfElementStorage() override;

  // Empties every pool and every marker's draw lists. The pools stay usable: the next add allocates afresh.
  virtual void clearAll();

  // Gives direct access to the pools, past the add and remove interface. The reference is valid
  // only as long as the storage lives.
  KvTrElementPools& pools() { return m_pools; }
  const KvTrElementPools& pools() const { return m_pools; }

  KvTrElementHandle& addElementAttrib(KvTrElementHandle& handle, uint32_t flags, uint32_t color, uint32_t lineWeight,
                                      uint32_t wordA, uint32_t wordB) override;
  // The bulk release skips code 151, so an attribute handle has to come here by itself; leaving it
  // in an array for kvTrMfRemoveElements keeps its entry in the pool until clearAll or
  // destruction.
  void removeElementAttrib(const KvTrElementHandle& handle) override;
  // The handle is passed in by reference, so it is the caller's object and the caller keeps it for
  // the later remove.
  KvTrElementHandle& addPoint3dA(KvTrElementHandle& handle, const KvGePoint3d& point, uint32_t attribute,
                                 uint8_t flags) override;
  // Removes take the handle as const and can't mark it as spent, so the caller must forget it
  // after the call. In bulk release both point codes, 2 and 4, come through here.
  void removePoint3dA(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addPoint2dA(KvTrElementHandle& handle, const KvGePoint2d& point, uint32_t attribute,
                                 uint8_t flags) override;
  void removePoint2dA(const KvTrElementHandle& handle) override;
  // The B adds of points, lines and triangles differ from the A adds in taking no flags.
  KvTrElementHandle& addPoint3dB(KvTrElementHandle& handle, const KvGePoint3d& point, uint32_t attribute) override;
  void removePoint3dB(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addPoint2dB(KvTrElementHandle& handle, const KvGePoint2d& point, uint32_t attribute) override;
  void removePoint2dB(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addLine3dA(KvTrElementHandle& handle, const KvGePoint3d& start, const KvGePoint3d& end,
                                uint32_t attribute, uint8_t flags) override;
  void removeLine3dA(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addLine2dA(KvTrElementHandle& handle, const KvGePoint2d& start, const KvGePoint2d& end,
                                uint32_t attribute, uint8_t flags) override;
  void removeLine2dA(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addLine3dB(KvTrElementHandle& handle, const KvGePoint3d& start, const KvGePoint3d& end,
                                uint32_t attribute) override;
  void removeLine3dB(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addLine2dB(KvTrElementHandle& handle, const KvGePoint2d& start, const KvGePoint2d& end,
                                uint32_t attribute) override;
  void removeLine2dB(const KvTrElementHandle& handle) override;
  // One call serves both shapes, with isXline telling them apart. It sits next to two other
  // integer arguments, so values passed in the wrong order still compile.
  KvTrElementHandle& addXlineOrRay3d(KvTrElementHandle& handle, const KvGePoint3d& base, const KvGeVector3d& direction,
                                     uint8_t isXline, uint32_t attribute, uint8_t flags) override;
  void removeXlineOrRay3d(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addXlineOrRay2d(KvTrElementHandle& handle, const KvGePoint2d& base, const KvGeVector2d& direction,
                                     uint8_t isXline, uint32_t attribute, uint8_t flags) override;
  void removeXlineOrRay2d(const KvTrElementHandle& handle) override;
  // The shape is given by a centre and two axis vectors, with no angles; a partial ellipse goes
  // through addEllipticArc3d, which adds a start and an end angle.
  KvTrElementHandle& addEllipse3d(KvTrElementHandle& handle, const KvGePoint3d& center, const KvGeVector3d& major,
                                  const KvGeVector3d& minor, uint32_t attribute, uint8_t flags) override;
  void removeEllipse3d(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addEllipse2d(KvTrElementHandle& handle, const KvGePoint2d& center, const KvGeVector2d& major,
                                  const KvGeVector2d& minor, uint32_t attribute, uint8_t flags) override;
  void removeEllipse2d(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addEllipticArc3d(KvTrElementHandle& handle, const KvGePoint3d& center, const KvGeVector3d& major,
                                      const KvGeVector3d& minor, double startAngle, double endAngle, uint32_t attribute,
                                      uint8_t flags) override;
  void removeEllipticArc3d(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addEllipticArc2d(KvTrElementHandle& handle, const KvGePoint2d& center, const KvGeVector2d& major,
                                      const KvGeVector2d& minor, double startAngle, double endAngle, uint32_t attribute,
                                      uint8_t flags) override;
  void removeEllipticArc2d(const KvTrElementHandle& handle) override;
  // The span has a fixed extent of 4, so a span of run-time length must be converted explicitly
  // and must hold exactly four points. The attribute and the two words are all uint32_t, so the
  // compiler won't catch a swap.
  KvTrElementHandle& addCurveSegment3d(KvTrElementHandle& handle, std::span<const KvGePoint3d, 4> points,
                                       uint32_t attribute, uint32_t wordB, uint32_t wordC, uint8_t flags) override;
  void removeCurveSegment3d(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addCurveSegment2d(KvTrElementHandle& handle, std::span<const KvGePoint2d, 4> points,
                                       uint32_t attribute, uint32_t wordB, uint32_t wordC, uint8_t flags) override;
  void removeCurveSegment2d(const KvTrElementHandle& handle) override;
  // Takes a vector w where addCurveSegment3d takes two extra words. Even the 2D form below has a
  // 3D vector here.
  KvTrElementHandle& addCurvePiece3d(KvTrElementHandle& handle, std::span<const KvGePoint3d, 4> points,
                                     const KvGeVector3d& w, uint32_t attribute, uint8_t flags) override;
  void removeCurvePiece3d(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addCurvePiece2d(KvTrElementHandle& handle, std::span<const KvGePoint2d, 4> points,
                                     const KvGeVector3d& w, uint32_t attribute, uint8_t flags) override;
  void removeCurvePiece2d(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addTriangle3dA(KvTrElementHandle& handle, const KvGePoint3d& a, const KvGePoint3d& b,
                                    const KvGePoint3d& c, uint32_t attribute, uint8_t flags) override;
  void removeTriangle3dA(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addTriangle2dA(KvTrElementHandle& handle, const KvGePoint2d& a, const KvGePoint2d& b,
                                    const KvGePoint2d& c, uint32_t attribute, uint8_t flags) override;
  void removeTriangle2dA(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addTriangle3dB(KvTrElementHandle& handle, const KvGePoint3d& a, const KvGePoint3d& b,
                                    const KvGePoint3d& c, uint32_t attribute) override;
  void removeTriangle3dB(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addTriangle2dB(KvTrElementHandle& handle, const KvGePoint2d& a, const KvGePoint2d& b,
                                    const KvGePoint2d& c, uint32_t attribute) override;
  void removeTriangle2dB(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addSegmentWithParam3d(KvTrElementHandle& handle, uint32_t parameter, const KvGePoint3d& point,
                                           const KvGeVector3d& vector, uint32_t attribute, uint8_t flags) override;
  void removeSegmentWithParam3d(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addSegmentWithParam2d(KvTrElementHandle& handle, uint32_t parameter, const KvGePoint2d& point,
                                           const KvGeVector2d& vector, uint32_t attribute, uint8_t flags) override;
  void removeSegmentWithParam2d(const KvTrElementHandle& handle) override;
  // A whole row is one element described by a count and two points, so it has one handle and is
  // removed as a unit. The parameter is 64 bits wide, unlike the 32-bit parameter of the point-run
  // calls.
  KvTrElementHandle& addRow3d(KvTrElementHandle& handle, uint32_t count, const KvGePoint3d& start,
                              const KvGePoint3d& end, uint64_t parameter, uint32_t attribute, uint8_t flags) override;
  void removeRow3d(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addRow2d(KvTrElementHandle& handle, uint32_t count, const KvGePoint2d& start,
                              const KvGePoint2d& end, uint64_t parameter, uint32_t attribute, uint8_t flags) override;
  void removeRow2d(const KvTrElementHandle& handle) override;
  // The span has no fixed extent, so runs whose length is neither 4 nor 128 belong here.
  KvTrElementHandle& addAnyPoint3d(KvTrElementHandle& handle, std::span<const KvGePoint3d> points, uint32_t parameter,
                                   uint8_t flags) override;
  void removeAnyPoint3d(const KvTrElementHandle& handle) override;
  // The code comes before the points here, but last in addAnyPoint3dCodedB. Check the order when
  // moving a call from one to the other.
  KvTrElementHandle& addAnyPoint3dCoded(KvTrElementHandle& handle, uint8_t code, std::span<const KvGePoint3d> points,
                                        uint32_t parameter, uint8_t flags) override;
  // The code must be the one the handle carries; kvTrMfRemoveElements reads it from the handle and
  // passes both on. This one remove serves the codes 9, 10, 11, 34, 36 and 50 in bulk release.
  void removeAnyPoint3dCoded(uint8_t code, const KvTrElementHandle& handle) override;
  KvTrElementHandle& addPointColorRun(KvTrElementHandle& handle, std::span<const GlPool::PointColorData> vertices,
                                      uint32_t parameter, uint8_t flags) override;
  void removePointColorRun(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addPointColorNormalRun(KvTrElementHandle& handle,
                                            std::span<const GlPool::PointColorNormalData> vertices, uint32_t parameter,
                                            uint8_t flags) override;
  void removePointColorNormalRun(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addAnyPoint2d(KvTrElementHandle& handle, std::span<const KvGePoint2d> points, uint32_t parameter,
                                   uint8_t flags) override;
  void removeAnyPoint2d(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addPolyPoint3d(KvTrElementHandle& handle, std::span<const KvGePoint3d, 128> points,
                                    uint32_t parameter, uint8_t flags) override;
  void removePolyPoint3d(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addPolyPoint2d(KvTrElementHandle& handle, std::span<const KvGePoint2d, 128> points,
                                    uint32_t parameter, uint8_t flags) override;
  void removePolyPoint2d(const KvTrElementHandle& handle) override;
  // The add takes a variant but the matching remove takes a code. Both are uint8_t, so passing the
  // variant to the remove would compile and name the wrong primitive.
  KvTrElementHandle& addAnyPoint3dVariant(KvTrElementHandle& handle, std::span<const KvGePoint3d> points,
                                          uint32_t parameter, uint8_t flags, uint8_t variant) override;
  void removeAnyPoint3dVariant(uint8_t code, const KvTrElementHandle& handle) override;
  // Has no remove of its own. Its handle can go through kvTrMfRemoveElements, which picks the
  // remove by the handle's code.
  KvTrElementHandle& addClosedAnyPoint3d(KvTrElementHandle& handle, std::span<const KvGePoint3d> points,
                                         uint32_t parameter, uint8_t flags) override;
  KvTrElementHandle& addAnyPoint2dVariant(KvTrElementHandle& handle, std::span<const KvGePoint2d> points,
                                          uint32_t parameter, uint8_t flags, uint8_t variant) override;
  void removeAnyPoint2dVariant(uint8_t code, const KvTrElementHandle& handle) override;
  KvTrElementHandle& addPolyPoint3dVariant(KvTrElementHandle& handle, std::span<const KvGePoint3d, 128> points,
                                           uint32_t parameter, uint8_t flags, uint8_t variant) override;
  void removePolyPoint3dVariant(uint8_t code, const KvTrElementHandle& handle) override;
  KvTrElementHandle& addPolyPoint2dVariant(KvTrElementHandle& handle, std::span<const KvGePoint2d, 128> points,
                                           uint32_t parameter, uint8_t flags, uint8_t variant) override;
  void removePolyPoint2dVariant(uint8_t code, const KvTrElementHandle& handle) override;
  KvTrElementHandle& addAnyPoint3dCodedB(KvTrElementHandle& handle, std::span<const KvGePoint3d> points,
                                         uint32_t parameter, uint8_t flags, uint8_t code) override;
  void removeAnyPoint3dCodedB(uint8_t code, const KvTrElementHandle& handle) override;
  // The code is a uint32_t here but a uint8_t in the remove, so it has to fit in a byte: 256 would
  // turn into 0 there.
  KvTrElementHandle& addAnyPoint2dCoded(KvTrElementHandle& handle, std::span<const KvGePoint2d> points,
                                        uint32_t parameter, uint8_t flags, uint32_t code) override;
  void removeAnyPoint2dCoded(uint8_t code, const KvTrElementHandle& handle) override;
  // Flags and code are neighbouring uint8_t arguments, so swapping them compiles without a word
  // and files the element under the wrong code.
  KvTrElementHandle& addPolyPoint3dCoded(KvTrElementHandle& handle, std::span<const KvGePoint3d, 128> points,
                                         uint32_t parameter, uint8_t flags, uint8_t code) override;
  void removePolyPoint3dCoded(uint8_t code, const KvTrElementHandle& handle) override;
  KvTrElementHandle& addPolyPoint2dCoded(KvTrElementHandle& handle, std::span<const KvGePoint2d, 128> points,
                                         uint32_t parameter, uint8_t flags, uint8_t code) override;
  void removePolyPoint2dCoded(uint8_t code, const KvTrElementHandle& handle) override;
  KvTrElementHandle& addQuadPoint3dA(KvTrElementHandle& handle, std::span<const KvGePoint3d, 4> points,
                                     uint32_t parameter, uint8_t flags) override;
  void removeQuadPoint3dA(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addQuadPoint2dA(KvTrElementHandle& handle, std::span<const KvGePoint2d, 4> points,
                                     uint32_t parameter, uint8_t flags) override;
  void removeQuadPoint2dA(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addQuadPoint3dB(KvTrElementHandle& handle, std::span<const KvGePoint3d, 4> points,
                                     uint32_t parameter, uint8_t flags) override;
  void removeQuadPoint3dB(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addQuadPoint2dB(KvTrElementHandle& handle, std::span<const KvGePoint2d, 4> points,
                                     uint32_t parameter, uint8_t flags) override;
  void removeQuadPoint2dB(const KvTrElementHandle& handle) override;
  // Indices are 16 bits wide, so one mesh can address at most 65536 vertices, numbered 0 to 65535.
  // Larger meshes have to be split before they get here.
  KvTrElementHandle& addIndexedMesh(KvTrElementHandle& handle, uint8_t code, std::span<const KvGePoint3d> vertices,
                                    std::span<const uint16_t> indices, uint32_t parameter, uint8_t flags) override;
  void removeIndexedMesh(uint8_t code, const KvTrElementHandle& handle) override;
  // Two index lists run over one vertex span, so both halves refer to the same vertices. Two
  // handles are filled, which is why nothing is returned. In an array for kvTrMfRemoveElements the
  // second handle must stand directly after the first.
  void addIndexedMeshPair(std::span<const KvGePoint3d> vertices, std::span<const uint16_t> firstIndices,
                          uint8_t firstCode, KvTrElementHandle& first, std::span<const uint16_t> secondIndices,
                          uint8_t secondCode, KvTrElementHandle& second, uint32_t parameter, uint8_t firstFlags,
                          uint8_t secondFlags) override;
  // Takes both halves in one call because they were added over common vertices. The codes go in
  // the same order as the handles, 41 and then 42.
  void removeIndexedMeshPair(const KvTrElementHandle& first, const KvTrElementHandle& second, uint8_t firstCode,
                             uint8_t secondCode) override;
  // Takes no code, since the table gives this pool just one, 43. The attributes come as a plain
  // float span beside the vertices.
  KvTrElementHandle& addAttribMesh(KvTrElementHandle& handle, std::span<const GlPool::FaceAttrVertexData> vertices,
                                   std::span<const float> attributes, std::span<const uint16_t> indices,
                                   uint32_t parameter, uint8_t flags) override;
  void removeAttribMesh(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addNormalMesh(KvTrElementHandle& handle, uint8_t code, std::span<const KvGePoint3d> vertices,
                                   std::span<const uint16_t> indices, std::span<const GlPool::FloatNormalData> normals,
                                   uint32_t parameter, uint8_t flags) override;
  // For meshes added singly; bulk release sends codes 44 and 45 here and codes 46 and 47 to the
  // pair remove.
  void removeNormalMesh(uint8_t code, const KvTrElementHandle& handle) override;
  // The positions are shared by both halves, but each index list brings its own normals, so one
  // position can be lit differently in each half.
  void addNormalMeshPair(std::span<const KvGePoint3d> vertices, std::span<const uint16_t> firstIndices,
                         std::span<const GlPool::FloatNormalData> firstNormals, uint8_t firstCode,
                         KvTrElementHandle& first, std::span<const uint16_t> secondIndices,
                         std::span<const GlPool::FloatNormalData> secondNormals, uint8_t secondCode,
                         KvTrElementHandle& second, uint32_t parameter, uint8_t firstFlags,
                         uint8_t secondFlags) override;
  void removeNormalMeshPair(const KvTrElementHandle& first, const KvTrElementHandle& second, uint8_t firstCode,
                            uint8_t secondCode) override;
  KvTrElementHandle& addImage(KvTrElementHandle& handle, const GlEleImageData& image) override;
  void removeImage(const KvTrElementHandle& handle) override;
  // The glyph record is passed as a non-const reference, so the call is free to change it and the
  // caller should not share one record between threads without protection.
  KvTrElementHandle& addTtfText(KvTrElementHandle& handle, KvTrGlyphRecord& glyph, const KvGeMatrix3d& transform,
                                const uint32_t& attribute) override;
  void removeTtfText(const KvTrElementHandle& handle) override;
  KvTrElementHandle& addOleFrame(KvTrElementHandle& handle, const GlEleOleData& frame) override;
  void removeOleFrame(const KvTrElementHandle& handle) override;

 private:
  // Held by value, so the pools live exactly as long as the storage. The destructor body empties
  // them before their own destructors run.
  KvTrElementPools m_pools;
};

// What the release routine of packed geometry does with a handle array: each handle goes to the remove of its code
// (codes 2 to 69), the first of a mesh pair (41, 46) takes the following handle with it, and every other code (0,
// 1, 24, 42, 47, 49, 70 and up, 151 among them) releases nothing.
void kvTrMfRemoveElements(KvTrMetafileElements& elements, std::span<const KvTrElementHandle> handles);
