// Shells and meshes of the OpenGL geometry: the vertex (and per-vertex colour) arrays, the face pass (lighting,
// the hidden-line repaint in the background colour), the all-triangle fast path, face and vertex normals, and the
// edge pass with its fast path. The simplifier triangulates general faces and walks faces and edges; this file
// decides what is drawn around it and how each triangle reaches GL.
// Sections: the caller's face data without markers; vertex and colour arrays; face passes with lighting and the
// hidden-line repaint; the all-triangle fast path; normals; edge passes.
#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "output/opengl/KvGiOpenGLGeometry.h"
#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvdb/tables/KvDbVisualStyle.h"

namespace {

// Cross products no longer than this count as having no direction, and computeFaceNormal answers
// with a fallback instead of dividing by them.
constexpr double kNormalTolerance = 1e-10;
// Far smaller than kNormalTolerance, because here it only keeps the division away from zero. A
// triangle with two perpendicular sides of 1e-6 has a cross product of length 1e-12:
// computeFaceNormal gives it the z axis, while triangleNormal still normalizes it.
constexpr double kTriangleNormalMinimum = 1e-300;
const KvGeVector3d kZAxis(0.0, 0.0, 1.0);

// Relies on the order of the enumeration: every mode above kHiddenLine counts as shaded.
// triangleOut makes the same cut when it sends no normals up to and including kHiddenLine.
bool isShaded(int32_t mode) { return mode > int32_t(KvGiRenderMode::kHiddenLine); }
bool isGouraud(int32_t mode) {
  return mode == int32_t(KvGiRenderMode::kGouraudShaded) || mode == int32_t(KvGiRenderMode::kGouraudShadedWithEdges);
}
bool isFlat(int32_t mode) {
  return mode == int32_t(KvGiRenderMode::kFlatShaded) || mode == int32_t(KvGiRenderMode::kFlatShadedWithEdges);
}

// The test is strictly greater, so a zero vector takes the fallback even with a tolerance of zero.
KvGeVector3d unitOr(const KvGeVector3d& v, const KvGeVector3d& fallback, double tolerance) {
  const double length = v.length();
  return length > tolerance ? v * (1.0 / length) : fallback;
}

// Right-hand normal of a, b, c: for (0,0,0), (1,0,0), (0,1,0) it is (0,0,1). This is the opposite
// sign of computeFaceNormal, whose callers negate its result to get the same side. A degenerate
// triangle returns its tiny or zero product unscaled.
KvGeVector3d triangleNormal(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c) {
  const KvGeVector3d n = (b - a).crossProduct(c - a);
  const double length = n.length();
  return length >= kTriangleNormalMinimum ? n * (1.0 / length) : n;
}

void glNormal(const KvGeVector3d& n) { glNormal3d(n.x, n.y, n.z); }

// A copy of the caller's face data without its selection markers.
KvGiFaceData filterFaces(const KvGiFaceData& data) {
  // Working on a copy lets beginFaces clear the colours for one pass while the caller's own face
  // data stays as it was.
  KvGiFaceData filter;
  filter.setColors(data.colors());
  filter.setTrueColors(data.trueColors());
  filter.setLayers(data.layerIds());
  filter.setNormals(data.normals());
  filter.setVisibility(data.visibility());
  filter.setMaterials(data.materials());
  filter.setMappers(data.mappers());
  filter.setTransparency(data.transparency());
  return filter;
}

// The edge counterpart of filterFaces: layers, linetypes and visibility always stay in force,
// while beginEdges may clear both kinds of colour in the copy.
KvGiEdgeData filterEdges(const KvGiEdgeData& data) {
  KvGiEdgeData filter;
  filter.setColors(data.colors());
  filter.setTrueColors(data.trueColors());
  filter.setLayers(data.layerIds());
  filter.setLinetypes(data.linetypeIds());
  filter.setVisibility(data.visibility());
  return filter;
}

}  // namespace

// The result points to the left-hand side of the vertex order: (0,0,0), (1,0,0), (0,1,0) gives
// (0,0,-1). The callers that light or classify a face therefore negate it. The indices are not
// checked here, so a caller must have them in range. Too few vertices or a degenerate triangle
// give the z axis.
KvGeVector3d computeFaceNormal(uint32_t count, const KvGePoint3d* vertices, const int32_t* indices) {
  if (count < 3 || !vertices || !indices)
    return kZAxis;
  const KvGePoint3d& p0 = vertices[indices[0]];
  if (count == 3) {
    const KvGeVector3d c = (vertices[indices[2]] - p0).crossProduct(vertices[indices[1]] - p0);
    return unitOr(c, kZAxis, kNormalTolerance);
  }
  // Fan products that agree with the running sum are kept apart from those that do not, so that a concave face
  // takes the side of its larger part.
  KvGeVector3d agreeing, opposing;
  // The first product meets a zero sum, so its dot product is 0 and it goes to the agreeing side;
  // it sets the direction that the later ones are compared with.
  for (uint32_t i = 1; i + 1 < count; ++i) {
    const KvGeVector3d c = (vertices[indices[i + 1]] - p0).crossProduct(vertices[indices[i]] - p0);
    if (c.dotProduct(agreeing) >= 0.0)
      agreeing += c;
    else
      opposing += c;
  }
  // When both sides cancel, the opposing part alone decides. The crossed loop (0,0), (1,0), (0,1),
  // (1,1) yields products of z -1 and then +1: the sum is zero and the answer is (0,0,1).
  const KvGeVector3d sum = agreeing + opposing;
  if (sum.length() > kNormalTolerance)
    return sum * (1.0 / sum.length());
  return unitOr(opposing, kZAxis, kNormalTolerance);
}

// Arrays.

void KvGiOpenGLGeometry::setVertexArrays(uint32_t count, const KvGePoint3d* vertices, const KvGiVertexData* data) {
  // Binding comes first, since it sets m_fallbackWait afresh for the vertices; the colour part
  // below may only raise that flag, never lower it.
  bindVertexArray(count, vertices);
  if (!data || !data->trueColors()) {
    glDisableClientState(GL_COLOR_ARRAY);
    return;
  }
  // A fourth byte is sent only while an alpha is set (m_alpha of 0 or more), and it is the same
  // for all vertices. The caller must supply one true colour per vertex, as the loop reads count
  // of them.
  const int components = m_alpha >= 0 ? 4 : 3;
  KvGLStagingLease lease(m_vertexStaging, uint64_t(components) * count, true);
  // GL keeps only the pointer given to glColorPointer and reads it at the later draw calls, so the
  // fallback bytes live in a member: a local vector would be gone by then.
  std::vector<uint8_t>& local = m_colorFallback;
  uint8_t* bytes = lease.as<uint8_t>();
  if (!bytes) {
    local.resize(size_t(components) * count);
    bytes = local.data();
    // Makes endShell wait for the drawing that reads m_colorFallback before the next shell can
    // overwrite it.
    m_fallbackWait = true;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* p = bytes + size_t(i) * components;
    const KvCmEntityColor& c = data->trueColors()[i];
    p[0] = c.red();
    p[1] = c.green();
    p[2] = c.blue();
    if (components == 4)
      p[3] = uint8_t(m_alpha);
  }
  glColorPointer(components, GL_UNSIGNED_BYTE, components, bytes);
  glEnableClientState(GL_COLOR_ARRAY);
}

// Closes what setVertexArrays opened. The wait has to come before the bookkeeping is cleared and
// the staging buffers are recycled, because the draws of this shell may still be using that
// memory.
void KvGiOpenGLGeometry::endShell(KvddColor rememberedColor, bool hadVertexData) {
  glDisableClientState(GL_VERTEX_ARRAY);
  if (hadVertexData)
    glDisableClientState(GL_COLOR_ARRAY);
  if (m_fallbackWait)
    m_vertexStaging.waitAfterFallback();
  m_fallbackWait = false;
  // With no bound list and a count of zero, vertexElement sends its vertices straight and both
  // fast paths refuse, until the next bindVertexArray.
  m_boundVertices = nullptr;
  m_boundArray = nullptr;
  m_boundCount = 0;
  m_vertexStaging.recycle();
  m_indexStaging.recycle();
  // Per-vertex colours changed GL's colour behind the filter's back.
  m_sentColor = ~rememberedColor;
  setOutputColor(rememberedColor);
}

// Which parts a shell or mesh shows in the render mode: faces from hidden line up (and where the traits fill in
// the flat modes), edges in wireframe and hidden line, in the modes with edges, and wherever no face is drawn.
bool KvGiOpenGLGeometry::shmFillMode(bool& first, bool& second) const {
  // On return, first tells whether faces are wanted and second whether edges are; the callers draw
  // faces only when the answer and first are both true. Gouraud shading without edges gives true
  // and false, wireframe without fill gives false and true.
  const int32_t mode = renderMode();
  first = mode >= int32_t(KvGiRenderMode::kHiddenLine) || fillMode();
  second = mode == int32_t(KvGiRenderMode::kHiddenLine) || mode == int32_t(KvGiRenderMode::kFlatShadedWithEdges) ||
           mode == int32_t(KvGiRenderMode::kGouraudShadedWithEdges) || !first;
  // The operator flags are applied after second is settled, so dropping the faces here does not
  // turn the edges on. The two outcomes differ: kKvGiNoFillWithoutNormals together with
  // kKvGiNoNormals leaves first true and answers false, kKvGiNoFaceFill clears first and still
  // answers true. The callers' rules for highlighting depend on that difference.
  bool answer = first;
  if (answer && first) {
    if ((m_operatorFlags & kKvGiNoNormals) && (m_operatorFlags & kKvGiNoFillWithoutNormals))
      answer = false;
    else if (m_operatorFlags & kKvGiNoFaceFill)
      first = false;
  }
  return answer;
}

void KvGiOpenGLGeometry::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                   const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                   const KvGiVertexData* vertexData) {
  if (vertexCount == 0 || !vertices || faceListSize == 0 || !faceList)
    return;
  // With neither edge nor face data to bring in other colours, a shell in the background colour is
  // not drawn at all.
  if (!edgeData && !faceData && m_sentColor == (m_backgroundColor & 0x00FFFFFF))
    return;
  // Taken before any pass runs, since the face and edge passes change m_sentColor; endShell sends
  // this colour again at the end.
  const KvddColor remembered = m_sentColor;
  const KvGePoint3d* savedVertices = vertexDataList();
  const uint32_t savedCount = vertexDataCount();
  const KvGiVertexData* savedData = this->vertexData();
  // Both calls get the same vertices pointer, which makes vertexDataList() equal to
  // m_boundVertices. vertexElement and the fast paths compare the two to know that an index into
  // the list is also an index into the GL array.
  setVertexArrays(vertexCount, vertices, vertexData);
  setVertexData(vertexCount, vertices, vertexData);
  const int32_t mode = renderMode();
  // Glyph outlines skip shmFillMode, so they are filled in every render mode, wireframe included,
  // and never get edges.
  if (m_inTrueTypePolyDraw) {
    generateShellFaces(faceListSize, faceList, edgeData, faceData);
  } else if (vertexData && vertexData->trueColors() && mode != int32_t(KvGiRenderMode::kHiddenLine)) {
    // Per-vertex colours are faces only.
    generateShellFaces(faceListSize, faceList, edgeData, faceData);
  } else {
    // Hidden-line views draw a shell with per-vertex colours as any other: faces in the background, edges in the
    // entity's colour.
    if (vertexData && vertexData->trueColors())
      glDisableClientState(GL_COLOR_ARRAY);
    bool faces = false, edges = false;
    const bool fill = shmFillMode(faces, edges);
    if (fill && faces)
      generateShellFaces(faceListSize, faceList, edgeData, faceData);
    // Edges follow the faces. A highlighted shell whose fill was refused for want of normals still
    // shows its wires, so that the highlight has something to appear on.
    if (edges)
      generateShellWires(faceListSize, faceList, edgeData, faceData);
    else if (isHighlighted() && (m_operatorFlags & kKvGiNoNormals) && !fill)
      generateShellWires(faceListSize, faceList, edgeData, faceData);
  }
  // Puts the outer primitive's list back, because a shell can be drawn from within another one, as
  // polygonOut does for a material face.
  setVertexData(savedCount, savedVertices, savedData);
  endShell(remembered, vertexData != nullptr);
}

void KvGiOpenGLGeometry::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                                  const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                  const KvGiVertexData* vertexData) {
  // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass. The limit
  // also keeps each vertex index within a signed int32_t, which is what the face and edge
  // callbacks carry.
  if (rows < 2 || columns < 2 || !vertices || uint64_t(rows) * columns > 0x7FFFFFFFu)
    return;
  const KvddColor remembered = m_sentColor;
  const KvGePoint3d* savedVertices = vertexDataList();
  const uint32_t savedCount = vertexDataCount();
  const KvGiVertexData* savedData = this->vertexData();
  setVertexArrays(rows * columns, vertices, vertexData);
  setVertexData(rows * columns, vertices, vertexData);
  bool faces = false, edges = false;
  const bool fill = shmFillMode(faces, edges);
  if (fill && faces)
    generateMeshFaces(rows, columns, faceData);
  // Tests faces and not fill, so a highlighted mesh falls back to its wires when kKvGiNoFaceFill
  // has cleared faces.
  if (edges || (isHighlighted() && !faces))
    generateMeshWires(rows, columns, edgeData, faceData);
  setVertexData(savedCount, savedVertices, savedData);
  endShell(remembered, vertexData != nullptr);
}

// Face passes.

void KvGiOpenGLGeometry::prepareVertexAttributes(const KvGiFaceData*, int32_t mode) {
  // Settles the three flags that the rest of the face pass reads, so it must run before
  // drawTriangleShellFast and beginFaces. Vertex and face normals exclude each other: Gouraud
  // modes take the vertex normals when there are some and face normals otherwise, flat modes
  // always take face normals, and kKvGiNoNormals switches both off.
  const KvGiVertexData* data = vertexData();
  m_vertexNormalsOn = data && data->normals() && isGouraud(mode);
  m_faceNormalsOn = isFlat(mode) || (isGouraud(mode) && !m_vertexNormalsOn);
  if (m_operatorFlags & kKvGiNoNormals) {
    m_vertexNormalsOn = false;
    m_faceNormalsOn = false;
  }
  m_textureCoordinatesOn = usesTextures(mode);
  if (m_textureCoordinatesOn) {
    // The array only grows and is indexed by vertex; its old contents do not matter, since
    // shellFaceOut and meshFaceOut compute a face's coordinates just before that face is sent.
    if (m_textureCoordinates.size() < vertexDataCount())
      m_textureCoordinates.resize(vertexDataCount());
    mapperRenderItem().setObjectExtents(vertexDataCount(), vertexDataList());
  }
}

const KvGiFaceData* KvGiOpenGLGeometry::beginFaces(uint32_t primitiveMode, int32_t mode, const KvGiFaceData* faceData,
                                                   bool begin) {
  // The result points into m_faceFilter, so clearing the colours further down also reaches the
  // caller through it. It holds until the next beginFaces with face data.
  const KvGiFaceData* filter = nullptr;
  if (faceData) {
    m_faceFilter = filterFaces(*faceData);
    filter = &m_faceFilter;
  }
  // Everything that changes GL state comes before the glBegin at the end, because GL rejects such
  // calls between glBegin and glEnd. The pushed attributes are popped by endFaces.
  if (mode == int32_t(KvGiRenderMode::kHiddenLine)) {
    glPushAttrib(GL_CURRENT_BIT | GL_STENCIL_BUFFER_BIT | GL_ENABLE_BIT);
    // While the stencil test is enabled, only pixels whose stencil value is at least 1 pass, and
    // each one that also passes the depth test is counted up by one.
    glStencilFunc(GL_LEQUAL, 1, 0xFFFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    m_hiddenLineAttribs = true;
    if (!m_drawingRasterImage && !m_inTrueTypePolyDraw && !m_keepFaceColor) {
      // Hidden-line faces fill in the background colour, so that only the edges in front of them show.
      if (m_context) {
        KvGiSubEntityTraits& traits = m_context->subEntityTraits();
        m_savedEntityColor = traits.trueColor();
        // 2 means that the traits' colour must be put back from m_savedEntityColor. Face and edge
        // passes share this one slot, so a pass has to be ended before the other begins.
        m_colorRestore = 2;
        traits.setTrueColor(KvCmEntityColor::fromHostColor(m_backgroundColor));
        m_context->onTraitsModified();
      }
      setOutputColor(m_backgroundColor & 0x00FFFFFF);
      // Faces with colours of their own would otherwise show them in place of the background.
      if (filter) {
        m_faceFilter.setColors(nullptr);
        m_faceFilter.setTrueColors(nullptr);
      }
    }
  } else if (isShaded(mode)) {
    if (m_drawingRasterImage || m_inTrueTypePolyDraw) {
      glDisable(GL_LIGHTING);
    } else {
      glEnable(GL_LIGHTING);
      if (m_faceColorOverride && m_context) {
        // The visual style's face colour stands for the entities' colours.
        KvGiSubEntityTraits& traits = m_context->subEntityTraits();
        m_savedEntityColor = traits.trueColor();
        m_colorRestore = 2;
        traits.setTrueColor(KvCmEntityColor::fromHostColor(m_faceColor));
        m_context->onTraitsModified();
        setOutputColor(m_faceColor);
        if (filter) {
          m_faceFilter.setColors(nullptr);
          m_faceFilter.setTrueColors(nullptr);
        }
      }
      // Only faces that carry texture coordinates show the material's texture; an opacity pattern is no texture.
      if (m_textureCoordinatesOn)
        glEnable(GL_TEXTURE_2D);
    }
    // Lighting and texturing stay on after endFaces; the next unlit primitive switches them off
    // through resetLitState, which does nothing unless this flag is set.
    m_litStateDirty = true;
  }
  // A caller that draws with glDrawElements passes false, since that call is not allowed between
  // glBegin and glEnd; one that sends vertices singly passes true.
  if (begin) {
    glBegin(primitiveMode);
    m_insideTriangles = true;
  }
  return filter;
}

void KvGiOpenGLGeometry::endFaces(int32_t mode, bool end) {
  // glEnd has to precede glPopAttrib, which GL does not accept inside a primitive. The flag is
  // tested as well, because a pass may have been interrupted and left closed.
  if (end && m_insideTriangles) {
    glEnd();
    m_insideTriangles = false;
  }
  if (mode == int32_t(KvGiRenderMode::kHiddenLine) && m_hiddenLineAttribs) {
    glPopAttrib();
    m_hiddenLineAttribs = false;
  }
  if (m_colorRestore == 2 && m_context) {
    m_context->subEntityTraits().setTrueColor(m_savedEntityColor);
    m_context->onTraitsModified();
  }
  m_colorRestore = 0;
}

void KvGiOpenGLGeometry::generateShellFaces(uint32_t faceListSize, const int32_t* faceList,
                                            const KvGiEdgeData* edgeData, const KvGiFaceData* faceData) {
  const int32_t mode = renderMode();
  prepareVertexAttributes(faceData, mode);
  // The fast path refuses before it has begun a pass or sent anything to GL, so falling through to
  // the simplifier never draws a face twice. When it accepts, it has run its own beginFaces and
  // endFaces.
  if (!drawTriangleShellFast(faceListSize, faceList, faceData, mode)) {
    const KvGiFaceData* filter = beginFaces(GL_TRIANGLES, mode, faceData, true);
    KvGiGeometrySimplifier::generateShellFaces(faceListSize, faceList, edgeData, filter);
    endFaces(mode, true);
  }
  if (isShaded(mode) && !m_inTrueTypePolyDraw && isSilhouettedisplay())
    drawShellSilhouette(faceListSize, faceList);
}

// The shell's outline as the view sees it: every edge that bounds only one face, or that parts a face turned to the
// viewer from one turned away, drawn at the visual style's silhouette width in its edge colour (else the
// foreground).
void KvGiOpenGLGeometry::drawShellSilhouette(uint32_t faceListSize, const int32_t* faceList) {
  const KvDbVisualStyle* style = visualStyle();
  const KvGePoint3d* vertices = vertexDataList();
  if (!style || !faceList || !vertices || !view())
    return;
  // The third row of the viewing matrix, taken with a world direction, gives that direction's z in
  // eye space; the sign tells whether a face is turned to the viewer. Faces seen exactly edge-on
  // give 0 and count as turned to the viewer.
  const KvGeMatrix3d& toEye = view()->viewingMatrix();
  const KvGeVector3d towardsViewer(toEye(2, 0), toEye(2, 1), toEye(2, 2));
  // Each undirected edge with the sides of the faces on it: bit 0 a face turned to the viewer, bit 1 one turned
  // away; a count of faces.
  struct Sides {
    uint8_t sides = 0;
    uint32_t faces = 0;
  };
  // Edges are matched by vertex index with the smaller one first, so 4-7 and 7-4 are one entry.
  // Faces that repeat a position under another index do not share an edge here.
  std::map<std::pair<int32_t, int32_t>, Sides> edges;
  for (uint32_t i = 0; i < faceListSize;) {
    const int32_t signedCount = faceList[i];
    const uint32_t n = uint32_t(std::abs(signedCount));
    // i is below faceListSize, so the subtraction cannot wrap. A count that is zero or runs past
    // the end stops the walk and keeps the edges found so far, whereas an index out of range gives
    // up the whole outline.
    if (n == 0 || n > faceListSize - i - 1)
      break;
    for (uint32_t k = 1; k <= n; ++k)
      if (faceList[i + k] < 0 || uint32_t(faceList[i + k]) >= vertexDataCount())
        return;
    const KvGeVector3d normal = -computeFaceNormal(n, vertices, faceList + i + 1);
    const uint8_t side = normal.dotProduct(towardsViewer) >= 0.0 ? 1 : 2;
    for (uint32_t k = 0; k < n; ++k) {
      const int32_t a = faceList[i + 1 + k], b = faceList[i + 1 + (k + 1) % n];
      Sides& entry = edges[{std::min(a, b), std::max(a, b)}];
      entry.sides |= side;
      // A hole's edges bound the face it cuts.
      entry.faces += signedCount > 0 ? 1 : 0;
    }
    i += 1 + n;
  }
  const KvddColor color =
      m_edgeColorOverride ? toGLColor(m_edgeColor) : (palette() && paletteSize() > 7 ? palette()[7] : 0x00FFFFFF);
  const KvddColor remembered = m_sentColor;
  const int32_t mode = renderMode();
  // Outlines are drawn whole, also around a face drawn through its material's opacity stipple.
  const bool stippled = m_materialStippleOn && !isHighlighted() && glIsEnabled(GL_POLYGON_STIPPLE);
  // Switched off only when it was found on, and switched on again after the outline, so the
  // stipple state is the same afterwards.
  if (stippled)
    glDisable(GL_POLYGON_STIPPLE);
  beginSilhouettedisplay(std::max(1, style->trait(KvDbVisualStyle::kSilhouetteWidth)));
  // The outline colour is set after beginEdges, which may set an output colour itself, and the
  // colour from before the outline is sent once endEdges has done its own restoring.
  beginEdges(mode, nullptr);
  setOutputColor(color);
  for (const auto& [edge, entry] : edges) {
    // A closed cube with 8 shared vertices, seen corner on, has three faces turned to the viewer
    // and three away. Of its 12 edges, 3 have sides 1 and 3 have sides 2 and are skipped; the 6
    // with sides 3 form the hexagon that is drawn. A lone face keeps all its edges, as each has a
    // count of 1.
    if (entry.faces > 1 && entry.sides != 3)
      continue;
    const KvGePoint3d points[2] = {vertices[edge.first], vertices[edge.second]};
    polylineOut(2, points);
  }
  endEdges(mode);
  endSilhouettedisplay();
  if (stippled)
    glEnable(GL_POLYGON_STIPPLE);
  setOutputColor(remembered);
}

void KvGiOpenGLGeometry::generateMeshFaces(uint32_t rows, uint32_t columns, const KvGiFaceData* faceData) {
  const int32_t mode = renderMode();
  prepareVertexAttributes(faceData, mode);
  const KvGiFaceData* filter = beginFaces(GL_TRIANGLES, mode, faceData, true);
  KvGiGeometrySimplifier::generateMeshFaces(rows, columns, filter);
  endFaces(mode, true);
}

KvGiOrientation KvGiOpenGLGeometry::vertexOrientation() const {
  return vertexData() ? vertexData()->orientationFlag() : KvGiOrientation::kNoOrientation;
}

// Counter-clockwise vertex data keeps its normals, clockwise reverses them, and without an orientation each normal
// is turned to the side of its face.
KvGeVector3d KvGiOpenGLGeometry::orientedNormal(const KvGeVector3d& vertexNormal,
                                                const KvGeVector3d* faceNormal) const {
  switch (vertexOrientation()) {
    case KvGiOrientation::kCounterClockwise:
      return vertexNormal;
    case KvGiOrientation::kClockwise:
      return -vertexNormal;
    case KvGiOrientation::kNoOrientation:
      break;
  }
  // For example, a vertex normal (0,0,-1) on a face with normal (0,0,1) comes back as (0,0,1). At
  // right angles, or without a face normal, it stays as given.
  if (faceNormal && vertexNormal.dotProduct(*faceNormal) < 0.0)
    return -vertexNormal;
  return vertexNormal;
}

// All-triangle shells without per-face attributes go to GL as one index list.
bool KvGiOpenGLGeometry::drawTriangleShellFast(uint32_t faceListSize, const int32_t* faceList,
                                               const KvGiFaceData* faceData, int32_t mode) {
  // Every reason to refuse sends the shell to the simplifier, which handles larger faces, holes
  // and per-face attributes. Texture coordinates are refused because they are computed face by
  // face in shellFaceOut.
  if (!faceList || faceListSize < 4 || m_textureCoordinatesOn || faceList[0] != 3)
    return false;
  if (vertexDataList() != m_boundVertices)
    return false;
  // Face normals matter only when normals are in use, so under kKvGiNoNormals they do not hold up
  // the fast path.
  if (faceData && (faceData->materials() || faceData->mappers() || faceData->colors() || faceData->trueColors() ||
                   faceData->transparency() || faceData->layerIds() || faceData->visibility() ||
                   (!(m_operatorFlags & kKvGiNoNormals) && faceData->normals())))
    return false;
  KvGLStagingLease lease(m_indexStaging, uint64_t(faceListSize) * sizeof(uint32_t), true);
  std::vector<uint32_t> local;
  uint32_t* indices = lease.as<uint32_t>();
  if (!indices) {
    local.resize(faceListSize);
    indices = local.data();
  }
  uint32_t count = 0;
  // Each triangle takes four entries, the count and three indices: 3,0,1,2,3,0,2,3 becomes
  // 0,1,2,0,2,3 with count 6. A count other than 3, a cut-off triangle or an index outside the
  // bound array leaves the whole shell to the general path.
  for (uint32_t i = 0; i < faceListSize; i += 4) {
    if (faceList[i] != 3 || i + 3 >= faceListSize)
      return false;
    for (int k = 1; k <= 3; ++k) {
      const int32_t index = faceList[i + k];
      if (index < 0 || uint32_t(index) >= m_boundCount)
        return false;
      indices[count++] = uint32_t(index);
    }
  }
  if (count == 0)
    return true;
  const KvGePoint3d* v = vertexDataList();
  const KvGeVector3d* normals = vertexData() ? vertexData()->normals() : nullptr;
  auto normalOf = [&](uint32_t t) { return triangleNormal(v[indices[t]], v[indices[t + 1]], v[indices[t + 2]]); };
  if (isShaded(mode) && m_vertexNormalsOn && normals) {
    // For this orientation orientedNormal returns each normal unchanged, so the caller's normals
    // can serve as an array and a single call draws all triangles. There must be one normal for
    // each bound vertex.
    if (vertexOrientation() == KvGiOrientation::kCounterClockwise) {
      KvGLStagingLease normalLease(m_vertexStaging, uint64_t(m_boundCount) * sizeof(KvGeVector3d), true);
      const KvGeVector3d* array = normals;
      if (normalLease.data()) {
        std::copy(normals, normals + m_boundCount, normalLease.as<KvGeVector3d>());
        array = normalLease.as<KvGeVector3d>();
      }
      glNormalPointer(GL_DOUBLE, sizeof(KvGeVector3d), array);
      glEnableClientState(GL_NORMAL_ARRAY);
      beginFaces(GL_TRIANGLES, mode, nullptr, false);
      glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, indices);
      glDisableClientState(GL_NORMAL_ARRAY);
      endFaces(mode, false);
      // Either the normals or the indices may have missed their staging buffer; one wait covers
      // both.
      if (!normalLease.data() || !lease.data())
        m_vertexStaging.waitAfterFallback();
      return true;
    }
    // Sent vertex by vertex, since a vertex shared by two triangles may need its normal turned for
    // one and not for the other. glArrayElement takes the position from the bound array and uses
    // the normal set just before it.
    beginFaces(GL_TRIANGLES, mode, nullptr, true);
    for (uint32_t t = 0; t < count; t += 3) {
      const KvGeVector3d face = normalOf(t);
      for (uint32_t k = 0; k < 3; ++k) {
        glNormal(orientedNormal(normals[indices[t + k]], &face));
        glArrayElement(GLint(indices[t + k]));
      }
    }
    endFaces(mode, true);
    return true;
  }
  // One normal per triangle, computed from its vertices as the right-hand side of their order.
  if (isShaded(mode) && m_faceNormalsOn) {
    beginFaces(GL_TRIANGLES, mode, nullptr, true);
    for (uint32_t t = 0; t < count; t += 3) {
      glNormal(normalOf(t));
      for (uint32_t k = 0; k < 3; ++k)
        glArrayElement(GLint(indices[t + k]));
    }
    endFaces(mode, true);
    return true;
  }
  // What remains needs no normals: unshaded modes, and shaded ones with kKvGiNoNormals.
  beginFaces(GL_TRIANGLES, mode, nullptr, false);
  glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, indices);
  endFaces(mode, false);
  if (!lease.data())
    m_indexStaging.waitAfterFallback();
  return true;
}

void KvGiOpenGLGeometry::triangleOut(const int32_t* indices, const KvGeVector3d* normal) {
  if (!indices)
    return;
  // All three are checked before anything is sent, so a bad index drops the whole triangle and
  // never leaves a partial one in the open GL_TRIANGLES batch.
  for (int k = 0; k < 3; ++k)
    if (indices[k] < 0 || uint32_t(indices[k]) >= vertexDataCount())
      return;
  // A triangle that arrives outside a face pass (a polygon's fill) brackets itself.
  const bool own = !m_insideTriangles;
  if (own)
    glBegin(GL_TRIANGLES);
  const int32_t mode = renderMode();
  const KvGiVertexData* data = vertexData();
  // The tessellator may have moved the simplifier to another vertex list; the vertex normals
  // belong to the bound one, so with any other list the face normal is used.
  const bool vertexNormals = m_vertexNormalsOn && data && data->normals() && vertexDataList() == m_boundVertices;
  if (mode <= int32_t(KvGiRenderMode::kHiddenLine)) {
    for (int k = 0; k < 3; ++k)
      vertexElement(indices[k]);
  } else if (vertexNormals) {
    for (int k = 0; k < 3; ++k) {
      // Normal and texture coordinate come before the vertex because GL attaches the current
      // values to a vertex at the moment it is sent.
      glNormal(orientedNormal(data->normals()[indices[k]], normal));
      texCoordElement(indices[k]);
      vertexElement(indices[k]);
    }
  } else {
    if (normal)
      glNormal(*normal);
    for (int k = 0; k < 3; ++k) {
      texCoordElement(indices[k]);
      vertexElement(indices[k]);
    }
  }
  if (own)
    glEnd();
}

void KvGiOpenGLGeometry::texCoordElement(int32_t index) {
  // A negative index turns into a huge size_t and fails the test as well. A vertex without a
  // coordinate of its own keeps the one sent last.
  if (m_textureCoordinatesOn && size_t(index) < m_textureCoordinates.size())
    glTexCoord2d(m_textureCoordinates[size_t(index)][0], m_textureCoordinates[size_t(index)][1]);
}

// The face normal that lights a face: the given one turned to the right-hand side of the vertex order, or that side
// itself.
void KvGiOpenGLGeometry::shellFaceOut(uint32_t faceListSize, const int32_t* face, const KvGeVector3d* normal) {
  // With neither face normals nor texture coordinates in use, the face goes to the simplifier with
  // its given normal untouched.
  if ((!m_faceNormalsOn && !m_textureCoordinatesOn) || !face || faceListSize < 1) {
    KvGiGeometrySimplifier::shellFaceOut(faceListSize, face, normal);
    return;
  }
  const uint32_t count = uint32_t(std::abs(face[0]));
  if (count + 1 > faceListSize)
    return;
  for (uint32_t k = 1; k <= count; ++k)
    if (face[k] < 0 || uint32_t(face[k]) >= vertexDataCount())
      return;
  // Only the first loop decides the side; hole loops after it have no say. A given normal (0,0,-1)
  // on a face whose right-hand side is (0,0,1) is reversed to (0,0,1).
  const KvGeVector3d rightHand = -computeFaceNormal(count, vertexDataList(), face + 1);
  KvGeVector3d chosen = rightHand;
  if (normal)
    chosen = normal->dotProduct(rightHand) < 0.0 ? -*normal : *normal;
  // Neighbouring faces share vertices and so overwrite each other's coordinates. That is why they
  // are computed here, directly before this face's triangles go out.
  if (m_textureCoordinatesOn) {
    // The face and its holes, each loop a count and its indices.
    for (uint32_t i = 0; i < faceListSize;) {
      const uint32_t n = uint32_t(std::abs(face[i]));
      if (n == 0 || n > faceListSize - i - 1)
        break;
      mapperRenderItem().computeCoordinates(vertexDataList(), n, face + i + 1, chosen, m_textureCoordinates);
      i += 1 + n;
    }
  }
  // Without face normals and without a given one, the simplifier gets none, so the vertex normals
  // are not turned towards a side computed only for texturing.
  KvGiGeometrySimplifier::shellFaceOut(faceListSize, face, m_faceNormalsOn || normal ? &chosen : nullptr);
}

void KvGiOpenGLGeometry::meshFaceOut(const int32_t* quad, const KvGeVector3d* normal) {
  // quad lists the corners row by row and not around the border, hence the ring 0, 1, 3, 2 for the
  // normal. With corners (0,0), (1,0), (0,1), (1,1) the ring runs counter-clockwise and the
  // negated normal is (0,0,1). The four indices must be valid on entry, as the normal is computed
  // before triangleOut checks them.
  KvGeVector3d chosen;
  const KvGeVector3d* use = normal;
  if (m_faceNormalsOn) {
    const int32_t ring[4] = {quad[0], quad[1], quad[3], quad[2]};
    const KvGeVector3d rightHand = -computeFaceNormal(4, vertexDataList(), ring);
    chosen = normal ? (normal->dotProduct(rightHand) < 0.0 ? -*normal : *normal) : rightHand;
    use = &chosen;
  }
  if (m_textureCoordinatesOn) {
    const int32_t ring[4] = {quad[0], quad[1], quad[3], quad[2]};
    const KvGeVector3d faceNormal = use ? *use : -computeFaceNormal(4, vertexDataList(), ring);
    mapperRenderItem().computeCoordinates(vertexDataList(), 4, quad, faceNormal, m_textureCoordinates);
  }
  // The quad is split along the diagonal from corner 1 to corner 2, and the second triangle starts
  // at corner 3 so that both turn the same way.
  const int32_t first[3] = {quad[0], quad[1], quad[2]};
  const int32_t second[3] = {quad[3], quad[2], quad[1]};
  triangleOut(first, use);
  triangleOut(second, use);
}

// Edge passes.

const KvGiEdgeData* KvGiOpenGLGeometry::beginEdges(int32_t, const KvGiEdgeData* edgeData) {
  // As in beginFaces, the result points into a member, here m_edgeFilter, and sees the colours
  // cleared below. Each call needs its endEdges before another pass begins, since m_colorRestore
  // and the saved colours hold one pass only.
  const KvGiEdgeData* filter = nullptr;
  if (edgeData) {
    m_edgeFilter = filterEdges(*edgeData);
    filter = &m_edgeFilter;
  }
  if (m_edgeColorOverride) {
    // The visual style's edge colour: the output colour for plain edges, the traits' colour for edges with data.
    m_savedOutputColor = m_sentColor;
    // 1 asks endEdges to restore only the output colour, 2 the traits' colour as well.
    if (!edgeData || !m_context) {
      m_colorRestore = 1;
      setOutputColor(toGLColor(m_edgeColor));
    } else {
      KvGiSubEntityTraits& traits = m_context->subEntityTraits();
      m_savedEntityColor = traits.trueColor();
      m_colorRestore = 2;
      traits.setTrueColor(KvCmEntityColor::fromHostColor(toGLColor(m_edgeColor)));
      m_context->onTraitsModified();
      setOutputColor(toGLColor(m_edgeColor));
    }
    // Colours of single edges would otherwise win over the visual style's edge colour; layers,
    // linetypes and visibility still apply.
    if (filter) {
      m_edgeFilter.setColors(nullptr);
      m_edgeFilter.setTrueColors(nullptr);
    }
  }
  m_inEdges = true;
  return filter;
}

void KvGiOpenGLGeometry::endEdges(int32_t) {
  m_inEdges = false;
  if (m_colorRestore == 1) {
    setOutputColor(m_savedOutputColor);
  } else if (m_colorRestore == 2 && m_context) {
    // The traits go back first and the output colour last, so that the saved colour is the one in
    // force whatever onTraitsModified sends.
    m_context->subEntityTraits().setTrueColor(m_savedEntityColor);
    m_context->onTraitsModified();
    setOutputColor(m_savedOutputColor);
  }
  m_colorRestore = 0;
}

void KvGiOpenGLGeometry::generateShellWires(uint32_t faceListSize, const int32_t* faceList,
                                            const KvGiEdgeData* edgeData, const KvGiFaceData* faceData) {
  const int32_t mode = renderMode();
  // A false answer comes before any edge is drawn, so the general pass below starts from nothing;
  // true also covers a shell whose edges are all invisible.
  if (drawShellEdgesFast(faceListSize, faceList, edgeData, faceData, mode))
    return;
  const KvGiEdgeData* filter = beginEdges(mode, edgeData);
  KvGiGeometrySimplifier::generateShellWires(faceListSize, faceList, filter, faceData);
  endEdges(mode);
}

void KvGiOpenGLGeometry::generateMeshWires(uint32_t rows, uint32_t columns, const KvGiEdgeData* edgeData,
                                           const KvGiFaceData* faceData) {
  const int32_t mode = renderMode();
  const KvGiEdgeData* filter = beginEdges(mode, edgeData);
  KvGiGeometrySimplifier::generateMeshWires(rows, columns, filter, faceData);
  endEdges(mode);
}

// Shell edges without per-edge attributes go to GL as one list of index pairs: every loop's consecutive pairs and
// its closing pair, invisible edges left out.
bool KvGiOpenGLGeometry::drawShellEdgesFast(uint32_t faceListSize, const int32_t* faceList,
                                            const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, int32_t mode) {
  // Wide lines need drawWidePolyline, which GL_LINES with an index list would bypass.
  if (mode == int32_t(KvGiRenderMode::k2DOptimized) || !m_context || isWide() || !faceList)
    return false;
  if (vertexDataList() != m_boundVertices)
    return false;
  // Materials, mappers and normals of the faces do not stand in the way; only attributes that
  // could change or hide edges do.
  if (faceData && (faceData->transparency() || faceData->layerIds() || faceData->visibility() || faceData->colors() ||
                   faceData->trueColors()))
    return false;
  if (edgeData && (edgeData->layerIds() || edgeData->linetypeIds() || edgeData->colors() || edgeData->trueColors()))
    return false;
  const uint8_t* visibility = edgeData ? edgeData->visibility() : nullptr;
  // Two entries per list entry are enough: a loop of n indices takes n + 1 entries and yields at
  // most 2n indices.
  KvGLStagingLease lease(m_indexStaging, uint64_t(faceListSize) * 2 * sizeof(uint32_t), true);
  std::vector<uint32_t> local;
  uint32_t* pairs = lease.as<uint32_t>();
  if (!pairs) {
    local.resize(size_t(faceListSize) * 2);
    pairs = local.data();
  }
  uint32_t count = 0;
  uint32_t edge = 0;
  for (uint32_t i = 0; i < faceListSize;) {
    const uint32_t n = uint32_t(std::abs(faceList[i]));
    if (n == 0 || n > faceListSize - i - 1)
      break;
    // The edge number advances in the loop header, so that skipped edges count too and visibility
    // stays in step with the face list across all loops. The loop 4,0,1,2,3 gives the pairs 0-1,
    // 1-2, 2-3 and, through the remainder, 3-0. An edge shared by two faces is listed once for
    // each.
    for (uint32_t k = 0; k < n; ++k, ++edge) {
      const int32_t a = faceList[i + 1 + k];
      const int32_t b = faceList[i + 1 + (k + 1) % n];
      if (a < 0 || b < 0 || uint32_t(a) >= m_boundCount || uint32_t(b) >= m_boundCount)
        return false;
      // Silhouette-marked edges are plain edges here: no visual style asks for silhouettes.
      if (visibility && visibility[edge] == uint8_t(KvGiVisibility::kInvisible))
        continue;
      pairs[count++] = uint32_t(a);
      pairs[count++] = uint32_t(b);
    }
    i += 1 + n;
  }
  if (count == 0)
    return true;
  // No edge data is passed on, since visibility has already been applied and nothing else is left
  // in it; an edge colour override then changes only the output colour.
  beginEdges(mode, nullptr);
  // A face pass just before may have left lighting and texturing on, and the edges are drawn
  // unlit.
  resetLitState();
  glDrawElements(GL_LINES, GLsizei(count), GL_UNSIGNED_INT, pairs);
  endEdges(mode);
  if (!lease.data())
    m_indexStaging.waitAfterFallback();
  return true;
}
