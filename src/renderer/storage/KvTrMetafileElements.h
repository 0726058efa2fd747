// The add/remove interface through which the geometry packager stores renderer geometry: 109 operations, each add
// storing one primitive in its typed pool and answering its 8-byte handle, each remove taking that handle back.
// Adds throw KvError 6 when memory runs out and leave every pool as it was; removes of stale, repeated or foreign
// handles change nothing.
#pragma once

#include <cstdint>
#include <span>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector2d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "renderer/storage/KvTrElementHandle.h"
#include "renderer/storage/KvTrElementLayouts.h"

// Forward declarations are enough here, as both types are used by reference alone. Code that
// builds a matrix or a glyph record for addTtfText has to include their definitions itself.
class KvGeMatrix3d;
struct KvTrGlyphRecord;

// A purely abstract class, so callers hold a reference to it and need not know the typed pools
// behind it. Handles share one type whatever they name, so the compiler can't tell when one is
// passed to the wrong remove: the caller has to pair each add with its own remove. Removes return
// nothing, so a caller can't learn from them whether the handle was still live. Where an add takes
// a code or a variant, its remove takes a code beside the handle.
class KvTrMetafileElements {
 public:
  // Lets an owner delete an implementation through a pointer to this interface, which would be
  // undefined behaviour without a virtual destructor.
  virtual ~KvTrMetafileElements() = default;

  // Flags are 32 bits wide here, against 8 in the geometry adds that take them. The five words
  // share one type, so two of them in the wrong order still compile.
  virtual KvTrElementHandle& addElementAttrib(KvTrElementHandle& handle, uint32_t flags, uint32_t color,
                                              uint32_t lineWeight, uint32_t wordA, uint32_t wordB) = 0;
  virtual void removeElementAttrib(const KvTrElementHandle& handle) = 0;
  // For points, lines and triangles the A form takes flags and the B form does not. Both answer
  // the same kind of handle, so a caller has to remember which form stored an element in order to
  // choose between removePoint3dA and removePoint3dB.
  virtual KvTrElementHandle& addPoint3dA(KvTrElementHandle& handle, const KvGePoint3d& point, uint32_t attribute,
                                         uint8_t flags) = 0;
  virtual void removePoint3dA(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addPoint2dA(KvTrElementHandle& handle, const KvGePoint2d& point, uint32_t attribute,
                                         uint8_t flags) = 0;
  virtual void removePoint2dA(const KvTrElementHandle& handle) = 0;
  // With no flags parameter, a caller that needs flags on a point has to use the A form.
  virtual KvTrElementHandle& addPoint3dB(KvTrElementHandle& handle, const KvGePoint3d& point, uint32_t attribute) = 0;
  virtual void removePoint3dB(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addPoint2dB(KvTrElementHandle& handle, const KvGePoint2d& point, uint32_t attribute) = 0;
  virtual void removePoint2dB(const KvTrElementHandle& handle) = 0;
  // Start and end are whole points, not a point and an offset; the adds that want a direction take
  // a KvGeVector type instead, which keeps the two apart at compile time.
  virtual KvTrElementHandle& addLine3dA(KvTrElementHandle& handle, const KvGePoint3d& start, const KvGePoint3d& end,
                                        uint32_t attribute, uint8_t flags) = 0;
  virtual void removeLine3dA(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addLine2dA(KvTrElementHandle& handle, const KvGePoint2d& start, const KvGePoint2d& end,
                                        uint32_t attribute, uint8_t flags) = 0;
  virtual void removeLine2dA(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addLine3dB(KvTrElementHandle& handle, const KvGePoint3d& start, const KvGePoint3d& end,
                                        uint32_t attribute) = 0;
  virtual void removeLine3dB(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addLine2dB(KvTrElementHandle& handle, const KvGePoint2d& start, const KvGePoint2d& end,
                                        uint32_t attribute) = 0;
  virtual void removeLine2dB(const KvTrElementHandle& handle) = 0;
  // One operation covers both kinds, told apart by isXline. That is a byte and not a bool, and it
  // stands right before the attribute: with the two swapped the call still compiles, and an
  // attribute of 300 would arrive in isXline as 44.
  virtual KvTrElementHandle& addXlineOrRay3d(KvTrElementHandle& handle, const KvGePoint3d& base,
                                             const KvGeVector3d& direction, uint8_t isXline, uint32_t attribute,
                                             uint8_t flags) = 0;
  virtual void removeXlineOrRay3d(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addXlineOrRay2d(KvTrElementHandle& handle, const KvGePoint2d& base,
                                             const KvGeVector2d& direction, uint8_t isXline, uint32_t attribute,
                                             uint8_t flags) = 0;
  virtual void removeXlineOrRay2d(const KvTrElementHandle& handle) = 0;
  // The two axes are full vectors, so size and tilt travel in them and no separate normal or
  // rotation is passed. A closed ellipse has no angles; a part of one goes to addEllipticArc3d.
  virtual KvTrElementHandle& addEllipse3d(KvTrElementHandle& handle, const KvGePoint3d& center,
                                          const KvGeVector3d& major, const KvGeVector3d& minor, uint32_t attribute,
                                          uint8_t flags) = 0;
  virtual void removeEllipse3d(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addEllipse2d(KvTrElementHandle& handle, const KvGePoint2d& center,
                                          const KvGeVector2d& major, const KvGeVector2d& minor, uint32_t attribute,
                                          uint8_t flags) = 0;
  virtual void removeEllipse2d(const KvTrElementHandle& handle) = 0;
  // Takes the axes in the same order as addEllipse3d, then the two angles. Both angles are
  // doubles, so a swapped start and end compile and describe a different arc.
  virtual KvTrElementHandle& addEllipticArc3d(KvTrElementHandle& handle, const KvGePoint3d& center,
                                              const KvGeVector3d& major, const KvGeVector3d& minor, double startAngle,
                                              double endAngle, uint32_t attribute, uint8_t flags) = 0;
  virtual void removeEllipticArc3d(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addEllipticArc2d(KvTrElementHandle& handle, const KvGePoint2d& center,
                                              const KvGeVector2d& major, const KvGeVector2d& minor, double startAngle,
                                              double endAngle, uint32_t attribute, uint8_t flags) = 0;
  virtual void removeEllipticArc2d(const KvTrElementHandle& handle) = 0;
  // The span has a fixed extent, so the type asks for exactly four points. A std::array of four
  // converts by itself, while a span of run-time length needs an explicit conversion, and making
  // that with any other length is undefined behaviour. Attribute, wordB and wordC are three
  // neighbouring words of one type, which makes their order the caller's concern.
  virtual KvTrElementHandle& addCurveSegment3d(KvTrElementHandle& handle, std::span<const KvGePoint3d, 4> points,
                                               uint32_t attribute, uint32_t wordB, uint32_t wordC, uint8_t flags) = 0;
  virtual void removeCurveSegment3d(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addCurveSegment2d(KvTrElementHandle& handle, std::span<const KvGePoint2d, 4> points,
                                               uint32_t attribute, uint32_t wordB, uint32_t wordC, uint8_t flags) = 0;
  virtual void removeCurveSegment2d(const KvTrElementHandle& handle) = 0;
  // Takes four points like addCurveSegment3d, but w in place of the two extra words. The two kinds
  // have separate removes, so their handles must not be mixed.
  virtual KvTrElementHandle& addCurvePiece3d(KvTrElementHandle& handle, std::span<const KvGePoint3d, 4> points,
                                             const KvGeVector3d& w, uint32_t attribute, uint8_t flags) = 0;
  virtual void removeCurvePiece3d(const KvTrElementHandle& handle) = 0;
  // The 2d in the name covers the points alone: w keeps its three components here.
  virtual KvTrElementHandle& addCurvePiece2d(KvTrElementHandle& handle, std::span<const KvGePoint2d, 4> points,
                                             const KvGeVector3d& w, uint32_t attribute, uint8_t flags) = 0;
  virtual void removeCurvePiece2d(const KvTrElementHandle& handle) = 0;
  // The three corners come one by one and not as a span, so a caller with an array has to pass its
  // elements. A triangle with flags has to use this form, as the B form has none.
  virtual KvTrElementHandle& addTriangle3dA(KvTrElementHandle& handle, const KvGePoint3d& a, const KvGePoint3d& b,
                                            const KvGePoint3d& c, uint32_t attribute, uint8_t flags) = 0;
  virtual void removeTriangle3dA(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addTriangle2dA(KvTrElementHandle& handle, const KvGePoint2d& a, const KvGePoint2d& b,
                                            const KvGePoint2d& c, uint32_t attribute, uint8_t flags) = 0;
  virtual void removeTriangle2dA(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addTriangle3dB(KvTrElementHandle& handle, const KvGePoint3d& a, const KvGePoint3d& b,
                                            const KvGePoint3d& c, uint32_t attribute) = 0;
  virtual void removeTriangle3dB(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addTriangle2dB(KvTrElementHandle& handle, const KvGePoint2d& a, const KvGePoint2d& b,
                                            const KvGePoint2d& c, uint32_t attribute) = 0;
  virtual void removeTriangle2dB(const KvTrElementHandle& handle) = 0;
  // The parameter comes before the geometry and the attribute after it. Both are 32-bit words, so
  // exchanging them compiles.
  virtual KvTrElementHandle& addSegmentWithParam3d(KvTrElementHandle& handle, uint32_t parameter,
                                                   const KvGePoint3d& point, const KvGeVector3d& vector,
                                                   uint32_t attribute, uint8_t flags) = 0;
  virtual void removeSegmentWithParam3d(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addSegmentWithParam2d(KvTrElementHandle& handle, uint32_t parameter,
                                                   const KvGePoint2d& point, const KvGeVector2d& vector,
                                                   uint32_t attribute, uint8_t flags) = 0;
  virtual void removeSegmentWithParam2d(const KvTrElementHandle& handle) = 0;
  // Count leads the arguments, ahead of both end points. The parameter is 64 bits wide here,
  // unlike the 32-bit one of the other adds; put in the attribute's place by mistake it would lose
  // its upper half, so that 4294967297 became 1.
  virtual KvTrElementHandle& addRow3d(KvTrElementHandle& handle, uint32_t count, const KvGePoint3d& start,
                                      const KvGePoint3d& end, uint64_t parameter, uint32_t attribute,
                                      uint8_t flags) = 0;
  virtual void removeRow3d(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addRow2d(KvTrElementHandle& handle, uint32_t count, const KvGePoint2d& start,
                                      const KvGePoint2d& end, uint64_t parameter, uint32_t attribute,
                                      uint8_t flags) = 0;
  virtual void removeRow2d(const KvTrElementHandle& handle) = 0;
  // The span carries its own length, so a run may have any number of points and no count is
  // passed. From here on the runs and meshes take a 32-bit parameter where the fixed shapes above
  // take an attribute.
  virtual KvTrElementHandle& addAnyPoint3d(KvTrElementHandle& handle, std::span<const KvGePoint3d> points,
                                           uint32_t parameter, uint8_t flags) = 0;
  virtual void removeAnyPoint3d(const KvTrElementHandle& handle) = 0;
  // The code stands before the points here, while addAnyPoint3dCodedB has it last, after the
  // flags. The remove wants the code first and the handle second, so the caller has to have the
  // code at hand when it removes.
  virtual KvTrElementHandle& addAnyPoint3dCoded(KvTrElementHandle& handle, uint8_t code,
                                                std::span<const KvGePoint3d> points, uint32_t parameter,
                                                uint8_t flags) = 0;
  virtual void removeAnyPoint3dCoded(uint8_t code, const KvTrElementHandle& handle) = 0;
  // Each vertex brings its own color inside PointColorData, so the parameter and flags are given
  // once for the whole run.
  virtual KvTrElementHandle& addPointColorRun(KvTrElementHandle& handle,
                                              std::span<const GlPool::PointColorData> vertices, uint32_t parameter,
                                              uint8_t flags) = 0;
  virtual void removePointColorRun(const KvTrElementHandle& handle) = 0;
  // The vertex type keeps this add apart from addPointColorRun at compile time, but their removes
  // take the same handle type, and there the caller has to choose.
  virtual KvTrElementHandle& addPointColorNormalRun(KvTrElementHandle& handle,
                                                    std::span<const GlPool::PointColorNormalData> vertices,
                                                    uint32_t parameter, uint8_t flags) = 0;
  virtual void removePointColorNormalRun(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addAnyPoint2d(KvTrElementHandle& handle, std::span<const KvGePoint2d> points,
                                           uint32_t parameter, uint8_t flags) = 0;
  virtual void removeAnyPoint2d(const KvTrElementHandle& handle) = 0;
  // Exactly 128 points a call. A list of 300 fills two calls with 256 points, and the other 44
  // need an add whose span has a free length, such as addAnyPoint3d.
  virtual KvTrElementHandle& addPolyPoint3d(KvTrElementHandle& handle, std::span<const KvGePoint3d, 128> points,
                                            uint32_t parameter, uint8_t flags) = 0;
  virtual void removePolyPoint3d(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addPolyPoint2d(KvTrElementHandle& handle, std::span<const KvGePoint2d, 128> points,
                                            uint32_t parameter, uint8_t flags) = 0;
  virtual void removePolyPoint2d(const KvTrElementHandle& handle) = 0;
  // The add takes a variant, but its remove asks for a code. Both are bytes, so the compiler
  // accepts one for the other; handing back the variant is not the same as handing back the code.
  // Variant also follows flags, another byte, and the two can be swapped unnoticed.
  virtual KvTrElementHandle& addAnyPoint3dVariant(KvTrElementHandle& handle, std::span<const KvGePoint3d> points,
                                                  uint32_t parameter, uint8_t flags, uint8_t variant) = 0;
  virtual void removeAnyPoint3dVariant(uint8_t code, const KvTrElementHandle& handle) = 0;
  // Has no remove of its own name, so its handle has to go back through another of the removes
  // here. The list also has no 2D counterpart of this operation.
  virtual KvTrElementHandle& addClosedAnyPoint3d(KvTrElementHandle& handle, std::span<const KvGePoint3d> points,
                                                 uint32_t parameter, uint8_t flags) = 0;
  virtual KvTrElementHandle& addAnyPoint2dVariant(KvTrElementHandle& handle, std::span<const KvGePoint2d> points,
                                                  uint32_t parameter, uint8_t flags, uint8_t variant) = 0;
  virtual void removeAnyPoint2dVariant(uint8_t code, const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addPolyPoint3dVariant(KvTrElementHandle& handle, std::span<const KvGePoint3d, 128> points,
                                                   uint32_t parameter, uint8_t flags, uint8_t variant) = 0;
  virtual void removePolyPoint3dVariant(uint8_t code, const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addPolyPoint2dVariant(KvTrElementHandle& handle, std::span<const KvGePoint2d, 128> points,
                                                   uint32_t parameter, uint8_t flags, uint8_t variant) = 0;
  virtual void removePolyPoint2dVariant(uint8_t code, const KvTrElementHandle& handle) = 0;
  // Takes the same inputs as addAnyPoint3dCoded in another order. Flags and code are neighbouring
  // bytes, so a call that exchanges them compiles and stores the run under the wrong code.
  virtual KvTrElementHandle& addAnyPoint3dCodedB(KvTrElementHandle& handle, std::span<const KvGePoint3d> points,
                                                 uint32_t parameter, uint8_t flags, uint8_t code) = 0;
  virtual void removeAnyPoint3dCodedB(uint8_t code, const KvTrElementHandle& handle) = 0;
  // The code is 32 bits wide here and 8 in the remove, so values from 0 to 255 are the ones that
  // can be handed back unchanged; 260 would arrive there as 4.
  virtual KvTrElementHandle& addAnyPoint2dCoded(KvTrElementHandle& handle, std::span<const KvGePoint2d> points,
                                                uint32_t parameter, uint8_t flags, uint32_t code) = 0;
  virtual void removeAnyPoint2dCoded(uint8_t code, const KvTrElementHandle& handle) = 0;
  // Fixed at 128 points like addPolyPoint3d, with the code last after the flags.
  virtual KvTrElementHandle& addPolyPoint3dCoded(KvTrElementHandle& handle, std::span<const KvGePoint3d, 128> points,
                                                 uint32_t parameter, uint8_t flags, uint8_t code) = 0;
  virtual void removePolyPoint3dCoded(uint8_t code, const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addPolyPoint2dCoded(KvTrElementHandle& handle, std::span<const KvGePoint2d, 128> points,
                                                 uint32_t parameter, uint8_t flags, uint8_t code) = 0;
  virtual void removePolyPoint2dCoded(uint8_t code, const KvTrElementHandle& handle) = 0;
  // Unlike the points, lines and triangles, the A and B forms of the quads have identical
  // parameters, flags included. Nothing in a call shows a mix-up except the name, so the add and
  // the remove must carry the same letter.
  virtual KvTrElementHandle& addQuadPoint3dA(KvTrElementHandle& handle, std::span<const KvGePoint3d, 4> points,
                                             uint32_t parameter, uint8_t flags) = 0;
  virtual void removeQuadPoint3dA(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addQuadPoint2dA(KvTrElementHandle& handle, std::span<const KvGePoint2d, 4> points,
                                             uint32_t parameter, uint8_t flags) = 0;
  virtual void removeQuadPoint2dA(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addQuadPoint3dB(KvTrElementHandle& handle, std::span<const KvGePoint3d, 4> points,
                                             uint32_t parameter, uint8_t flags) = 0;
  virtual void removeQuadPoint3dB(const KvTrElementHandle& handle) = 0;
  virtual KvTrElementHandle& addQuadPoint2dB(KvTrElementHandle& handle, std::span<const KvGePoint2d, 4> points,
                                             uint32_t parameter, uint8_t flags) = 0;
  virtual void removeQuadPoint2dB(const KvTrElementHandle& handle) = 0;
  // Indices count from the mesh's own first vertex, since a draw adds the base vertex: index 5 in
  // a mesh whose vertex run starts at 1200 reads vertex 1205. Being 16 bits wide, they reach at
  // most 65536 vertices a mesh.
  virtual KvTrElementHandle& addIndexedMesh(KvTrElementHandle& handle, uint8_t code,
                                            std::span<const KvGePoint3d> vertices, std::span<const uint16_t> indices,
                                            uint32_t parameter, uint8_t flags) = 0;
  virtual void removeIndexedMesh(uint8_t code, const KvTrElementHandle& handle) = 0;
  // Both index lists refer to the one vertex list, so the second must not be offset by the length
  // of the first. With two handles to fill it returns nothing. The codes stand beside their
  // handles, while the flags come together at the end.
  virtual void addIndexedMeshPair(std::span<const KvGePoint3d> vertices, std::span<const uint16_t> firstIndices,
                                  uint8_t firstCode, KvTrElementHandle& first, std::span<const uint16_t> secondIndices,
                                  uint8_t secondCode, KvTrElementHandle& second, uint32_t parameter, uint8_t firstFlags,
                                  uint8_t secondFlags) = 0;
  // KvGlIndexMultiPool3d frees the shared vertex run with the second mesh, so the pair should be
  // removed here in one call and not as two single meshes. The codes follow the handles, the
  // reverse of removeIndexedMesh.
  virtual void removeIndexedMeshPair(const KvTrElementHandle& first, const KvTrElementHandle& second, uint8_t firstCode,
                                     uint8_t secondCode) = 0;
  // KvGl3dVertexAttrFacePool deals the floats out evenly, so their number should be a multiple of
  // the vertex count: 8 vertices with 24 floats get 3 each. It fills attributeOffset and
  // attributeBlock in its own copy, so the caller's values there don't matter. It refuses an empty
  // vertex list.
  virtual KvTrElementHandle& addAttribMesh(KvTrElementHandle& handle,
                                           std::span<const GlPool::FaceAttrVertexData> vertices,
                                           std::span<const float> attributes, std::span<const uint16_t> indices,
                                           uint32_t parameter, uint8_t flags) = 0;
  virtual void removeAttribMesh(const KvTrElementHandle& handle) = 0;
  // Normals come as a list of their own and KvGl3dPntAttrNormalPool keeps them in a separate run,
  // so the points stay plain KvGePoint3d. The index and normal spans differ in type and can't be
  // exchanged by accident.
  virtual KvTrElementHandle& addNormalMesh(KvTrElementHandle& handle, uint8_t code,
                                           std::span<const KvGePoint3d> vertices, std::span<const uint16_t> indices,
                                           std::span<const GlPool::FloatNormalData> normals, uint32_t parameter,
                                           uint8_t flags) = 0;
  virtual void removeNormalMesh(uint8_t code, const KvTrElementHandle& handle) = 0;
  // The pool takes each side as one MeshPart, while here the indices, normals and code of a side
  // stand together and its flags follow at the end. Each side has its own normals over the shared
  // points.
  virtual void addNormalMeshPair(std::span<const KvGePoint3d> vertices, std::span<const uint16_t> firstIndices,
                                 std::span<const GlPool::FloatNormalData> firstNormals, uint8_t firstCode,
                                 KvTrElementHandle& first, std::span<const uint16_t> secondIndices,
                                 std::span<const GlPool::FloatNormalData> secondNormals, uint8_t secondCode,
                                 KvTrElementHandle& second, uint32_t parameter, uint8_t firstFlags,
                                 uint8_t secondFlags) = 0;
  // The rule of removeIndexedMeshPair holds here too: KvGl3dPntAttrNormalPool gives the shared
  // vertices back with the second mesh, and each side's normals with that side.
  virtual void removeNormalMeshPair(const KvTrElementHandle& first, const KvTrElementHandle& second, uint8_t firstCode,
                                    uint8_t secondCode) = 0;
  // KvGlImagePool::add copies the item array, so the caller's array has to last for the call and
  // stays the caller's to free. The handle it makes has no flags set, and there is no parameter to
  // pass.
  virtual KvTrElementHandle& addImage(KvTrElementHandle& handle, const GlEleImageData& image) = 0;
  virtual void removeImage(const KvTrElementHandle& handle) = 0;
  // The glyph record is taken by non-const reference, so an implementation may write to it and a
  // temporary can't be passed. The attribute is a const reference to a single word, not an array.
  virtual KvTrElementHandle& addTtfText(KvTrElementHandle& handle, KvTrGlyphRecord& glyph,
                                        const KvGeMatrix3d& transform, const uint32_t& attribute) = 0;
  virtual void removeTtfText(const KvTrElementHandle& handle) = 0;
  // KvGlOlePool, unlike KvGlImagePool, defines no add or release of its own that would copy or
  // free what a frame points to.
  virtual KvTrElementHandle& addOleFrame(KvTrElementHandle& handle, const GlEleOleData& frame) = 0;
  virtual void removeOleFrame(const KvTrElementHandle& handle) = 0;
};
