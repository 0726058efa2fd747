/*
 * Sorts a shell's triangles and wire segments into lists by the data they carry, then hands the
 * lists to a mesh sink with 16-bit indices. With edge adjacency on, triangleOut records the face
 * normal of each edge and polylineOut looks it up, so faces have to be output before the wires
 * that use them. Ranges nest like a stack over the lists: dispatchShellPrimitives packs what lies
 * behind the innermost range, and popping that range removes it. A well used vertex list that is
 * short enough goes out whole, and others are cut into chunks built in shared scratch members.
 */
#include "renderer/vectorizer/KvTrVecShellPacking.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "renderer/vectorizer/KvTrVecMaterialChannels.h"
#include "renderer/vectorizer/KvTrVecVectorizerFlags.h"

namespace {

// Attribute mask bits of the attributed corners, channel by channel.
constexpr uint32_t kMaskColor = 0x1;
constexpr uint32_t kMaskNormal = 0x2;
// Two of the entries, 0x70 and 0x1C00, take three bits and the others one; together they fill bits
// 2 to 15 without overlap, above the colour and normal bits.
constexpr uint32_t kChannelMaskBits[kKvTrVecChannelCount] = {0x4,   0x8,    0x70,   0x80,   0x100,
                                                             0x200, 0x1C00, 0x2000, 0x4000, 0x8000};
// Below this the segment's direction does not decide which side of the crease is convex.
constexpr double kConvexityTolerance = 1e-10;

// Channel 0 has its bit in flagsA and the later channels have theirs in flagsB, so the word has to
// be chosen before the bit is tested.
bool channelActive(uint32_t channel, uint32_t flagsA, uint32_t flagsB) {
  return ((channel == 0 ? flagsA : flagsB) & kKvTrVecChannelBits[channel]) != 0;
}

bool hasTangentFrame(uint32_t channel) { return channel == kKvTrVecBumpChannel || channel == kKvTrVecNormalMapChannel; }

void appendVector(std::vector<float>& out, const KvGeVector3d& v) {
  out.push_back(float(v.x));
  out.push_back(float(v.y));
  out.push_back(float(v.z));
}

}  // namespace

KvTrVecShellPacking::KvTrVecShellPacking() = default;
KvTrVecShellPacking::~KvTrVecShellPacking() = default;

// One mask serves the whole shell, since it depends on the flags alone. A colour or channel bit
// brings the normal bit with it: vertex colours and channel 1 give 0x1 | 0x8 | 0x2 = 0xB.
uint32_t KvTrVecShellPacking::shellAttributeMask(uint32_t flagsA, uint32_t flagsB) {
  uint32_t mask = 0;
  if (flagsA & KvTrVecFlagA::kVertexColors)
    mask |= kMaskColor;
  if (flagsA & KvTrVecFlagA::kVertexNormals)
    mask |= kMaskNormal;
  for (uint32_t c = 0; c < kKvTrVecChannelCount; ++c)
    if (channelActive(c, flagsA, flagsB))
      mask |= kChannelMaskBits[c];
  if (mask)
    mask |= kMaskNormal;
  return mask;
}

// Appends one corner's attribute floats; answers whether it appended any. keepsNormal is set when the corner
// carries no floats but keeps the face normal for the face normal list.
bool KvTrVecShellPacking::appendCornerAttributes(const KvTrVecShellInput& input, uint32_t corner, uint32_t vertex,
                                                 const KvGeVector3d* normal, bool& keepsNormal) {
  // A corner's floats go out in a fixed order: colour, then the active channels from 0 upwards,
  // then the normal. Comparing the size with this mark tells whether the corner has received
  // anything yet, which decides where a face normal goes.
  const size_t before = m_attributes.size();
  const KvGiVertexData* data = input.vertexData;
  if ((input.flagsA & KvTrVecFlagA::kVertexColors) && data && data->trueColors()) {
    // Colours are looked up by vertex, not by corner. Red 255, green 128 and blue 0 give 255 +
    // 32768 = 33023; with components up to 255 the sum stays below 2^24, so a float holds it
    // exactly.
    const KvCmEntityColor& color = data->trueColors()[vertex];
    // The colour's numeric value, not its bit pattern.
    m_attributes.push_back(float(color.red() + 256.0 * color.green() + 65536.0 * color.blue()));
  }
  for (uint32_t c = 0; c < kKvTrVecChannelCount; ++c) {
    if (!channelActive(c, input.flagsA, input.flagsB) || !input.channels)
      continue;
    const std::span<const KvTrVecTexCoord> coords = std::as_const(*input.channels).coords(c);
    // A vertex past the end of the channel's coordinates gets a default pair, so that the corner
    // keeps its number of floats and the values after it do not shift.
    const KvTrVecTexCoord uv = vertex < coords.size() ? coords[vertex] : KvTrVecTexCoord();
    m_attributes.push_back(float(uv.u));
    m_attributes.push_back(float(uv.v));
    // Coordinates belong to the vertex, but the tangent frame belongs to the corner of the current
    // triangle, hence the different index. Such a channel adds 8 floats instead of 2.
    if (hasTangentFrame(c)) {
      appendVector(m_attributes, input.channels->tangent(c, corner));
      appendVector(m_attributes, input.channels->binormal(c, corner));
    }
  }
  const bool appended = m_attributes.size() != before;
  keepsNormal = false;
  // A vertex normal comes first. Without one, the face normal joins the floats already appended; a
  // corner with no floats appends nothing and sets keepsNormal, so that the triangle stores its
  // normal once instead of three times.
  if (input.normalsWanted && input.renderMode >= 3 && !(input.flagsA & KvTrVecFlagA::kNoShading)) {
    if ((input.flagsA & KvTrVecFlagA::kVertexNormals) && data && data->normals()) {
      KvGeVector3d n = data->normals()[vertex];
      // For counter-clockwise data a vertex normal on the far side of the face is turned round:
      // (0, 0, -1) against a face normal of (0, 0, 1) has the dot product -1 and becomes (0, 0,
      // 1).
      if (normal && data->orientationFlag() == KvGiOrientation::kCounterClockwise && n.dotProduct(*normal) < 0.0)
        n = -n;
      appendVector(m_attributes, n);
    } else if (appended && normal) {
      appendVector(m_attributes, *normal);
    } else if (normal) {
      keepsNormal = true;
    }
  }
  return m_attributes.size() != before;
}

void KvTrVecShellPacking::triangleOut(const KvTrVecShellInput& input, const int32_t indices[3],
                                      const KvGeVector3d* normal) {
  if (input.flagsB & KvTrVecFlagB::kSuppressOutput)
    return;
  const uint32_t t[3] = {uint32_t(indices[0]), uint32_t(indices[1]), uint32_t(indices[2])};
  // Triangles with a repeated index stay out of the edge map. One such as (a, b, a) would enter
  // its edge as a to b and as b to a, and so look like two faces meeting there.
  if ((input.flagsA & KvTrVecFlagA::kEdgeAdjacency) && t[0] != t[1] && t[1] != t[2] && t[2] != t[0]) {
    const KvGeVector3d n = normal ? *normal : KvGeVector3d();
    // Edges are stored in the triangle's own direction. Triangles (0, 1, 2) and (2, 1, 3) store
    // their common edge as 1 to 2 and as 2 to 1, which segmentVector later finds as the two sides.
    m_edgeNormals.insert(t[0], t[1], n);
    m_edgeNormals.insert(t[1], t[2], n);
    m_edgeNormals.insert(t[2], t[0], n);
  }
  // The tangent frames have to be ready before the corner loop, where appendCornerAttributes reads
  // them.
  if (input.channels && normal) {
    for (uint32_t c : {kKvTrVecBumpChannel, kKvTrVecNormalMapChannel})
      if (channelActive(c, input.flagsA, input.flagsB))
        input.channels->computeChannelTangents(input, indices, *normal, c);
  }
  // Which list a corner joins depends on the flags and on which data are present, not on the
  // corner, so a triangle's three corners land in the same list and each list grows by whole
  // triangles.
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t start = uint32_t(m_attributes.size());
    bool keepsNormal = false;
    if (appendCornerAttributes(input, k, t[k], normal, keepsNormal)) {
      m_attribTriangles.push_back(t[k]);
      // The span records where this corner's floats lie, so that packChunked can copy them when
      // the vertex enters a chunk.
      m_cornerSpans.push_back({start, uint32_t(m_attributes.size()) - start});
    } else if (keepsNormal) {
      m_normalTriangles.push_back(t[k]);
      // One normal per triangle, pushed with the first corner, keeps m_faceNormals exactly as long
      // as m_normalTriangles: three floats for three indices. popTriangleRange and triangleSource
      // rely on this and use one offset for both.
      if (k == 0)
        appendVector(m_faceNormals, *normal);
    } else {
      m_plainTriangles.push_back(t[k]);
    }
  }
}

// The vector a wire segment carries: the normal of the face on one side, or the first face's normal scaled by the
// dihedral angle plus 2 when both sides are known, or zero without adjacency. weldNow asks the caller to weld the
// map and start the polyline again.
KvGeVector3d KvTrVecShellPacking::segmentVector(const KvTrVecShellInput& input, uint32_t from, uint32_t to,
                                                bool& weldNow) {
  weldNow = false;
  if (from == to)
    return KvGeVector3d();
  const std::optional<KvGeVector3d> forward = m_edgeNormals.find(from, to);
  const std::optional<KvGeVector3d> reverse = m_edgeNormals.find(to, from);
  if (!forward && !reverse)
    return KvGeVector3d();
  if (!forward || !reverse) {
    // With only one side found, the neighbouring face may use other indices for the same points,
    // so a weld by position is requested first. Once the map is welded, or when welding is not
    // allowed, the one normal found is the answer.
    if (!m_edgeNormals.welded() && input.mayWeld) {
      weldNow = true;
      return KvGeVector3d();
    }
    return forward ? *forward : *reverse;
  }
  const KvGeVector3d cross = forward->crossProduct(*reverse);
  // The arc tangent of cross length over dot product gives an angle from 0 to pi and needs no unit
  // vectors.
  double angle = std::atan2(cross.length(), forward->dotProduct(*reverse));
  // A segment that runs against the cross product marks the other side of the crease. With normals
  // (0, 0, 1) and (1, 0, 0) the cross product is (0, 1, 0) and the angle pi/2; a segment along (0,
  // -1, 0) turns it into 3 pi/2, about 4.712.
  if (from < input.vertices.size() && to < input.vertices.size() &&
      (input.vertices[to] - input.vertices[from]).dotProduct(cross) < -kConvexityTolerance)
    angle = 2.0 * std::numbers::pi - angle;
  // The angle travels in the vector's length. For unit normals the 2 keeps that length at 2 or
  // more, apart from the length 1 of a one-sided edge and the 0 of an edge without faces; the
  // example above gives (0, 0, 6.712).
  return *forward * (angle + 2.0);
}

void KvTrVecShellPacking::polylineOut(const KvTrVecShellInput& input, uint32_t count, const int32_t* indices) {
  // Segments are collected only while a line range is open, because its flag is read next.
  if ((input.flagsB & KvTrVecFlagB::kSuppressOutput) || m_lineRanges.empty() || count < 2 || !indices)
    return;
  const bool vectors = (input.flagsA & KvTrVecFlagA::kEdgeAdjacency) && m_lineRanges.back().flag != kLinesOverFaces;
  if (!vectors) {
    // Each point after the first closes a segment: the indices 4, 7, 9 become the pairs 4, 7 and
    // 7, 9.
    for (uint32_t k = 1; k < count; ++k) {
      m_plainLines.push_back(uint32_t(indices[k - 1]));
      m_plainLines.push_back(uint32_t(indices[k]));
    }
    return;
  }
  // A weld restarts the polyline: what it collected so far is cut back first, so no segment is collected twice.
  const size_t linesBefore = m_vectorLines.size();
  const size_t vectorsBefore = m_segmentVectors.size();
  for (uint32_t k = 1; k < count; ++k) {
    bool weldNow = false;
    const KvGeVector3d vector = segmentVector(input, uint32_t(indices[k - 1]), uint32_t(indices[k]), weldNow);
    if (weldNow) {
      m_edgeNormals.weld(input.vertices.data(), uint32_t(input.vertices.size()));
      m_vectorLines.resize(linesBefore);
      m_segmentVectors.resize(vectorsBefore);
      // The loop's increment turns this into 1, the first segment again.
      k = 0;
      continue;
    }
    m_vectorLines.push_back(uint32_t(indices[k - 1]));
    m_vectorLines.push_back(uint32_t(indices[k]));
    appendVector(m_segmentVectors, vector);
  }
}

// The outermost range starts at 0 and takes the caller's flag. An inner one starts at the present
// ends of the lists and inherits the flag around it, so its argument has no effect. The attribute
// floats are cleared here because popping a range leaves them in place.
void KvTrVecShellPacking::pushTriangleRange(uint32_t elementFlag) {
  if (m_triangleRanges.empty()) {
    m_attributes.clear();
    m_triangleRanges.push_back({elementFlag, 0, 0, 0});
    return;
  }
  m_triangleRanges.push_back({m_triangleRanges.back().flag, uint32_t(m_plainTriangles.size()),
                              uint32_t(m_normalTriangles.size()), uint32_t(m_attribTriangles.size())});
}

void KvTrVecShellPacking::popTriangleRange() {
  if (m_triangleRanges.empty())
    return;
  // This refers to the top of the stack, so the range may be removed only after the lists have
  // been cut back.
  const TriangleRange& range = m_triangleRanges.back();
  m_plainTriangles.resize(range.plainStart);
  m_normalTriangles.resize(range.normalStart);
  m_faceNormals.resize(range.normalStart);
  m_attribTriangles.resize(range.attribStart);
  m_cornerSpans.resize(range.attribStart);
  m_triangleRanges.pop_back();
}

// Works as pushTriangleRange does: only the outermost range uses the flag it is given.
void KvTrVecShellPacking::pushLineRange(uint32_t elementFlag) {
  if (m_lineRanges.empty()) {
    m_lineRanges.push_back({elementFlag, 0, 0});
    return;
  }
  m_lineRanges.push_back({m_lineRanges.back().flag, uint32_t(m_plainLines.size()), uint32_t(m_vectorLines.size())});
}

void KvTrVecShellPacking::popLineRange() {
  if (m_lineRanges.empty())
    return;
  const LineRange& range = m_lineRanges.back();
  m_plainLines.resize(range.plainStart);
  m_vectorLines.resize(range.vectorStart);
  // Three floats per segment, two indices per segment.
  m_segmentVectors.resize(range.vectorStart / 2 * 3);
  m_lineRanges.pop_back();
}

// The source holds views into the lists, so it must not be used after a list has grown or a range
// has been popped.
KvTrVecShellPacking::Source KvTrVecShellPacking::triangleSource(TriangleKind kind) const {
  const TriangleRange range = m_triangleRanges.empty() ? TriangleRange() : m_triangleRanges.back();
  Source source;
  switch (kind) {
    case TriangleKind::kPlain:
      source.indices = std::span(m_plainTriangles).subspan(range.plainStart);
      break;
    case TriangleKind::kNormals:
      source.indices = std::span(m_normalTriangles).subspan(range.normalStart);
      // One normal (three floats) per triangle (three indices).
      source.data = std::span(m_faceNormals).subspan(range.normalStart);
      break;
    case TriangleKind::kAttributed:
      source.indices = std::span(m_attribTriangles).subspan(range.attribStart);
      source.spans = std::span(m_cornerSpans).subspan(range.attribStart);
      break;
  }
  source.perPrimitive = 3;
  return source;
}

KvTrVecShellPacking::Source KvTrVecShellPacking::lineSource(LineKind kind) const {
  const LineRange range = m_lineRanges.empty() ? LineRange() : m_lineRanges.back();
  Source source;
  if (kind == LineKind::kPlain) {
    source.indices = std::span(m_plainLines).subspan(range.plainStart);
  } else {
    source.indices = std::span(m_vectorLines).subspan(range.vectorStart);
    // A start of 4 indices means 2 segments, whose vectors fill the first 6 floats.
    source.data = std::span(m_segmentVectors).subspan(range.vectorStart / 2 * 3);
  }
  source.perPrimitive = 2;
  return source;
}

void KvTrVecShellPacking::dispatchShellPrimitives(const KvTrVecShellInput& input, KvTrVecShellMeshSink& sink) {
  const size_t dT = triangleSource(TriangleKind::kPlain).indices.size();
  const size_t dN = triangleSource(TriangleKind::kNormals).indices.size();
  const size_t dA = triangleSource(TriangleKind::kAttributed).indices.size();
  const size_t dL = lineSource(LineKind::kPlain).indices.size();
  const size_t dW = lineSource(LineKind::kVectors).indices.size();
  if (dT + dN + dA + dL + dW == 0)
    return;
  // Lists that pair are packed together; every other non-empty list goes out alone, so that a third list (plain and
  // normal triangles of one range, say) is never dropped.
  bool pairedPlain = false, pairedVectors = false;
  // Attributed triangles rule out pairing, and each list then goes out alone. Without them both
  // pairs may form: 6 plain and 3 normal indices with 4 plain line indices give one plain pair and
  // a separate mesh for the normal triangles.
  if (dA == 0) {
    if (dT > 0 && dL > 0) {
      packPair(input, sink, false);
      pairedPlain = true;
    }
    if (dN > 0 && dW > 0) {
      packPair(input, sink, true);
      pairedVectors = true;
    }
  }
  if (dA > 0)
    packTriangles(input, sink, TriangleKind::kAttributed);
  if (dT > 0 && !pairedPlain)
    packTriangles(input, sink, TriangleKind::kPlain);
  if (dN > 0 && !pairedVectors)
    packTriangles(input, sink, TriangleKind::kNormals);
  if (dL > 0 && !pairedPlain)
    packLines(input, sink, LineKind::kPlain);
  if (dW > 0 && !pairedVectors)
    packLines(input, sink, LineKind::kVectors);
}

// Cuts the lists into chunks that have their own vertex lists, so that the indices fit 16 bits.
// Either source may be null; with both present they share the chunks. emit reads the chunk members
// and has to finish with them before it returns, because they are cleared right after.
template <class Emit>
void KvTrVecShellPacking::packChunked(const KvTrVecShellInput& input, const Source* triangles, const Source* lines,
                                      uint32_t maxVertices, Emit emit) {
  const bool pair = triangles && lines;
  const bool attributed = triangles && !triangles->spans.empty();
  // An entry counts only while its vertex is in m_chunkMembers, so old values need no clearing
  // between chunks.
  m_remap.resize(input.vertices.size());
  auto startChunk = [&] {
    m_chunkMembers.clear();
    m_chunkVertices.clear();
    m_chunkRecords.clear();
    m_chunkAttributes.clear();
    m_chunkTriangles.clear();
    m_chunkLines.clear();
    m_chunkTriangleData.clear();
    m_chunkLineData.clear();
  };
  auto flush = [&] {
    if (!m_chunkTriangles.empty() || !m_chunkLines.empty())
      emit();
    startChunk();
  };
  // Takes one primitive into the chunk; false (and the chunk unchanged) when it would overflow a single list's
  // chunk, so that it starts the next one.
  auto take = [&](const Source& source, size_t primitive, std::vector<uint16_t>& out, std::vector<float>& data) {
    const size_t first = primitive * source.perPrimitive;
    // New vertices are counted before anything is stored, so that a refused primitive leaves no
    // trace. A vertex repeated within the primitive counts each time: (5, 5, 6) counts 3 in an
    // empty chunk but adds 2, which can only end the chunk early.
    uint32_t added = 0;
    for (uint32_t k = 0; k < source.perPrimitive; ++k)
      if (!m_chunkMembers.count(source.indices[first + k]))
        ++added;
    if (!pair && m_chunkVertices.size() + added > maxVertices)
      return false;
    for (uint32_t k = 0; k < source.perPrimitive; ++k) {
      const uint32_t vertex = source.indices[first + k];
      if (m_chunkMembers.insert(vertex).second) {
        // The size before the push is the index that the vertex gets in the chunk.
        m_remap[vertex] = uint16_t(m_chunkVertices.size());
        m_chunkVertices.push_back(input.vertices[vertex]);
        if (attributed && &source == triangles) {
          const CornerSpan span = source.spans[first + k];
          const KvGePoint3d& p = input.vertices[vertex];
          m_chunkRecords.push_back({p.x, p.y, p.z, 0, m_attributeMask});
          m_chunkAttributes.insert(m_chunkAttributes.end(), m_attributes.begin() + span.start,
                                   m_attributes.begin() + span.start + span.count);
        }
      }
      out.push_back(m_remap[vertex]);
    }
    // The three floats belong to the primitive and follow its order, so they need no remapping.
    if (!source.data.empty())
      data.insert(data.end(), source.data.begin() + primitive * 3, source.data.begin() + primitive * 3 + 3);
    return true;
  };
  startChunk();
  // Lines follow the triangles into the same open chunk and reuse vertices already there. When a
  // pair is split, a chunk may hold triangles only or lines only.
  for (const Source* source : {triangles, lines}) {
    if (!source)
      continue;
    std::vector<uint16_t>& out = source == triangles ? m_chunkTriangles : m_chunkLines;
    std::vector<float>& data = source == triangles ? m_chunkTriangleData : m_chunkLineData;
    const size_t primitives = source->indices.size() / source->perPrimitive;
    for (size_t p = 0; p < primitives; ++p) {
      // A pair's chunk stops before a primitive once it holds maxVertices vertices; the largest primitive adds at
      // most three, which keeps it within 65,535.
      if (pair && m_chunkVertices.size() >= maxVertices)
        flush();
      if (!take(*source, p, out, data)) {
        flush();
        // The chunk is empty now, so the primitive that did not fit is taken here and not lost.
        take(*source, p, out, data);
      }
    }
  }
  // Sends the last, partly filled chunk; when nothing was collected, emit is not called.
  flush();
}

void KvTrVecShellPacking::packTriangles(const KvTrVecShellInput& input, KvTrVecShellMeshSink& sink, TriangleKind kind) {
  const Source source = triangleSource(kind);
  const uint32_t flag = m_triangleRanges.empty() ? 0 : m_triangleRanges.back().flag;
  const size_t vertexCount = input.vertices.size();
  // The whole vertex list goes out when there are at least as many indices as vertices: 36 indices
  // over 8 vertices qualify, while 3 indices over 1000 vertices make a chunk of 3. Attributed
  // triangles take the chunked way, which builds their vertex records.
  if (kind != TriangleKind::kAttributed && source.indices.size() >= vertexCount && vertexCount <= kMaxChunkVertices) {
    // Here m_remap is only a buffer for the list's indices in 16 bits, not a map.
    m_remap.assign(source.indices.begin(), source.indices.end());
    if (kind == TriangleKind::kPlain)
      sink.addIndexedMesh(KvTrVecShellCode::kPlainTriangles, input.vertices, m_remap, flag);
    else
      sink.addMeshWithData(KvTrVecShellCode::kNormalTriangles, input.vertices, m_remap, source.data, flag);
    return;
  }
  // Set before packing, because packChunked writes the mask into every vertex record.
  m_attributeMask = kind == TriangleKind::kAttributed ? shellAttributeMask(input.flagsA, input.flagsB) : 0;
  packChunked(input, &source, nullptr, kMaxChunkVertices, [&] {
    switch (kind) {
      case TriangleKind::kPlain:
        sink.addIndexedMesh(KvTrVecShellCode::kPlainTriangles, m_chunkVertices, m_chunkTriangles, flag);
        break;
      case TriangleKind::kNormals:
        sink.addMeshWithData(KvTrVecShellCode::kNormalTriangles, m_chunkVertices, m_chunkTriangles, m_chunkTriangleData,
                             flag);
        break;
      case TriangleKind::kAttributed:
        sink.addAttribMesh({m_chunkRecords, m_chunkAttributes}, m_chunkTriangles, flag);
        break;
    }
  });
}

void KvTrVecShellPacking::packLines(const KvTrVecShellInput& input, KvTrVecShellMeshSink& sink, LineKind kind) {
  const Source source = lineSource(kind);
  const uint32_t flag = m_lineRanges.empty() ? 0 : m_lineRanges.back().flag;
  const size_t vertexCount = input.vertices.size();
  // The same choice as for triangles: 10 segments over 12 points have 20 indices and send the list
  // whole, while 2 segments have 4 and get a chunk of their own.
  if (source.indices.size() >= vertexCount && vertexCount <= kMaxChunkVertices) {
    m_remap.assign(source.indices.begin(), source.indices.end());
    if (kind == LineKind::kPlain)
      sink.addIndexedMesh(KvTrVecShellCode::kPlainLines, input.vertices, m_remap, flag);
    else
      sink.addMeshWithData(KvTrVecShellCode::kVectorLines, input.vertices, m_remap, source.data, flag);
    return;
  }
  // With a null triangle source the chunk is neither a pair nor attributed, so the vertex limit is
  // tested before each segment is stored.
  packChunked(input, nullptr, &source, kMaxChunkVertices, [&] {
    if (kind == LineKind::kPlain)
      sink.addIndexedMesh(KvTrVecShellCode::kPlainLines, m_chunkVertices, m_chunkLines, flag);
    else
      sink.addMeshWithData(KvTrVecShellCode::kVectorLines, m_chunkVertices, m_chunkLines, m_chunkLineData, flag);
  });
}

void KvTrVecShellPacking::packPair(const KvTrVecShellInput& input, KvTrVecShellMeshSink& sink, bool withData) {
  const Source triangles = triangleSource(withData ? TriangleKind::kNormals : TriangleKind::kPlain);
  const Source lines = lineSource(withData ? LineKind::kVectors : LineKind::kPlain);
  const uint32_t triangleFlag = m_triangleRanges.empty() ? 0 : m_triangleRanges.back().flag;
  const uint32_t lineFlag = m_lineRanges.empty() ? 0 : m_lineRanges.back().flag;
  const size_t vertexCount = input.vertices.size();
  // Both ways out, whole or in chunks, pass through here, so the element codes and flags are
  // chosen in one place.
  auto emit = [&](std::span<const KvGePoint3d> vertices, std::span<const uint16_t> t, std::span<const float> td,
                  std::span<const uint16_t> l, std::span<const float> ld) {
    if (withData)
      sink.addMeshPairWithData(vertices, t, td, KvTrVecShellCode::kPairNormalTriangles, l, ld,
                               KvTrVecShellCode::kPairVectorLines, triangleFlag, lineFlag);
    else
      sink.addIndexedMeshPair(vertices, t, KvTrVecShellCode::kPairTriangles, l, KvTrVecShellCode::kPairLines,
                              triangleFlag, lineFlag);
  };
  // Both lists draw on one vertex list, so their indices are counted together: 6 for triangles and
  // 8 for lines cover 10 vertices, though neither list would alone.
  if (triangles.indices.size() + lines.indices.size() >= vertexCount && vertexCount <= kMaxChunkVertices) {
    // Two index lists are needed at the same time, so the chunk vectors serve as the 16-bit
    // buffers here.
    m_chunkTriangles.assign(triangles.indices.begin(), triangles.indices.end());
    m_chunkLines.assign(lines.indices.begin(), lines.indices.end());
    emit(input.vertices, m_chunkTriangles, triangles.data, m_chunkLines, lines.data);
    return;
  }
  packChunked(input, &triangles, &lines, kMaxPairChunkVertices,
              [&] { emit(m_chunkVertices, m_chunkTriangles, m_chunkTriangleData, m_chunkLines, m_chunkLineData); });
}
