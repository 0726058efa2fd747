// The visual-style side of the renderer view: whether the resolved style is named "Wireframe", the render-mode bytes
// and the update margin its properties give, its resolution through the device, and the model notifications about
// styles.
#include <algorithm>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/traits/KvGiVisualStyle.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/rx/basics/KvString.h"
#include "kvdb/tables/KvDbVisualStyle.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecView.h"
#include "renderer/device/KvTrVecVisualStyleContainer.h"
#include "renderer/rendition/KvTrVisRendition.h"
#include "renderer/rendition/KvTrVisVisualStyle.h"

bool KvTrVecView::visualStyleNamedWireframe(KvGiObjectId id) const {
  const KvGsBaseVectorizeDevice* device = baseDevice();
  const KvGiContext* context = device ? device->userGiContext() : nullptr;
  if (!context || !id)
    return false;
  // The opened drawable comes with a reference, which the holder gives back.
  const KvSmartPtr<KvGiDrawable> drawable(context->openDrawable(id), kKvRxObjAttach);
  const auto* style = dynamic_cast<const KvDbVisualStyle*>(drawable.get());
  return style && KvString(style->name().c_str()).compareNoCase(L"Wireframe") == 0;
}

void KvTrVecView::styleModeBytes(KvTrVisVisualStyle& style, uint8_t bytes[4], bool& flat) {
  KvTrVisRenderModeRecord record;
  unpackVisualStyleModes(style, record, true);
  std::copy(record.bytes, record.bytes + 4, bytes);
  flat = record.flat != 0;
}

void KvTrVecView::computeUpdateMargin(KvTrVisVisualStyle* style) {
  m_updateMargin = kvTrVisVisualStyleUpdateMargin(*style);
}

namespace {

// The values of a style the view was given as an object; none when it was given only an id.
class ViewVisualStyleProvider : public KvTrVecVisualStyleProvider {
 public:
  explicit ViewVisualStyleProvider(const KvGsViewImpl& view) : m_view(view) {}
  const KvGiVisualStyle* visualStyle(KvGiVisualStyle& style) const override {
    return m_view.visualStyle(style) ? &style : nullptr;
  }

 private:
  const KvGsViewImpl& m_view;
};

}  // namespace

int64_t KvTrVecView::resolveVisualStyleId(KvTrVisVisualStyle** out) {
  if (!useVisualStyles())
    return -1;
  KvTrVecDevice* device = rendererDevice();
  KvTrVecVisualStyleContainer::EntryPtr entry;
  const ViewVisualStyleProvider provider(*this);
  const uint64_t id =
      device->visualStyleContainer().findOrCreateLocked(*device, visualStyleObjectId(), &provider, &entry);
  const bool found = id != kKvTrNoRenditionId && entry;
  if (out)
    *out = found ? &entry->properties : nullptr;
  return found ? static_cast<int64_t>(id) : -1;
}

namespace {

bool isVisualStyle(const KvGiDrawable* drawable) { return dynamic_cast<const KvDbVisualStyle*>(drawable) != nullptr; }

}  // namespace

bool KvTrVecView::onVisualStyleModified(KvTrVecDevice& device, KvGiDrawable* drawable) {
  if (!isVisualStyle(drawable))
    return false;
  device.visualStyleContainer().modifyForDrawableLocked(device, drawable);
  return true;
}

bool KvTrVecView::onVisualStyleErased(KvTrVecDevice& device, KvGiDrawable* drawable) {
  if (!isVisualStyle(drawable))
    return false;
  device.visualStyleContainer().eraseForDrawableLocked(device, drawable);
  return true;
}
