// The pick command: the scene drawn into a real window as render draws it, then a pick in that window through the
// host's selection framework: the visual selection of the shape made by its class name, set up with the world
// points under the window pixels, and asked to select in the viewport of the window's active view as a click or
// drag does (a device of a graphics kernel, which has no viewport record, is picked in its own view). Each hit that
// the framework's sink receives becomes one JSON line.
#include "commands/PickCommand.h"

#include <windows.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <set>
#include <span>

#include "commands/KvHostCommandErrors.h"
#include "commands/KvHostCommands.h"
#include "commands/KvHostDrawOptions.h"
#include "commands/KvHostDrawing.h"
#include "commands/RenderCommand.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gs/KvGsGraphicsKernel.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/KvDbSelection.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvgs/KvgsDrawingExports.h"
#include "lib/KvHostMain.h"
#include "lib/KvHostModules.h"
#include "scenes/KvSceneReader.h"

namespace {

class PickBadInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PickShape {
  const char* name;
  KvDb::SelectorType type;
  size_t leastPoints;
  size_t mostPoints;  // 0: no bound
};
// A window is a box, as a drag makes it: corners given right to left select as a crossing.
constexpr PickShape kShapes[] = {
    {"point", KvDb::SelectorType::kPoint, 1, 1},
    {"window", KvDb::SelectorType::kBox, 2, 2},
    {"crossing", KvDb::SelectorType::kCrossing, 2, 2},
    {"fence", KvDb::SelectorType::kFence, 2, 0},
    {"window-polygon", KvDb::SelectorType::kWindowPolygon, 3, 0},
    {"crossing-polygon", KvDb::SelectorType::kCrossingPolygon, 3, 0},
};

const PickShape* shapeNamed(const std::string& name) {
  for (const PickShape& shape : kShapes)
    if (name == shape.name)
      return &shape;
  return nullptr;
}

std::string narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text)
    out += static_cast<char>(*text);
  return out;
}

// The view the pick runs in and, for the window's own device, the viewport record it shows.
struct PickTarget {
  KvGsView* view = nullptr;
  KvDbObjectId viewport;
};

// The host's sink of a pick: it turns each hit into its printed form as the selection reports it. What a hit needs
// from memory that is cold on a large drawing (the handle of each entity on its path, read from its database record,
// and its class, read from its object) is read a batch of hits at a time, so that the processor waits for the misses
// of a whole batch together instead of one after another.
class PickSink final : public KvDbSelectionSink {
 public:
  explicit PickSink(const KvScene& scene) : m_entities(scene.entities), m_database(scene.database.get()) {
    // The scene makes its entities in order, so their handles ascend: a hit finds its index by a binary search.
    // When the scene found that the handles run without a gap (the generated lines), the index is the handle's
    // distance from the first, for a record of the scene's database, without reading the scene's list: on a large
    // drawing that read is a cache miss a hit. The list's ends are checked again in case it changed since.
    m_first = m_entities.empty() ? 0 : m_entities.front().handle();
    m_consecutive = scene.consecutiveHandles && !m_entities.empty() &&
                    m_entities.back().handle() - m_first == m_entities.size() - 1;
    m_pending.reserve(2 * kBatch);
  }

  void add(int32_t /*type*/, const KvDbObjectId& entity, int64_t marker, KvGsView* /*view*/,
           const std::vector<KvGePoint3d>* /*fencePoints*/, const KvGeMatrix3d* /*transform*/,
           const KvDbObjectIdArray* idList, const KvDbFullSubentPath* vertexPath,
           const KvDbFullSubentPath* subentPath) override {
    const KvDbFullSubentPath* path = vertexPath ? vertexPath : subentPath;
    if (path)
      convert(entity, marker, path->objectIds(), path);
    else if (idList && !idList->empty())
      convert(entity, marker, *idList, nullptr);
    else
      convertWhole(entity.impl(), marker);
  }
  void add(const KvDbObjectId& entity, int64_t marker) override { convertWhole(entity.impl(), marker); }

  // Every hit, complete, in the order the selection reported them.
  KvPickHits finish() {
    resolve();
    return std::move(m_hits);
  }

 private:
  static constexpr size_t kBatch = 64;
  // What a hit still waits for: the class and handle of one element of its path, and (top) the index and class of
  // its top entity, which is mostly the same entity. The database holds its records for the whole pick, so that they
  // are kept by address without counting references to them.
  static constexpr size_t kNoElement = SIZE_MAX;
  // Each is built where the list stores it: one built on the stack and copied in is read back with wider loads than
  // it was written with, which waits for the stores to drain.
  struct Pending {
    KvPickHit* hit;  // the hits stay where they are while the list grows
    size_t element;
    bool top;
    const KvDbStub* stub;
  };

  // A whole entity, the hit of most picks: its path is the entity alone.
  void convertWhole(const KvDbStub* stub, int64_t marker) {
    KvPickHit& out = m_hits.emplace_back();
    out.marker = marker;
    size_t element = kNoElement;
    if (stub) {
      element = 0;
      out.path.emplace_back(std::string_view(), 0);
    }
    m_pending.emplace_back(&out, element, true, stub);
    askForRecord(stub);
    if (m_pending.size() >= kBatch)
      resolve();
  }

  void convert(const KvDbObjectId& entity, int64_t marker, std::span<const KvDbObjectId> ids,
               const KvDbFullSubentPath* path) {
    KvPickHit& out = m_hits.emplace_back();
    out.marker = marker;
    if (path) {
      out.subentType = static_cast<int32_t>(path->subentId().type());
      out.subentIndex = path->subentId().index();
    }
    // Printed from the entity hit out to the top-level entity: a path given from the top-level entity in is read
    // backwards (the records are only looked at, so the ids are not copied).
    const bool backwards = ids.size() > 1 && indexOf(ids.front().impl()) >= 0 && indexOf(ids.back().impl()) < 0;
    const size_t count = ids.size();
    const auto at = [&](size_t i) { return ids[backwards ? count - 1 - i : i].impl(); };
    const KvDbStub* top = count == 0 ? entity.impl() : at(count - 1);
    for (size_t i = 0; i < count; ++i) {
      const KvDbStub* stub = at(i);
      if (!stub)
        continue;
      m_pending.emplace_back(&out, out.path.size(), i + 1 == count, stub);
      askForRecord(stub);
      out.path.emplace_back(std::string_view(), 0);
    }
    if (m_pending.empty() || m_pending.back().hit != &out || !m_pending.back().top) {
      m_pending.emplace_back(&out, kNoElement, true, top);
      askForRecord(top);
    }
    if (m_pending.size() >= kBatch)
      resolve();
  }

  // The database record of a hit has been asked for when the pick found its entity, but by the time its batch is
  // resolved, up to a batch of hits later, it has mostly left the nearest caches: it is asked for again as the hit
  // comes (both ends, as it may straddle two lines), so that the batch's reads find it near. On a million lines
  // this took about a fifth off the resolving of a click's hits.
  static void askForRecord(const KvDbStub* stub) {
    if (!stub)
      return;
    __builtin_prefetch(stub);
    __builtin_prefetch(reinterpret_cast<const char*>(stub) + sizeof(KvDbStub) - 1);
  }

  void resolve() {
    // A batch's records and objects are read first in one short loop of independent reads, whose misses the
    // processor waits for together. (Prefetching the objects as each hit came was measured to save nothing: a
    // drawn entity's object has just been read, and a window pick asks for the objects of the entities it reports
    // wholly inside before it reports them.)
    uint64_t read = 0;
    for (const Pending& pending : m_pending) {
      if (!pending.stub)
        continue;
      if (const KvDbObject* object = pending.stub->object())
        read += *reinterpret_cast<const volatile unsigned char*>(object);
    }
    m_read = m_read + read;
    for (const Pending& pending : m_pending) {
      const std::string_view name = classNameOf(classOf(pending.stub));
      if (pending.element != kNoElement)
        pending.hit->path[pending.element] = {name, pending.stub->handle()};
      if (pending.top) {
        pending.hit->index = pending.stub ? indexOf(pending.stub) : -1;
        pending.hit->className = name;
      }
    }
    m_pending.clear();
  }

  int64_t indexOf(const KvDbStub* stub) const {
    const uint64_t handle = stub ? stub->handle() : 0;
    if (m_consecutive && handle >= m_first && handle - m_first < m_entities.size() && stub->database() == m_database)
      return static_cast<int64_t>(handle - m_first);
    const auto handleLess = [](const KvDbObjectId& a, uint64_t handle) { return a.handle() < handle; };
    const auto found = std::lower_bound(m_entities.begin(), m_entities.end(), handle, handleLess);
    if (found != m_entities.end() && found->impl() == stub)
      return found - m_entities.begin();
    const auto anywhere = std::find_if(m_entities.begin(), m_entities.end(),
                                       [stub](const KvDbObjectId& id) { return id.impl() == stub; });
    return anywhere == m_entities.end() ? -1 : anywhere - m_entities.begin();
  }

  // The class of a record's object, as KvDbStub::objectClass answers it (null once the database or the object is
  // gone), read here without a call into the database's library for each hit.
  static const KvRxClass* classOf(const KvDbStub* stub) {
    const KvDbObject* object = stub && stub->database() ? stub->object() : nullptr;
    return object ? object->isA() : nullptr;
  }

  // A pick reports entities of few classes: the names of the first few are kept at hand, any further ones are
  // looked up each time.
  std::string_view classNameOf(const KvRxClass* cls) {
    for (size_t i = 0; i < m_classCount; ++i)
      if (m_classNames[i].first == cls)
        return m_classNames[i].second;
    const std::string_view name = kvPickClassName(cls);
    if (m_classCount < m_classNames.size())
      m_classNames[m_classCount++] = {cls, name};
    return name;
  }

  const std::vector<KvDbObjectId>& m_entities;
  const KvDbDatabase* m_database;
  uint64_t m_first = 0;
  bool m_consecutive = false;
  KvPickHits m_hits;
  std::vector<Pending> m_pending;
  std::array<std::pair<const KvRxClass*, std::string_view>, 8> m_classNames;
  size_t m_classCount = 0;
  volatile uint64_t m_read = 0;
};

void pick(const KvPickRequest& request, const PickShape& shape, const KvScene& scene, const PickTarget& target,
          KvPickResult& result) {
  // Window pixels (lower-left origin) to device pixels (rows top down), then to world.
  const KvGeMatrix3d toWorld = target.view->worldToDeviceMatrix().inverse();
  std::vector<KvGePoint3d> world;
  for (const auto& [x, y] : request.points)
    world.push_back(toWorld * KvGePoint3d(x, request.height - 1 - y, 0.0));
  result.worldPoints = world;
  result.hits = kvhostPick(scene, *target.view, target.viewport, shape.type, world, request.options);
}

void drawAndPick(const KvPickRequest& request, const PickShape& shape, const KvScene& scene, const KvHostModule& module,
                 KvPickResult& result) {
  CJnSystem::instance()->displayColors()->setBackgroundColor(static_cast<int32_t>(CJnColorElement::kModelSpace),
                                                             scene.background);
  RECT desktop{};
  if (request.device != "preview" && GetClientRect(GetDesktopWindow(), &desktop) &&
      (request.width > desktop.right - desktop.left || request.height > desktop.bottom - desktop.top))
    throw PickBadInput("a window of " + std::to_string(request.width) + "x" + std::to_string(request.height) +
                       " pixels does not fit the desktop");
  const KvHostRegenSettings hostSettings(request.threads);
  KvHostWindow window(request.width, request.height);
  KvHostDrawing drawing(scene.database.get(), window);
  if (request.device == "window") {
    IKvixDrawingSurface& surface = drawing.surface();
    KvGsDevice* device = surface.device();
    KvGsView* view = surface.activeView();
    if (!device || !view)
      throw KvHostError("the drawing surface of the window has no device and view");
    kvhostSetRegenThreads(*device, request.threads);
    view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
    kvhostSetNamedView(*view, *scene.database, request.view, request.width, request.height);
    view->setMode(static_cast<KvGsView::RenderMode>(request.mode));
    surface.regenAll(false);
    surface.updateImmediately();
    pick(request, shape, scene, {view, surface.activeViewportId()}, result);
    return;
  }
  // A kernel's device on the window (or off screen for preview), with a view of model space.
  const IKvixGraphicsManager::KernelKind kind = request.device == "preview"  ? IKvixGraphicsManager::kBaseKernel
                                                : request.device == "opengl" ? IKvixGraphicsManager::kOpenGLKernel
                                                                             : IKvixGraphicsManager::kSelfDrawKernel;
  KvGsGraphicsKernel* kernel = drawing.manager().graphicsKernel(kind);
  if (!kernel)
    throw KvHostError("the device " + request.device + " is not available to the host");
  KvSmartPtr<KvGsDevice> device(
      request.device == "preview" ? kernel->createOffScreenDevice() : kernel->createDevice(window.handle()),
      kKvRxObjAttach);
  if (!device)
    throw KvHostError("the device " + request.device + " is not available to the host");
  KvSmartPtr<KvGiContext> context = kernel->createDefaultContext();
  if (auto* databaseContext = kvrxCast<KvGiContextForDbDatabase>(context.get()))
    databaseContext->setDatabase(scene.database.get());
  device->setUserGiContext(context.get());
  device->onSize(KvGsDCRect(0, request.width, request.height, 0));
  KvSmartPtr<KvGsView> view(device->createView(), kKvRxObjAttach);
  KvSmartPtr<KvGsModel> model(device->createModel(), kKvRxObjAttach);
  KvDbBlockTableRecordPtr modelSpace = kvdbOpenObjectAs<KvDbBlockTableRecord>(scene.database->modelSpaceId());
  if (!view || !model || !modelSpace)
    throw KvHostError("the device " + request.device + " makes no view of the scene");
  KvScopeExit tidy([&] {
    view->eraseAll();
    device->eraseAll();
    modelSpace->close();
  });
  view->setUserGiContext(context.get());
  device->add(view.get());
  if (const auto setLineWeightDisplay =
          reinterpret_cast<KvgsSetLineWeightDisplayFn>(module.symbol("kvgsSetLineWeightDisplay")))
    setLineWeightDisplay(device.get(), scene.database->lineWeightDisplay());
  view->setViewport(KvGsDCRect(0, request.width, request.height, 0));
  kvhostSetNamedView(*view, *scene.database, request.view, request.width, request.height);
  view->setMode(static_cast<KvGsView::RenderMode>(request.mode));
  view->add(modelSpace.get(), model.get());
  device->invalidate();
  device->update();
  pick(request, shape, scene, {view.get(), KvDbObjectId()}, result);
}

}  // namespace

KvPickHits kvhostPick(const KvScene& scene, KvGsView& view, const KvDbObjectId& viewport, KvDb::SelectorType type,
                      const std::vector<KvGePoint3d>& worldPoints, uint32_t options) {
  const wchar_t* name = kvdbVisualSelectionClassName(type);
  KvRxClass* cls = name ? kvrxFindKvRxClass(name) : nullptr;
  KvRxObjectPtr object = cls ? KvRxObjectPtr(cls->create(), kKvRxObjAttach) : KvRxObjectPtr();
  KvSmartPtr<KvDbVisualSelection> selection = KvSmartPtr<KvDbVisualSelection>::cast(object.get());
  if (!selection)
    throw KvHostError("kvgs.dll registers no selection " + narrow(name));
  PickSink sink(scene);
  if (!selection->setup(worldPoints, options, scene.database.get(), &view))
    throw KvHostError("the selection refuses its points");
  if (viewport.isNull())
    selection->selectInView(nullptr, &sink, nullptr);
  else
    selection->select(viewport, false, &sink, nullptr);
  return sink.finish();
}

std::string_view kvPickClassName(const KvRxClass* cls) {
  if (!cls)
    return {};
  // By name, not by class: a module's classes go when it is unloaded, and another class may take the address.
  static std::set<std::string, std::less<>> names;
  return *names.insert(narrow(cls->name())).first;
}

void KvPickPath::spill(std::string_view className, uint64_t handle) {
  if (m_size == kInline)
    m_spilled.assign(std::make_move_iterator(m_inline.begin()), std::make_move_iterator(m_inline.end()));
  m_spilled.emplace_back(className, handle);
  ++m_size;
}

bool kvParsePickPoint(const std::string& text, double& x, double& y) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == text.size())
    return false;
  const auto number = [](const std::string& part, double& value) {
    size_t used = 0;
    try {
      value = std::stod(part, &used);
    } catch (...) {
      return false;
    }
    return used == part.size() && std::isfinite(value);
  };
  double px = 0, py = 0;
  if (!number(text.substr(0, comma), px) || !number(text.substr(comma + 1), py))
    return false;
  x = px;
  y = py;
  return true;
}

std::string kvCheckPickRequest(const KvPickRequest& request) {
  const PickShape* shape = shapeNamed(request.shape);
  if (!shape)
    return "unknown shape " + request.shape;
  const size_t count = request.points.size();
  if (count < shape->leastPoints || (shape->mostPoints && count > shape->mostPoints)) {
    const std::string wanted = shape->mostPoints == shape->leastPoints
                                   ? std::to_string(shape->leastPoints)
                                   : "at least " + std::to_string(shape->leastPoints);
    return "a " + request.shape + " takes " + wanted + " point" + (shape->leastPoints == 1 ? "" : "s") + ", not " +
           std::to_string(count);
  }
  for (const auto& [x, y] : request.points)
    if (x < 0 || y < 0 || x > request.width - 1 || y > request.height - 1) {
      char text[96];
      std::snprintf(text, sizeof text, "the point %g,%g lies outside the window of %dx%d pixels", x, y, request.width,
                    request.height);
      return text;
    }
  return {};
}

std::string kvPickHitJson(const KvPickHit& hit) {
  std::string out =
      "{\"index\":" + std::to_string(hit.index) + ",\"class\":\"" + std::string(hit.className) + "\",\"path\":[";
  for (size_t i = 0; i < hit.path.size(); ++i) {
    char handle[32];
    std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(hit.path[i].second));
    out +=
        (i ? ",{\"class\":\"" : "{\"class\":\"") + std::string(hit.path[i].first) + "\",\"handle\":\"" + handle + "\"}";
  }
  out += "],\"marker\":" + std::to_string(hit.marker);
  if (hit.subentType != 0)
    out += ",\"subentity\":{\"type\":" + std::to_string(hit.subentType) +
           ",\"index\":" + std::to_string(hit.subentIndex) + "}";
  return out + "}";
}

int runPickCommand(const KvPickRequest& request, const std::wstring& builtinFolder, KvPickResult& result,
                   std::ostream& err) {
  try {
    const std::string problem = kvCheckPickRequest(request);
    if (!problem.empty())
      throw PickBadInput(problem);
    const PickShape& shape = *shapeNamed(request.shape);
    KvSceneOptions options;
    options.builtinFolder = builtinFolder;
    options.lineCount = request.entities;
    KvScene scene = kvLoadScene(request.scene, options);
    std::unique_ptr<KvHostModule> module = kvhostLoadModule(L"kvgs.dll");
    KvScopeExit unload([&] {
      scene = {};
      module->unload();
    });
    drawAndPick(request, shape, scene, *module, result);
    return 0;
  } catch (const PickBadInput& error) {
    err << "kvhost: " << error.what() << "\n";
    return kKvHostBadInput;
  } catch (...) {
    return kvhostReportCurrentError(err);
  }
}

void installPickCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand("pick", "draw a scene into a window and print what a pick in it selects");
  static KvPickRequest request;
  static std::string size = "400x300";
  static std::vector<std::string> points;
  command->add_option("scene", request.scene, "a built-in scene (probe, plan, parts, lines) or a scene file")
      ->required();
  command->add_option("points", points, "the shape's points X,Y in window pixels, the origin at the lower left")
      ->required();
  command->add_option("--shape", request.shape, "point, window, crossing, fence, window-polygon or crossing-polygon")
      ->required();
  kvhostAddDrawOptions(*command, request, size);
  command->add_option("--entities", request.entities, "segments of the scene \"lines\"")
      ->check(CLI::Range(size_t(1), kSceneMaxLineCount));
  command->callback([&exitCode] {
    kvParseRenderSize(size, request.width, request.height);
    request.points.clear();
    for (const std::string& text : points) {
      double x = 0, y = 0;
      if (!kvParsePickPoint(text, x, y)) {
        std::cerr << "kvhost: bad point " << text << ": expected X,Y\n";
        exitCode = kKvHostBadInput;
        return;
      }
      request.points.emplace_back(x, y);
    }
    KvPickResult result;
    exitCode = runPickCommand(request, kvhostExecutableFolder() + L"scenes", result, std::cerr);
    if (exitCode == 0)
      for (const KvPickHit& hit : result.hits)
        std::cout << kvPickHitJson(hit) << "\n";
  });
}
