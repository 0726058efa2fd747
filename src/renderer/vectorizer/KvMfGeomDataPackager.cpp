// The packager's state: its output lists, the package at the end of a metafile, and the attribute state that it
// takes over from the traits before every primitive. Packing is in KvMfGeomDataPacking.cpp, batching in
// KvMfGeomBatches.cpp.
#include "renderer/vectorizer/KvMfGeomDataPackager.h"

#include <cmath>
#include <cstring>

#include "kvbase/gi/text/KvTrGlyphRecord.h"
#include "renderer/device/KvTrVisMetafilesPool.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "renderer/storage/KvTrMfElementStorage.h"
#include "renderer/vectorizer/KvGsGeomData.h"
#include "renderer/vectorizer/KvMfGeomBatches.h"
#include "renderer/vectorizer/KvMfGeomRecordWriter.h"
#include "util/KvNumbers.h"

namespace {

// The colour method bytes that the attribute record distinguishes.
constexpr uint8_t kByLayer = 0xC0;
constexpr uint8_t kByColor = 0xC2;
constexpr uint8_t kByIndex = 0xC3;
constexpr uint8_t kForeground = 0xC5;

// Flags of the element-attribute record.
enum AttributeFlag : uint32_t {
  kIndexedColor = 0x1,  // the colour word is an index
  kDefaultLineweight = 0x2,
  kTransparencyByLayer = 0x4,
  kNodeDrawFlag = 0x100,
  kDescriptionDrawFlag = 0x200,
};

constexpr double kLineweightTolerance = 1e-10;
constexpr uint32_t kLineweightValueMask = 0x3FFFFFFF;
constexpr int kLineweightKindShift = 30;

struct ColorWord {
  uint32_t word = 0;
  uint32_t flags = 0;
};

ColorWord colorWord(const KvCmEntityColor& color) {
  switch (static_cast<uint8_t>(color.color() >> 24)) {
    case kByLayer:
      return {256, kIndexedColor};
    case kByColor:
      return {uint32_t(color.red()) + uint32_t(color.green()) * 256 + uint32_t(color.blue()) * 65536, 0};
    case kByIndex:
      return {color.colorIndex(), kIndexedColor};
    case kForeground:
      return {7, kIndexedColor};
    default:
      return {0, 0};
  }
}

// Kind in the top two bits, a 30-bit value below. Kind 0 maps the special line weights: -4 (by the default) and
// -2 (by block) to 0, -3 (default) to its own marker, -1 (by layer) to 0 with the default-lineweight flag.
uint32_t lineweightWord(const KvMfGeomLineweight& weight, uint32_t& flags) {
  uint32_t value = 0;
  if (weight.kind == KvMfGeomLineweight::kInteger) {
    const int32_t number = static_cast<int32_t>(weight.integerValue());
    switch (number) {
      case -4:
      case -2:
        value = 0;
        break;
      case -3:
        value = 0x3FFFFFFC;
        break;
      case -1:
        value = 0;
        flags |= kDefaultLineweight;
        break;
      default:
        value = static_cast<uint32_t>(number);
        break;
    }
  }
  return uint32_t(weight.kind) << kLineweightKindShift | (value & kLineweightValueMask);
}

}  // namespace

KvMfGeomLineweight KvMfGeomLineweight::integer(int64_t value, uint8_t kind) {
  return {static_cast<uint64_t>(value), kind};
}

KvMfGeomLineweight KvMfGeomLineweight::real(double value, uint8_t kind) {
  KvMfGeomLineweight weight;
  std::memcpy(&weight.bits, &value, sizeof value);
  weight.kind = kind;
  return weight;
}

double KvMfGeomLineweight::doubleValue() const {
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool KvMfGeomLineweight::sameAs(const KvMfGeomLineweight& other) const {
  if (kind != other.kind)
    return false;
  switch (kind) {
    case kInteger:
    case kOverride:
      return bits == other.bits;
    case kPlotStyle:
    case kPixels:
      return isEqualWithTolerance(doubleValue(), other.doubleValue(), kLineweightTolerance);
    default:
      return false;
  }
}

bool KvMfTtfText::hasGlyphData() const { return glyph && glyph->pixels && glyph->valueCount > 0; }

KvMfGeomDataPackagerHelper::KvMfGeomDataPackagerHelper()
    : m_color(KvCmEntityColor::fromRGBM(uint32_t(kByColor) << 24)), m_batches(std::make_unique<KvMfGeomBatches>()) {}

std::vector<KvGsGeomData*>& KvMfGeomDataPackagerHelper::listOf(List list) {
  return list == List::kMain ? m_mainList : list == List::kSecond ? m_secondList : m_thirdList;
}

const std::vector<KvGsGeomData*>& KvMfGeomDataPackagerHelper::listOf(List list) const {
  return list == List::kMain ? m_mainList : list == List::kSecond ? m_secondList : m_thirdList;
}

KvTrMetafileElements& KvMfGeomDataPackagerHelper::elements() const { return m_storageContext->elementStorage(); }

uint8_t KvMfGeomDataPackagerHelper::elementFlagByte() const {
  return m_traits ? m_traits->effectiveElementFlagByte() : 0;
}

bool KvMfGeomDataPackagerHelper::meshFlag() const { return m_traits && m_traits->effectiveMeshFlag(); }

void KvMfGeomDataPackagerHelper::finishPackage() {
  KvTrVisMetafileSlot* slot = m_traits ? m_traits->slot : nullptr;
  if (!slot) {
    // Nowhere to keep the records: they and their elements go now rather than leak.
    discardRecords(m_storageContext);
    return;
  }
  // A slot keeps one package; an older one would otherwise be lost with its elements.
  releaseGeomPackage(*slot);
  buildGeomPackage(*slot, m_mainList, m_secondList, m_thirdList, m_thirdListDirection, m_attributeHandles);
}

void KvMfGeomDataPackagerHelper::discardRecords(KvixGsModel3d* context) {
  for (std::vector<KvGsGeomData*>* list : {&m_mainList, &m_secondList, &m_thirdList}) {
    for (KvGsGeomData* record : *list) {
      record->releaseElements(context);
      freeGeomData(record);
    }
    list->clear();
  }
  if (context && !context->isTearingDown())
    for (const KvTrElementHandle& handle : m_attributeHandles)
      context->elementStorage().removeElementAttrib(handle);
  m_attributeHandles.clear();
  m_attributeIndex = kKvTrNone;
}

// Between metafiles the lists are empty. A packager that goes in the middle of one (an exception) frees its records
// but leaves their elements to the storage, whose model may already be gone.
KvMfGeomDataPackagerHelper::~KvMfGeomDataPackagerHelper() { discardRecords(nullptr); }

void KvMfGeomDataPackagerHelper::reset() {
  m_attributeIndex = kKvTrNone;
  m_mainList.clear();
  m_secondList.clear();
  m_thirdList.clear();
  m_attributeHandles.clear();
  m_currentList = List::kMain;
}

void KvMfGeomDataPackagerHelper::switchList(List list) {
  flush();
  m_currentList = list;
}

void KvMfGeomDataPackagerHelper::selectSecondList() { switchList(List::kSecond); }
void KvMfGeomDataPackagerHelper::selectMainList() { switchList(List::kMain); }
void KvMfGeomDataPackagerHelper::selectThirdList() { switchList(List::kThird); }

void KvMfGeomDataPackagerHelper::syncAttributes() {
  const uint8_t ownerFlag = m_owner ? m_owner->packagingFlag() : 0;
  const uint8_t patternFlag = m_traits && m_traits->currentLinePattern() == 2 ? 1 : 0;
  if (updateAttributeState()) {
    // Batched primitives keep the attribute record that was current when they were batched.
    flush();
    addAttributeRecord();
  } else if (ownerFlag != m_ownerFlag || patternFlag != m_patternFlag) {
    flush();
  }
  m_ownerFlag = ownerFlag;
  m_patternFlag = patternFlag;
}

bool KvMfGeomDataPackagerHelper::updateAttributeState() {
  bool changed = false;
  if (m_traits) {
    const KvCmEntityColor color = m_traits->effectiveColor();
    if (color.color() != m_color.color()) {
      m_color = color;
      changed = true;
    }
    const KvCmTransparency transparency = m_traits->effectiveTransparency();
    if (!(transparency == m_transparency)) {
      m_transparency = transparency;
      changed = true;
    }
    const KvMfGeomLineweight lineweight = m_traits->effectiveLineweight();
    if (!lineweight.sameAs(m_lineweight)) {
      m_lineweight = lineweight;
      changed = true;
    }
    if (m_traits->layerWord != m_layerWord) {
      m_layerWord = m_traits->layerWord;
      changed = true;
    }
    // Several packagers read the renderer's table at once: look the id up without entering it (missing: 0).
    uint32_t materialIndex = 0;
    if (const KvTrVisMaterialIndexTable* table = m_traits->materialIndices) {
      const auto found = table->find(m_traits->effectiveMaterialId());
      if (found != table->end())
        materialIndex = static_cast<uint32_t>(found->second);
    }
    if (materialIndex != m_materialIndex) {
      m_materialIndex = materialIndex;
      changed = true;
    }
  }
  return changed || m_attributeIndex == kKvTrNone;
}

void KvMfGeomDataPackagerHelper::addAttributeRecord() {
  ColorWord color = colorWord(m_color);
  uint32_t flags = color.flags;
  switch (m_transparency.method()) {
    case KvCmTransparency::Method::kByLayer:
      flags |= kTransparencyByLayer;
      break;
    case KvCmTransparency::Method::kByAlpha:
      color.word = (color.word & 0x00FFFFFFu) | uint32_t(m_transparency.alpha()) << 24;
      break;
    default:
      break;
  }
  const uint32_t weight = lineweightWord(m_lineweight, flags);
  if (m_storageContext->renderType() == KvixGsModel::kMain && m_traits) {
    if (m_traits->drawFlags & KvMfGeomTraitsSource::kNodeFlag)
      flags |= kNodeDrawFlag;
    if (m_traits->drawFlags & KvMfGeomTraitsSource::kDescriptionFlag)
      flags |= kDescriptionDrawFlag;
  }
  KvTrElementHandle handle{};
  elements().addElementAttrib(handle, flags, color.word, weight, m_layerWord, m_materialIndex);
  m_attributeHandles.push_back(handle);
  m_attributeIndex = handle.index;
}

// KvMfGeomRecordWriter

KvMfGeomRecordWriter::KvMfGeomRecordWriter(KvMfGeomDataPackagerHelper& packager, bool meshElements)
    : m_packager(packager), m_attributeIndex(packager.m_attributeIndex) {
  if (packager.m_ownerFlag)
    m_marks |= kOwnerBit;
  if (packager.m_patternFlag)
    m_marks |= kPatternBit;
  if (meshElements && packager.meshFlag())
    m_marks |= kMeshBit;
}

KvMfGeomRecordWriter::~KvMfGeomRecordWriter() {
  if (m_committed)
    return;
  if (!m_handles.empty())
    kvTrMfRemoveElements(elements(), m_handles);
  if (m_lod.code)
    kvTrMfRemoveElements(elements(), std::span(&m_lod, 1));
}

KvTrMetafileElements& KvMfGeomRecordWriter::elements() const { return m_packager.elements(); }

void KvMfGeomRecordWriter::commitRecord(GeomDataPtr record) {
  if (!m_handles.empty())
    std::memcpy(record->elements.handles, m_handles.data(), sizeof(KvTrElementHandle) * m_handles.size());
  record->elements.attributeIndex = m_attributeIndex;
  m_packager.current().push_back(record.get());
  record.release();
  m_committed = true;
}

void KvMfGeomRecordWriter::commitPlain() {
  commitRecord(GeomDataPtr(newGeomData(static_cast<uint32_t>(m_handles.size()))));
}

void KvMfGeomRecordWriter::commitWithLod(const KvGePoint3d& point, LodForm form, uint8_t flags) {
  if (form == LodForm::kNone) {
    commitPlain();
    return;
  }
  KvGsLOD1GeomData* lodRecord = newLodGeomData(static_cast<uint32_t>(m_handles.size()));
  GeomDataPtr record(lodRecord);
  // The reduced point is not marked, and its set carries no attribute record of its own.
  if (form == LodForm::k2d)
    elements().addPoint2dA(m_lod, {point.x, point.y}, m_attributeIndex, flags);
  else
    elements().addPoint3dA(m_lod, point, m_attributeIndex, flags);
  lodRecord->setLodPoint(m_lod);
  commitRecord(std::move(record));
}
