// The pool markers: marks turned into draw lists, indirect commands and attribute arrays, checked against a
// reference model of plain maps on random marks and on the small cases the renderer core relies on.
#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <random>

#include "renderer/storage/KvTrMfElementStorage.h"

// Counts the allocations of the whole test program, so that a test can see a steady pass allocate nothing.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Array new is not replaced and by default ends up here, so container storage is counted too;
// over-aligned requests use other overloads and are not. A size of 0 asks for one byte, because
// malloc(0) may return null, which would look like a failure. Relaxed order is enough, as the
// counter guards no other data.
void* operator new(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size ? size : 1))
    return block;
  throw std::bad_alloc();
}
// The pair is malloc and free underneath, which the compiler cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Both forms have to be replaced together with operator new, since its blocks come from malloc and
// must go back through free.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// As the instance of a mark it means a plain draw without a command; as the attribute it means
// that the mark carries none.
constexpr uint32_t kNone = kKvTrNone;

// Copies one column of a draw list. The columns in views run in parallel and share list.count, so
// the same position in each describes the same draw.
std::vector<uint32_t> listOf(const GlPool::MarkBuffer& list, int array = 0) {
  return {list.views[array], list.views[array] + list.count};
}

struct StorageWithLines : ::testing::Test {
  KvTrElementHandle addLine() {
    KvTrElementHandle h;
    return storage.addLine3dA(h, {0, 0, 0}, {1, 0, 0}, 0, 0);
  }
  KvTrMfElementStorage storage;
  // Refers into storage, so it must be declared after it: members are initialised in the order of
  // their declaration.
  KvGlLine3dPool& lines = storage.pools().line3d;
};

TEST_F(StorageWithLines, ElementsDrawnOnceBecomeIndexLists) {
  for (int i = 0; i < 8; ++i)
    addLine();
  // The order of a pass is reset, mark, build. The reset empties the lists and fixes which blocks
  // can take marks, so elements have to be added before it.
  lines.resetMarks();
  lines.markElement(0, 0, 7, kNone, kNone);
  lines.markElement(0, 0, 7, kNone, kNone);  // marks are not deduplicated
  lines.kvTrMfBuildMarkCommands();
  // A line has two vertices, so element 7 draws the indices 14 and 15, once per mark.
  EXPECT_THAT(listOf(lines.drawList(0, 0)), ElementsAre(14u, 15u, 14u, 15u));
  EXPECT_EQ(lines.drawList(1, 0).count, 0u) << "an entry without marks";
  EXPECT_EQ(lines.cmdList(0, 0).cmdCount, 0u);
}

TEST_F(StorageWithLines, InstancesOfOneElementBecomeOneCommand) {
  for (int i = 0; i < 12; ++i)
    addLine();
  lines.resetMarks();
  for (uint32_t value : {0xA1u, 0xB2u, 0xC3u})
    lines.markElement(5, 0, 9, value, kNone);
  lines.markElement(5, 0, 11, 0xD4, kNone);
  lines.kvTrMfBuildMarkCommands();
  const auto& list = lines.cmdList(5, 0);
  ASSERT_EQ(list.cmdCount, 2u);
  EXPECT_EQ(list.instanceTotal, 4u);
  // The test does not rely on the order of the commands and finds the element of each one in
  // values[0].
  for (uint32_t c = 0; c < list.cmdCount; ++c) {
    const GlPool::ArraysIndirectCmd& cmd = list.commands[c];
    EXPECT_EQ(cmd.count, 2u);
    const uint32_t element = list.values[0][c];
    EXPECT_EQ(cmd.first, element * 2);
    // The instance values of all commands share one array; a command owns instanceCount of them
    // from baseInstance on. Here that is three values for element 9 and one for element 11.
    std::vector<uint32_t> values(list.instanceValues.begin() + cmd.baseInstance,
                                 list.instanceValues.begin() + cmd.baseInstance + cmd.instanceCount);
    if (element == 9)
      EXPECT_THAT(values, ElementsAre(0xA1u, 0xB2u, 0xC3u));
    else
      EXPECT_THAT(values, ElementsAre(0xD4u));
  }
}

TEST_F(StorageWithLines, OneRebuildConsumesPlainAndAttributedMarksAndResetEmptiesStaleOnes) {
  for (int i = 0; i < 4; ++i)
    addLine();
  lines.resetMarks();
  lines.markElement(0, 0, 1, kNone, kNone);
  lines.markElement(0, 0, 2, kNone, 0x77);
  lines.markElement(0, 0, 3, 0x10, kNone);
  lines.markElement(0, 0, 3, 0x11, 0x99);
  lines.kvTrMfBuildMarkCommands();
  // Plain marks come first: element 1 gives 2 and 3, then the attributed element 2 gives 4 and 5.
  EXPECT_THAT(listOf(lines.drawList(0, 0)), ElementsAre(2u, 3u, 4u, 5u));
  const auto attributes = lines.vertexAttributes(0, 0);
  // The array has one word per vertex of the whole block, not per mark, so the attribute of
  // element 2 sits at its vertices 4 and 5.
  ASSERT_EQ(attributes.size(), lines.blockCapacity(0) * 2u);
  EXPECT_EQ(attributes[4], 0x77u);
  EXPECT_EQ(attributes[5], 0x77u);
  const auto& list = lines.cmdList(0, 0);
  ASSERT_EQ(list.cmdCount, 1u);
  // The plain and the attributed instance of element 3 share one command, plain value first.
  EXPECT_EQ(list.commands[0].instanceCount, 2u);
  EXPECT_THAT(std::vector<uint32_t>(list.instanceValues.begin(), list.instanceValues.begin() + 2),
              ElementsAre(0x10u, 0x11u));
  // Runs parallel to the instance values: the instance 0x10 was marked without an attribute and
  // therefore holds kNone, while 0x11 has 0x99.
  EXPECT_THAT(std::vector<uint32_t>(lines.instanceAttributes(0, 0).begin(), lines.instanceAttributes(0, 0).end()),
              ElementsAre(kNone, 0x99u));

  // Marks of a pass that never got its rebuild are gone after the next reset.
  lines.resetMarks();
  lines.markElement(0, 0, 1, kNone, kNone);
  lines.markElement(0, 0, 2, 0x5, 0x6);
  lines.resetMarks();
  lines.kvTrMfBuildMarkCommands();
  EXPECT_EQ(lines.drawList(0, 0).count, 0u);
  EXPECT_EQ(lines.cmdList(0, 0).cmdCount, 0u);
}

TEST_F(StorageWithLines, MarksOfBlocksBeyondTheLastResetAreIgnored) {
  addLine();
  lines.resetMarks();
  // There was one block at the reset, so block 1 is the first number that has no lists, and 300
  // lies far beyond. Both marks must be dropped without touching block 0.
  lines.markElement(0, 1, 0, kNone, kNone);
  lines.markElement(0, 300, 0, 7, kNone);
  lines.kvTrMfBuildMarkCommands();
  EXPECT_EQ(lines.drawList(0, 0).count, 0u);
  EXPECT_EQ(lines.drawList(0, 1).count, 0u);
}

// The reference: per block, the draw list is the plain marks' indices then the attributed ones', each in arrival
// order; each marked element gets one command whose instances are its values in that same order.
struct Mark {
  uint32_t block, element, instance, attribute;
};

// Rebuilds the expected lists from the raw marks and compares block by block. Commands are matched
// by element, because their order is not part of the rule. A failing ASSERT leaves this helper but
// not the test that called it.
void expectMatchesReference(const KvGlLine3dPool& pool, uint32_t entry, const std::vector<Mark>& marks, uint32_t blocks,
                            unsigned seed) {
  for (uint32_t b = 0; b < blocks; ++b) {
    std::vector<uint32_t> drawn;
    std::map<uint32_t, std::vector<uint32_t>> instances;
    // Two walks over the same marks, plain ones first, keep the arrival order within each group.
    for (bool attributed : {false, true}) {
      for (const Mark& m : marks) {
        if (m.block != b || (m.attribute != kNone) != attributed)
          continue;
        if (m.instance == kNone) {
          drawn.push_back(m.element * 2);
          drawn.push_back(m.element * 2 + 1);
        } else {
          instances[m.element].push_back(m.instance);
        }
      }
    }
    EXPECT_EQ(listOf(pool.drawList(entry, b)), drawn) << "seed " << seed << " block " << b;
    const auto& list = pool.cmdList(entry, b);
    ASSERT_EQ(list.cmdCount, instances.size()) << "seed " << seed << " block " << b;
    uint32_t base = 0;
    for (uint32_t c = 0; c < list.cmdCount; ++c) {
      const auto& cmd = list.commands[c];
      // The instance ranges must follow one another without gap or overlap in command order, so
      // the running sum is both the next base and, at the end, instanceTotal.
      EXPECT_EQ(cmd.baseInstance, base);
      base += cmd.instanceCount;
      const auto found = instances.find(list.values[0][c]);
      ASSERT_NE(found, instances.end()) << "seed " << seed;
      EXPECT_EQ(cmd.first, found->first * 2);
      EXPECT_EQ(std::vector<uint32_t>(list.instanceValues.begin() + cmd.baseInstance,
                                      list.instanceValues.begin() + cmd.baseInstance + cmd.instanceCount),
                found->second)
          << "seed " << seed;
    }
    EXPECT_EQ(list.instanceTotal, base);
  }
}

TEST_F(StorageWithLines, RandomMarksMatchTheReferenceAndASteadyPassAllocatesNothing) {
  // Fills block 0 with 65536 lines and puts 300 into block 1, which is why the elements marked
  // there stay below 300. 5000 marks on at most 700 elements make sure that many are hit
  // repeatedly.
  for (int i = 0; i < 65536 + 300; ++i)
    addLine();
  ASSERT_EQ(lines.blockCount(), 2u);
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::vector<Mark> marks;
  for (int i = 0; i < 5000; ++i) {
    const uint32_t block = random() % 2;
    const uint32_t element = random() % (block ? 300 : 400);
    const bool instanced = random() % 2;
    const bool attributed = random() % 4 == 0;
    marks.push_back(
        {block, element, instanced ? uint32_t(random() % 1000) : kNone, attributed ? uint32_t(random() % 50) : kNone});
  }
  // Banks hold 2048 entries, so this is entry 17 of the second one and tests the split of the
  // entry number.
  const uint32_t entry = 2048 + 17;
  auto pass = [&] {
    lines.resetMarks();
    for (const Mark& m : marks)
      lines.markElement(entry, m.block, m.element, m.instance, m.attribute);
    lines.kvTrMfBuildMarkCommands();
  };
  pass();
  expectMatchesReference(lines, entry, marks, 2, seed);
  // Read after the first comparison, which allocates itself. Nothing but the second pass may run
  // between the two readings, and that pass has to manage with the arrays the first one grew.
  const long before = g_allocations.load();
  pass();
  EXPECT_EQ(g_allocations.load() - before, 0);
  // Reused arrays must give the same result, with nothing left over from the first pass.
  expectMatchesReference(lines, entry, marks, 2, seed);
}

TEST(PoolMarker, FamiliesContributeTheirOwnDrawData) {
  KvTrMfElementStorage storage;
  auto& pools = storage.pools();
  KvTrElementHandle h;

  // A triangle in block 2, drawn once and with an attribute.
  for (int i = 0; i < 16384 + 32768 + 5; ++i)
    storage.addTriangle3dA(h, {}, {}, {}, 0, 0);
  ASSERT_EQ(h.block, 2);
  pools.triangle3d.resetMarks();
  pools.triangle3d.markElement(0, 2, 4, kNone, kNone);
  pools.triangle3d.markElement(1, 1, 5, kNone, 0xAB);
  pools.triangle3d.kvTrMfBuildMarkCommands();
  // Three vertices per triangle: element 4 starts at 4 * 3 = 12.
  EXPECT_THAT(listOf(pools.triangle3d.drawList(0, 2)), ElementsAre(12u, 13u, 14u));
  const auto attributes = pools.triangle3d.vertexAttributes(1, 1);
  ASSERT_EQ(attributes.size(), 32768u * 3);
  // The attributes of all blocks of an entry lie in one array, and those of block 1 start after
  // the 16384 * 3 vertices of block 0. Within its own part, element 5 covers 15 to 17.
  EXPECT_EQ(pools.triangle3d.entry(1).lists->vertexAttributeBase[1], 16384u * 3);
  EXPECT_THAT(std::vector<uint32_t>(attributes.begin() + 15, attributes.begin() + 18),
              ElementsAre(0xABu, 0xABu, 0xABu));

  // A run of 12 points at vertex 300 with parameter 7, in the last entry of a seven-bank marker.
  std::vector<KvGePoint3d> points(300);
  // These 300 points take the places 0 to 299, so the run under test starts at 300.
  storage.addAnyPoint3d(h, points, 1, 0);
  KvTrElementHandle run;
  storage.addAnyPoint3d(run, std::span(points).first(12), 7, 0);
  auto& any = pools.anyPoint3d;
  EXPECT_EQ(any.entryCount(), 14336u);
  any.resetMarks();
  // The same run is marked once plainly and once as an instance, so one build has to fill both the
  // draw list and the command list.
  any.markElement(14335, any.blockOf(run), run.index, kNone, kNone);
  any.markElement(14335, any.blockOf(run), run.index, 0x42, kNone);
  any.kvTrMfBuildMarkCommands();
  const auto& drawList = any.drawList(14335, 0);
  EXPECT_THAT(listOf(drawList, 0), ElementsAre(300u));
  EXPECT_THAT(listOf(drawList, 1), ElementsAre(12u));
  EXPECT_THAT(listOf(drawList, 2), ElementsAre(7u));
  const auto& cmds = any.cmdList(14335, 0);
  ASSERT_EQ(cmds.cmdCount, 1u);
  EXPECT_EQ(cmds.commands[0].count, 12u);
  EXPECT_EQ(cmds.commands[0].first, 300u);
  // Start and count are in the command itself, so values[0] carries the parameter here, whereas
  // for lines it carries the element.
  EXPECT_EQ(cmds.values[0][0], 7u);

  // A 128-point element at slot 5; a row stored with count 10 at element 3.
  std::vector<KvGePoint3d> poly(128);
  // The last of the six elements is in slot 5: it starts at vertex 5 * 128 = 640 and has the
  // parameter 30 + 5 = 35.
  for (int i = 0; i < 6; ++i)
    storage.addPolyPoint3d(h, std::span<const KvGePoint3d, 128>(poly.data(), 128), 30 + i, 0);
  pools.polyPoint3d.resetMarks();
  pools.polyPoint3d.markElement(0, pools.polyPoint3d.blockOf(h), h.index, kNone, kNone);
  pools.polyPoint3d.kvTrMfBuildMarkCommands();
  const auto& polyList = pools.polyPoint3d.drawList(0, 0);
  EXPECT_EQ(polyList.views[0][0], 640u);
  EXPECT_EQ(polyList.views[1][0], 128u);
  EXPECT_EQ(polyList.views[2][0], 35u);

  for (int i = 0; i < 4; ++i)
    storage.addRow3d(h, 10, {}, {}, 0, 0x600 + i, 0);
  pools.row3d.resetMarks();
  pools.row3d.markElement(0, 0, 3, kNone, kNone);
  pools.row3d.markElement(0, 0, 3, 9, kNone);
  pools.row3d.kvTrMfBuildMarkCommands();
  const auto& rowList = pools.row3d.drawList(0, 0);
  // The row was stored with count 10 and draws 20 vertices from 0. The place of the row comes from
  // the last column, element 3, and 0x603 is the parameter of the fourth row.
  EXPECT_THAT(
      (std::vector<uint32_t>{rowList.views[0][0], rowList.views[1][0], rowList.views[2][0], rowList.views[3][0]}),
      ElementsAre(0u, 20u, 0x603u, 3u));
  const auto& rowCmds = pools.row3d.cmdList(0, 0);
  EXPECT_EQ(rowCmds.commands[0].count, 20u);
  // The command holds the count, so its value columns start with the parameter, followed by the
  // element.
  EXPECT_EQ(rowCmds.values[0][0], 0x603u);
  EXPECT_EQ(rowCmds.values[1][0], 3u);

  // An image in place 9 draws by its place, and its attributes are indexed by place.
  GlEleImageData image{};
  for (int i = 0; i < 10; ++i)
    storage.addImage(h, image);
  EXPECT_EQ(h.index, 9u);
  EXPECT_EQ(h.block, 0);
  EXPECT_EQ(pools.image.blockCapacity(0), 512u);
}

TEST(PoolMarker, MeshesDrawFromTheirRunsWithTheNormalOffset) {
  KvTrMfElementStorage storage;
  auto& normalMesh = storage.pools().normalMesh;
  // Fill normal block 0 and put five normals at the start of block 1, so that the mesh's normals start at place 5.
  std::vector<GlPool::FloatNormalData> filler(KvGl3dPntAttrNormalPool::kNormalBlockVertices);
  std::vector<KvGePoint3d> vertices(3);
  std::vector<uint16_t> indices{0, 1, 2};
  KvTrElementHandle first, second, mesh;
  // The full filler takes up normal block 0, and the five normals of the second mesh open block 1.
  // Changing either size moves the offset expected below.
  storage.addNormalMesh(first, 44, vertices, indices, filler, 0, 0);
  storage.addNormalMesh(second, 44, vertices, indices, std::span(filler).first(5), 0, 0);
  storage.addNormalMesh(mesh, 45, vertices, indices, std::span(filler).first(3), 0x51, 0);
  normalMesh.resetMarks();
  normalMesh.markElement(0, normalMesh.blockOf(mesh), mesh.index, kNone, kNone);
  normalMesh.markElement(0, normalMesh.blockOf(mesh), mesh.index, 4, kNone);
  normalMesh.kvTrMfBuildMarkCommands();
  const auto& list = normalMesh.drawList(0, 0);
  ASSERT_EQ(list.count, 1u);
  EXPECT_EQ(list.views[0][0], 6u) << "first index: after two meshes of three indices";
  EXPECT_EQ(list.views[1][0], 3u);
  EXPECT_EQ(list.views[2][0], 6u) << "base vertex";
  EXPECT_EQ(list.views[3][0], 0x51u);
  // The normals start at place 5 of block 1, counted across the blocks: 4194304 + 5.
  EXPECT_EQ(list.views[4][0], 4194309u);
  const auto& cmds = normalMesh.cmdList(0, 0);
  ASSERT_EQ(cmds.cmdCount, 1u);
  EXPECT_EQ(cmds.commands[0].count, 3u);
  EXPECT_EQ(cmds.commands[0].firstIndex, 6u);
  EXPECT_EQ(cmds.commands[0].baseVertex, 6);
  // The command list carries the same normal offset in its second value column, so instanced and
  // plain draws find the same normals.
  EXPECT_EQ(cmds.values[1][0], 4194309u);
}

TEST(PoolMarker, ClearingTheStorageDropsTheDrawListsUntilTheNextReset) {
  KvTrMfElementStorage storage;
  auto& lines = storage.pools().line3d;
  KvTrElementHandle h;
  storage.addLine3dA(h, {}, {}, 0, 0);
  lines.resetMarks();
  lines.markElement(0, 0, 0, kNone, kNone);
  lines.kvTrMfBuildMarkCommands();
  // Clearing has to empty the built lists at once, as they point at elements that no longer exist.
  storage.clearAll();
  EXPECT_EQ(lines.drawList(0, 0).count, 0u);
  lines.markElement(0, 0, 0, kNone, kNone);  // no block since the clear
  lines.kvTrMfBuildMarkCommands();
  EXPECT_EQ(lines.drawList(0, 0).count, 0u);
  // The mark made after the clear must leave nothing in the entry that a later build could pick
  // up.
  EXPECT_THAT(lines.entry(0).lists->indexMarks, IsEmpty());
}

}  // namespace
