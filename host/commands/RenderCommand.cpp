// The render command: a real window of the requested size opened as the host opens a view window of a drawing (a
// document, its view and the graphics manager that the module's service makes for it), the chosen device drawing
// the scene's model space through a top view of the scene's extents, and the pixels read back after it presented.
//
// Sections: the devices that --device names; the picture and the DIB it is read into; a kernel's device, its
// context and its view; drawing through the surface; reading the window back and writing the PNG; the command's
// entry and options.
#include "commands/RenderCommand.h"

#include <windows.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb/stb_image_write.h"

#include "commands/KvHostCommands.h"
#include "commands/KvHostDrawOptions.h"
#include "commands/KvHostCommandErrors.h"
#include "commands/KvHostDrawing.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gs/KvGsGraphicsKernel.h"
#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvgs/CGsService.h"
#include "kvgs/KvgsDrawingExports.h"
#include "kvgs/KvgsHostExports.h"
#include "kvgs/IKvixDrawingSurface.h"
#include "kvgs/IKvixGraphicsManager.h"
#include "lib/KvHostMain.h"
#include "lib/KvHostModules.h"
#include "scenes/KvSceneError.h"
#include "scenes/KvSceneReader.h"

namespace {

// Input of the user that the command refuses: an output file that cannot be written.
class RenderBadInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the host finds the device that a --device word names.
enum class RenderDeviceKind {
  kSurface,    // the window device of the view window's drawing surface
  kOffScreen,  // the base kernel's off-screen device
  kSelfDraw,   // the self-draw kernel's window device on the view window
  kOpenGL,     // the OpenGL kernel's window device on the view window
};

struct RenderDevice {
  const char* option;
  const wchar_t* name;
  RenderDeviceKind kind;
};
constexpr RenderDevice kRenderDevices[] = {
    {"window", L"Default(OPT2d+OGL3d)", RenderDeviceKind::kSurface},
    {"preview", L"Preview(GDI)", RenderDeviceKind::kOffScreen},
    {"wireframe", L"Wireframe(Optimized2d)", RenderDeviceKind::kSelfDraw},
    {"opengl", L"Shader(OpenGL3d)", RenderDeviceKind::kOpenGL},
};

const RenderDevice& renderDevice(const std::string& option) {
  for (const RenderDevice& device : kRenderDevices)
    if (option == device.option)
      return device;
  throw KvHostError("unknown device " + option);
}

std::string narrow(const wchar_t* text) {
  std::string out;
  for (; *text; ++text)
    out += static_cast<char>(*text);
  return out;
}

// A part of the picture that one window draws: its top-left pixel in the picture and its size.
struct PictureTile {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// What a device draws: one tile of the requested picture at the top-left corner of an area whose sides are at least
// 2, the least area a device draws into; the rest is cut off after.
struct DrawnArea : KvRenderRequest {
  DrawnArea(const KvRenderRequest& request, const PictureTile& tile)
      : KvRenderRequest(request),
        pictureWidth(request.width),
        pictureHeight(request.height),
        left(tile.left),
        top(tile.top) {
    width = std::max(tile.width, kLeastSide);
    height = std::max(tile.height, kLeastSide);
  }
  static constexpr int32_t kLeastSide = 2;
  int32_t pictureWidth, pictureHeight;
  int32_t left, top;
};

// Pixels of the picture, top row first, three bytes (red, green, blue) each.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<unsigned char> rgb;
};

// A 32-bit top-down DIB section selected into a memory DC; the device's output is copied into it, or drawn there by
// a bitmap device.
class DibTarget {
 public:
  DibTarget(int32_t width, int32_t height) : m_width(width), m_height(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    if (!m_dc || !m_bitmap)
      throw KvHostError("no bitmap of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
    m_previous = SelectObject(m_dc, m_bitmap);
  }
  DibTarget(const DibTarget&) = delete;
  DibTarget& operator=(const DibTarget&) = delete;
  ~DibTarget() {
    if (m_dc && m_previous)
      SelectObject(m_dc, m_previous);
    if (m_bitmap)
      DeleteObject(m_bitmap);
    if (m_dc)
      DeleteDC(m_dc);
  }
  HDC dc() const { return m_dc; }

  Picture picture() const {
    GdiFlush();
    Picture out{m_width, m_height, {}};
    out.rgb.resize(size_t(m_width) * m_height * 3);
    const auto* bgra = static_cast<const unsigned char*>(m_bits);
    for (size_t i = 0, n = size_t(m_width) * m_height; i < n; ++i) {
      out.rgb[i * 3 + 0] = bgra[i * 4 + 2];
      out.rgb[i * 3 + 1] = bgra[i * 4 + 1];
      out.rgb[i * 3 + 2] = bgra[i * 4 + 0];
    }
    return out;
  }

 private:
  int32_t m_width, m_height;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
  void* m_bits = nullptr;
};

// Sets a property the device's dictionary holds; a key it does not hold is left alone.
void putPropertyIfKnown(KvGsDevice& device, const wchar_t* key, const KvVariant& value) {
  KvSmartPtr<KvRxDictionary> properties = device.properties();
  if (properties && properties->has(KvString(key)))
    kvhostPutDeviceProperty(device, key, value);
}

// The picture of a bitmap device: its "RasterImage", bottom-up rows of 24-bit or 32-bit pixels.
Picture rasterImagePicture(KvGsDevice& device, const RenderDevice& choice) {
  GdiFlush();
  KvSmartPtr<KvRxDictionary> properties = device.properties();
  const KvRxObjectPtr value = properties ? properties->getAt(KvString(L"RasterImage")) : KvRxObjectPtr();
  const auto* image = value ? kvrxCast<KvGiRasterImage>(kvrxVariantOf(value.get()).getRxObject()) : nullptr;
  const KvGiRasterImage::tagPixelFormatInfo format =
      image ? image->pixelFormat() : KvGiRasterImage::tagPixelFormatInfo{};
  if (!image || !image->scanLines() || (format.bitsPerPixel != 24 && format.bitsPerPixel != 32))
    throw KvHostError("the device \"" + narrow(choice.name) + "\" handed out no picture");
  Picture out{static_cast<int32_t>(image->pixelWidth()), static_cast<int32_t>(image->pixelHeight()), {}};
  out.rgb.resize(size_t(out.width) * out.height * 3);
  const uint32_t step = format.bitsPerPixel / 8;
  const uint32_t rowSize = KvGiRasterImage::calcBMPScanLineSize(image->pixelWidth(), format.bitsPerPixel);
  for (int32_t row = 0; row < out.height; ++row) {
    const uint8_t* line = image->scanLines() + size_t(out.height - 1 - row) * rowSize;
    for (int32_t x = 0; x < out.width; ++x) {
      const uint8_t* p = line + size_t(x) * step;
      unsigned char* q = &out.rgb[(size_t(row) * out.width + x) * 3];
      q[0] = p[format.redOffset / 8];
      q[1] = p[format.greenOffset / 8];
      q[2] = p[format.blueOffset / 8];
    }
  }
  return out;
}

// The kernel of the classic module that makes the device --device names, reached through the window's graphics
// manager; null for the surface's own device.
KvGsGraphicsKernel* renderKernel(const KvHostDrawing& drawing, const RenderDevice& choice) {
  switch (choice.kind) {
    case RenderDeviceKind::kSurface:
      return nullptr;
    case RenderDeviceKind::kOffScreen:
      return drawing.manager().graphicsKernel(IKvixGraphicsManager::kBaseKernel);
    case RenderDeviceKind::kOpenGL:
      return drawing.manager().graphicsKernel(IKvixGraphicsManager::kOpenGLKernel);
    case RenderDeviceKind::kSelfDraw:
      return drawing.manager().graphicsKernel(IKvixGraphicsManager::kSelfDrawKernel);
  }
  return nullptr;
}

// The device that --device names: the base kernel's off-screen device, or the self-draw or OpenGL kernel's window
// device on the view window. It belongs to the caller.
KvSmartPtr<KvGsDevice> kernelDevice(KvGsGraphicsKernel* kernel, const KvHostWindow& window,
                                    const RenderDevice& choice) {
  const bool bitmap = choice.kind == RenderDeviceKind::kOffScreen;
  KvGsDevice* made = nullptr;
  if (kernel)
    made = bitmap ? kernel->createOffScreenDevice() : kernel->createDevice(window.handle());
  KvSmartPtr<KvGsDevice> device(made, kKvRxObjAttach);
  if (!device)
    throw KvHostError("the device \"" + narrow(choice.name) + "\" is not available to the host");
  if (!bitmap)
    putPropertyIfKnown(*device, L"WindowHDC", static_cast<int64_t>(reinterpret_cast<intptr_t>(window.dc())));
  return device;
}

// The context of the drawing for a kernel's device and its views, as a layout gives its own: the vectorization
// reads the drawing's layers (colours, off and frozen) and line-weight display through it.
KvSmartPtr<KvGiContext> drawingContext(KvGsGraphicsKernel& kernel, KvDbDatabase* database, const RenderDevice& choice) {
  KvSmartPtr<KvGiContext> context = kernel.createDefaultContext();
  auto* databaseContext = kvrxCast<KvGiContextForDbDatabase>(context.get());
  if (!databaseContext)
    throw KvHostError("the device \"" + narrow(choice.name) + "\" has no context for a drawing");
  databaseContext->setDatabase(database);
  return context;
}

// A view of a kernel's device over the scene's model space, drawn once with the drawing's context and line-weight
// display; the view and model go before it returns.
void drawWithKernelDevice(KvGsGraphicsKernel& kernel, KvGsDevice& device, const KvHostModule& module,
                          const DrawnArea& request, const KvScene& scene, const RenderDevice& choice) {
  const auto setLineWeightDisplay =
      reinterpret_cast<KvgsSetLineWeightDisplayFn>(module.symbol("kvgsSetLineWeightDisplay"));
  if (!setLineWeightDisplay)
    throw KvHostError("kvgs.dll exports no kvgsSetLineWeightDisplay");
  KvSmartPtr<KvGiContext> context = drawingContext(kernel, scene.database.get(), choice);
  device.setUserGiContext(context.get());
  device.onSize(KvGsDCRect(0, request.width, request.height, 0));
  KvSmartPtr<KvGsView> view(device.createView(), kKvRxObjAttach);
  if (!view)
    throw KvHostError("the device \"" + narrow(choice.name) + "\" makes no view");
  view->setUserGiContext(context.get());
  device.add(view.get());
  setLineWeightDisplay(&device, scene.database->lineWeightDisplay());
  view->setViewport(KvGsDCRect(0, request.width, request.height, 0));
  kvhostSetNamedView(*view, *scene.database, request.view, request.pictureWidth, request.pictureHeight, request.width,
                     request.height, request.left, request.top);
  view->setMode(static_cast<KvGsView::RenderMode>(request.mode));
  KvSmartPtr<KvGsModel> model(device.createModel(), kKvRxObjAttach);
  KvDbBlockTableRecordPtr modelSpace = kvdbOpenObjectAs<KvDbBlockTableRecord>(scene.database->modelSpaceId());
  if (!model || !modelSpace)
    throw KvHostError("the device \"" + narrow(choice.name) + "\" makes no model for the scene");
  view->add(modelSpace.get(), model.get());
  device.invalidate();
  device.update();
  view->eraseAll();
  device.eraseAll();
  modelSpace->close();
}

// The square screen lens at half opacity over a snapshot of what the window shows; the window is drawn again
// under it.
void showLens(IKvixDrawingSurface& surface, const DrawnArea& request) {
  constexpr int32_t kSquare = 0, kSnapshot = 0, kHalfOpacity = 50;
  surface.lensSetup(request.lensX, request.lensY, request.lensRadius, kSquare, kSnapshot, kHalfOpacity);
  if (!surface.isLensActive())
    throw KvHostError("the screen lens needs a view in the optimized 2D mode (--mode 0)");
  surface.invalidateRect(nullptr);
  surface.updateImmediately();
  KvHostWindow::pumpMessages();
}

// Switches the grid, the UCS icon and the navigation cube of the window's current viewport on.
void showGrid(IKvixDrawingSurface& surface) {
  KvSmartPtr<KvDbViewportTableRecord> viewport =
      kvdbOpenObjectAs<KvDbViewportTableRecord>(surface.activeViewportId(), KvDb::OpenMode::kForWrite);
  if (!viewport)
    throw KvHostError("the window shows no viewport to draw a grid in");
  KvDbViewParams params = viewport->view();
  params.gridOn = true;
  params.ucsIconVisible = true;
  params.navCubeDisplay = KvDb::NavCubeDisplay::kAlways;
  viewport->setView(params);
  viewport->close();
}

// The crosshair at the requested window pixel (from the top left; the centre unless given).
void showCursor(IKvixDrawingSurface& surface, KvGsView& view, const DrawnArea& request) {
  const double x = request.cursorX >= 0 ? request.cursorX : request.pictureWidth / 2;
  const double y = request.cursorY >= 0 ? request.cursorY : request.pictureHeight / 2;
  const KvGePoint3d world = view.worldToDeviceMatrix().inverse() * KvGePoint3d(x, y, 0.0);
  surface.setCursor(0, world, world, world, 0, 0);
  KvHostWindow::pumpMessages();
}

// The lens and the cursor that --lens and --decorations ask for, over what the window shows. The lens redraws the
// window, so the cursor, drawn at once over the window, comes after it.
void showOverDrawing(IKvixDrawingSurface& surface, KvGsView& view, const DrawnArea& request) {
  if (request.lensRadius > 0)
    showLens(surface, request);
  if (request.decorations)
    showCursor(surface, view, request);
  if (request.afterDraw)
    request.afterDraw(surface, view);
}

// The layout the request names becomes current, as when the user picks its tab: the surface hears of the switch
// from the database's layout manager.
void switchLayout(const KvRenderRequest& request, const KvScene& scene) {
  if (request.layout.empty())
    return;
  const std::wstring name(request.layout.begin(), request.layout.end());
  if (scene.database->layoutManager()->setCurrentLayout(name.c_str()) != Kvix::eOk)
    throw RenderBadInput("the scene has no layout " + request.layout);
}

// The surface's window device draws the current layout: model space through its view, looking down on the scene's
// extents, or a paper-space layout's sheet with its viewports as the layout shows them.
void drawWithSurface(IKvixDrawingSurface& surface, const DrawnArea& request, const KvScene& scene) {
  KvGsDevice* device = surface.device();
  KvGsView* view = surface.activeView();
  if (!device || !view)
    throw KvHostError("the drawing surface of the window has no device and view");
  kvhostSetRegenThreads(*device, request.threads);
  if (surface.overallView()) {
    // The sheet's view of paper space, widened to the window's shape.
    KvGsView& overall = *surface.overallView();
    double width = overall.fieldWidth(), height = overall.fieldHeight();
    const double aspect = double(request.width) / request.height;
    if (width / height < aspect)
      width = height * aspect;
    else
      height = width / aspect;
    overall.setView(overall.position(), overall.target(), overall.upVector(), width, height);
    surface.regenAll(false);
    surface.updateImmediately();
    showOverDrawing(surface, *surface.activeView(), request);
    return;
  }
  // The viewport's view follows its record: the grid goes on before the view is set.
  if (request.decorations)
    showGrid(surface);
  view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
  kvhostSetNamedView(*view, *scene.database, request.view, request.pictureWidth, request.pictureHeight, request.width,
                     request.height, request.left, request.top);
  view->setMode(static_cast<KvGsView::RenderMode>(request.mode));
  surface.regenAll(false);
  surface.updateImmediately();
  showOverDrawing(surface, *view, request);
}

// The overlay's transient: a frame around the drawn area, drawn by the view's world geometry.
class OverlayFrame : public KvGiDrawable {
 public:
  OverlayFrame(const KvGePoint3d& low, const KvGePoint3d& high) : m_low(low), m_high(high) {}
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override { return 0; }
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override {
    const KvGePoint3d corners[] = {m_low, {m_high.x, m_low.y, m_low.z}, m_high, {m_low.x, m_high.y, m_low.z}, m_low};
    worldDraw->subEntityTraits().setColor(1);
    worldDraw->geometry().polyline(5, corners);
    return true;
  }
  void subViewportDraw(KvGiViewportDraw*) const override {}

 private:
  KvGePoint3d m_low;
  KvGePoint3d m_high;
};

// The overlay's image: a 64 x 64 square of colour bands, its first row at the window's top left corner + 16.
constexpr int32_t kOverlayImageSide = 64;
constexpr int32_t kOverlayImageCorner = 16;

std::vector<uint8_t> overlayImagePixels() {
  std::vector<uint8_t> pixels(size_t(kOverlayImageSide) * kOverlayImageSide * 4);
  for (int32_t row = 0; row < kOverlayImageSide; ++row) {
    for (int32_t column = 0; column < kOverlayImageSide; ++column) {
      uint8_t* pixel = &pixels[(size_t(row) * kOverlayImageSide + column) * 4];
      // Blue, green, red, alpha: red rows on top, then green, then blue.
      const int32_t band = row * 3 / kOverlayImageSide;
      pixel[0] = band == 2 ? 255 : 0;
      pixel[1] = band == 1 ? 255 : 0;
      pixel[2] = band == 0 ? 255 : 0;
      pixel[3] = 255;
    }
  }
  return pixels;
}

// Shows a transient through the host's transient manager and an image through kvgsDisplayImage, then lets the
// window redraw. The frame lies a tenth of the scene's size inside its extents.
void showOverlay(IKvixDrawingSurface& surface, const KvScene& scene, const KvHostModule& module,
                 std::unique_ptr<OverlayFrame>& frame) {
  auto getManager = reinterpret_cast<KvgiGetTransientManagerFn>(module.symbol("kvgiGetTransientManager"));
  auto displayImage = reinterpret_cast<KvgsDisplayImageFn>(module.symbol("kvgsDisplayImage"));
  KvGiTransientManager* manager = getManager ? getManager() : nullptr;
  if (!manager || !displayImage)
    throw KvHostError("the module offers no transient manager for the window");
  const KvGePoint3d low = scene.database->extmin();
  const KvGePoint3d high = scene.database->extmax();
  const KvGeVector3d inset = (high - low) * 0.1;
  frame = std::make_unique<OverlayFrame>(low + inset, high - inset);
  if (!manager->addTransient(frame.get(), KvGiTransientDrawingMode::kMain, 0, {}))
    throw KvHostError("the transient manager refused the overlay's frame");
  const std::vector<uint8_t> pixels = overlayImagePixels();
  if (!displayImage(surface.activeViewportNumber(), kOverlayImageCorner, kOverlayImageCorner, kOverlayImageSide,
                    kOverlayImageSide, pixels.data(), 0))
    throw KvHostError("the module did not display the overlay's image");
  surface.updateImmediately();
}

// Reads back what the window shows.
Picture windowPicture(const KvHostWindow& window, const KvRenderRequest& request) {
  DibTarget target(request.width, request.height);
  KvHostWindow::pumpMessages();
  GdiFlush();
  BitBlt(target.dc(), 0, 0, request.width, request.height, window.dc(), 0, 0, SRCCOPY);
  return target.picture();
}

// Draws the scene through the chosen device and answers its picture. Everything made here is released before it
// returns, so that the module can be unloaded after.
Picture drawArea(const DrawnArea& request, const KvScene& scene, const RenderDevice& choice,
                 const KvHostModule& module) {
  // The scene's background is the host's model-space colour, which devices and layouts take when they are made.
  CJnSystem::instance()->displayColors()->setBackgroundColor(static_cast<int32_t>(CJnColorElement::kModelSpace),
                                                             scene.background);
  const KvHostRegenSettings hostSettings(request.threads);
  KvHostWindow window(request.width, request.height);
  KvHostDrawing drawing(scene.database.get(), window);
  switchLayout(request, scene);
  if (choice.kind == RenderDeviceKind::kSurface) {
    drawWithSurface(drawing.surface(), request, scene);
    std::unique_ptr<OverlayFrame> frame;
    if (request.overlay)
      showOverlay(drawing.surface(), scene, module, frame);
    Picture picture = windowPicture(window, request);
    if (frame) {
      if (auto getManager = reinterpret_cast<KvgiGetTransientManagerFn>(module.symbol("kvgiGetTransientManager")))
        if (KvGiTransientManager* manager = getManager())
          manager->eraseTransient(frame.get(), {});
    }
    return picture;
  }
  KvGsGraphicsKernel* kernel = renderKernel(drawing, choice);
  KvSmartPtr<KvGsDevice> device = kernelDevice(kernel, window, choice);
  kvhostSetRegenThreads(*device, request.threads);
  drawWithKernelDevice(*kernel, *device, module, request, scene, choice);
  if (choice.kind == RenderDeviceKind::kOffScreen)
    return rasterImagePicture(*device, choice);
  return windowPicture(window, request);
}

// Draws one tile of the picture and cuts it from the drawn area's top-left corner.
Picture drawTile(const KvRenderRequest& request, const PictureTile& tile, const KvScene& scene,
                 const RenderDevice& choice, const KvHostModule& module) {
  const DrawnArea area(request, tile);
  Picture drawn = drawArea(area, scene, choice, module);
  if (drawn.width == tile.width && drawn.height == tile.height)
    return drawn;
  if (drawn.width < tile.width || drawn.height < tile.height)
    throw KvHostError("the device \"" + narrow(choice.name) + "\" drew " + std::to_string(drawn.width) + "x" +
                      std::to_string(drawn.height) + " pixels instead of " + std::to_string(tile.width) + "x" +
                      std::to_string(tile.height));
  Picture out{tile.width, tile.height, {}};
  for (int32_t row = 0; row < tile.height; ++row) {
    const auto from = drawn.rgb.begin() + ptrdiff_t(row) * drawn.width * 3;
    out.rgb.insert(out.rgb.end(), from, from + ptrdiff_t(tile.width) * 3);
  }
  return out;
}

// Splits `length` pixels into as few near-equal parts as keep each within `most`.
std::vector<std::pair<int32_t, int32_t>> splitSide(int32_t length, int32_t most) {
  const int32_t parts = (length + most - 1) / most;
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t i = 0, from = 0; i < parts; ++i) {
    const int32_t to = int32_t(int64_t(length) * (i + 1) / parts);
    out.emplace_back(from, to - from);
    from = to;
  }
  return out;
}

// The tiles that the devices drawing into a window draw the picture in: a window shows only the part of it that
// lies on the desktop, so a picture larger than the desktop is drawn a desktop-sized window at a time, each showing
// its part of the same view on the picture's pixel grid. The bitmap device draws any size at once.
std::vector<PictureTile> pictureTiles(const KvRenderRequest& request, const RenderDevice& choice) {
  RECT desktop{};
  if (choice.kind == RenderDeviceKind::kOffScreen || !GetClientRect(GetDesktopWindow(), &desktop) ||
      desktop.right - desktop.left < DrawnArea::kLeastSide || desktop.bottom - desktop.top < DrawnArea::kLeastSide)
    return {PictureTile{0, 0, request.width, request.height}};
  std::vector<PictureTile> tiles;
  for (auto [top, height] : splitSide(request.height, desktop.bottom - desktop.top))
    for (auto [left, width] : splitSide(request.width, desktop.right - desktop.left))
      tiles.push_back({left, top, width, height});
  return tiles;
}

// Draws the scene, tile by tile, into the requested picture.
Picture draw(const KvRenderRequest& request, const KvScene& scene, const RenderDevice& choice,
             const KvHostModule& module) {
  const std::vector<PictureTile> tiles = pictureTiles(request, choice);
  if (tiles.size() == 1)
    return drawTile(request, tiles.front(), scene, choice, module);
  Picture out{request.width, request.height, {}};
  out.rgb.resize(size_t(request.width) * request.height * 3);
  for (const PictureTile& tile : tiles) {
    const Picture part = drawTile(request, tile, scene, choice, module);
    for (int32_t row = 0; row < tile.height; ++row)
      std::copy_n(part.rgb.begin() + ptrdiff_t(row) * tile.width * 3, size_t(tile.width) * 3,
                  out.rgb.begin() + (ptrdiff_t(tile.top + row) * request.width + tile.left) * 3);
  }
  return out;
}

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Writes the whole file or none of it.
void writePng(const std::string& path, const Picture& picture) {
  std::vector<unsigned char> png;
  if (!stbi_write_png_to_func(appendBytes, &png, picture.width, picture.height, 3, picture.rgb.data(),
                              picture.width * 3))
    throw std::bad_alloc();  // the encoder fails only where its buffers cannot be had
  // The path is UTF-8 from the wide command line.
  const std::filesystem::path file(std::u8string(reinterpret_cast<const char8_t*>(path.c_str())));
  FILE* stream = _wfopen(file.c_str(), L"wb");
  if (!stream)
    throw RenderBadInput("cannot write " + path);
  // fclose may answer success after a write that failed (a full disk): the flush and the stream's error say so.
  const bool written = std::fwrite(png.data(), 1, png.size(), stream) == png.size();
  const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
  const bool closed = std::fclose(stream) == 0;
  if (!written || !flushed || !closed) {
    // Only a file of our own goes again; a device such as /dev/full stays.
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error))
      std::filesystem::remove(file, error);
    throw RenderBadInput("cannot write " + path);
  }
}

}  // namespace

bool kvParseRenderSize(const std::string& text, int32_t& width, int32_t& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 == text.size() || x > 5 || text.size() - x - 1 > 5)
    return false;
  auto side = [&](size_t from, size_t to, int32_t& value) {
    value = 0;
    for (size_t i = from; i < to; ++i) {
      if (text[i] < '0' || text[i] > '9')
        return false;
      value = value * 10 + (text[i] - '0');
    }
    return value >= 1 && value <= kRenderMaxSide;
  };
  int32_t w = 0, h = 0;
  if (!side(0, x, w) || !side(x + 1, text.size(), h))
    return false;
  width = w;
  height = h;
  return true;
}

bool kvParseRenderIntegers(const std::string& text, int32_t* values, int count) {
  std::vector<int32_t> parsed;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    if (comma == at || comma - at > 5)
      return false;
    int32_t value = 0;
    for (size_t i = at; i < comma; ++i) {
      if (text[i] < '0' || text[i] > '9')
        return false;
      value = value * 10 + (text[i] - '0');
    }
    if (value > kRenderMaxSide)
      return false;
    parsed.push_back(value);
    at = comma + 1;
  }
  if (static_cast<int>(parsed.size()) != count)
    return false;
  std::copy(parsed.begin(), parsed.end(), values);
  return true;
}

int runRenderCommand(const KvRenderRequest& request, const std::wstring& builtinFolder, std::ostream& err) {
  try {
    const RenderDevice& choice = renderDevice(request.device);
    KvSceneOptions options;
    options.builtinFolder = builtinFolder;
    options.lineCount = request.entities;
    KvScene scene = kvLoadScene(request.scene, options);
    // An unknown layout is refused before anything is drawn; only the window's surface draws paper space.
    if (!request.layout.empty()) {
      const std::wstring name(request.layout.begin(), request.layout.end());
      const KvDbObjectId layoutId = scene.database->layoutManager()->findLayoutNamed(name.c_str());
      if (layoutId.isNull())
        throw RenderBadInput("the scene has no layout " + request.layout);
      if (choice.kind != RenderDeviceKind::kSurface &&
          layoutId != scene.database->layoutManager()->findLayoutNamed(kKvDbModelLayoutName))
        throw RenderBadInput("the layout " + request.layout + " is drawn by --device window only");
    }
    std::unique_ptr<KvHostModule> module = kvhostLoadModule(L"kvgs.dll");
    Picture picture;
    {
      // The scene holds the module's objects: they go before the module does, also when drawing fails.
      KvScopeExit unload([&] {
        scene = {};
        module->unload();
      });
      // An error that the module threw is reported while the module is loaded: its type and its destructor may live
      // in the module's own code.
      try {
        picture = draw(request, scene, choice, *module);
      } catch (...) {
        const int code = kvhostReportCurrentError(err);
        picture = {};
        return code;
      }
    }
    if (!request.output.empty())
      writePng(request.output, picture);
    return 0;
  } catch (const RenderBadInput& error) {
    err << "kvhost: " << error.what() << "\n";
    return kKvHostBadInput;
  } catch (...) {
    return kvhostReportCurrentError(err);
  }
}

void installRenderCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand("render", "draw a scene through a device and write what it shows as PNG");
  // The options live as long as the command line, which outlives the callback.
  static KvRenderRequest request;
  static std::string size = "400x300";
  command->add_option("scene", request.scene, "a built-in scene (probe, plan, parts, lines) or a scene file")
      ->required();
  command->add_option("-o,--output", request.output, "the PNG file to write")->required();
  kvhostAddDrawOptions(*command, request, size);
  command->add_option("--layout", request.layout, "the layout to draw: Model or a paper-space layout of the scene");
  command->add_option("--entities", request.entities, "segments of the scene \"lines\"")
      ->check(CLI::Range(size_t(1), kSceneMaxLineCount));
  command->add_flag("--overlay", request.overlay,
                    "with --device window: lay a transient frame and a displayed 64x64 image over the picture");
  command->add_flag("--decorations", request.decorations, "draw the grid, the UCS icon and the cursor");
  static std::string cursor;
  static std::string lens;
  command->add_option("--cursor", cursor, "the cursor's window pixel X,Y from the top left (the centre by default)")
      ->check(CLI::Validator(
          [](std::string& text) {
            int32_t v[2];
            return kvParseRenderIntegers(text, v, 2) ? std::string() : "bad cursor " + text + ": expected X,Y";
          },
          "X,Y"));
  command->add_option("--lens", lens, "the screen lens at window pixel X,Y with radius R")
      ->check(CLI::Validator(
          [](std::string& text) {
            int32_t v[3];
            return kvParseRenderIntegers(text, v, 3) && v[2] > 0 ? std::string()
                                                                 : "bad lens " + text + ": expected X,Y,R, R above 0";
          },
          "X,Y,R"));
  command->callback([&exitCode] {
    if (request.overlay && request.device != "window") {
      std::cerr << "kvhost: --overlay needs --device window\n";
      exitCode = kKvHostBadInput;
      return;
    }
    kvParseRenderSize(size, request.width, request.height);
    int32_t values[3] = {0, 0, 0};
    if (!cursor.empty() && kvParseRenderIntegers(cursor, values, 2)) {
      request.cursorX = values[0];
      request.cursorY = values[1];
    }
    if (!lens.empty() && kvParseRenderIntegers(lens, values, 3)) {
      request.lensX = values[0];
      request.lensY = values[1];
      request.lensRadius = values[2];
    }
    exitCode = runRenderCommand(request, kvhostExecutableFolder() + L"scenes", std::cerr);
  });
}
