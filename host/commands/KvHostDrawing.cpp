// The shared window and drawing of the commands that draw.
#include "commands/KvHostDrawing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kvbase/rx/KvRxDictionary.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvgs/CGsService.h"
#include "lib/KvHostModules.h"

namespace {

// The message a view window of this host handles as "redraw".
constexpr uint32_t kRedrawMessage = WM_APP + 1;

// Keeps only the low byte of each character, which leaves ASCII names such as MaxRegenThreads
// unchanged.
std::string narrow(const wchar_t* text) {
  std::string out;
  for (; *text; ++text)
    out += static_cast<char>(*text);
  return out;
}

}  // namespace

KvHostWindow::KvHostWindow(int32_t width, int32_t height) {
  static const wchar_t* const kClass = L"KvHostRenderWindow";
  // Runs once, at the first window: registering the same class name again would fail. The result
  // is kept, so after a failed registration every later window throws too.
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
  // A WS_POPUP window has no caption or border, so the size passed here is also the client size.
  // After a failed registration the handle stays null and ends in the same error as a failed
  // creation.
  if (registered)
    m_window = CreateWindowExW(0, kClass, L"kvhost render", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!m_window)
    throw KvHostError("no window of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
  ShowWindow(m_window, SW_SHOW);
  UpdateWindow(m_window);
  // Handles what showing the window has queued before the device context is taken.
  pumpMessages();
  m_dc = GetDC(m_window);
}

KvHostWindow::~KvHostWindow() {
  // The context goes first, since ReleaseDC needs the window it came from.
  if (m_dc)
    ReleaseDC(m_window, m_dc);
  DestroyWindow(m_window);
}

void KvHostWindow::pumpMessages() {
  MSG message;
  // PeekMessageW doesn't wait, so the loop ends once the queue is empty. The null window takes in
  // messages for every window of the calling thread.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

KvHostDrawing::KvHostDrawing(KvDbDatabase* database, const KvHostWindow& window) {
  m_service = CJnSystem::instance()->graphicsService();
  if (!m_service)
    throw KvHostError("kvgs.dll handed the host no graphics service");
  CJnDocumentManager* documents = CJnSystem::instance()->documentManager();
  m_document = documents->openDocument(database);
  CJnWindow* hostWindow = m_document->frame().addWindow(window.handle(), kRedrawMessage);
  m_view = m_document->viewHolder().addView(hostWindow);
  m_manager = m_service->createGsManager(m_view, window.handle());
  if (!m_manager) {
    // The destructor doesn't run when a constructor throws, so the document opened above is closed
    // here. With no manager made, close() goes straight to the document.
    close();
    throw KvHostError("the graphics service made no manager for the window");
  }
  m_view->setGraphicsManager(m_manager);
  m_view->setDrawingSurface(m_manager->drawingSurface());
}

void KvHostDrawing::close() {
  // The view lets go of the surface and the manager before the service releases them, so it never
  // holds a released pointer. Each member is cleared after its release, which makes a second call
  // do nothing.
  if (m_manager) {
    m_view->setDrawingSurface(nullptr);
    m_view->setGraphicsManager(nullptr);
    m_service->releaseGsManager(m_manager);
    m_manager = nullptr;
  }
  if (m_document) {
    CJnSystem::instance()->documentManager()->closeDocument(m_document);
    m_document = nullptr;
  }
}

void kvhostPutDeviceProperty(KvGsDevice& device, const wchar_t* key, const KvVariant& value) {
  // The temporary variant object lives to the end of the whole condition, so the raw pointer stays
  // valid during putAt.
  KvSmartPtr<KvRxDictionary> properties = device.properties();
  if (!properties || !properties->putAt(KvString(key), makeRxVariant(value).get()))
    throw KvHostError("the device refuses its property " + narrow(key));
}

void kvhostSetRegenThreads(KvGsDevice& device, uint16_t threads) {
  // 4 threads put true and 4, 1 thread puts false and 1.
  kvhostPutDeviceProperty(device, L"EnableMultithread", threads > 1);
  kvhostPutDeviceProperty(device, L"MaxRegenThreads", threads);
}

KvHostRegenSettings::KvHostRegenSettings(uint16_t threads) : m_settings(CJnSystem::instance()->settings()) {
  if (m_settings) {
    // Saved for every thread count, because the destructor writes the whole value back, over any
    // flag changed in the meantime.
    m_flags = m_settings->regenFlags();
    if (threads == 1)
      m_settings->setRegenFlags(m_flags & ~uint32_t(kCJnRegenMultithreaded));
  }
}

KvHostRegenSettings::~KvHostRegenSettings() {
  if (m_settings)
    m_settings->setRegenFlags(m_flags);
}

namespace {

// Where each named view's camera lies from the target, and its up direction.
struct NamedView {
  const char* name;
  KvGeVector3d toCamera;
  KvGeVector3d up;
};
// The directions need no unit length, as kvhostSetNamedView normalizes them, but up must not be
// parallel to toCamera: their cross product gives the eye's x axis.
const NamedView kNamedViews[] = {
    {"top", {0, 0, 1}, {0, 1, 0}},
    {"front", {0, -1, 0}, {0, 0, 1}},
    {"right", {1, 0, 0}, {0, 0, 1}},
    {"iso", {1, -1, 1}, {0, 0, 1}},
};

}  // namespace

const std::vector<std::string>& kvhostViewNames() {
  // Built from the table at the first call, so a new row there is at once a name the option check
  // accepts.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const NamedView& view : kNamedViews)
      all.emplace_back(view.name);
    return all;
  }();
  return names;
}

void kvhostSetNamedView(KvGsView& view, const KvDbDatabase& database, const std::string& name, int32_t width,
                        int32_t height, int32_t drawnWidth, int32_t drawnHeight, int32_t drawnLeft, int32_t drawnTop) {
  const NamedView* chosen = nullptr;
  for (const NamedView& candidate : kNamedViews)
    if (name == candidate.name)
      chosen = &candidate;
  if (!chosen)
    throw KvHostError("unknown view " + name);
  KvGePoint3d min = database.extmin(), max = database.extmax();
  // Written as a negation so that a NaN fails as well as an inverted box. The fallback is a box at
  // the origin with one drawing unit per pixel.
  if (!(min.x <= max.x && min.y <= max.y && min.z <= max.z)) {
    min = KvGePoint3d(0, 0, 0);
    max = KvGePoint3d(width, height, 0);
  }
  // The eye's axes, as the view builds them: z towards the camera, x = up x z, y = z x x.
  const KvGeVector3d z = chosen->toCamera.normal();
  // For iso, z is (1,-1,1)/√3, which gives x = (1,1,0)/√2 and y = (-1,1,2)/√6.
  const KvGeVector3d x = chosen->up.crossProduct(z).normal();
  const KvGeVector3d y = z.crossProduct(x);
  const KvGePoint3d target((min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2);
  double halfWidth = 0.0, halfHeight = 0.0;
  // The three bits of corner pick min or max per axis: 5 is max.x, min.y, max.z. As the target is
  // the box's centre, the largest distance along an eye axis is half the field needed.
  for (int corner = 0; corner < 8; ++corner) {
    const KvGePoint3d p(corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z);
    halfWidth = std::max(halfWidth, std::fabs((p - target).dotProduct(x)));
    halfHeight = std::max(halfHeight, std::fabs((p - target).dotProduct(y)));
  }
  // A flat drawing, such as a single horizontal line seen from the top, has no height; the floor
  // keeps the divisions below away from zero.
  double fieldWidth = std::max(2 * halfWidth, 1e-9);
  double fieldHeight = std::max(2 * halfHeight, 1e-9);
  const double aspect = double(width) / double(height);
  // Only the side that is too short grows, so nothing is cut off: a 100x100 field in an 800x400
  // window has ratio 1 against 2 and becomes 200x100.
  if (fieldWidth / fieldHeight < aspect)
    fieldWidth = fieldHeight * aspect;
  else
    fieldHeight = fieldWidth / aspect;
  // The drawn area's share of the picture's field, and its centre's offset from the picture's centre, in fields.
  if (drawnWidth <= 0)
    drawnWidth = width;
  if (drawnHeight <= 0)
    drawnHeight = height;
  // With a picture 800 wide and a drawn area of 1000 from left 0, right is (500 - 400) / 800 =
  // 0.125. The field becomes 1.25 times as wide, so its left edge lies at 0.125 - 0.625 = -0.5,
  // still the picture's left edge.
  const double right = (drawnLeft + drawnWidth / 2.0 - width / 2.0) / width;
  const double down = (drawnTop + drawnHeight / 2.0 - height / 2.0) / height;
  // Pixels count downwards while the eye's y points up, hence the minus.
  const KvGePoint3d drawnTarget = target + x * (fieldWidth * right) - y * (fieldHeight * down);
  view.setView(drawnTarget + z, drawnTarget, chosen->up, fieldWidth * (double(drawnWidth) / width),
               fieldHeight * (double(drawnHeight) / height));
}

// Seen from above, the x and y extents are the field itself, so no corners are projected. Extents
// of 300x100 in a square window give a field of 300x300.
void kvhostSetTopView(KvGsView& view, const KvDbDatabase& database, int32_t width, int32_t height) {
  KvGePoint3d min = database.extmin(), max = database.extmax();
  if (!(min.x <= max.x && min.y <= max.y)) {
    min = KvGePoint3d(0, 0, 0);
    max = KvGePoint3d(width, height, 0);
  }
  double fieldWidth = std::max(max.x - min.x, 1e-9);
  double fieldHeight = std::max(max.y - min.y, 1e-9);
  const double aspect = double(width) / double(height);
  if (fieldWidth / fieldHeight < aspect)
    fieldWidth = fieldHeight * aspect;
  else
    fieldHeight = fieldWidth / aspect;
  const KvGePoint3d target((min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2);
  const KvGePoint3d position(target.x, target.y, target.z + 1.0);
  view.setView(position, target, KvGeVector3d::kYAxis, fieldWidth, fieldHeight);
}
