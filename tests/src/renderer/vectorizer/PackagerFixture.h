// A packager writing into a real model's element storage, whose adds and removes of interest are also recorded,
// and a traits source the test sets field by field. Every test ends by packaging what it made into a slot and
// releasing it, so that each element must come out of the storage exactly once.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderer/device/KvTrVisMetafilesPool.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "renderer/storage/KvTrMfElementStorage.h"
#include "renderer/vectorizer/KvGsGeomData.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"

// An add or remove the storage was asked for, with the points it was given.
struct StorageCall {
  std::string op;
  std::vector<KvGePoint3d> points;
  // Five words because addElementAttrib has the most: flags, colour, lineweight, layer and
  // material, in that order. Shorter calls fill only the first words and the rest stay 0.
  uint32_t words[5] = {};
};

// Each override records its arguments and then calls the base, so the elements really exist and
// can be removed at the end. Storage methods that are not overridden work as usual but leave no
// trace in calls.
class RecordingStorage : public KvTrMfElementStorage {
 public:
  std::vector<StorageCall> calls;
  int removes = 0;

  // Returns copies in call order, so a result stays valid and unchanged while later calls are
  // recorded. A test that calls back() on it needs at least one match.
  std::vector<StorageCall> callsOf(const std::string& op) const {
    std::vector<StorageCall> out;
    for (const StorageCall& call : calls)
      if (call.op == op)
        out.push_back(call);
    return out;
  }

  KvTrElementHandle& addElementAttrib(KvTrElementHandle& h, uint32_t flags, uint32_t color, uint32_t lineWeight,
                                      uint32_t layer, uint32_t material) override {
    calls.push_back({"attrib", {}, {flags, color, lineWeight, layer, material}});
    return KvTrMfElementStorage::addElementAttrib(h, flags, color, lineWeight, layer, material);
  }
  void removeElementAttrib(const KvTrElementHandle& h) override {
    calls.push_back({"removeAttrib", {}, {h.index}});
    KvTrMfElementStorage::removeElementAttrib(h);
  }
  KvTrElementHandle& addLine3dA(KvTrElementHandle& h, const KvGePoint3d& s, const KvGePoint3d& e, uint32_t a,
                                uint8_t f) override {
    calls.push_back({"line", {s, e}, {a, f}});
    return KvTrMfElementStorage::addLine3dA(h, s, e, a, f);
  }
  KvTrElementHandle& addPolyPoint3dVariant(KvTrElementHandle& h, std::span<const KvGePoint3d, 128> p, uint32_t a,
                                           uint8_t f, uint8_t v) override {
    calls.push_back({"block", {p.begin(), p.end()}, {a, f, v}});
    return KvTrMfElementStorage::addPolyPoint3dVariant(h, p, a, f, v);
  }
  KvTrElementHandle& addAnyPoint3dVariant(KvTrElementHandle& h, std::span<const KvGePoint3d> p, uint32_t a, uint8_t f,
                                          uint8_t v) override {
    calls.push_back({"chunk", {p.begin(), p.end()}, {a, f, v}});
    return KvTrMfElementStorage::addAnyPoint3dVariant(h, p, a, f, v);
  }
  KvTrElementHandle& addAnyPoint3dCoded(KvTrElementHandle& h, uint8_t code, std::span<const KvGePoint3d> p, uint32_t a,
                                        uint8_t f) override {
    calls.push_back({"coded", {p.begin(), p.end()}, {a, f, code}});
    return KvTrMfElementStorage::addAnyPoint3dCoded(h, code, p, a, f);
  }
  KvTrElementHandle& addClosedAnyPoint3d(KvTrElementHandle& h, std::span<const KvGePoint3d> p, uint32_t a,
                                         uint8_t f) override {
    calls.push_back({"closed", {p.begin(), p.end()}, {a, f}});
    return KvTrMfElementStorage::addClosedAnyPoint3d(h, p, a, f);
  }
  KvTrElementHandle& addTriangle3dA(KvTrElementHandle& h, const KvGePoint3d& a, const KvGePoint3d& b,
                                    const KvGePoint3d& c, uint32_t attribute, uint8_t f) override {
    calls.push_back({"triangle", {a, b, c}, {attribute, f}});
    return KvTrMfElementStorage::addTriangle3dA(h, a, b, c, attribute, f);
  }
  KvTrElementHandle& addCurvePiece3d(KvTrElementHandle& h, std::span<const KvGePoint3d, 4> p, const KvGeVector3d& w,
                                     uint32_t a, uint8_t f) override {
    // The points are recorded; the vector is only passed on.
    calls.push_back({"wide", {p.begin(), p.end()}, {a, f}});
    return KvTrMfElementStorage::addCurvePiece3d(h, p, w, a, f);
  }
  KvTrElementHandle& addIndexedMesh(KvTrElementHandle& h, uint8_t code, std::span<const KvGePoint3d> v,
                                    std::span<const uint16_t> i, uint32_t a, uint8_t f) override {
    // The points of a mesh call are its vertices followed by one point per index, with the index
    // in x. A mesh of 3 vertices and 3 indices thus gives 6 points, and a test must know the
    // vertex count to find where the indices begin.
    StorageCall call{"mesh", {v.begin(), v.end()}, {a, f, code}};
    for (uint16_t index : i)
      call.points.push_back({double(index), -1.0, -1.0});  // indices follow the vertices, marked by y = -1
    calls.push_back(call);
    return KvTrMfElementStorage::addIndexedMesh(h, code, v, i, a, f);
  }
  KvTrElementHandle& addPointColorRun(KvTrElementHandle& h, std::span<const GlPool::PointColorData> v, uint32_t a,
                                      uint8_t f) override {
    // The colour takes the place of z, which the tests therefore cannot see. A double holds every
    // 32-bit value exactly, so colours can be compared with EXPECT_EQ.
    StorageCall call{"coloured", {}, {a, f}};
    for (const auto& p : v)
      call.points.push_back({p.x, p.y, double(p.color)});
    calls.push_back(call);
    return KvTrMfElementStorage::addPointColorRun(h, v, a, f);
  }
  void removeIndexedMeshPair(const KvTrElementHandle& first, const KvTrElementHandle& second, uint8_t c1,
                             uint8_t c2) override {
    // Both kinds of mesh pair are recorded under the same name, with the codes taken from the
    // handles.
    calls.push_back({"removePair", {}, {first.code, second.code}});
    KvTrMfElementStorage::removeIndexedMeshPair(first, second, c1, c2);
  }
  void removeNormalMeshPair(const KvTrElementHandle& first, const KvTrElementHandle& second, uint8_t c1,
                            uint8_t c2) override {
    calls.push_back({"removePair", {}, {first.code, second.code}});
    KvTrMfElementStorage::removeNormalMeshPair(first, second, c1, c2);
  }
};

// A model whose teardown a test can begin without destroying it.
class TestModel : public KvixGsModel3d {
 public:
  using KvixGsModel3d::KvixGsModel3d;
  using KvixGsModel3d::markTearingDown;
};

// Plays both roles the packager asks for, traits source and owner. The getters return the fields
// as they are at that moment, so a test changes a field and the next add sees it.
struct TestTraits : KvMfGeomTraitsSource, KvMfGeomDataPackagerOwner {
  uint8_t flagByte = 0;
  KvCmEntityColor color = KvCmEntityColor::fromRGBM(0xC2000000u);
  KvCmTransparency transparency;
  KvMfGeomLineweight lineweight;
  uint64_t materialId = 0;
  bool mesh = false;
  uint8_t pattern = 0;
  uint8_t ownerFlag = 0;

  uint8_t effectiveElementFlagByte() const override { return flagByte; }
  KvCmEntityColor effectiveColor() const override { return color; }
  KvCmTransparency effectiveTransparency() const override { return transparency; }
  KvMfGeomLineweight effectiveLineweight() const override { return lineweight; }
  uint64_t effectiveMaterialId() const override { return materialId; }
  bool effectiveMeshFlag() const override { return mesh; }
  uint8_t currentLinePattern() const override { return pattern; }
  uint8_t packagingFlag() const override { return ownerFlag; }
};

// Members are destroyed in reverse order, so the packager goes before the slot, the traits, the
// model and the storage it works with. Keep this order when adding members.
struct PackagerTest : ::testing::Test {
  KvSmartPtr<RecordingStorage> storage{new KvRxObjectImpl<RecordingStorage>(), kKvRxObjAttach};
  KvSmartPtr<TestModel> model{new KvRxObjectImpl<TestModel>(storage.get()), kKvRxObjAttach};
  TestTraits traits;
  KvTrVisMetafileSlot slot;
  KvMfGeomDataPackagerHelper packager;

  PackagerTest() {
    // The slot needs its storage context, and the packager its source, owner and model, before the
    // first add.
    traits.slot = &slot;
    slot.storageContext = model.get();
    packager.setTraitsSource(&traits);
    packager.setOwner(&traits);
    packager.setStorageContext(model.get());
  }
  ~PackagerTest() override {
    // Flush turns what is still batched into records, endPackage releases the old slot contents
    // and packages the records, and the last call releases those as well. Without it the elements
    // of the final package would stay in the storage.
    packager.flush();
    endPackage();
    releaseGeomPackage(slot);
  }

  // Packages the records made so far into the slot (releasing what it held before).
  void endPackage() {
    // The old package must go first, since finishPackage fills the same slot. The reset comes last
    // and makes the next primitive start with a new attribute record even if the traits are
    // unchanged.
    releaseGeomPackage(slot);
    packager.finishPackage();
    packager.reset();
  }

  // Gives the packager's own list and not a copy, so its size grows with later flushes.
  const std::vector<KvGsGeomData*>& main() const { return packager.records(KvMfGeomDataPackagerHelper::List::kMain); }

  static std::vector<int> codes(const KvGsGeomData* record) {
    // The codes become int because gtest prints byte types as characters in failure messages.
    std::vector<int> out;
    for (const KvTrElementHandle& h : record->elements.span())
      out.push_back(h.code);
    return out;
  }
  // The codes of every main record, record after record.
  std::vector<std::vector<int>> mainCodes() const {
    std::vector<std::vector<int>> out;
    for (const KvGsGeomData* record : main())
      out.push_back(codes(record));
    return out;
  }
};
