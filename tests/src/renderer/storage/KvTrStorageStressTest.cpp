// Eight threads add and remove mixed primitives in one storage at once; afterwards a checker proves that the live
// handles are unique and their elements intact, the counts right, and every free list acyclic without a lost slot.
#include <gmock/gmock.h>

#include <random>
#include <set>
#include <thread>

#include "renderer/storage/KvTrMfElementStorage.h"

namespace {

// Tags are built as thread number times 2^20 plus a serial. With 8 threads and at most 1500
// serials each they stay below 2^23, so even a float holds a tag exactly and the checks can
// compare coordinates with ==.
constexpr int kThreads = 8;
constexpr int kRounds = 100;
constexpr int kOperationsPerThread = 1500;

// kCount must stay last: it is the modulus for picking a random kind and the size of the per-kind
// counters. A new kind also needs a case in addOne and intact, and a pool check at the end of the
// test.
enum class Kind { kPoint, kLine, kTriangle, kRun, kQuad, kMesh, kAttribute, kImage, kCount };

struct Live {
  Kind kind;
  KvTrElementHandle handle;
  uint32_t tag;
  uint32_t size;  // points of a run
};

// Writes the tag into both the coordinates and the parameter word of the new element, so that
// intact can later recognise it from the pool's contents alone. The storage fills the handle
// through h, which refers into entry, so entry may be copied to the list only after the add.
void addOne(KvTrMfElementStorage& s, Kind kind, uint32_t tag, std::mt19937& random, std::vector<Live>& live) {
  const double x = tag;
  Live entry{kind, {}, tag, 0};
  KvTrElementHandle& h = entry.handle;
  switch (kind) {
    case Kind::kPoint:
      s.addPoint3dA(h, {x, 0, 0}, tag, 0);
      break;
    case Kind::kLine:
      s.addLine2dA(h, {x, 0}, {0, x}, tag, 0);
      break;
    case Kind::kTriangle:
      s.addTriangle3dB(h, {x, 0, 0}, {}, {}, tag);
      break;
    case Kind::kRun: {
      // Gives 1 to 40 points. The varied sizes make the range allocator split and merge ranges,
      // and a run is never empty, so intact may read its last point at size - 1.
      entry.size = 1 + random() % 40;
      const std::vector<KvGePoint3d> points(entry.size, KvGePoint3d{x, x, x});
      s.addAnyPoint3d(h, points, tag, 0);
      break;
    }
    case Kind::kQuad: {
      // The first and the last corner carry the tag, so a quad that another thread overwrote at
      // either end is noticed.
      const KvGePoint3d points[4] = {{x, 0, 0}, {}, {}, {0, 0, x}};
      s.addQuadPoint3dA(h, std::span<const KvGePoint3d, 4>(points), tag, 0);
      break;
    }
    case Kind::kMesh: {
      const KvGePoint3d points[3] = {{x, 0, 0}, {}, {}};
      const uint16_t indices[3] = {0, 1, 2};
      s.addIndexedMesh(h, 39, points, indices, tag, 0);
      break;
    }
    case Kind::kAttribute:
      s.addElementAttrib(h, 0, 0, 0, tag, 0);
      break;
    case Kind::kImage: {
      GlImageItem item{};
      GlEleImageData image{};
      image.items = &item;
      image.itemCount = 1;
      image.callerWord = tag;
      s.addImage(h, image);
      break;
    }
    case Kind::kCount:
      break;
  }
  live.push_back(entry);
}

// Attributes have a removal call of their own; every other kind goes through the general one as a
// span of one handle. That call isn't told the kind, so it has only the handle to go by.
void removeOne(KvTrMfElementStorage& s, const Live& e) {
  const KvTrElementHandle& h = e.handle;
  switch (e.kind) {
    case Kind::kAttribute:
      s.removeElementAttrib(h);
      break;
    default:
      kvTrMfRemoveElements(s, std::span(&h, 1));
      break;
  }
}

// The element a live handle names still holds what its thread wrote.
bool intact(const KvTrElementPools& p, const Live& e) {
  const KvTrElementHandle& h = e.handle;
  switch (e.kind) {
    case Kind::kPoint: {
      const auto* el = p.point3d.element(h.block, h.index);
      // A null element means that the slot isn't live, which counts as damage just as wrong
      // contents do.
      return el && el->v[0].word == e.tag && el->v[0].x == e.tag;
    }
    case Kind::kLine: {
      const auto* el = p.line2d.element(h.block, h.index);
      return el && el->v[1].word == e.tag && el->v[1].y == e.tag;
    }
    case Kind::kTriangle: {
      const auto* el = p.triangle3d.element(h.block, h.index);
      // The word is read from the last vertex and the coordinate from the first, so both ends of
      // the element are covered.
      return el && el->v[2].word == e.tag && el->v[0].x == e.tag;
    }
    case Kind::kRun: {
      GlPool::RunRecord run;
      // The size is compared before the points are touched, because the last point is then found
      // with the size remembered in the entry.
      if (!p.anyPoint3d.run(h.index, run) || run.size != e.size || run.parameter != e.tag)
        return false;
      const KvGePoint3d* points = p.anyPoint3d.runData(run);
      return points[0].x == e.tag && points[e.size - 1].z == e.tag;
    }
    case Kind::kQuad: {
      // A quad takes two steps: the handle's index names a record, and the record leads to the
      // element that holds the corners.
      GlPool::IndirectRecord record;
      if (!p.quadPoint3d.record(h.index, record) || record.parameter != e.tag)
        return false;
      const auto* el = p.quadPoint3d.element(record);
      return el && el->points[0].x == e.tag && el->points[3].z == e.tag;
    }
    case Kind::kMesh: {
      GlPool::MeshRecord mesh;
      GlPool::RunRecord run;
      // The order of the && chain matters: the mesh record must be read before its vertex index
      // can name a run, and the run before its data can be fetched.
      return p.indexedMesh.records.read(h.index, mesh) && p.indexedMesh.vertices.run(mesh.vertices.index, run) &&
             run.parameter == e.tag && p.indexedMesh.vertices.runData(run)[0].x == e.tag;
    }
    case Kind::kAttribute: {
      GlElementAttrib record;
      return p.elementAttrib.buffer.read(h.index, record) && record.wordA == e.tag;
    }
    case Kind::kImage: {
      GlEleImageData image;
      return p.image.getImageData(h.index, image) && image.callerWord == e.tag && image.items && image.itemCount == 1;
    }
    case Kind::kCount:
      break;
  }
  return false;
}

// Checks that each block's slots are split exactly into free and live ones. It needs a pool at
// rest, since the walk and the counter are read at different moments.
template <class Pool>
void expectSoundMultiPool(const Pool& pool, size_t live, const char* name) {
  size_t counted = 0;
  for (uint32_t b = 0; b < pool.blockCount(); ++b) {
    const uint32_t capacity = pool.blockCapacity(b);
    std::vector<bool> seen(capacity);
    uint32_t free = 0;
    bool sound = true;
    // A block can't have more than capacity distinct free slots, so a walk allowed capacity + 1
    // steps must meet a repeat if the list loops, and still ends.
    pool.walkFree(
        b,
        [&](uint32_t slot) {
          // The range test comes first because it guards the index into seen.
          if (slot >= capacity || seen[slot] || pool.element(b, slot))
            sound = false;
          else
            seen[slot] = true;
          ++free;
        },
        capacity + 1);
    EXPECT_TRUE(sound) << name << " block " << b << ": a free list repeats, leaves the block or holds a live slot";
    const uint32_t inUse = pool.block(b)->live.load();
    // A block of 64 slots with 60 live must list 4 free ones; fewer means that a removal or an add
    // lost a slot in a race.
    EXPECT_EQ(free + inUse, capacity) << name << " block " << b << ": slots lost";
    counted += inUse;
  }
  EXPECT_EQ(counted, live) << name;
}

// The same proof for a buffer with one free list. Only places within the capacity enter the set,
// so the later isLive calls get valid places.
template <class Buffer>
void expectSoundBuffer(const Buffer& buffer, size_t live, const char* name) {
  std::set<uint32_t> free;
  bool sound = true;
  buffer.forEachFree(
      [&](uint32_t place) {
        if (place >= buffer.capacity() || !free.insert(place).second)
          sound = false;
      },
      buffer.capacity() + 1);
  for (uint32_t place : free)
    sound &= !buffer.isLive(place);
  EXPECT_TRUE(sound) << name;
  EXPECT_EQ(free.size() + buffer.liveCount(), buffer.capacity()) << name;
  EXPECT_EQ(buffer.liveCount(), live) << name;
}

// The ranges of each block cover it in address order without a gap, and no two free ranges are neighbours.
template <class Pool>
void expectSoundRuns(const Pool& pool, uint64_t livePoints, const char* name) {
  uint64_t used = 0;
  pool.forEachBlock([&](const GlPool::AnyBlock& block) {
    const KvTrRangeAllocator& ranges = block.ranges;
    uint32_t expectedStart = 0;
    bool previousFree = false;
    uint64_t inUse = 0;
    // Follows the nodes in address order. A negative size marks a free range, so sizes 5, -3, 8
    // must start at 0, 5 and 8 and end at a capacity of 16.
    for (uint32_t n = ranges.head(); n != kKvTrNone; n = ranges.node(n).next) {
      const KvTrRangeNode& node = ranges.node(n);
      EXPECT_EQ(node.start, expectedStart) << name;
      const bool isFree = node.size < 0;
      EXPECT_FALSE(isFree && previousFree) << name << ": free neighbours not merged";
      previousFree = isFree;
      expectedStart += static_cast<uint32_t>(isFree ? -node.size : node.size);
      if (!isFree)
        inUse += node.size;
    }
    EXPECT_EQ(expectedStart, block.capacity) << name;
    EXPECT_EQ(inUse, block.used) << name;
    used += block.used;
  });
  EXPECT_EQ(used, livePoints) << name;
}

TEST(ElementStorageUnderContention, EightThreadsAddingAndRemovingLeaveSoundPools) {
  // The seed is printed on failure. It brings back each thread's sequence of operations, but not
  // the way the threads interleaved.
  const unsigned seed = std::random_device{}();
  for (int round = 0; round < kRounds; ++round) {
    KvTrMfElementStorage storage;
    // Sized before any thread starts, so each thread can keep a reference to its own list and
    // needs no lock for it.
    std::vector<std::vector<Live>> lives(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // t is captured by value because the loop changes it while the threads run; the rest is
      // captured by reference and outlives them through the join.
      threads.emplace_back([&, t] {
        std::mt19937 random(seed + round * kThreads + t);
        std::vector<Live>& live = lives[t];
        uint32_t serial = 0;
        for (int i = 0; i < kOperationsPerThread; ++i) {
          // Two operations in five remove, so lists grow by about one entry in five operations, to
          // some 300 per thread, while freed slots are constantly reused.
          if (!live.empty() && random() % 5 < 2) {
            const size_t pick = random() % live.size();
            // Must come before the last entry is moved into the gap, since it reads the handle
            // from that place.
            removeOne(storage, live[pick]);
            live[pick] = live.back();
            live.pop_back();
          } else {
            const auto kind = static_cast<Kind>(random() % static_cast<int>(Kind::kCount));
            // Thread 3 with serial 5 gives 3145733. The serial is raised first, so no tag is zero
            // and a zeroed element can't pass for an intact one.
            addOne(storage, kind, (uint32_t(t) << 20) | ++serial, random, live);
          }
        }
      });
    }
    for (std::thread& thread : threads)
      thread.join();

    const KvTrElementPools& p = storage.pools();
    // The kind is part of the key because elements in different pools may share the same block and
    // index.
    std::set<std::tuple<int, uint32_t, uint32_t>> places;
    size_t count[static_cast<int>(Kind::kCount)] = {};
    uint64_t runPoints = 0;
    bool allIntact = true;
    bool allUnique = true;
    for (const auto& live : lives) {
      for (const Live& e : live) {
        allIntact &= intact(p, e);
        allUnique &= places.emplace(static_cast<int>(e.kind), e.handle.block, e.handle.index).second;
        ++count[static_cast<int>(e.kind)];
        if (e.kind == Kind::kRun)
          runPoints += e.size;
      }
    }
    ASSERT_TRUE(allIntact) << "round " << round << ", seed " << seed;
    ASSERT_TRUE(allUnique) << "round " << round << ", seed " << seed;
    auto n = [&](Kind k) { return count[static_cast<int>(k)]; };
    expectSoundMultiPool(p.point3d, n(Kind::kPoint), "points");
    expectSoundMultiPool(p.line2d, n(Kind::kLine), "lines");
    expectSoundMultiPool(p.triangle3d, n(Kind::kTriangle), "triangles");
    expectSoundMultiPool(p.quadPoint3d.slots(), n(Kind::kQuad), "quads");
    expectSoundBuffer(p.quadPoint3d.records(), n(Kind::kQuad), "quad records");
    expectSoundBuffer(p.anyPoint3d.records(), n(Kind::kRun), "run records");
    expectSoundRuns(p.anyPoint3d, runPoints, "runs");
    expectSoundBuffer(p.indexedMesh.records, n(Kind::kMesh), "mesh records");
    // Every mesh is added with three vertices and three indices, hence the factor here and below.
    expectSoundRuns(p.indexedMesh.vertices, n(Kind::kMesh) * 3, "mesh vertices");
    EXPECT_EQ(p.indexedMesh.indices.used(), n(Kind::kMesh) * 3);
    expectSoundBuffer(p.elementAttrib.buffer, n(Kind::kAttribute), "attributes");
    expectSoundBuffer(p.image.buffer, n(Kind::kImage), "images");
    // Stops at the first bad round, so its seed isn't buried under the failures of later rounds.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "round " << round << ", seed " << seed;
      return;
    }
  }
}

}  // namespace
