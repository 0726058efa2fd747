// Transient drawables of the surface: the host's transient modes mapped and routed to the current layout (drawn at
// once, or kept in the device's lists), and the system transients that the surface's transient-object reactor keeps
// and adds again to every layout the surface makes or activates.
#include "surface/KvGsDrawingSurface.h"

#include <optional>

#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "kvbase/rx/KvRxVariant.h"
#include "layouts/KvGsLayout.h"
#include "util/KvScopedValue.h"

namespace {

constexpr int32_t modeValue(KvGsTransientMode mode) { return static_cast<int32_t>(mode); }
// A refused mode.
constexpr int32_t kRefused = -1;

// The host's transient mode as the surface routes it; kRefused for a mode classic windows do not take.
int32_t mapTransientMode(int32_t mode, bool shader) {
  if (shader) {
    if ((mode >= 3 && mode <= 9) || mode == 37 || mode == 43)
      return 2;
    switch (mode) {
      case 11:
      case 42:
        return 0;
      case 44:
      case 45:
        return 12;
      default:
        return mode;
    }
  }
  switch (mode) {
    case 13:
    case 41:
      return 0;
    case modeValue(KvGsTransientMode::kCursor):
    case modeValue(KvGsTransientMode::kUcsIcon):
    case modeValue(KvGsTransientMode::kNaviCube):
    case modeValue(KvGsTransientMode::kShaderTop):
      return kRefused;
    case 42:
      return 4;
    case 43:
      return 3;
    case 44:
      return 2;
    case 45:
      return 10;
    default:
      return mode;
  }
}

constexpr const wchar_t* kDrawDraggingKey = L"DrawDragging";

std::optional<bool> drawDraggingOf(KvGsDevice* device) {
  KvSmartPtr<KvRxDictionary> properties = device ? device->properties() : nullptr;
  if (!properties || !properties->has(KvString(kDrawDraggingKey)))
    return std::nullopt;
  const KvRxObjectPtr value = properties->getAt(KvString(kDrawDraggingKey));
  // A device that has the key but answers no value keeps its state.
  if (!value || !kvrxVariantOf(value.get()).isInteger())
    return std::nullopt;
  return kvrxVariantOf(value.get()).getBool();
}

void setDrawDraggingOf(KvGsDevice* device, bool on) {
  KvSmartPtr<KvRxDictionary> properties = device ? device->properties() : nullptr;
  if (properties && properties->has(KvString(kDrawDraggingKey)))
    properties->putAt(KvString(kDrawDraggingKey), makeBoolVariant(on).get());
}

// For the length of an immediate transient drawing the device drags as the surface remembers it, and is put back
// afterwards, also when an exception passes.
class DrawDraggingScope {
 public:
  DrawDraggingScope(KvGsDevice* device, bool wanted) : m_device(device), m_before(drawDraggingOf(device)) {
    if (m_before && *m_before != wanted)
      setDrawDraggingOf(m_device, wanted);
  }
  ~DrawDraggingScope() {
    if (m_before && drawDraggingOf(m_device) != m_before)
      setDrawDraggingOf(m_device, *m_before);
  }
  DrawDraggingScope(const DrawDraggingScope&) = delete;
  DrawDraggingScope& operator=(const DrawDraggingScope&) = delete;

 private:
  KvGsDevice* m_device;
  std::optional<bool> m_before;
};

}  // namespace

bool KvGsDrawingSurface::addTransient(KvGiDrawable* drawable, int32_t mode, uint32_t flags) {
  if (!m_enabled || m_layouts.empty())
    return false;
  KvGsLayout* layout = currentLayout();
  const int32_t mapped = mapTransientMode(mode, m_shaderModule);
  if (mapped == kRefused)
    return false;
  bool done = false;
  if (mapped < modeValue(KvGsTransientMode::kFirstKept)) {
    KvScopedValue<bool> held(m_enabled, false);
    DrawDraggingScope dragging(layout->device(), m_drawDragging);
    if (mapped < modeValue(KvGsTransientMode::kFirstActiveView)) {
      done = layout->drawTransientInDevice(drawable, mapped, flags);
    } else {
      done = layout->drawTransientInActiveView(drawable, mapped, flags);
      m_directTransientDrawn = true;
    }
  } else {
    if (m_shaderModule && mapped == modeValue(KvGsTransientMode::kShaderTop))
      flags |= kTransientShaderTop;
    done = layout->addTransient(drawable, mapped, flags);
    if (!(flags & kTransientSystem))
      registerSystemTransient(drawable, mapped, flags);
  }
  if (done)
    postRedraw(nullptr, 1, false);
  return done;
}

bool KvGsDrawingSurface::eraseTransient(KvGiDrawable* drawable, uint32_t flags) {
  if (!(flags & kTransientSystem))
    unregisterSystemTransient(drawable);
  KvGsLayout* layout = currentLayout();
  if (!layout)
    return false;
  const bool removed = layout->removeTransient(drawable);
  if (removed)
    postRedraw(nullptr, 1, false);
  return removed;
}

bool KvGsDrawingSurface::registerSystemTransient(KvGiDrawable* drawable, int32_t mode, uint32_t flags) {
  return m_transientReactor && m_transientReactor->addTransient(drawable, mode, flags);
}

bool KvGsDrawingSurface::unregisterSystemTransient(KvGiDrawable* drawable) {
  return m_transientReactor && m_transientReactor->removeTransient(drawable);
}

bool KvGsDrawingSurface::setSystemTransientsView(KvGsView* view) {
  return m_transientReactor && m_transientReactor->setTransientsView(view);
}

bool KvGsDrawingSurface::updateSystemTransients(KvGsSystemTransientAction action) {
  return m_transientReactor && m_transientReactor->update(action);
}

void KvGsDrawingSurface::clearAllTransients() {
  m_vectors.clear();
  updateSystemTransients(KvGsSystemTransientAction::kEraseAll);
  eraseOwnTransients();
}

void KvGsDrawingSurface::setDrawDragging(bool on, bool apply) {
  m_drawDragging = on;
  if (!apply)
    return;
  KvGsDevice* device = this->device();
  if (const std::optional<bool> current = drawDraggingOf(device); current && *current != on)
    setDrawDraggingOf(device, on);
}
