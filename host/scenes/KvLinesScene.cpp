// The generated scene "lines": the benchmark's workload of many short segments in the seven standard colours.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "KvSceneError.h"
#include "KvSceneReader.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/entities/curves/KvDbCurves.h"

namespace {

constexpr double kSheetWidth = 1920.0;
constexpr double kSheetHeight = 1080.0;
constexpr double kShortest = 0.005 * kSheetWidth;
constexpr double kLongest = 0.025 * kSheetWidth;
constexpr int kStandardColors = 7;
constexpr uint64_t kSeed = 0x6b76677331393230ull;

// splitmix64: a small generator whose sequence is the same on every platform and library, unlike the standard
// distributions.
class SplitMix {
 public:
  explicit SplitMix(uint64_t seed) : m_state(seed) {}
  // A double in [0, 1) from the top 53 bits.
  double next() {
    uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }

 private:
  uint64_t m_state;
};

}  // namespace

KvScene kvMakeLinesScene(size_t count) {
  if (count < 1 || count > kSceneMaxLineCount)
    throw KvSceneError("lines: the entity count " + std::to_string(count) + " lies outside [1, " +
                       std::to_string(kSceneMaxLineCount) + "]");
  KvScene scene;
  scene.name = "lines";
  scene.database = KvRxObjectImpl<KvDbDatabase>::createObject();
  scene.entities.reserve(count);
  SplitMix random(kSeed);
  KvDbBlockTableRecordPtr model =
      kvdbOpenObjectAs<KvDbBlockTableRecord>(scene.database->modelSpaceId(), KvDb::OpenMode::kForWrite);
  for (size_t i = 0; i < count; ++i) {
    const double length = kShortest + (kLongest - kShortest) * random.next();
    const double angle = 2.0 * std::numbers::pi * random.next();
    const double dx = length * std::cos(angle);
    const double dy = length * std::sin(angle);
    // The start point ranges over where the whole segment stays on the sheet.
    const double x0 = std::max(0.0, -dx) + (kSheetWidth - std::fabs(dx)) * random.next();
    const double y0 = std::max(0.0, -dy) + (kSheetHeight - std::fabs(dy)) * random.next();
    auto line = KvRxObjectImpl<KvDbLine>::createObject(KvGePoint3d(x0, y0, 0.0), KvGePoint3d(x0 + dx, y0 + dy, 0.0));
    line->setColorIndex(static_cast<uint16_t>(1 + i % kStandardColors));
    KvDbObjectId id;
    model->appendKvDbEntity(id, line.get());
    scene.entities.push_back(id);
  }
  model->close();
  scene.database->setExtmin(KvGePoint3d(0.0, 0.0, 0.0));
  scene.database->setExtmax(KvGePoint3d(kSheetWidth, kSheetHeight, 0.0));
  scene.database->setLimmin(KvGePoint2d(0.0, 0.0));
  scene.database->setLimmax(KvGePoint2d(kSheetWidth, kSheetHeight));
  kvSceneFindConsecutiveHandles(scene);
  return scene;
}
