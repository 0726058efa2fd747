// A mesh sink that keeps a copy of every call, for tests of shell and mesh packing.
#pragma once

#include <span>
#include <vector>

#include "renderer/vectorizer/KvTrVecShellMeshSink.h"

// One call the packager received, with copies of what it was given.
struct Call {
  // A pair call holds two codes here, triangles before lines; an attribute mesh holds none.
  std::vector<KvTrVecShellCode> codes;
  std::vector<KvGePoint3d> vertices;
  // Indices refer to vertices of the same call. For an attribute mesh, vertices stays empty and
  // the indices refer to records.
  std::vector<uint16_t> triangles, lines;
  std::vector<float> triangleData, lineData;
  std::vector<KvTrVecAttribVertex> records;
  std::vector<float> attributes;
  uint32_t triangleFlag = 0, lineFlag = 0;
};

// The arguments are spans, which own nothing, so each call is copied before it returns. Tests can
// then read the calls after the packing has reused or cut its own lists.
class RecordingSink : public KvTrVecShellMeshSink {
 public:
  std::vector<Call> calls;

  void addIndexedMesh(KvTrVecShellCode code, std::span<const KvGePoint3d> vertices, std::span<const uint16_t> indices,
                      uint32_t flag) override {
    Call& call = add({code}, vertices);
    (isLines(code) ? call.lines : call.triangles).assign(indices.begin(), indices.end());
    (isLines(code) ? call.lineFlag : call.triangleFlag) = flag;
  }
  void addMeshWithData(KvTrVecShellCode code, std::span<const KvGePoint3d> vertices, std::span<const uint16_t> indices,
                       std::span<const float> data, uint32_t flag) override {
    Call& call = add({code}, vertices);
    (isLines(code) ? call.lines : call.triangles).assign(indices.begin(), indices.end());
    (isLines(code) ? call.lineData : call.triangleData).assign(data.begin(), data.end());
    (isLines(code) ? call.lineFlag : call.triangleFlag) = flag;
  }
  void addIndexedMeshPair(std::span<const KvGePoint3d> vertices, std::span<const uint16_t> triangles,
                          KvTrVecShellCode triangleCode, std::span<const uint16_t> lines, KvTrVecShellCode lineCode,
                          uint32_t triangleFlag, uint32_t lineFlag) override {
    // Both index lists share the one vertex list, so a test must look up triangles and lines in
    // the same vertices.
    Call& call = add({triangleCode, lineCode}, vertices);
    call.triangles.assign(triangles.begin(), triangles.end());
    call.lines.assign(lines.begin(), lines.end());
    call.triangleFlag = triangleFlag;
    call.lineFlag = lineFlag;
  }
  void addMeshPairWithData(std::span<const KvGePoint3d> vertices, std::span<const uint16_t> triangles,
                           std::span<const float> faceNormals, KvTrVecShellCode triangleCode,
                           std::span<const uint16_t> lines, std::span<const float> segmentVectors,
                           KvTrVecShellCode lineCode, uint32_t triangleFlag, uint32_t lineFlag) override {
    // The plain pair call does the common part and adds exactly one entry, so calls.back() below
    // is that entry. The float lists can be filled in only after it.
    addIndexedMeshPair(vertices, triangles, triangleCode, lines, lineCode, triangleFlag, lineFlag);
    calls.back().triangleData.assign(faceNormals.begin(), faceNormals.end());
    calls.back().lineData.assign(segmentVectors.begin(), segmentVectors.end());
  }
  void addAttribMesh(const KvTrVecAttribMeshDesc& mesh, std::span<const uint16_t> indices, uint32_t flag) override {
    // No code is recorded for an attribute mesh, so codes() does not show it; a test has to look
    // at records instead.
    Call& call = add({}, {});
    call.records.assign(mesh.vertices.begin(), mesh.vertices.end());
    call.attributes.assign(mesh.attributes.begin(), mesh.attributes.end());
    call.triangles.assign(indices.begin(), indices.end());
    call.triangleFlag = flag;
  }

  // The codes of all calls in one flat list. Call borders are lost: one pair call and two single
  // calls with the same codes look alike.
  std::vector<KvTrVecShellCode> codes() const {
    std::vector<KvTrVecShellCode> all;
    for (const Call& call : calls)
      all.insert(all.end(), call.codes.begin(), call.codes.end());
    return all;
  }

 private:
  // Decides which half of a Call a single-list mesh fills. Any other code counts as triangles,
  // including the line code of a pair, which is harmless as the pair calls fill both halves
  // without asking.
  static bool isLines(KvTrVecShellCode code) {
    return code == KvTrVecShellCode::kPlainLines || code == KvTrVecShellCode::kVectorLines;
  }
  // The reference points into the calls vector, so it holds only until the next add, which may
  // move the entries.
  Call& add(std::vector<KvTrVecShellCode> codes, std::span<const KvGePoint3d> vertices) {
    calls.push_back({});
    calls.back().codes = std::move(codes);
    calls.back().vertices.assign(vertices.begin(), vertices.end());
    return calls.back();
  }
};
