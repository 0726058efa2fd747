// `kvhost render SCENE -o FILE.png`: draws a scene through a device of the loaded kvgs.dll and writes what it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

class IKvixDrawingSurface;
class KvGsView;

struct KvRenderRequest {
  std::string scene;
  std::string output;
  // window: the module's window device on a real window; preview: its bitmap device; wireframe: the self-draw
  // kernel's window device.
  std::string device = "window";
  int32_t width = 400;
  int32_t height = 300;
  std::string view = "top";
  // The view's render mode: -1 bounding boxes, 0 the optimized 2D mode, 1 wireframe, 2 hidden line, 3 to 6 the
  // shaded modes (flat, Gouraud, each also with edges).
  int32_t mode = 0;
  uint16_t threads = 1;
  // Lays a transient frame and a displayed image over the window's picture (--device window only).
  bool overlay = false;
  // The layout to draw, "Model" or a paper-space layout of the scene; empty: the scene's current layout.
  std::string layout;
  // The segment count of the scene "lines"; other scenes have no such size and ignore it.
  size_t entities = 100000;
  // The window's decorations: the grid, the UCS icon and the cursor (at cursorX, cursorY in window pixels from
  // the top left, the centre when negative); with lensRadius above 0 also the screen lens at lensX, lensY.
  bool decorations = false;
  int32_t cursorX = -1;
  int32_t cursorY = -1;
  int32_t lensX = 0;
  int32_t lensY = 0;
  int32_t lensRadius = 0;
  // Runs on the window's surface and active view after the drawing and its decorations, before the window is read
  // back (--device window only).
  std::function<void(IKvixDrawingSurface&, KvGsView&)> afterDraw;
};

// Parses "A,B" (count 2) or "A,B,C" (count 3) of integers from 0 to kRenderMaxSide; false leaves values alone.
bool kvParseRenderIntegers(const std::string& text, int32_t* values, int count);

inline constexpr int32_t kRenderMaxSide = 16384;

// Parses "WxH" with both sides from 1 to kRenderMaxSide; false leaves width and height as they were.
bool kvParseRenderSize(const std::string& text, int32_t& width, int32_t& height);

// Draws the scene and writes the PNG (none when the output is empty); a failure writes one line to err and no file.
// Answers the exit code.
int runRenderCommand(const KvRenderRequest& request, const std::wstring& builtinFolder, std::ostream& err);
