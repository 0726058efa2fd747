// `kvhost cube SCENE --click X,Y [--hover X,Y] [-o FILE.png]`: draws a scene into a window with its decorations as
// render --decorations does, moves the cursor over the navigation cube and clicks it, and prints the view the click
// leaves as one JSON line.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "commands/RenderCommand.h"

class KvGsView;

struct KvCubeRequest {
  // The scene, the optional picture after the hover or the click, the device, size, view, mode and threads: as
  // render takes them (its decorations and cursor are set by the command).
  KvRenderRequest drawing;
  // Window pixels from the top left; negative: none. At least one of them is given.
  int32_t hoverX = -1, hoverY = -1;
  int32_t clickX = -1, clickY = -1;
};

// The view after the click: the hit id the click acted on (0: none), the direction from the target to the camera
// (unit length), the up vector, the target, the field and the world box of the field's rectangle.
struct KvCubeResult {
  uint32_t hit = 0;
  int32_t part = 0;
  KvGeVector3d direction, up;
  KvGePoint3d target;
  double fieldWidth = 0, fieldHeight = 0;
  KvGePoint3d extentsMin, extentsMax;
};

KvCubeResult kvCubeResultOf(uint32_t hit, int32_t part, const KvGsView& view);
std::string kvCubeResultJson(const KvCubeResult& result);

// Draws, hovers, clicks; a failure writes one line to err. Answers the exit code.
int runCubeCommand(const KvCubeRequest& request, const std::wstring& builtinFolder, KvCubeResult& result,
                   std::ostream& err);
