// Sections: the shading decision (beginShellRequest, prepareShellOutput, updateShellShading, drawMeshWiresOverFaces);
// shellProc and meshProc; face walks (generateShellFaces, generateMeshFaces, shellFaceOut, meshFaceOut); wire walks
// (generateShellWires, generateMeshWires); collection (triangleOut, polylineOut); fills; raster images as faces.
#include "renderer/vectorizer/KvTrVecShellSimplifier.h"

#include <cmath>
#include <vector>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gi/simplifier/KvGiFill.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "renderer/vectorizer/KvTrVecShellTraits.h"
#include "renderer/vectorizer/KvTrVecVectorizerFlags.h"
#include "util/KvQuadNormal.h"
#include "util/KvScopedValue.h"

namespace {

using namespace KvTrVecFlagA;
namespace FlagB = KvTrVecFlagB;

// Draw flags of the traits that decide the normals source.
constexpr uint32_t kDrawFlagNoNormals = 0x1;
constexpr uint32_t kDrawFlagNormalsFromFlags = 0x4;
// Either bit keeps the normals source at none. The mask includes the bit of kDrawFlagThinWires
// below, so a shell whose wires are thinned in two-dimensional mode gets no normals source in any
// mode.
constexpr uint32_t kDrawFlagsWithoutShading = 0x100010;
// In two-dimensional mode the wires of a shell with this draw flag are drawn thin.
constexpr uint32_t kDrawFlagThinWires = 0x100000;
// Below this squared length a face's orientation sums vanish.
constexpr double kTinyLength = 1e-300;
// The visual style's edge model that draws facet edges.
constexpr uint32_t kFacetEdges = 2;
// Edge attributes that change how an edge looks: such edges are handed over one by one, with their attributes.
constexpr uint32_t kEdgeOwnDispatchFlags =
    KvTrVecShellTraitsScope::kEdgeColorIndices | KvTrVecShellTraitsScope::kEdgeTrueColors |
    KvTrVecShellTraitsScope::kEdgeLayers | KvTrVecShellTraitsScope::kEdgeLinetypes;

void setBits(uint32_t& word, uint32_t bits, bool on) { word = on ? (word | bits) : (word & ~bits); }

// Puts the given bits of a word back on every exit.
class SavedBits {
 public:
  // Only the masked bits are remembered. Other bits of the word that change during the scope keep
  // their new value after the destructor has run.
  SavedBits(uint32_t& word, uint32_t bits) : m_word(word), m_bits(bits), m_saved(word & bits) {}
  ~SavedBits() { m_word = (m_word & ~m_bits) | m_saved; }
  SavedBits(const SavedBits&) = delete;
  SavedBits& operator=(const SavedBits&) = delete;

 private:
  uint32_t& m_word;
  uint32_t m_bits;
  uint32_t m_saved;
};

// Runs a closing step on every exit.
template <class F>
class AtExit {
 public:
  // Scopes are left in reverse order of declaration, so where several of these stand in one
  // function the last one declared runs first. The functions below rely on that order. The lambdas
  // capture by reference, so whatever they touch has to be declared before them.
  explicit AtExit(F f) : m_f(std::move(f)) {}
  ~AtExit() { m_f(); }
  AtExit(const AtExit&) = delete;
  AtExit& operator=(const AtExit&) = delete;

 private:
  F m_f;
};

// Entries of a face list are signed counts: positive for an outer loop, negative for a hole.
// Negating in 64 bits keeps the smallest 32-bit value from overflowing: -2147483648 gives
// 2147483648, which still fits the unsigned result.
uint32_t loopCount(int32_t entry) { return uint32_t(entry < 0 ? -int64_t(entry) : entry); }

// The size of face f's extent in the list (its loop and the holes after it), from position i.
uint32_t faceExtent(const int32_t* faceList, uint32_t faceListSize, uint32_t i) {
  // With the list {4, 0,1,2,3, -3, 4,5,6, 3, ...} and i = 0, end starts at 5. The entry there is
  // -3, a hole, so end moves on by 4 to 9, where the positive 3 opens the next face. The extent is
  // 9 entries.
  uint32_t end = i + 1 + loopCount(faceList[i]);
  while (end < faceListSize && faceList[end] < 0)
    end += 1 + loopCount(faceList[end]);
  // A last loop that claims more entries than the list holds is cut at the end of the list, so a
  // walk that advances by the extent cannot step past it.
  return std::min(end, faceListSize) - i;
}

}  // namespace

KvTrVecShellSimplifier::KvTrVecShellSimplifier() = default;
KvTrVecShellSimplifier::~KvTrVecShellSimplifier() = default;

// A non-null result also means that m_context is set. Code that has checked the traits relies on
// this when it calls onTraitsModified without testing the context again.
KvGiSubEntityTraits* KvTrVecShellSimplifier::traits() const {
  return m_context ? &m_context->subEntityTraits() : nullptr;
}

// Assembled from the current flag words, mode and vertex list at each request, so a flag that
// changes between two primitives takes effect with the next one. The channels are passed as a
// pointer into this object, not as a copy.
KvTrVecShellInput KvTrVecShellSimplifier::shellInput() {
  KvTrVecShellInput input;
  input.flagsA = flagWordA();
  input.flagsB = flagWordB();
  input.renderMode = shellRenderMode();
  input.normalsWanted = (metafileFlagWord() & kMetafileNormalsWanted) != 0;
  // Welding is possible only inside a wire walk that has edge visibilities, which is when
  // generateShellWires and generateMeshWires raise kStateWireWalkWithEdges, and only while
  // kStateNoWeld is not set.
  input.mayWeld = (m_state & kStateWireWalkWithEdges) && !(m_state & kStateNoWeld);
  input.vertices = {vertexDataList(), vertexDataCount()};
  input.vertexData = vertexData();
  input.channels = &m_channels;
  return input;
}

// The answer is also kept in m_normalsSource, which updateShellShading later passes to the traits,
// so this has to run before the shell is drawn. The draw flags outrank the data: "no normals" wins
// over "from flags", and normals supplied with the faces or vertices count only when neither flag
// is set.
KvTrVecNormalsSource KvTrVecShellSimplifier::beginShellRequest(uint32_t drawFlags, const KvGiFaceData* faceData,
                                                               const KvGiVertexData* vertexData) {
  m_normalsSource = KvTrVecNormalsSource::kNone;
  if (shellRenderMode() >= 2 && !(drawFlags & kDrawFlagsWithoutShading) && !(flagWordA() & kNoShadedFaces)) {
    if (drawFlags & kDrawFlagNoNormals)
      m_normalsSource = KvTrVecNormalsSource::kNone;
    else if (drawFlags & kDrawFlagNormalsFromFlags)
      m_normalsSource = KvTrVecNormalsSource::kDrawFlags;
    else if ((faceData && faceData->normals()) || (vertexData && vertexData->normals()))
      m_normalsSource = KvTrVecNormalsSource::kDataNormals;
  }
  return m_normalsSource;
}

void KvTrVecShellSimplifier::noteFillType(bool fillAlways) { setBits(flagWordA(), kFillAlways, fillAlways); }

bool KvTrVecShellSimplifier::shadedFacesAllowed() { return !(flagWordA() & (kNoShading | kNoShadedFaces)); }

// Which walks a shell gets in this render mode: faces when it is filled or shaded (hidden line hides behind them),
// edges when it is not filled, in hidden line, and in the modes that shade with edges.
KvTrVecShellSimplifier::ShellPreparation KvTrVecShellSimplifier::prepareShellOutput(const KvGiVertexData* vertexData) {
  uint32_t& a = flagWordA();
  const int mode = shellRenderMode();
  const KvTrVecShellVisualStyle style = shellVisualStyle();
  if ((a & kShadedFaces) && style.present)
    markDrawStateShaded();
  // Edge adjacency survives only for shaded faces that are not always filled, outside mode 0. The
  // bit is dropped here, before the walks are chosen, because the choice below reads it again.
  const bool fillCounts = !(a & kFillAlways);
  if (!((a & kEdgeAdjacency) && (a & kShadedFaces) && fillCounts && mode != 0))
    a &= ~kEdgeAdjacency;
  ShellPreparation preparation;
  // Examples: mode 0 unfilled gives edges only, mode 0 filled gives faces only, mode 2 gives both,
  // mode 3 gives faces only unless the wires over faces are asked for further down.
  preparation.faces = fillMode() || mode >= 2;
  preparation.edges = !preparation.faces || mode == 2 || mode == 5 || mode == 6;
  // An unfilled shell still gets a face walk when facet edges need adjacency. Mode 0 has already
  // lost the adjacency bit above, so of the modes 0 and 1 only mode 1 can pass. In every other
  // unfilled case adjacency goes, since no faces are walked to supply normals.
  if (!preparation.faces) {
    if ((a & kVisualStyles) && (a & kEdgeAdjacency) && mode < 2 && style.edgeModel == kFacetEdges)
      preparation.faces = true;
    else
      a &= ~kEdgeAdjacency;
  }
  if (!preparation.edges) {
    preparation.edges = drawMeshWiresOverFaces(vertexData);
    if (!preparation.edges) {
      // Without a wire walk nothing would use the adjacency, and leaving the bit set would make
      // shellFaceOut and meshFaceOut compute a normal for each face merely because of it.
      a &= ~kEdgeAdjacency;
    } else if (mode == 0 && traits()) {
      // In two-dimensional mode the wires over faces are drawn thin.
      const KvGiLineWeight weight = traits()->lineWeight();
      if (weight != KvGiLineWeight(0)) {
        preparation.lineWeight = weight;
        traits()->setLineWeight(KvGiLineWeight(0));
        m_context->onTraitsModified();
      }
    }
  }
  if (!preparation.faces)
    return preparation;
  // Normals are wanted from mode 3 upwards unless shading is switched off. shellInput copies this
  // bit into normalsWanted, so it has to be settled before the first triangle is collected. A
  // shell without a face walk has returned above and leaves the bit as it was.
  setBits(metafileFlagWord(), kMetafileNormalsWanted, !(mode < 3 || (a & kNoShading)));
  return preparation;
}

// Translates mode, visual style, vertex data and material into the flag bits that the walks and
// the packing read, and returns the element flag for the shell's triangle range. It reads
// kShadedFaces, so the caller sets that bit first.
uint32_t KvTrVecShellSimplifier::updateShellShading(const KvGiVertexData* vertexData) {
  uint32_t& a = flagWordA();
  uint32_t& b = flagWordB();
  const int mode = shellRenderMode();
  const KvTrVecShellVisualStyle style = shellVisualStyle();
  const bool perFaceLighting = (a & kVisualStyles) && style.perFaceLighting;
  setBits(a, kVertexColors, vertexData && vertexData->trueColors());
  // Vertex normals count only in modes 4 and 6, and a style with per-face lighting overrides them.
  setBits(a, kVertexNormals, vertexData && vertexData->normals() && (mode == 4 || mode == 6) && !perFaceLighting);
  // Modes 3 and 5 always take face normals. Modes 4 and 6 do without them only when vertex normals
  // are in use and the orientation is not counter-clockwise; with counter-clockwise data both bits
  // are set. The vertex data is read there without a null test because kVertexNormals, set just
  // above, implies it exists. The remaining modes clear the bit.
  if (mode == 3 || mode == 5)
    a |= kFaceNormals;
  else if (mode == 4 || mode == 6)
    setBits(a, kFaceNormals,
            !((a & kVertexNormals) && vertexData->orientationFlag() != KvGiOrientation::kCounterClockwise &&
              !perFaceLighting));
  else
    a &= ~kFaceNormals;
  const uint32_t channels =
      KvTrVecMaterialChannels::queryMaterialChannels(mode, a, isMaterialAvailable() ? currentMaterial() : nullptr);
  // The mask carries channel c in bit c, but the flags are split over two words: channel 0 has its
  // bit in word A, the others have theirs in word B. textured() has to look at both for the same
  // reason.
  for (uint32_t c = 0; c < kKvTrVecChannelCount; ++c)
    setBits(c == 0 ? a : b, kKvTrVecChannelBits[c], (channels >> c) & 1);
  const bool anyChannel = (a & kChannel0) || (b & FlagB::kChannels1To9);
  // A raster image without material channels borrows channel 0 and counts as having mapping
  // coordinates, which keeps shellFaceOut and meshFaceOut from mapping coordinates face by face.
  // With neither a channel nor a raster image kMappingCoords is left as it stands; its readers ask
  // for a texture first.
  if (!anyChannel && (a & kRasterTexture))
    a |= kChannel0 | kMappingCoords;
  else if (anyChannel)
    setBits(a, kMappingCoords, vertexData && vertexData->mappingCoords());
  setTraitsNormalsSource(uint16_t(m_normalsSource));
  if (a & kVertexColors)
    setTraitsBooleanFlag(2, 0, true);
  if (mode == 2 && !(a & (kOverlayDrawable | kRasterTexture)))
    setTraitsBooleanFlag(2, 1, true);
  if (mode > 2 && (a & kShadedFaces))
    setTraitsBooleanFlag(1, 2, true);
  // The raster flag takes precedence: a raster image drawn under a visual style with shaded faces
  // returns 5, not 3.
  if (a & kRasterTexture)
    return KvTrVecShellPacking::kTrianglesRaster;
  return ((a & kVisualStyles) && (a & kShadedFaces)) ? KvTrVecShellPacking::kTrianglesShaded : 0;
}

// The argument plays no part in the decision. Wires over faces need a visual style, shaded faces
// and mode 3 or 4, and then one of two selection passes: the edge pass, provided its edges do not
// carry normals, or the face pass.
bool KvTrVecShellSimplifier::drawMeshWiresOverFaces(const KvGiVertexData*) {
  const uint32_t a = flagWordA();
  const int mode = shellRenderMode();
  if (!((a & kVisualStyles) && (a & kShadedFaces) && (mode == 3 || mode == 4)))
    return false;
  const uint32_t b = flagWordB();
  if ((b & FlagB::kSelectionEdgePass) && !selectionEdgesCarryNormals())
    return true;
  return (b & FlagB::kSelectionFacePass) != 0;
}

// The common frame of shells and meshes: settle the flags, open one triangle and one line range,
// let the walk collect into them, and dispatch while both are still open. On exit the ranges close
// first, then the edge normals are cleared, and the flag words are restored last.
template <class Walk>
void KvTrVecShellSimplifier::drawShellOrMesh(const KvGiVertexData* vertexData, bool isShell, Walk walk) {
  uint32_t& a = flagWordA();
  uint32_t& b = flagWordB();
  SavedBits savedA(a, kShadedFaces | kEdgeAdjacency);
  // For a mesh the mask is 0, so nothing of word B is put back. For a shell the bit is saved and
  // then cleared, so that a solid hatch met in this shell does not show in the flags of whatever
  // is drawn around it.
  SavedBits savedB(b, isShell ? FlagB::kSolidHatchMet : 0);
  setBits(a, kShadedFaces, shadedFacesAllowed());
  if (isShell)
    b &= ~FlagB::kSolidHatchMet;
  ShellPreparation preparation;
  AtExit cleanUp([&] {
    if (preparation.lineWeight != KvGiLineWeight(0) && traits())
      traits()->setLineWeight(preparation.lineWeight);
    // This reads the bit as the drawing left it. savedA was declared earlier and therefore
    // restores the outer value only afterwards; in the other order the normals of this shell could
    // stay behind in the map.
    if (a & kEdgeAdjacency)
      m_packing.edgeNormals().clear();
  });
  preparation = prepareShellOutput(vertexData);
  m_packing.pushTriangleRange(updateShellShading(vertexData));
  // Lines over shaded faces in a visual style are marked 7 when the selection edges carry normals
  // and 9 otherwise. All other lines go out with flag 0.
  uint32_t lineFlag = 0;
  if ((a & kVisualStyles) && (a & kShadedFaces))
    lineFlag = selectionEdgesCarryNormals() ? KvTrVecShellPacking::kLinesOverFacesSelection
                                            : KvTrVecShellPacking::kLinesOverFaces;
  m_packing.pushLineRange(lineFlag);
  // Declared after the ranges have been pushed, so each pop has its push, and the ranges are
  // closed even when the walk leaves by an exception.
  AtExit closeRanges([&] {
    m_packing.popTriangleRange();
    m_packing.popLineRange();
  });
  walk(preparation);
  dispatchCollected();
}

void KvTrVecShellSimplifier::dispatchCollected() { m_packing.dispatchShellPrimitives(shellInput(), shellMeshSink()); }

void KvTrVecShellSimplifier::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                       const int32_t* faceList, const KvGiEdgeData* edgeData,
                                       const KvGiFaceData* faceData, const KvGiVertexData* vertexData) {
  if (!isRecordingMetafile() || vertexCount == 0 || !vertices || faceListSize == 0 || !faceList)
    return;
  const KvGePoint3d* savedVertices = vertexDataList();
  const uint32_t savedCount = vertexDataCount();
  const KvGiVertexData* savedData = this->vertexData();
  setVertexData(vertexCount, vertices, vertexData);
  // Runs after drawShellOrMesh has returned, so the final dispatch still sees this shell's
  // vertices. The packed indices refer to that list.
  AtExit restoreVertices([&] { setVertexData(savedCount, savedVertices, savedData); });
  drawShellOrMesh(vertexData, true, [&](const ShellPreparation& preparation) {
    if (preparation.faces)
      generateShellFaces(faceListSize, faceList, edgeData, faceData);
    if (preparation.edges)
      generateShellWires(faceListSize, faceList, edgeData, faceData);
  });
}

void KvTrVecShellSimplifier::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                                      const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                      const KvGiVertexData* vertexData) {
  // Vertex indices are signed 32-bit values, which limits the grid to 0x7FFFFFFF points. The
  // product is formed in 64 bits because 65536 rows by 65536 columns would wrap to 0 in 32 bits
  // and pass the test. Fewer than two rows or columns form no face.
  if (!isRecordingMetafile() || rows < 2 || columns < 2 || !vertices || uint64_t(rows) * columns > 0x7FFFFFFFu)
    return;
  const KvGePoint3d* savedVertices = vertexDataList();
  const uint32_t savedCount = vertexDataCount();
  const KvGiVertexData* savedData = this->vertexData();
  setVertexData(rows * columns, vertices, vertexData);
  AtExit restoreVertices([&] { setVertexData(savedCount, savedVertices, savedData); });
  drawShellOrMesh(vertexData, false, [&](const ShellPreparation& preparation) {
    if (preparation.faces)
      generateMeshFaces(rows, columns, faceData);
    if (preparation.edges)
      generateMeshWires(rows, columns, edgeData, faceData);
  });
}

bool KvTrVecShellSimplifier::textured() { return (flagWordA() & kChannel0) || (flagWordB() & FlagB::kChannels1To9); }

// Walks the list one face at a time, holes included. A face goes to the fill first and is shaded
// by shellFaceOut when the fill declines it. The walk ends at an entry that is zero or negative
// where an outer loop should begin, or when regeneration is aborted.
void KvTrVecShellSimplifier::generateShellFaces(uint32_t faceListSize, const int32_t* faceList, const KvGiEdgeData*,
                                                const KvGiFaceData* faceData) {
  uint32_t& a = flagWordA();
  uint32_t& b = flagWordB();
  if (b & FlagB::kSolidHatchMet) {
    setBits(a, kShadedFaces, shadedFacesAllowed());
    b &= ~FlagB::kSolidHatchMet;
    updateShellShading(vertexData());
  }
  // Done once for the whole shell before any triangle is collected. The number of texture rows is
  // passed as a null pointer when no raster texture is attached.
  m_channels.mapVertexTextureCoords(shellInput(), currentMapper(),
                                    m_rasterTexture ? &m_rasterTexture->rows() : nullptr);
  const KvGeVector3d* normals = faceData ? faceData->normals() : nullptr;
  KvTrVecFaceTraits faces(faceData, traits(), m_context, shellRenderMode(), false, false);
  const bool perFace = (faces.flags() & KvTrVecShellTraitsScope::kFaceOwnDispatchFlags) != 0;
  uint32_t face = 0;
  for (uint32_t i = 0; i < faceListSize && faceList[i] > 0; ++face) {
    if (m_context && m_context->regenAbort())
      break;
    const uint32_t extent = faceExtent(faceList, faceListSize, i);
    // The face number also advances for faces that applyFace rejects, so normals and face
    // attributes stay matched to their faces.
    const KvGeVector3d* normal = normals ? &normals[face] : nullptr;
    if (faces.applyFace(face)) {
      if (perFace) {
        // A face with attributes of its own reaches the packager with them.
        m_packing.pushTriangleRange(0);
        // The pop sits in this inner block, so it runs after the face has been dispatched and
        // before the next face opens its own range.
        AtExit pop([&] { m_packing.popTriangleRange(); });
        if (!generateShellFill(extent, faceList + i, normal))
          shellFaceOut(extent, faceList + i, normal);
        dispatchCollected();
      } else if (!generateShellFill(extent, faceList + i, normal)) {
        shellFaceOut(extent, faceList + i, normal);
      }
    }
    i += extent;
  }
}

void KvTrVecShellSimplifier::generateMeshFaces(uint32_t rows, uint32_t columns, const KvGiFaceData* faceData) {
  m_channels.mapVertexTextureCoords(shellInput(), currentMapper(),
                                    m_rasterTexture ? &m_rasterTexture->rows() : nullptr);
  const bool rasterFaces = isRecordingMetafile() && (flagWordA() & kRasterTexture);
  const int savedMode = shellRenderMode();
  // Taken before the mode and the traits change, so that the undo step below reverses exactly what
  // was switched on here. Only a raster image drawn at full opacity (alpha 255) gets the
  // transparency flag.
  const bool transparent = rasterFaces && m_rasterTexture && m_rasterTexture->transparent() && lastAlpha() == 255;
  if (rasterFaces)
    setShellRenderMode(3);
  if (transparent)
    setTraitsBooleanFlag(1, 1, true);
  {
    // The early return on an aborted regeneration passes through here too, so mode and flag are
    // put back in every case. The enclosing block ends before the wires, which are therefore
    // decided and drawn in the caller's mode.
    AtExit undo([&] {
      if (transparent)
        setTraitsBooleanFlag(1, 1, false);
      if (rasterFaces)
        setShellRenderMode(savedMode);
    });
    // Created after the mode switch, so for raster faces the face traits see mode 3 and not the
    // caller's mode.
    KvTrVecFaceTraits faces(faceData, traits(), m_context, shellRenderMode(), false, false);
    const bool perFace = (faces.flags() & KvTrVecShellTraitsScope::kFaceOwnDispatchFlags) != 0;
    const KvGeVector3d* normals = faceData ? faceData->normals() : nullptr;
    uint32_t face = 0;
    for (uint32_t r = 0; r + 1 < rows; ++r) {
      for (uint32_t c = 0; c + 1 < columns; ++c, ++face) {
        if (m_context && m_context->regenAbort())
          return;
        if (!faces.applyFace(face))
          continue;
        // The corners are listed by rows, not around the outline. With 4 columns, r = 1 and c = 2
        // give i0 = 6 and the quad {6, 7, 10, 11}, where 11 lies diagonally opposite 6.
        const int32_t i0 = int32_t(r * columns + c);
        const int32_t quad[4] = {i0, i0 + 1, i0 + int32_t(columns), i0 + int32_t(columns) + 1};
        const KvGeVector3d* normal = normals ? &normals[face] : nullptr;
        if (!perFace) {
          meshFaceOut(quad, normal);
          continue;
        }
        m_packing.pushTriangleRange(0);
        AtExit pop([&] { m_packing.popTriangleRange(); });
        meshFaceOut(quad, normal);
        dispatchCollected();
      }
    }
  }
  if (drawMeshWiresOverFaces(vertexData()))
    generateMeshWires(rows, columns, nullptr, faceData);
}

// Hands one edge to the collection; an edge with attributes of its own reaches the packager with them, through
// empty ranges of its own, so that nothing collected before goes out twice.
void KvTrVecShellSimplifier::edgeOut(const int32_t segment[2], bool alone) {
  // An ordinary edge joins the range that is already open and goes out with the rest of the shell,
  // which keeps the number of calls low.
  if (!alone) {
    polylineOut(2, segment);
    return;
  }
  m_packing.pushTriangleRange(0);
  m_packing.pushLineRange(0);
  AtExit pop([&] {
    m_packing.popLineRange();
    m_packing.popTriangleRange();
  });
  polylineOut(2, segment);
  dispatchCollected();
}

// The face's orientation normal from its outer loop: fan cross products from the first point vote, those that
// disagree with the running sum apart; a sum that cancels out falls back on the disagreeing part.
void KvTrVecShellSimplifier::shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal) {
  const uint32_t a = flagWordA();
  if ((flagWordB() & FlagB::kSuppressOutput) || !faceList || faceListSize == 0)
    return;
  const bool isTextured = textured();
  const KvGePoint3d* points = vertexDataList();
  KvGeVector3d chosen = normal ? *normal : KvGeVector3d();
  const KvGeVector3d* out = normal;
  // The normal is worked out only when something needs it: face normals, edge adjacency, or a
  // texture whose coordinates have to be mapped for this face. Otherwise the caller's normal,
  // possibly null, is passed on unchanged.
  if ((a & (kFaceNormals | kEdgeAdjacency)) || (isTextured && !(a & kMappingCoords))) {
    // Only the outer loop takes part, cut to the entries the list really holds. With fewer than
    // three points no product is formed: a supplied normal then stays as it is, and without one
    // the result is a zero vector.
    const uint32_t n = std::min(loopCount(faceList[0]), faceListSize - 1);
    KvGeVector3d agreeing, opposing;
    for (uint32_t k = 1; k + 1 < n; ++k) {
      const KvGePoint3d& p0 = points[faceList[1]];
      const KvGeVector3d c = (points[faceList[1 + k]] - p0).crossProduct(points[faceList[2 + k]] - p0);
      // The sum starts at zero, so the first product always counts as agreeing. For the square
      // (0,0), (1,0), (1,1), (0,1) both products are (0,0,1), the sum is (0,0,2), and dividing by
      // its length 2 gives (0,0,1).
      if (c.dotProduct(agreeing) >= 0.0)
        agreeing += c;
      else
        opposing += c;
    }
    KvGeVector3d computed = agreeing + opposing;
    // If the agreeing part is (0,0,1) and the opposing part (0,0,-1), the sum vanishes and the
    // face takes (0,0,-1) instead of having no direction.
    const bool usedOpposing = computed.lengthSqrd() < kTinyLength;
    if (usedOpposing)
      computed = opposing;
    // A supplied normal keeps its own direction and length and is only turned round when it points
    // against the winding. The computed vector replaces it only when none was supplied.
    if (normal) {
      chosen = normal->dotProduct(computed) < 0.0 ? -*normal : *normal;
    } else {
      const double length = computed.length();
      chosen = (!usedOpposing || length > kTinyLength) && length > 0.0 ? computed / length : computed;
    }
    out = &chosen;
  }
  if (isTextured && !(a & kMappingCoords) && out) {
    // A face without holes passes its bare indices, one with holes the whole signed list. For {4,
    // 0,1,2,3} the count 4 equals the size 5 less one, so {0,1,2,3} is passed. The mapping comes
    // before the face goes out because the corner attributes are collected with the triangles.
    const bool withoutHoles = loopCount(faceList[0]) == faceListSize - 1;
    if (withoutHoles)
      m_channels.mapFaceTextureCoords(shellInput(), currentMapper(), {faceList + 1, faceListSize - 1},
                                      KvTrVecFaceListMode::kIndices, *out);
    else
      m_channels.mapFaceTextureCoords(shellInput(), currentMapper(), {faceList, faceListSize},
                                      KvTrVecFaceListMode::kFaceList, *out);
  }
  KvGiGeometrySimplifier::shellFaceOut(faceListSize, faceList, out);
}

void KvTrVecShellSimplifier::meshFaceOut(const int32_t* quad, const KvGeVector3d* normal) {
  const uint32_t a = flagWordA();
  if (flagWordB() & FlagB::kSuppressOutput)
    return;
  const bool isTextured = textured();
  // For the quad {6, 7, 10, 11} the triangles are 6, 7, 10 and 11, 10, 7. They share the diagonal
  // between 7 and 10 and run it in opposite directions, so both have the same winding and one
  // normal serves for both.
  const int32_t first[3] = {quad[0], quad[1], quad[2]};
  const int32_t second[3] = {quad[3], quad[2], quad[1]};
  if (!(a & (kFaceNormals | kEdgeAdjacency)) && !isTextured) {
    triangleOut(first, normal);
    triangleOut(second, normal);
    return;
  }
  KvGeVector3d chosen = normal ? *normal : KvGeVector3d();
  const KvGeVector3d* out = normal;
  if ((a & (kFaceNormals | kEdgeAdjacency)) || !(a & kMappingCoords)) {
    const KvGePoint3d* p = vertexDataList();
    // The last two corners change places here, because the quad is stored by rows while the
    // corners are passed in order around the outline.
    const KvGeVector3d computed = -computeQuadNormal(p[quad[0]], p[quad[1]], p[quad[3]], p[quad[2]]);
    chosen = normal ? (normal->dotProduct(computed) < 0.0 ? -*normal : *normal) : computed;
    out = &chosen;
  }
  if (isTextured && !(a & kMappingCoords) && out)
    m_channels.mapFaceTextureCoords(shellInput(), currentMapper(), {quad, 4}, KvTrVecFaceListMode::kIndices, *out);
  triangleOut(first, out);
  triangleOut(second, out);
}

void KvTrVecShellSimplifier::generateShellWires(uint32_t faceListSize, const int32_t* faceList,
                                                const KvGiEdgeData* edgeData, const KvGiFaceData* faceData) {
  const uint8_t* visibility = edgeData ? edgeData->visibility() : nullptr;
  // Set before the first segment is collected, because polylineOut goes on to the packing, where
  // the segment vectors carry the normals of the adjacent faces.
  m_packing.edgeNormals().setShell(faceListSize, faceList, visibility);
  KvScopedValue state(m_state, visibility ? (m_state | kStateWireWalkWithEdges) : m_state);
  const int mode = shellRenderMode();
  KvGiSubEntityTraits* shellTraits = traits();
  // Silhouette edges go with the others, unless selection geometry, a plot or a hidden-line view that shows mesh
  // silhouettes asks for the outline alone: then they wait for the silhouette generation after the walk.
  const bool deferSilhouettes = silhouettesDeferred(edgeData, shellTraits, mode);
  bool silhouettesPending = false;
  KvGiLineWeight savedWeight = KvGiLineWeight(0);
  // Applies only in two-dimensional mode. A saved weight of zero means that nothing was changed,
  // so a shell already drawn at zero weight is left alone and needs no restoring.
  if (mode == 0 && shellTraits && (shellTraits->drawFlags() & kDrawFlagThinWires) &&
      shellTraits->lineWeight() != KvGiLineWeight(0)) {
    savedWeight = shellTraits->lineWeight();
    shellTraits->setLineWeight(KvGiLineWeight(0));
    m_context->onTraitsModified();
  }
  // Declared before the wire traits, so those are destroyed first and the weight is put back last.
  // A silhouette generated at the end of this function is still drawn with the thin weight.
  AtExit restoreWeight([&] {
    if (savedWeight != KvGiLineWeight(0)) {
      shellTraits->setLineWeight(savedWeight);
      m_context->onTraitsModified();
    }
  });
  KvTrVecShellWireTraits wires(faceData, edgeData, shellTraits, m_context, mode);
  const bool perEdge = (wires.flags() & kEdgeOwnDispatchFlags) != 0;
  uint32_t edge = 0;
  uint32_t face = 0;
  for (uint32_t i = 0; i < faceListSize && faceList[i] > 0; ++face) {
    if (m_context && m_context->regenAbort())
      break;
    const uint32_t extent = faceExtent(faceList, faceListSize, i);
    const bool drawn = wires.applyFace(face);
    for (uint32_t j = i; j < i + extent;) {
      const uint32_t n = std::min(loopCount(faceList[j]), faceListSize - j - 1);
      const int32_t* loop = faceList + j + 1;
      if (!drawn) {
        edge += n < 3 ? 1 : n;
      } else if (!edgeData || !shellTraits) {
        // Short loops go out as one closed polyline. For n = 3 the array is l0, l1, l2, l0, l0, of
        // which 4 points are used; for n = 4 it is l0, l1, l2, l3, l0 with all 5. Longer loops go
        // out open, followed by a separate closing segment.
        if (n == 3 || n == 4) {
          int32_t closed[5] = {loop[0], loop[1], loop[2], loop[n == 4 ? 3 : 0], loop[0]};
          polylineOut(n + 1, closed);
        } else if (n >= 2) {
          polylineOut(n, loop);
          const int32_t closing[2] = {loop[0], loop[n - 1]};
          polylineOut(2, closing);
        }
        edge += n;
      } else {
        // Edge numbers run on through all loops and faces, holes included, and also advance for
        // edges that are skipped. They index the visibilities and the edge attributes, so a missed
        // step would shift the attributes of every later edge.
        for (uint32_t k = 0; k < n; ++k, ++edge) {
          if (m_context && m_context->regenAbort())
            break;
          // The visibility array needs no null test here, because silhouettesDeferred answers
          // false when there is none.
          if (deferSilhouettes && visibility[edge] == uint8_t(KvGiVisibility::kSilhouette)) {
            silhouettesPending = true;
            continue;
          }
          if (wires.applyEdge(edge)) {
            // The modulo closes the loop: with n = 4 the last edge, k = 3, runs from loop[3] to
            // loop[0].
            const int32_t segment[2] = {loop[k], loop[(k + 1) % n]};
            edgeOut(segment, perEdge);
          }
        }
      }
      j += 1 + loopCount(faceList[j]);
    }
    i += extent;
  }
  // One pass over the whole list covers all the silhouette edges held back, however many there
  // were.
  if (silhouettesPending)
    generateShellSilhouette(faceListSize, faceList, edgeData, faceData);
}

// The render mode in which a view hides what lies behind faces and draws their edges only.
constexpr int kHiddenLineMode = 2;

bool KvTrVecShellSimplifier::silhouettesDeferred(const KvGiEdgeData* edgeData, const KvGiSubEntityTraits* traits,
                                                 int mode) {
  // Starts at 0, so a draw operator that leaves the value alone lets the decision go on to the
  // tests below. An answer of 1 or more means the silhouettes are drawn with the other edges.
  int32_t drawnLikeEdges = 0;
  drawOperatorProc(KvGiDrawOperator::kQuerySilhouettes, &drawnLikeEdges);
  if (drawnLikeEdges >= 1 || !edgeData || !edgeData->visibility())
    return false;
  const KvGiContext* context = m_context ? m_context->giContext() : nullptr;
  const KvGiContextEx* contextEx = KvGiContextEx::cast(context);
  const bool outlineWanted = (traits && traits->selectionGeom()) || !m_context ||
                             (context && context->isPlotGeneration()) ||
                             (mode == kHiddenLineMode && (!contextEx || contextEx->displayMeshSilhouettes()));
  return outlineWanted;
}

// Mesh edges are numbered along the rows first (row by row), then along the columns (column by column).
void KvTrVecShellSimplifier::generateMeshWires(uint32_t rows, uint32_t columns, const KvGiEdgeData* edgeData,
                                               const KvGiFaceData* faceData) {
  const uint8_t* visibility = edgeData ? edgeData->visibility() : nullptr;
  m_packing.edgeNormals().setMesh(rows, columns, visibility);
  KvScopedValue state(m_state, visibility ? (m_state | kStateWireWalkWithEdges) : m_state);
  KvGiSubEntityTraits* shellTraits = traits();
  // Without edge data or traits no edge can differ from another, so each row and each column goes
  // out as one polyline instead of single segments.
  if (!edgeData || !shellTraits) {
    std::vector<int32_t> line;
    for (uint32_t r = 0; r < rows; ++r) {
      line.clear();
      for (uint32_t c = 0; c < columns; ++c)
        line.push_back(int32_t(r * columns + c));
      polylineOut(uint32_t(line.size()), line.data());
    }
    for (uint32_t c = 0; c < columns; ++c) {
      line.clear();
      for (uint32_t r = 0; r < rows; ++r)
        line.push_back(int32_t(r * columns + c));
      polylineOut(uint32_t(line.size()), line.data());
    }
    return;
  }
  KvTrVecShellWireTraits wires(nullptr, edgeData, shellTraits, m_context, shellRenderMode());
  const bool perEdge = (wires.flags() & kEdgeOwnDispatchFlags) != 0;
  // With 3 rows and 4 columns the row edges take numbers 0 to 8 and the column edges 9 to 16. The
  // edge from row 1 to row 2 in column 2 is 9 + 2 * 2 + 1 = 14. Rejected edges count as well, as
  // in the shell walk.
  uint32_t edge = 0;
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c + 1 < columns; ++c, ++edge)
      if (wires.applyEdge(edge)) {
        const int32_t segment[2] = {int32_t(r * columns + c), int32_t(r * columns + c + 1)};
        edgeOut(segment, perEdge);
      }
  for (uint32_t c = 0; c < columns; ++c)
    for (uint32_t r = 0; r + 1 < rows; ++r, ++edge)
      if (wires.applyEdge(edge)) {
        const int32_t segment[2] = {int32_t(r * columns + c), int32_t((r + 1) * columns + c)};
        edgeOut(segment, perEdge);
      }
}

// The input is gathered anew for each triangle, so it carries the flags in force at that moment,
// for example kShellFill while a fill is being generated.
void KvTrVecShellSimplifier::triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) {
  if (!isRecordingMetafile())
    return;
  m_packing.triangleOut(shellInput(), vertexIndices, normal);
}

void KvTrVecShellSimplifier::polylineOut(uint32_t pointCount, const int32_t* vertexIndices) {
  if (!isRecordingMetafile())
    return;
  m_packing.polylineOut(shellInput(), pointCount, vertexIndices);
}

// A solid hatch without pattern lines is not drawn as lines: the faces are shaded instead.
bool KvTrVecShellSimplifier::generateShellFill(uint32_t faceListSize, const int32_t* faceList,
                                               const KvGeVector3d* normal) {
  // The fill bit is put back on return, while kSolidHatchMet, set below, deliberately lies outside
  // the saved mask and stays on until drawShellOrMesh restores it. A false result makes the face
  // walks shade the face through shellFaceOut.
  SavedBits fill(flagWordA(), kShellFill);
  flagWordA() |= kShellFill;
  const KvGiHatchPattern* hatch =
      m_context ? dynamic_cast<const KvGiHatchPattern*>(m_context->effectiveTraits().fill()) : nullptr;
  if (hatch && hatch->patternLines().empty()) {
    flagWordB() |= FlagB::kSolidHatchMet;
    return false;
  }
  return KvGiGeometrySimplifier::generateShellFill(faceListSize, faceList, normal);
}

void KvTrVecShellSimplifier::rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                             const KvGiRasterImage* image, const KvGePoint2d* boundary,
                                             uint32_t boundaryCount, bool transparent, double brightness,
                                             double contrast, double fade) {
  if (isRecordingMetafile() && image) {
    placeRasterImage(origin, u, v, *image, boundary, boundaryCount, transparent, brightness, contrast, fade);
    return;
  }
  // Shells and meshes drawn during the base class call see this bit: updateShellShading returns
  // the raster range flag for them, and generateMeshFaces draws their faces in mode 3.
  SavedBits raster(flagWordA(), kRasterTexture);
  flagWordA() |= kRasterTexture;
  KvGiGeometrySimplifier::rasterImageProc(origin, u, v, image, boundary, boundaryCount, transparent, brightness,
                                          contrast, fade);
}

void KvTrVecShellSimplifier::initTexture(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                         const KvGiRasterImage* image, bool transparent, double brightness,
                                         double contrast, double fade) {
  // Cleared first, so that each early return leaves no texture from an earlier image attached. The
  // new one is assigned only after its id, placement and transparency have been set.
  m_rasterTexture = nullptr;
  if (!image)
    return;
  // Without a metafile being recorded the faces are dropped: no texture is cached, nothing is attached.
  if (!isRecordingMetafile())
    return;
  KvTrVecRasterTexturePtr texture = KvTrVecRasterImageSubProcessingPersonal::createObject();
  texture->setTextureId(cacheRasterTexture(*image, transparent, brightness, contrast, fade));
  texture->setPlacement(origin, u, v, *image);
  texture->setTransparency(transparent, *image);
  m_rasterTexture = texture;
}

void KvTrVecShellSimplifier::uninitTexture() { m_rasterTexture = nullptr; }
