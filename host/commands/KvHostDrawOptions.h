// The command-line options of the commands that draw a scene into a window (render, pick) and the size check that
// bench shares with them.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "commands/KvHostDrawing.h"
#include "commands/RenderCommand.h"

// Accepts "WxH" with each side from 1 to 16384.
inline CLI::Validator kvhostSizeValidator() {
  return CLI::Validator(
      [](std::string& text) {
        int32_t w = 0, h = 0;
        return kvParseRenderSize(text, w, h) ? std::string()
                                             : "bad size " + text + ": expected WxH, each side 1 to 16384";
      },
      "WxH");
}

// --device, --size (into size, as text), --view, --threads and --mode, into a request that has those members.
template <class Request>
void kvhostAddDrawOptions(CLI::App& command, Request& request, std::string& size) {
  command.add_option("--device", request.device, "window, preview, wireframe or opengl")
      ->check(CLI::IsMember({"window", "preview", "wireframe", "opengl"}));
  command.add_option("--size", size, "the window's client size WxH, each side 1 to 16384")
      ->check(kvhostSizeValidator());
  command.add_option("--view", request.view, "the view: top, front, right or iso")
      ->check(CLI::IsMember(kvhostViewNames()));
  command.add_option("--threads", request.threads, "regeneration threads")->check(CLI::Range(1, 64));
  command.add_option("--mode", request.mode, "the render mode, -1 to 6 (0 the optimized 2D mode, 3 to 6 shaded)")
      ->check(CLI::Range(-1, 6));
}
