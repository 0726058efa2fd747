// The chain of drawables being drawn: each nested draw pushes a descriptor whose parent is the drawable that drew it,
// so that a pick can report the whole path (block reference, then the entity inside it) and a sub-entity marker.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTypes.h"

class KvGiDrawable;
class KvGeMatrix3d;

// The bits of a descriptor's selection-state word, written by the select processor and the selection reactor.
enum class KvGiSelectionState : uint32_t {
  kDone = 0x1,         // the drawable needs no further testing
  kPartOutside = 0x2,  // window modes: some geometry lies outside the window
  kOutsideSeen = 0x4,
  kTested = 0x8,  // geometry of the drawable was tested
  kTestedInside = 0x10,
  kStopSelection = 0x20,
};
constexpr uint32_t kvgiBit(KvGiSelectionState state) { return static_cast<uint32_t>(state); }

// The bits of a descriptor's drawable-flag word.
enum class KvGiDescFlag : uint32_t {
  kNone = 0,
  kSelectAsWhole = 0x2,  // nested geometry selects the drawable, not its parts
  kSelectNested = 0x4,   // the drawable's children are selected on their own
};

// A node of a drawable path as pickers report it: the parent node, the drawable's database id or the transient
// drawable itself, and the sub-entity marker.
class KvGiPathNode {
 public:
  virtual ~KvGiPathNode();
  virtual const KvGiPathNode* parent() const = 0;
  virtual KvGiObjectId persistentDrawableId() const = 0;
  virtual const KvGiDrawable* transientDrawable() const = 0;
  virtual const KvGeMatrix3d* modelToWorldTransform() const { return nullptr; }
  virtual KvGsMarker selectionMarker() const = 0;
};

struct KvGiDrawableDesc {
  KvGiDrawableDesc* parent = nullptr;
  KvGiObjectId persistId = nullptr;
  const KvGiDrawable* transientDrawable = nullptr;
  // The drawable's setAttributes answer (KvGiDrawableFlag) and the descriptor flags (KvGiDescFlag).
  uint32_t drawableFlags = 0;
  uint32_t descFlags = 0;
  uint32_t selectionState = 0;
  // The marker last set while this drawable drew.
  KvGsMarker markerOnChange = kKvGiNoMarker;

  bool has(KvGiSelectionState state) const { return (selectionState & kvgiBit(state)) != 0; }
  void mark(KvGiSelectionState state) { selectionState |= kvgiBit(state); }
  void clear(KvGiSelectionState state) { selectionState &= ~kvgiBit(state); }
  bool hasDescFlag(KvGiDescFlag flag) const { return (descFlags & static_cast<uint32_t>(flag)) != 0; }
};
