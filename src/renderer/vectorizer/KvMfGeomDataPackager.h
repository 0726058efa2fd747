// The geometry packager: turns the primitives that the renderer vectorizer outputs into elements of the model's
// element storage and into geometry-data records (KvGsGeomData.h). Every primitive first brings the packager's
// attribute state up to date with the vectorizer's traits (one element-attribute record per distinct state), then
// is either packed into a record of its own at once (KvMfGeomDataPacking.cpp) or added to a batch that the next
// flush packs into as few elements as the element kinds allow (KvMfGeomBatches.cpp).
//
// A packager belongs to one vectorizer and runs on its thread; the storage it writes to does its own locking.
// Points arrive as three doubles; a primitive takes the 2d form of its element kind when every point that its rule
// names has z exactly 0.0.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "renderer/storage/KvTrElementHandle.h"
#include "renderer/storage/KvTrElementLayouts.h"

class KvGeMatrix3d;
class KvGiDrawable;
class KvGsGeomData;
class KvixGsModel3d;
class KvTrMetafileElements;
struct KvMfGeomBatches;
struct KvTrGlyphRecord;
struct KvTrVisMetafileSlot;

// The renderer's material-index table: material id -> the value whose low 32 bits index the material record.
using KvTrVisMaterialIndexTable = std::unordered_map<uint64_t, uint64_t>;

// A lineweight as the traits carry it: kinds 0 and 2 hold a signed integer, kinds 1 and 3 a double, in `bits`.
struct KvMfGeomLineweight {
  enum Kind : uint8_t { kInteger = 0, kPlotStyle = 1, kOverride = 2, kPixels = 3 };
  uint64_t bits = 0;
  uint8_t kind = kInteger;

  static KvMfGeomLineweight integer(int64_t value, uint8_t kind = kInteger);
  static KvMfGeomLineweight real(double value, uint8_t kind);
  int64_t integerValue() const { return static_cast<int64_t>(bits); }
  double doubleValue() const;
  // Kinds 0 and 2 compare bit for bit, kinds 1 and 3 within 1e-10; any other kind never equals.
  bool sameAs(const KvMfGeomLineweight& other) const;
};

// What the packager reads of its vectorizer for every primitive: the effective traits values and the four fields
// that the vectorizer keeps beside its traits record.
class KvMfGeomTraitsSource {
 public:
  virtual uint8_t effectiveElementFlagByte() const = 0;
  virtual KvCmEntityColor effectiveColor() const = 0;
  virtual KvCmTransparency effectiveTransparency() const = 0;
  virtual KvMfGeomLineweight effectiveLineweight() const = 0;
  virtual uint64_t effectiveMaterialId() const = 0;
  virtual bool effectiveMeshFlag() const = 0;
  virtual uint8_t currentLinePattern() const = 0;

  // Draw-flag bits that reach the attribute record in main rendering.
  enum DrawFlag : uint16_t { kNodeFlag = 0x1, kDescriptionFlag = 0x2 };

  KvTrVisMetafileSlot* slot = nullptr;  // of the metafile being recorded; null while none is
  uint32_t layerWord = kKvTrNone;       // renderer id of the metafile's layer
  uint16_t drawFlags = 0;
  const KvTrVisMaterialIndexTable* materialIndices = nullptr;

 protected:
  ~KvMfGeomTraitsSource() = default;
};

// The vectorizer that owns a packager: the byte copied into bit 4 of every handle.
class KvMfGeomDataPackagerOwner {
 public:
  virtual uint8_t packagingFlag() const = 0;

 protected:
  ~KvMfGeomDataPackagerOwner() = default;
};

// The vertex records and span words of an attribute mesh.
struct KvMfAttribMeshVertices {
  std::span<const GlPool::FaceAttrVertexData> vertices;
  std::span<const float> spanWords;
};

// A TrueType text as the vectorizer hands it over: one glyph and the box of its extents before the transform.
struct KvMfTtfText {
  KvTrGlyphRecord* glyph = nullptr;
  KvGePoint3d extentsMin;
  KvGePoint3d extentsMax;
  bool hasGlyphData() const;
};

// One stream of an indexed mesh pair: its indices into the shared vertices, its element code and flag byte.
struct KvMfMeshStream {
  std::span<const uint16_t> indices;
  uint8_t code = 0;
  uint8_t flags = 0;
};
// One stream of a mesh pair with per-primitive data.
struct KvMfMeshDataStream {
  std::span<const uint16_t> indices;
  std::span<const GlPool::FloatNormalData> data;
  uint8_t code = 0;
  uint8_t flags = 0;
};

// The operations that the vectorizer's primitive handlers and its metafile side call, in the packager's order.
class KvMfGeomDataPackager {
 public:
  virtual ~KvMfGeomDataPackager() = default;

  virtual void setTraitsSource(KvMfGeomTraitsSource* source) = 0;
  virtual void setOwner(KvMfGeomDataPackagerOwner* owner) = 0;
  virtual void setStorageContext(KvixGsModel3d* model) = 0;
  virtual void finishPackage() = 0;
  virtual void reset() = 0;
  virtual void selectSecondList() = 0;
  virtual void selectMainList() = 0;
  virtual void selectThirdList() = 0;
  virtual bool updateAttributeState() = 0;
  virtual void addAttributeRecord() = 0;

  virtual void addLine(const KvGePoint3d& p1, const KvGePoint3d& p2) = 0;
  virtual void addXlineOrRay(const KvGePoint3d& base, const KvGePoint3d& second, bool isXline) = 0;
  virtual void addEllipse(const KvGePoint3d& center, const KvGeVector3d& major, const KvGeVector3d& minor) = 0;
  virtual void addEllipticArc(const KvGePoint3d& center, const KvGeVector3d& major, const KvGeVector3d& minor,
                              double startAngle, double endAngle, const KvGePoint3d& lodPoint) = 0;
  virtual void addCurveSegment(std::span<const KvGePoint3d, 4> points, uint32_t markerA, uint32_t markerB) = 0;
  // An even count of at least 4 points, in pairs.
  virtual void addWideSegments(std::span<const KvGePoint3d> points, const KvGeVector3d& direction) = 0;
  virtual void addTriangle(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c) = 0;
  virtual void addPointList(uint32_t count, const KvGePoint3d& first, const KvGeVector3d& step) = 0;
  virtual void addPolygon(std::span<const KvGePoint3d> points) = 0;
  virtual void addTriangleStrip(std::span<const KvGePoint3d> points) = 0;
  virtual void addPointGroup(std::span<const KvGePoint3d> points) = 0;
  virtual void addIndexedMesh(uint8_t code, std::span<const KvGePoint3d> vertices, std::span<const uint16_t> indices,
                              uint8_t flags) = 0;
  virtual void addIndexedMeshPair(std::span<const KvGePoint3d> vertices, const KvMfMeshStream& first,
                                  const KvMfMeshStream& second) = 0;
  virtual void addAttribMesh(const KvMfAttribMeshVertices& vertices, std::span<const uint16_t> indices,
                             uint8_t flags) = 0;
  virtual void addMeshWithData(uint8_t code, std::span<const KvGePoint3d> vertices, std::span<const uint16_t> indices,
                               std::span<const GlPool::FloatNormalData> data, uint8_t flags) = 0;
  virtual void addMeshPairWithData(std::span<const KvGePoint3d> vertices, const KvMfMeshDataStream& first,
                                   const KvMfMeshDataStream& second) = 0;
  virtual void addDynRow(uint32_t count, const KvGePoint3d& p, const KvGeVector3d& q, uint64_t extraWord) = 0;
  virtual void addTtfText(const KvMfTtfText& text, const KvGeMatrix3d& transform) = 0;
  virtual void addRasterImage(uint64_t imageId, const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                              std::span<const KvGePoint2d> boundary) = 0;
  virtual void addOwnerDrawDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                              const KvGiDrawable* drawable, bool dcAligned, bool clipped) = 0;
  virtual void addPointArray2d(std::span<const KvGePoint2d> points, uint8_t flags) = 0;
  virtual void addPointArray3d(std::span<const KvGePoint3d> points, uint8_t flags) = 0;
  virtual void addFourPointElement(std::span<const KvGePoint3d, 4> points) = 0;
  virtual void addQuad(std::span<const KvGePoint3d, 4> points) = 0;
  virtual void addPolyline2d(std::span<const KvGePoint2d> points, bool strip, uint8_t flags) = 0;
  virtual void addPolyline3d(std::span<const KvGePoint3d> points, bool strip, uint8_t flags) = 0;
  virtual void addCodedPointRow(std::span<const KvGePoint3d> points) = 0;
  virtual void addColouredPoints(std::span<const GlPool::PointColorData> points, uint8_t flags) = 0;
  virtual void addColouredNormalPoints(std::span<const GlPool::PointColorNormalData> points, uint8_t flags) = 0;
  virtual void flush() = 0;
};

class KvMfGeomDataPackagerHelper : public KvMfGeomDataPackager {
 public:
  // The list that new records go to.
  enum class List : uint8_t { kMain, kSecond, kThird };

  KvMfGeomDataPackagerHelper();
  ~KvMfGeomDataPackagerHelper() override;
  KvMfGeomDataPackagerHelper(const KvMfGeomDataPackagerHelper&) = delete;
  KvMfGeomDataPackagerHelper& operator=(const KvMfGeomDataPackagerHelper&) = delete;

  void setTraitsSource(KvMfGeomTraitsSource* source) override { m_traits = source; }
  void setOwner(KvMfGeomDataPackagerOwner* owner) override { m_owner = owner; }
  void setStorageContext(KvixGsModel3d* model) override { m_storageContext = model; }
  void finishPackage() override;
  void reset() override;
  void selectSecondList() override;
  void selectMainList() override;
  void selectThirdList() override;
  bool updateAttributeState() override;
  void addAttributeRecord() override;

  void addLine(const KvGePoint3d& p1, const KvGePoint3d& p2) override;
  void addXlineOrRay(const KvGePoint3d& base, const KvGePoint3d& second, bool isXline) override;
  void addEllipse(const KvGePoint3d& center, const KvGeVector3d& major, const KvGeVector3d& minor) override;
  void addEllipticArc(const KvGePoint3d& center, const KvGeVector3d& major, const KvGeVector3d& minor,
                      double startAngle, double endAngle, const KvGePoint3d& lodPoint) override;
  void addCurveSegment(std::span<const KvGePoint3d, 4> points, uint32_t markerA, uint32_t markerB) override;
  void addWideSegments(std::span<const KvGePoint3d> points, const KvGeVector3d& direction) override;
  void addTriangle(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c) override;
  void addPointList(uint32_t count, const KvGePoint3d& first, const KvGeVector3d& step) override;
  void addPolygon(std::span<const KvGePoint3d> points) override;
  void addTriangleStrip(std::span<const KvGePoint3d> points) override;
  void addPointGroup(std::span<const KvGePoint3d> points) override;
  void addIndexedMesh(uint8_t code, std::span<const KvGePoint3d> vertices, std::span<const uint16_t> indices,
                      uint8_t flags) override;
  void addIndexedMeshPair(std::span<const KvGePoint3d> vertices, const KvMfMeshStream& first,
                          const KvMfMeshStream& second) override;
  void addAttribMesh(const KvMfAttribMeshVertices& vertices, std::span<const uint16_t> indices, uint8_t flags) override;
  void addMeshWithData(uint8_t code, std::span<const KvGePoint3d> vertices, std::span<const uint16_t> indices,
                       std::span<const GlPool::FloatNormalData> data, uint8_t flags) override;
  void addMeshPairWithData(std::span<const KvGePoint3d> vertices, const KvMfMeshDataStream& first,
                           const KvMfMeshDataStream& second) override;
  void addDynRow(uint32_t count, const KvGePoint3d& p, const KvGeVector3d& q, uint64_t extraWord) override;
  void addTtfText(const KvMfTtfText& text, const KvGeMatrix3d& transform) override;
  void addRasterImage(uint64_t imageId, const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                      std::span<const KvGePoint2d> boundary) override;
  void addOwnerDrawDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                      const KvGiDrawable* drawable, bool dcAligned, bool clipped) override;
  void addPointArray2d(std::span<const KvGePoint2d> points, uint8_t flags) override;
  void addPointArray3d(std::span<const KvGePoint3d> points, uint8_t flags) override;
  void addFourPointElement(std::span<const KvGePoint3d, 4> points) override;
  void addQuad(std::span<const KvGePoint3d, 4> points) override;
  void addPolyline2d(std::span<const KvGePoint2d> points, bool strip, uint8_t flags) override;
  void addPolyline3d(std::span<const KvGePoint3d> points, bool strip, uint8_t flags) override;
  void addCodedPointRow(std::span<const KvGePoint3d> points) override;
  void addColouredPoints(std::span<const GlPool::PointColorData> points, uint8_t flags) override;
  void addColouredNormalPoints(std::span<const GlPool::PointColorNormalData> points, uint8_t flags) override;
  void flush() override;

  // Called directly by the vectorizer.
  void syncAttributes();
  void addPoint(const KvGePoint3d& point);
  // A connected polyline: strip blocks with the effective element flag byte.
  void addPolyline(std::span<const KvGePoint3d> points);
  // Colours (one per point) and normals may be empty; without colours every point gets 0xFF000000.
  void addPointCloud(std::span<const KvGePoint3d> points, std::span<const KvCmEntityColor> colors,
                     std::span<const KvGeVector3d> normals);

  // Inspection, for the vectorizer and for tests.
  uint32_t attributeIndex() const { return m_attributeIndex; }
  List currentList() const { return m_currentList; }
  const std::vector<KvGsGeomData*>& records(List list) const { return listOf(list); }
  const std::vector<KvTrElementHandle>& attributeHandles() const { return m_attributeHandles; }
  KvixGsModel3d* storageContext() const { return m_storageContext; }

 private:
  friend struct KvMfGeomBatches;
  friend class KvMfGeomRecordWriter;

  std::vector<KvGsGeomData*>& listOf(List list);
  const std::vector<KvGsGeomData*>& listOf(List list) const;
  std::vector<KvGsGeomData*>& current() { return listOf(m_currentList); }
  KvTrMetafileElements& elements() const;
  uint8_t elementFlagByte() const;
  bool meshFlag() const;
  void switchList(List list);
  // Frees every record that no package took, removing its elements and the attribute records from the context's
  // storage (none without a context).
  void discardRecords(KvixGsModel3d* context);

  KvMfGeomTraitsSource* m_traits = nullptr;
  KvMfGeomDataPackagerOwner* m_owner = nullptr;
  uint8_t m_ownerFlag = 0;
  uint8_t m_patternFlag = 0;
  KvixGsModel3d* m_storageContext = nullptr;
  KvCmEntityColor m_color;
  KvCmTransparency m_transparency;
  KvMfGeomLineweight m_lineweight;
  uint32_t m_layerWord = kKvTrNone;
  uint32_t m_materialIndex = kKvTrNone;
  uint32_t m_attributeIndex = kKvTrNone;
  std::vector<KvGsGeomData*> m_mainList;
  std::vector<KvGsGeomData*> m_secondList;
  std::vector<KvTrElementHandle> m_attributeHandles;
  List m_currentList = List::kMain;
  std::vector<KvGsGeomData*> m_thirdList;
  KvGeVector3d m_thirdListDirection;  // nothing sets it: the zero vector
  std::unique_ptr<KvMfGeomBatches> m_batches;
};
