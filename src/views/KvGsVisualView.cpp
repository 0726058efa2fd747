/*
 * Implements the camera, render mode and visual style of the view. A requested mode goes through
 * kvgsVisualViewMode, which weighs it against the device's traits, and only a changed result drops
 * cached geometry and is stored. A visual style reaches the mode through the same setMode, and
 * m_modeSetByCaller decides whether it may. The style and lighting queries read the current
 * viewport record of the context's database, and report nothing in paper space.
 */
#include "views/KvGsVisualView.h"

#include <cwctype>

#include "views/KvGsViewDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/tables/KvDbVisualStyle.h"

namespace {

// Ignores case but not spacing: "2dWireframe" matches, "2D Wireframe" fails on its length.
bool isTwoDWireframeName(const std::wstring& name) {
  const std::wstring wanted = L"2DWIREFRAME";
  if (name.size() != wanted.size())
    return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::towupper(name[i]) != wanted[i])
      return false;
  return true;
}

}  // namespace

KVGS_DEFINE_MEMBERS(KvGsVisualView)

KvGsVisualView::KvGsVisualView() = default;

KvGsVisualView::~KvGsVisualView() = default;

KvRxObject* KvGsVisualView::clone() const {
  auto* copy = new KvRxObjectImpl<KvGsVisualView>();
  copySettingsTo(*copy);
  copy->m_twoDMetafiles = m_twoDMetafiles;
  copy->m_modeSetByCaller = m_modeSetByCaller;
  copy->m_visualStyleTrait = m_visualStyleTrait;
  return copy;
}

void KvGsVisualView::setView(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector,
                             double fieldWidth, double fieldHeight, Projection projection) {
  const KvGsViewDevice* device = traditionalDevice();
  // A view without a device counts as 3D-capable here.
  const bool keepUp = projection == kPerspective && (!device || device->is3dSupported());
  const double length = upVector.length();
  // A length of 1e-10 or less is passed on undivided, which avoids dividing by zero; (0, 0, 2)
  // becomes (0, 0, 1).
  const KvGeVector3d up = keepUp || length <= 1e-10 ? upVector : upVector / length;
  KvGsVectorizeView::setView(position, target, up, fieldWidth, fieldHeight, kParallel);
}

void KvGsVisualView::setMode(RenderMode mode) {
  // Raised before the device test, so a call without a device still counts as the caller's choice
  // although no mode is stored.
  m_modeSetByCaller = true;
  if (!traditionalDevice())
    return;
  const KvGsModeChoice choice = kvgsVisualViewMode(mode, deviceTraits());
  if (choice.forcesTwoD)
    m_twoDMetafiles = true;
  // The regeneration type is compared too, since one mode can be stored with different types.
  if (choice.mode == m_mode && choice.regenType == vectorizerRegenType())
    return;
  invalidateCachedViewportGeometry();
  storeMode(choice);
  traditionalDevice()->setOpenGLOutput(choice.mode > k2DOptimized);
}

KvGsMetafileKind KvGsVisualView::metafileKind() const {
  return kvgsVisualMetafileKind(deviceTraits().is3dSupported, vectorizerRegenType(), m_twoDMetafiles);
}

KvGiRegenType KvGsVisualView::regenKvType() const {
  const KvGiRegenType stored = storedRegenType();
  if (stored == KvGiRegenType::kRender && mainView()->mode() == kWireframe)
    return KvGiRegenType::kStandardDisplay;
  return stored;
}

KvDbStub* KvGsVisualView::viewVisualStyle() const {
  // An erased style of the view's own answers null and does not fall back to the viewport's style.
  if (!m_ownVisualStyle.isNull())
    return m_ownVisualStyle.isErased() ? nullptr : m_ownVisualStyle.impl();
  const KvGiContext* context = userGiContext();
  const auto* database = context ? static_cast<const KvDbDatabase*>(context->database()) : nullptr;
  if (!database || isPaperSpaceView())
    return nullptr;
  auto table = kvdbOpenObjectAs<KvDbViewportTable>(database->viewportTableId());
  auto record = table ? kvdbOpenObjectAs<KvDbViewportTableRecord>(table->currentViewportId()) : nullptr;
  const KvDbObjectId style = record ? record->visualStyleId() : KvDbObjectId();
  return style.isNull() || style.isErased() ? nullptr : style.impl();
}

bool KvGsVisualView::viewportLighting(KvCmEntityColor& ambient, double& brightness) const {
  const KvGiContext* context = userGiContext();
  const auto* database = context ? static_cast<const KvDbDatabase*>(context->database()) : nullptr;
  if (!database || isPaperSpaceView())
    return false;
  auto table = kvdbOpenObjectAs<KvDbViewportTable>(database->viewportTableId());
  auto record = table ? kvdbOpenObjectAs<KvDbViewportTableRecord>(table->currentViewportId()) : nullptr;
  if (!record || !record->view().lightingTraits)
    return false;
  // The outputs are written only on success; after false they hold the caller's values.
  ambient = record->view().ambientLightColor;
  brightness = record->view().brightness;
  return true;
}

int32_t KvGsVisualView::visualStyleTrait() const {
  // A worker clone answers the trait of the view it draws for.
  const auto* main = dynamic_cast<const KvGsVisualView*>(mainView());
  return main ? main->m_visualStyleTrait : m_visualStyleTrait;
}

void KvGsVisualView::setVisualStyle(const KvDbObjectId& style) {
  m_visualStyleTrait = kDefaultStyleTrait;
  m_ownVisualStyle = style;
  // Read before setMode runs, because setMode raises the flag.
  const bool maySetMode = !m_modeSetByCaller;
  // When a caller chose the 2D mode, the style is stored but changes neither the mode nor the
  // default trait.
  if (style.isNull() || style.isErased() || (m_mode == k2DOptimized && !maySetMode))
    return;
  try {
    const KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(style);
    const auto* visualStyle = dynamic_cast<const KvDbVisualStyle*>(object.get());
    if (!visualStyle)
      throw KvError_NotThatKindOfClass(object ? object->isA()->name() : nullptr, L"KvDbVisualStyle");
    const auto type = static_cast<int32_t>(visualStyle->type());
    if (maySetMode) {
      if (const std::optional<RenderMode> mode = kvgsRenderModeOfVisualStyle(type)) {
        setMode(*mode);
        // Undoes the flag that setMode has just raised, so that the next style may set the mode
        // again.
        m_modeSetByCaller = false;
      }
    } else if (visualStyle->type() == KvDb::VisualStyleType::k2DWireframe || isTwoDWireframeName(visualStyle->name())) {
      setMode(k2DOptimized);
    }
    // Tests the mode actually stored, which can differ from the one requested; in 2D the trait
    // stays at its default.
    if (m_mode != k2DOptimized)
      m_visualStyleTrait = visualStyle->trait(KvDbVisualStyle::kDisplayStyle);
  } catch (const KvError&) {
    // A style that cannot be read leaves the view as it was.
  }
}
