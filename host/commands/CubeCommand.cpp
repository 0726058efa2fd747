/*
 * Draws a scene with its navigation cube, clicks or hovers at a window pixel, and prints the view
 * that results as one line of JSON. The command's callback turns the option texts into a request,
 * and runCubeCommand passes its drawing part on to the render command with a function to call
 * after the draw. That function sends the cursor moves and the press to the live surface, redraws
 * it and reads the view back into the result. The JSON goes to standard output only on success,
 * while messages go to the error stream.
 */
#include "commands/CubeCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "commands/KvHostCommandErrors.h"
#include "commands/KvHostCommands.h"
#include "commands/KvHostDrawOptions.h"
#include "commands/RenderCommand.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gs/KvGsView.h"
#include "kvgs/IKvixDrawingSurface.h"
#include "lib/KvHostMain.h"
#include "lib/KvHostModules.h"

namespace {

// Values within 1e-12 of zero print as 0, which hides rounding noise such as 6e-17 and also the
// sign of a negative zero.
std::string triple(double x, double y, double z) {
  char text[128];
  std::snprintf(text, sizeof text, "[%.6g,%.6g,%.6g]", std::fabs(x) < 1e-12 ? 0.0 : x, std::fabs(y) < 1e-12 ? 0.0 : y,
                std::fabs(z) < 1e-12 ? 0.0 : z);
  return text;
}

// The far edges are outside: in a 400x300 window the last pixel is 399,299.
bool insideWindow(const KvCubeRequest& r, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < r.drawing.width && y < r.drawing.height;
}

}  // namespace

// The direction points from the target towards the viewer. The view's up vector must not be
// parallel to it, or the cross product below has no length to normalise.
KvCubeResult kvCubeResultOf(uint32_t hit, int32_t part, const KvGsView& view) {
  KvCubeResult out;
  out.hit = hit;
  out.part = part;
  out.direction = (view.position() - view.target()).normal();
  out.target = view.target();
  out.fieldWidth = view.fieldWidth();
  out.fieldHeight = view.fieldHeight();
  // The screen's up and side in the world.
  const KvGeVector3d side = view.upVector().crossProduct(out.direction).normal();
  // Computed anew so that it is perpendicular to the direction even when the view's own up vector
  // leans. Seen from above, direction (0,0,1) and up (0,1,0) give side (1,0,0) and up (0,1,0)
  // again.
  out.up = out.direction.crossProduct(side);
  // Starts inside out, so the first corner replaces both bounds.
  KvGePoint3d lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
  // Visits the four corners of the visible rectangle in the plane through the target. A top view
  // of a 40 by 30 field around the origin gives (-20,-15,0) to (20,15,0).
  for (int sx : {-1, 1})
    for (int sy : {-1, 1}) {
      const KvGePoint3d p = out.target + side * (sx * out.fieldWidth / 2) + out.up * (sy * out.fieldHeight / 2);
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  out.extentsMin = lo;
  out.extentsMax = hi;
  return out;
}

std::string kvCubeResultJson(const KvCubeResult& r) {
  char field[96];
  std::snprintf(field, sizeof field, "[%.6g,%.6g]", r.fieldWidth, r.fieldHeight);
  return "{\"hit\":" + std::to_string(r.hit) + ",\"part\":" + std::to_string(r.part) +
         ",\"direction\":" + triple(r.direction.x, r.direction.y, r.direction.z) +
         ",\"up\":" + triple(r.up.x, r.up.y, r.up.z) + ",\"target\":" + triple(r.target.x, r.target.y, r.target.z) +
         ",\"field\":" + field + ",\"extents\":{\"min\":" + triple(r.extentsMin.x, r.extentsMin.y, r.extentsMin.z) +
         ",\"max\":" + triple(r.extentsMax.x, r.extentsMax.y, r.extentsMax.z) + "}}";
}

int runCubeCommand(const KvCubeRequest& request, const std::wstring& builtinFolder, KvCubeResult& result,
                   std::ostream& err) {
  // A negative X stands for an option that was not given; a negative Y beside a valid X is refused
  // by insideWindow.
  const bool hover = request.hoverX >= 0, press = request.clickX >= 0;
  if (!hover && !press) {
    err << "kvhost: cube needs --click X,Y or --hover X,Y\n";
    return kKvHostBadInput;
  }
  if ((hover && !insideWindow(request, request.hoverX, request.hoverY)) ||
      (press && !insideWindow(request, request.clickX, request.clickY))) {
    err << "kvhost: the point lies outside the window of " << request.drawing.width << "x" << request.drawing.height
        << " pixels\n";
    return kKvHostBadInput;
  }
  KvRenderRequest render = request.drawing;
  render.decorations = true;
  // With both options given, the hover pixel wins, as the hover is also the last move made below.
  render.cursorX = hover ? request.hoverX : request.clickX;
  render.cursorY = hover ? request.hoverY : request.clickY;
  // Set by the function below, which tells a render that never called it from one that did.
  bool acted = false;
  render.afterDraw = [&](IKvixDrawingSurface& surface, KvGsView& view) {
    acted = true;
    // The cursor arrives at the pixel: the button row shows at the next redraw, and a second move over it finds
    // the buttons there, as moves of the mouse would.
    auto moveTo = [&surface](int32_t x, int32_t y) {
      surface.naviCubeTrackCursor(KvDbObjectId(), KvGsDCPoint{x, y}, true);
      surface.invalidateRect(nullptr);
      surface.updateImmediately();
      return surface.naviCubeTrackCursor(KvDbObjectId(), KvGsDCPoint{x, y}, true);
    };
    int32_t part = 0;
    uint32_t hit = 0;
    // The press comes before the hover, so with both given the hover meets the view the click
    // left, and its part replaces the one found at the click.
    if (press) {
      part = moveTo(request.clickX, request.clickY);
      // Takes the pixel back to world coordinates with the view as it is before the press, which
      // may change it.
      const KvGePoint3d world = view.worldToDeviceMatrix().inverse() * KvGePoint3d(request.clickX, request.clickY, 0.0);
      hit = surface.naviCubePress(KvDbObjectId(), world);
    }
    if (hover)
      part = moveTo(request.hoverX, request.hoverY);
    // Redraws once more, so the window shows the effect of the last action before the view is
    // read.
    surface.invalidateRect(nullptr);
    surface.updateImmediately();
    result = kvCubeResultOf(hit, part, *surface.activeView());
  };
  const int code = runRenderCommand(render, builtinFolder, err);
  // Only a successful render is turned into bad input here; a failed one keeps its own code.
  if (code == 0 && !acted) {
    err << "kvhost: the device " << request.drawing.device << " shows no navigation cube (--device window)\n";
    return kKvHostBadInput;
  }
  return code;
}

void installCubeCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "cube", "draw a scene with its navigation cube, click the cube at a window pixel and print the view it leaves");
  // Static because the parser writes into these variables after this function has returned.
  static KvCubeRequest request;
  static std::string size = "400x300";
  static std::string click, hover;
  command->add_option("scene", request.drawing.scene, "a built-in scene (probe, plan, parts, lines) or a scene file")
      ->required();
  command->add_option("-o,--output", request.drawing.output,
                      "a PNG file to write the window to after the click or hover");
  kvhostAddDrawOptions(*command, request.drawing, size);
  const auto pointCheck = CLI::Validator(
      [](std::string& text) {
        // A scratch array: the check only accepts or refuses the text, and the callback parses it
        // again to store the numbers.
        int32_t v[2];
        return kvParseRenderIntegers(text, v, 2) ? std::string() : "bad point " + text + ": expected X,Y";
      },
      "X,Y");
  command->add_option("--click", click, "click the window pixel X,Y from the top left")->check(pointCheck);
  command->add_option("--hover", hover, "move the cursor to the window pixel X,Y from the top left")->check(pointCheck);
  command->callback([&exitCode] {
    kvParseRenderSize(size, request.drawing.width, request.drawing.height);
    int32_t v[2] = {-1, -1};
    // An empty text means the option was not given, and the request keeps its initial coordinates.
    if (!click.empty() && kvParseRenderIntegers(click, v, 2)) {
      request.clickX = v[0];
      request.clickY = v[1];
    }
    if (!hover.empty() && kvParseRenderIntegers(hover, v, 2)) {
      request.hoverX = v[0];
      request.hoverY = v[1];
    }
    KvCubeResult result;
    exitCode = runCubeCommand(request, kvhostExecutableFolder() + L"scenes", result, std::cerr);
    if (exitCode == 0)
      std::cout << kvCubeResultJson(result) << "\n";
  });
}
