// `kvhost pick SCENE --shape SHAPE X,Y [X,Y ...]`: draws a scene into a window as render does, then picks in that
// window through the host's selection framework as a click or a drag would, and prints one JSON object a line per
// hit.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/rx/basics/KvBlockList.h"
#include "kvdb/KvDbObjectId.h"
#include "commands/KvPickHitBlocks.h"
#include "kvdb/KvDbSelection.h"

class KvGsView;
class KvRxClass;
struct KvScene;

struct KvPickRequest {
  std::string scene;
  // point, window, crossing, fence, window-polygon or crossing-polygon.
  std::string shape;
  // Window pixels, the origin at the lower left.
  std::vector<std::pair<double, double>> points;
  std::string device = "window";
  int32_t width = 400;
  int32_t height = 300;
  std::string view = "top";
  int32_t mode = 0;
  uint16_t threads = 1;
  size_t entities = 100000;
  // The selection's option word (the host's selection framework; the command line gives none).
  uint32_t options = 0;
};

// The name of a runtime class as a hit prints it. The names live as long as the process, so that a hit holds a view
// of its class's name rather than a copy (a window over a large drawing makes thousands of hits).
std::string_view kvPickClassName(const KvRxClass* cls);

// The path of a hit, each element a class name (kvPickClassName) and a database handle. Most paths name one entity,
// or a few in nested blocks: up to kInline elements are kept in the path itself, so that a pick of thousands of
// entities collects them without a heap block each.
class KvPickPath {
 public:
  using Element = std::pair<std::string_view, uint64_t>;
  static constexpr size_t kInline = 2;

  // Written out rather than defaulted: a defaulted constructor makes a new hit's construction clear the whole record
  // in one string operation, which costs more than the few stores a hit needs (a window makes thousands).
  KvPickPath() {}

  void emplace_back(std::string_view className, uint64_t handle) {
    if (m_size < kInline)
      m_inline[m_size++] = {className, handle};
    else
      spill(className, handle);
  }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const Element* begin() const { return m_size <= kInline ? m_inline.data() : m_spilled.data(); }
  const Element* end() const { return begin() + m_size; }
  const Element& operator[](size_t i) const { return begin()[i]; }
  Element& operator[](size_t i) { return (m_size <= kInline ? m_inline.data() : m_spilled.data())[i]; }
  bool operator==(const KvPickPath& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

 private:
  // Moves the elements to the heap once there are more than kInline, and adds one.
  void spill(std::string_view className, uint64_t handle);

  std::array<Element, kInline> m_inline;
  // All elements once there are more than kInline.
  std::vector<Element> m_spilled;
  size_t m_size = 0;
};

// One hit: the top-level entity's index in the scene's entities, its class, the path from the entity hit out to the
// top-level entity (each element the class and the database handle), the graphics marker and, for a sub-entity,
// its type and index.
struct KvPickHit {
  // Written out for the reason KvPickPath's is.
  KvPickHit() {}

  int64_t index = -1;
  std::string_view className;  // kvPickClassName
  KvPickPath path;
  int64_t marker = 0;
  int32_t subentType = 0;
  int64_t subentIndex = 0;
};

// The hits of one pick in the order the sink received them. A window over a large drawing makes thousands: they are
// kept in blocks rather than one growing array, whose memory the next pick reuses.
using KvPickHits = KvBlockList<KvPickHit, 64 * 1024, KvPickHitAllocator<KvPickHit>>;

// Parses "X,Y"; false for anything else.
bool kvParsePickPoint(const std::string& text, double& x, double& y);
// Checks the request (shape, point count, points inside the window); an empty string when it is good, else the
// one-line reason.
std::string kvCheckPickRequest(const KvPickRequest& request);
// The hit as its JSON line (without the newline).
std::string kvPickHitJson(const KvPickHit& hit);

// What a pick found: the hits in the order the sink received them, and the shape's points in world coordinates
// (the world points under the window pixels).
struct KvPickResult {
  KvPickHits hits;
  std::vector<KvGePoint3d> worldPoints;
};

// Picks in a drawn view through the host's selection framework: the visual selection of the type made by its class
// name and set up with the world points and the option word; with a viewport record it selects in that viewport,
// else in the view itself. Throws KvHostError when no module registered the selection or it refuses the points.
KvPickHits kvhostPick(const KvScene& scene, KvGsView& view, const KvDbObjectId& viewport, KvDb::SelectorType type,
                      const std::vector<KvGePoint3d>& worldPoints, uint32_t options);

// Draws and picks; a failure writes one line to err. Answers the exit code.
int runPickCommand(const KvPickRequest& request, const std::wstring& builtinFolder, KvPickResult& result,
                   std::ostream& err);
