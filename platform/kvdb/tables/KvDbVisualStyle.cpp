// Visual styles and their dictionary.
#include "kvdb/tables/KvDbVisualStyle.h"

#include "kvbase/gi/traits/KvGiVisualStyle.h"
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

void KvDbVisualStyle::setInternal(bool internal) {
  assertWriteEnabled();
  m_internal = internal;
}

namespace {

// The host's property numbers that the style fills.
enum HostProperty : int32_t {
  kHostFaceLightingModel = 0,  // 0 none, 1 hidden line, above 1 shaded
  kHostFaceLightingQuality = 1,
  kHostFaceOpacity = 4,   // 0 to 1
  kHostFaceSpecular = 5,  // percent
  kHostEdgeModel = 7,
  kHostEdgeStyles = 8,
  kHostEdgeCreaseAngle = 13,
  kHostEdgeModifiers = 14,
  kHostEdgeColor = 15,
  kHostEdgeWidth = 17,
  kHostEdgeOverhang = 18,
  kHostEdgeJitter = 19,
  kHostSilhouetteWidth = 21,
  kHostEdgeHaloGap = 22,
  kHostTwoDimensional = 28,
};
// The edge-modifier bit of the host's list that widens edges beyond one pixel.
constexpr int32_t kHostEdgeWidthModifier = 4;
constexpr double kDefaultCreaseAngle = 1.0;

}  // namespace

uint32_t KvDbVisualStyle::subSetAttributes(KvGiSubEntityTraits* traits) const {
  auto* styleTraits = dynamic_cast<KvGiVisualStyleTraits*>(traits);
  if (!styleTraits)
    return 0;
  using Value = KvGiVisualStyleValue;
  KvGiVisualStyle style;
  const int32_t model = trait(kFaceLightingModel);
  int32_t hostModel = model == 0 ? 0 : model + 1;
  if (m_type == KvDb::VisualStyleType::kHidden)
    hostModel = 1;
  const int32_t edgeWidth = trait(kEdgeWidth);
  int32_t modifiers = trait(kEdgeModifiers) & kEdgeColorModifier;
  if (edgeWidth > 1)
    modifiers |= kHostEdgeWidthModifier;
  style.setTrait(kHostFaceLightingModel, Value::ofInt(hostModel));
  style.setTrait(kHostFaceLightingQuality, Value::ofInt(trait(kFaceLightingQuality)));
  style.setTrait(kHostFaceOpacity, Value::ofDouble(realTrait(kFaceOpacity) / 100.0));
  style.setTrait(kHostFaceSpecular, Value::ofDouble(realTrait(kFaceSpecular)));
  style.setTrait(kHostEdgeModel, Value::ofInt(trait(kEdgeModel)));
  style.setTrait(kHostEdgeStyles, Value::ofInt(trait(kEdgeStyle)));
  style.setTrait(kHostEdgeCreaseAngle, Value::ofDouble(kDefaultCreaseAngle));
  style.setTrait(kHostEdgeModifiers, Value::ofInt(modifiers));
  style.setTrait(kHostEdgeColor, Value::ofColor(KvCmEntityColor::fromIndex(uint16_t(trait(kEdgeColor)))));
  style.setTrait(kHostEdgeWidth, Value::ofInt(edgeWidth));
  style.setTrait(kHostEdgeOverhang, Value::ofInt(0));
  style.setTrait(kHostEdgeJitter, Value::ofInt(0));
  style.setTrait(kHostSilhouetteWidth, Value::ofInt(trait(kSilhouetteWidth)));
  style.setTrait(kHostEdgeHaloGap, Value::ofInt(0));
  style.setTrait(kHostTwoDimensional, Value::ofBool(m_type == KvDb::VisualStyleType::k2DWireframe));
  styleTraits->setStyle(style);
  return 0;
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
