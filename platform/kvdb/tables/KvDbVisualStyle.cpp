// Visual styles and their dictionary.
#include "kvdb/tables/KvDbVisualStyle.h"

#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbNames.h"

KVRX_DEFINE_MEMBERS(KvDbVisualStyle, KvDbObject, nullptr)
KVRX_DEFINE_MEMBERS(KvDbVisualStyleDictionary, KvDbObject, nullptr)

namespace {

// The traits that each standard type sets; the others start at 0.
struct StandardTraits {
  KvDb::VisualStyleType type;
  int32_t lightingModel, lightingQuality, faceColorMode, opacity, edgeModel, edgeColor, display, edgeWidth;
};

constexpr int32_t kLighting = 2;
constexpr int32_t kMaterials = KvDbVisualStyle::kDisplayMaterials | KvDbVisualStyle::kDisplayTextures;

constexpr StandardTraits kStandardTraits[] = {
    {KvDb::VisualStyleType::kFlat, 1, 1, 1, 100, 0, 7, kLighting, 1},
    {KvDb::VisualStyleType::kFlatWithEdges, 1, 1, 1, 100, 2, 7, kLighting, 1},
    {KvDb::VisualStyleType::kGouraud, 2, 2, 1, 100, 0, 7, kLighting, 1},
    {KvDb::VisualStyleType::kGouraudWithEdges, 2, 2, 1, 100, 2, 7, kLighting, 1},
    {KvDb::VisualStyleType::k2DWireframe, 0, 0, 0, 100, 1, 7, 0, 1},
    {KvDb::VisualStyleType::k3DWireframe, 0, 0, 0, 100, 1, 7, 0, 1},
    {KvDb::VisualStyleType::kHidden, 1, 0, 0, 100, 2, 7, 0, 1},
    {KvDb::VisualStyleType::kBasic, 2, 2, 1, 100, 0, 7, kLighting, 1},
    {KvDb::VisualStyleType::kRealistic, 2, 2, 1, 100, 1, 7, kLighting | kMaterials, 1},
    {KvDb::VisualStyleType::kConceptual, 3, 2, 1, 100, 2, 7, kLighting, 1},
};

}  // namespace

Kvix::ErrorStatus KvDbVisualStyle::setName(const wchar_t* name) {
  if (!name || !*name)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_name = name;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbVisualStyle::setType(KvDb::VisualStyleType type) {
  const auto value = static_cast<int32_t>(type);
  if (value < 0 || value > static_cast<int32_t>(KvDb::VisualStyleType::kCustom))
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_type = type;
  for (const StandardTraits& standard : kStandardTraits) {
    if (standard.type != type)
      continue;
    for (double& trait : m_traits)
      trait = 0.0;
    m_traits[kFaceLightingModel] = standard.lightingModel;
    m_traits[kFaceLightingQuality] = standard.lightingQuality;
    m_traits[kFaceColorMode] = standard.faceColorMode;
    m_traits[kFaceOpacity] = standard.opacity;
    m_traits[kEdgeModel] = standard.edgeModel;
    m_traits[kEdgeColor] = standard.edgeColor;
    m_traits[kDisplayStyle] = standard.display;
    m_traits[kEdgeWidth] = standard.edgeWidth;
  }
  return Kvix::eOk;
}

int32_t KvDbVisualStyle::trait(int32_t which) const {
  return which >= 1 && which < kTraitCount ? int32_t(m_traits[which]) : 0;
}

double KvDbVisualStyle::realTrait(int32_t which) const {
  return which >= 1 && which < kTraitCount ? m_traits[which] : 0.0;
}

Kvix::ErrorStatus KvDbVisualStyle::setTrait(int32_t which, int32_t value) { return setRealTrait(which, value); }

Kvix::ErrorStatus KvDbVisualStyle::setRealTrait(int32_t which, double value) {
  if (which < 1 || which >= kTraitCount)
    return Kvix::eInvalidIndex;
  assertWriteEnabled();
  m_traits[which] = isRealTrait(which) ? value : double(int32_t(value));
  return Kvix::eOk;
}

KvDbObjectId KvDbVisualStyleDictionary::getAt(const wchar_t* name) const {
  if (!name)
    return {};
  for (const KvDbObjectId& id : m_styles) {
    const auto* style = id.isValid() ? static_cast<const KvDbVisualStyle*>(id.impl()->object()) : nullptr;
    if (style && !style->isErased() && kvdbNamesEqual(style->name(), name))
      return id;
  }
  return {};
}

Kvix::ErrorStatus KvDbVisualStyleDictionary::add(KvDbObjectId& id, KvDbVisualStyle* style) {
  id = KvDbObjectId();
  if (!style || !style->isNewObject() || style->name().empty())
    return Kvix::eInvalidInput;
  if (!getAt(style->name().c_str()).isNull())
    return Kvix::eDuplicateKey;
  KvDbDatabase* db = database();
  if (!db)
    return Kvix::eNotApplicable;
  assertWriteEnabled();
  const Kvix::ErrorStatus status = db->addKvDbObject(id, style, objectId());
  if (status == Kvix::eOk)
    m_styles.push_back(id);
  return status;
}
