// The numbers a host passes with transient drawables: the modes that decide how the drawing surface draws one, the
// flag bits that go with it, and the action codes that act on every system transient at once. The values are the
// host's and stay as they are; the names say what the surface does with them.
#pragma once

#include <cstdint>

// Transient modes. The host chooses a small number for each transient drawable; the surface first maps some of them
// (on classic windows 13 and 41 become 0, 42 becomes 4, 43 becomes 3, 44 becomes 2 and 45 becomes 10; on shader
// windows 3 to 9, 37 and 43 become 2, 11 and 42 become 0, 44 and 45 become 12) and then routes by the mapped mode:
// below kFirstActiveView it draws the drawable at once in the views that the flags choose, from kFirstActiveView to
// kFirstKept - 1 at once in the active view, and from kFirstKept on it keeps the drawable in the device's transient
// lists, to be drawn at every redraw.
enum class KvGsTransientMode : int32_t {
  kFirstActiveView = 14,  // the first mode drawn at once in the active view only
  kFirstKept = 17,        // the first mode kept in the device's transient lists
  kCursor = 18,           // the surface's cursor shape; refused on classic windows, as are the next three
  kUcsIcon = 19,          // the surface's UCS icon
  kNaviCube = 20,         // the surface's navigation cube
  kShaderTop = 21,        // shader windows: kept on top, with kTransientShaderTop added to the flags
};

// Flag bits of a transient drawable, in the word that addTransient, eraseTransient and registerSystemTransient take.
enum KvGsTransientFlag : uint32_t {
  kTransientInFirstMap = 0x1,  // the reactor keeps the drawable in its first map, which kReAddSecondMap skips
  kTransientShaderTop = 0x80,  // set by the surface for a shader window's kShaderTop mode
  kTransientSystem = 0x100,    // a system transient being re-added or erased: its registration stays
};

// What updateSystemTransients does to every registered system transient. Codes above 6 do nothing.
enum class KvGsSystemTransientAction : int32_t {
  kReAddAll = 0,            // every drawable through addTransient, with kTransientSystem added to its flags
  kReAddSecondMap = 1,      // shader windows: the drawables registered without kTransientInFirstMap
  kPlaceDecorations = 2,    // shader windows: the active view changed (see GsTransientObjectReactor::act)
  kUpdateInActiveView = 3,  // shader windows: setTransientActiveViewOnly (drawable, active view only)
  kUpdateInEveryView = 4,   // shader windows: setTransientActiveViewOnly (drawable, every view)
  kEraseAll = 5,            // every drawable through eraseTransient with kTransientSystem
  kDecorationsOwn = 6,      // shader windows: the second map in the active view again
};
