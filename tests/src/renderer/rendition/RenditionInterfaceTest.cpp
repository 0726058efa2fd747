// The rendition interface: the default rendition's neutral answers, the identifiers and packed words that cross it,
// the redirecting rendition, and the multithreaded wrapper's locking, no-op kinds and cached information.
#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <thread>

#include "renderer/rendition/KvTrVisRenditionMt.h"
#include "renderer/rendition/KvTrVisVisualStyle.h"
#include "support/renderer/RecordingRendition.h"

using ::testing::ElementsAre;

TEST(RenditionDefault, AnswersTheNeutralValues) {
  KvTrVisRenditionPtr def = KvTrVisRenditionDef::create();
  EXPECT_FALSE(def->hasPendingError());
  EXPECT_EQ(def->capabilities(0xFFFFFFFF), 0u);
  EXPECT_EQ(def->localRendition(), nullptr);
  // The range runs past kind 19, the last one the multithreaded wrapper asks for. An answer of 0
  // throughout is what makes that wrapper's configure() return false.
  for (uint32_t kind = 0; kind < 25; ++kind)
    EXPECT_EQ(def->lockDescriptor(kind), 0u) << "kind " << kind;
  EXPECT_FALSE(def->isTransientsHidden());
  EXPECT_EQ(def->rtpanCenter(), kKvTrVisPanUnset);
  EXPECT_EQ(def->rtpanTo(), kKvTrVisPanUnset);
  EXPECT_EQ(def->rtJigCenter(), kvTrVisJigUnset());
  EXPECT_EQ(def->rtJigTo(), kvTrVisJigUnset());
  EXPECT_EQ(def->pixelScale(), 1u);
  EXPECT_EQ(def->materialStorage(), nullptr);
  const std::array<uint32_t, 14> values{};
  EXPECT_TRUE(def->compareDisplayVariables(values));
  EXPECT_TRUE(def->gpuSelect({}, 1)) << "true: the view selects geometrically";

  KvTrVisRenditionInfo info;
  // Both values differ from the record's defaults of 2048 and 1, so a rendition that reset the
  // record would be noticed.
  info.maxTextureSize = 77;
  info.scale1 = 0.5f;
  // The reference returned is the argument itself, not a record owned by the rendition.
  EXPECT_EQ(&def->renditionInfo(info), &info);
  EXPECT_EQ(info.maxTextureSize, 77u) << "the caller's record stays as the caller set it";
  EXPECT_EQ(info.scale1, 0.5f);
}

// These are also the values the multithreaded wrapper reports until its first beginUpdate.
TEST(RenditionDefault, InformationDefaults) {
  const KvTrVisRenditionInfo info;
  EXPECT_EQ(info.flags, 0);
  EXPECT_EQ(info.options, 0u);
  EXPECT_EQ(info.maxTextureSize, 2048u);
  EXPECT_EQ(info.rowAlignment, 4u);
  EXPECT_EQ(info.scale0, 1.0f);
  EXPECT_EQ(info.scale1, 1.0f);
  EXPECT_EQ(info.limit0, 8u);
  EXPECT_EQ(info.limit1, 4u);
}

// Index 0 maps to 0, and an index n from 1 on maps to 0x10000 + n - 1: for 12 that is 0x10000 + 11
// = 0x1000B.
TEST(RenditionIdentifiers, OverlayIndexToIdentifier) {
  EXPECT_EQ(kvTrVisOverlayId(0), 0u);
  EXPECT_EQ(kvTrVisOverlayId(1), 0x10000u);
  EXPECT_EQ(kvTrVisOverlayId(12), 0x1000Bu);
}

TEST(RenditionWords, LineweightConfigurationAndFading) {
  EXPECT_EQ(kvTrVisLineweightConfigWord(0, 0, 0), 0u);
  // The first argument ends up as a flag in the low byte (5 gives 1), the second goes to bits 8 to
  // 15 and the third to bits 16 to 23.
  EXPECT_EQ(kvTrVisLineweightConfigWord(5, 1, 3), 0x030101u);
  // 0x20200 holds the two styles, and the additional bit 24 adds 0x1000000.
  EXPECT_EQ(kvTrVisLineweightConfigWord(0, 2, 2), 0x1020200u) << "both styles 2 set bit 24";

  // Percentages become inverted bytes, the first one lowest. 50 percent is 127.5 of 255, cut to
  // 127, and 255 - 127 = 128 = 0x80.
  const uint32_t fading = kvTrVisFadingWord({0, 50, 100});
  EXPECT_EQ(fading, 0x0080FFu) << "255 - 0, 255 - 127, 255 - 255";
  // A byte of 255 means no fading, so entry 0 is inactive while 0x80 and 0 count as active.
  EXPECT_FALSE(kvTrVisFadingActive(fading, 0));
  EXPECT_TRUE(kvTrVisFadingActive(fading, 1));
  EXPECT_TRUE(kvTrVisFadingActive(fading, 2));
}

TEST(RenditionWords, RenderModeBytes) {
  using Bytes = std::array<uint8_t, 5>;
  const Bytes expected[] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 0, 0, 1, 1},
                            {1, 0, 0, 1, 0}, {1, 0, 1, 1, 1}, {1, 0, 1, 1, 0}};
  for (int mode = 0; mode < 7; ++mode)
    EXPECT_EQ(kvTrVisRenderModeBytes(mode), expected[mode]) << "mode " << mode;
  // A mode outside 0 to 6 gives the same zero bytes as mode 0, so a caller cannot tell the two
  // apart from the result.
  EXPECT_EQ(kvTrVisRenderModeBytes(-1), Bytes{});
  EXPECT_EQ(kvTrVisRenderModeBytes(7), Bytes{});
}

TEST(RenditionRedirect, ForwardsEveryCallAndAnswersTheDefaultWithoutTarget) {
  // The target is declared before the redirect and so outlives it; the redirect is destroyed
  // first.
  KvStaticRxObject<RecordingRendition> target;
  target.capabilityWord = kKvTrVisOverlays | kKvTrVisReadPixels;
  KvStaticRxObject<KvTrVisRenditionRedir> redirect(&target);
  redirect.beginUpdate(nullptr);
  EXPECT_EQ(redirect.capabilities(kKvTrVisOverlays), 10u);
  redirect.addLayer(7, KvTrVisLayerDef());
  redirect.drawTrackingSplitter(KvGsDCRect(), 0, true);
  redirect.setDisplaySnapshot(true, false);
  redirect.endUpdate(nullptr, true);
  // ElementsAre demands exactly these calls in this order, so a call forwarded twice or out of
  // turn fails too.
  EXPECT_THAT(target.calls(), ElementsAre("beginUpdate", "capabilities", "addLayer", "drawTrackingSplitter",
                                          "setDisplaySnapshot", "endUpdate"));

  // Without a target the redirect gives the answers of the default rendition, and its callers need
  // no null check of their own.
  redirect.setTarget(nullptr);
  EXPECT_EQ(redirect.capabilities(0xFF), 0u);
  EXPECT_EQ(redirect.pixelScale(), 1u);
  EXPECT_EQ(redirect.rtpanCenter(), kKvTrVisPanUnset);
  EXPECT_TRUE(redirect.compareDisplayVariables({}));
  EXPECT_TRUE(redirect.gpuSelect({}, 1));
}

TEST(RenditionMt, NoDescriptorsMeansNoWrapper) {
  KvStaticRxObject<RecordingRendition> target;
  KvStaticRxObject<KvTrVisRenditionMt> wrapper(&target);
  EXPECT_FALSE(wrapper.configure()) << "the default answers 0 for every kind";
  // Kind 0 is not asked for, which is why the count is 19 and not 20.
  EXPECT_EQ(target.count("lockDescriptor"), 19u) << "kinds 1 to 19 are asked once each";

  // One non-zero descriptor value is given to all kinds. With 1, configure() succeeds and calls
  // reach the target.
  target.descriptors.fill(1);
  KvStaticRxObject<KvTrVisRenditionMt> unlocked(&target);
  EXPECT_TRUE(unlocked.configure());
  // configure() itself leaves lockDescriptor calls in the record; they are cleared so that the
  // list below holds only the forwarded operations.
  target.clear();
  unlocked.addLayer(1, KvTrVisLayerDef());
  unlocked.setLayerColor(1, 0x123456);
  EXPECT_THAT(target.calls(), ElementsAre("addLayer", "setLayerColor"));
}

TEST(RenditionMt, CoreDescriptorsAreParsedKindByKind) {
  KvStaticRxObject<RecordingRendition> target;
  target.useCoreDescriptors();
  KvStaticRxObject<KvTrVisRenditionMt> wrapper(&target);
  ASSERT_TRUE(wrapper.configure());
  EXPECT_EQ(wrapper.descriptor(KvTrVisLockKind::kMaterialLinks), 0xC284u);
  EXPECT_EQ(wrapper.descriptor(KvTrVisLockKind::kLayerProps), 0xC3C4u);
  EXPECT_EQ(wrapper.descriptor(KvTrVisLockKind::kTextures), 3u);
  // Kinds are asked from 1 upwards, so the entry for kNone keeps its zero.
  EXPECT_EQ(wrapper.descriptor(KvTrVisLockKind::kNone), 0u) << "entry 0 is never filled";
}

TEST(RenditionMt, OtherDescriptorTypesDropTheCalls) {
  KvStaticRxObject<RecordingRendition> target;
  target.descriptors.fill(1);
  // The array is indexed by lock kind. Materials get 5 and lights 63, neither of which the wrapper
  // forwards, while textures keep 1.
  target.descriptors[static_cast<size_t>(KvTrVisLockKind::kMaterials)] = 5;
  target.descriptors[static_cast<size_t>(KvTrVisLockKind::kLights)] = 63;
  KvStaticRxObject<KvTrVisRenditionMt> wrapper(&target);
  ASSERT_TRUE(wrapper.configure());
  target.clear();
  wrapper.addMaterial(42, KvTrVisMaterialDef());
  wrapper.removeMaterial(42);
  wrapper.addLight(3, KvTrVisLightDef());
  wrapper.addTexture(9, KvTrVisTextureDef());
  // The material and light calls vanish without an exception or a return value to tell the caller,
  // so a wrong descriptor shows only as missing calls.
  EXPECT_THAT(target.calls(), ElementsAre("addTexture"));
}

TEST(RenditionMt, InformationIsTheCopyTakenAtBeginUpdate) {
  KvStaticRxObject<RecordingRendition> target;
  target.useCoreDescriptors();
  target.info.maxTextureSize = 4096;
  // A buffer is set so that the test can follow the reference, not just the plain numbers.
  target.info.buffers[0] = KvTrVisRenditionDef::create();
  KvStaticRxObject<KvTrVisRenditionMt> wrapper(&target);
  ASSERT_TRUE(wrapper.configure());

  KvTrVisRenditionInfo before;
  wrapper.renditionInfo(before);
  // The target already says 4096, but the wrapper answers from its own record, which is filled at
  // beginUpdate.
  EXPECT_EQ(before.maxTextureSize, 2048u) << "the defaults until an update begins";

  wrapper.beginUpdate(nullptr);
  // Changed after the copy was taken: an answer of 16 would mean that the wrapper read the target
  // again in the middle of the update.
  target.info.maxTextureSize = 16;
  // Removes the calls made by configure() and beginUpdate(), so that an empty record speaks for
  // renditionInfo alone.
  target.clear();
  KvTrVisRenditionInfo during;
  wrapper.renditionInfo(during);
  EXPECT_EQ(during.maxTextureSize, 4096u);
  EXPECT_EQ(during.buffers[0], target.info.buffers[0]) << "the copy holds its own reference to each buffer";
  EXPECT_TRUE(target.calls().empty()) << "the target is not asked during the update";
}

TEST(RenditionMt, ForwardsSnapshotsButNeverGpuSelection) {
  KvStaticRxObject<RecordingRendition> target;
  target.useCoreDescriptors();
  KvStaticRxObject<KvTrVisRenditionMt> wrapper(&target);
  ASSERT_TRUE(wrapper.configure());
  target.clear();
  // The wrapper answers true itself, which tells the view to select geometrically. The target's
  // record below shows that it was not asked.
  EXPECT_TRUE(wrapper.gpuSelect({}, 1));
  wrapper.setDisplaySnapshot(true, true);
  EXPECT_THAT(target.calls(), ElementsAre("setDisplaySnapshot"));
}

// Calls of kinds that share a mutex never run at the same time: each of them counts itself in flight and looks for
// another call of its group while it waits a little.
TEST(RenditionMt, WorkersNeverOverlapCallsThatShareALock) {
  KvStaticRxObject<RecordingRendition> target;
  target.useCoreDescriptors();
  std::atomic<int> layersInFlight{0};      // kinds 15 and 16: mutex 15
  std::atomic<int> sharedLinkInFlight{0};  // kinds 14 and 16: mutex 12
  std::atomic<int> overlaps{0};
  // fetch_add returns the count before the addition, so anything but 0 means that another call of
  // the group is still inside.
  auto enter = [&](std::atomic<int>& group) {
    if (group.fetch_add(1) != 0)
      ++overlaps;
  };
  // The hook runs inside the target's operation, while the wrapper holds the locks of that call.
  // setLayerColor belongs to both groups because its kind takes both mutexes.
  target.hook = [&](const char* operation) {
    const std::string name = operation;
    const bool layer = name == "addLayer" || name == "setLayerColor";
    const bool shared = name == "modifyVisualStyle" || name == "setLayerColor";
    if (layer)
      enter(layersInFlight);
    if (shared)
      enter(sharedLinkInFlight);
    // The pause lies between entering and leaving the groups; it widens the window in which a
    // missing lock would show as an overlap.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (layer)
      --layersInFlight;
    if (shared)
      --sharedLinkInFlight;
  };
  KvStaticRxObject<KvTrVisRenditionMt> wrapper(&target);
  ASSERT_TRUE(wrapper.configure());

  std::vector<std::thread> workers;
  for (int worker = 0; worker < 4; ++worker) {
    workers.emplace_back([&, worker] {
      for (int i = 0; i < 50; ++i) {
        // Adding the worker number staggers the threads: at i = 0 workers 0, 1 and 2 start with
        // three different operations and worker 3 repeats the first.
        switch ((worker + i) % 3) {
          case 0:
            wrapper.addLayer(i, KvTrVisLayerDef());
            break;
          case 1:
            wrapper.setLayerColor(i, 0xFF);
            break;
          default:
            wrapper.modifyVisualStyle(i, KvTrVisVisualStyle());
            break;
        }
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  EXPECT_EQ(overlaps.load(), 0);
  // 4 workers x 50 calls, plus the 19 lockDescriptor calls from configure(), as the record was not
  // cleared. A dropped call would lower the sum.
  EXPECT_EQ(target.calls().size(), 200u + 19u);
}

TEST(RenditionMt, ARaisingCallReleasesItsLocks) {
  KvStaticRxObject<RecordingRendition> target;
  target.useCoreDescriptors();
  // Only setLayerAlpha raises, so the later setLayerColor, which is of the same kind, can go
  // through.
  target.hook = [](const char* operation) {
    if (std::string(operation) == "setLayerAlpha")
      throw std::runtime_error("renderer failure");
  };
  KvStaticRxObject<KvTrVisRenditionMt> wrapper(&target);
  ASSERT_TRUE(wrapper.configure());
  EXPECT_THROW(wrapper.setLayerAlpha(1, 0x80), std::runtime_error);
  // Another thread must get both mutexes of kind 16 now.
  std::thread other([&] { wrapper.setLayerColor(1, 2); });
  // A mutex left locked would make this join hang. A second thread is used because a re-entrant
  // mutex would let the first one in again and hide the leak.
  other.join();
  EXPECT_EQ(target.count("setLayerColor"), 1u);
}

// A call of a linked kind takes its data kind's mutex before kind 12's: while one call holds kind 12, a layer-property
// call (kinds 15, 12) waits holding kind 15, so a plain layer call (kind 15) waits behind it; the same for a
// visual-style change (kinds 13, 12) and a plain visual-style call (kind 13).
TEST(RenditionMt, LinkedKindsLockTheirDataKindBeforeTheSharedOne) {
  // The three calls of one scenario. The holder and the linked call need different data kinds;
  // otherwise the linked call would stop at its data kind and never get as far as kind 12.
  struct Case {
    std::function<void(KvTrVisRenditionMt&)> holdShared;  // takes kind 12 and waits inside
    std::function<void(KvTrVisRenditionMt&)> linked;      // data kind, then 12
    std::function<void(KvTrVisRenditionMt&)> plain;       // data kind only
    const char* holdName;
  };
  // First case: modifyVisualStyle holds 13 and 12, setLayerColor takes 15 and waits for 12, so
  // addLayer waits for 15. With the order reversed setLayerColor would wait for 12 holding
  // nothing, and addLayer would finish at once. The second case swaps the roles of 13 and 15.
  const Case cases[] = {
      {[](KvTrVisRenditionMt& w) { w.modifyVisualStyle(1, KvTrVisVisualStyle()); },
       [](KvTrVisRenditionMt& w) { w.setLayerColor(1, 2); }, [](KvTrVisRenditionMt& w) { w.addLayer(1, {}); },
       "modifyVisualStyle"},
      {[](KvTrVisRenditionMt& w) { w.setLayerVisible(1, true); },
       [](KvTrVisRenditionMt& w) { w.modifyVisualStyle(1, KvTrVisVisualStyle()); },
       [](KvTrVisRenditionMt& w) { w.addVisualStyle(1, KvTrVisVisualStyle()); }, "setLayerVisible"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holdName);
    KvStaticRxObject<RecordingRendition> target;
    target.useCoreDescriptors();
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    target.hook = [&](const char* name) {
      // The name is compared first, so other operations leave the flag alone. The exchange lets
      // only the first matching call stay and spin; a later one passes through.
      if (std::string(name) != c.holdName || holding.exchange(true))
        return;
      while (!release)
        std::this_thread::yield();
    };
    KvStaticRxObject<KvTrVisRenditionMt> wrapper(&target);
    ASSERT_TRUE(wrapper.configure());

    std::thread holder([&] { c.holdShared(wrapper); });
    // The linked call may start only when the holder is inside the target with its locks taken, or
    // it could get kind 12 first.
    while (!holding)
      std::this_thread::yield();
    std::thread linked([&] { c.linked(wrapper); });
    // The linked call is left time to take its data kind's mutex and block on kind 12.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::atomic<bool> plainDone{false};
    std::thread plain([&] {
      c.plain(wrapper);
      plainDone = true;
    });
    // Gives a plain call that is not blocked time to finish and set the flag.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // An expectation, not an assertion: returning here would destroy running threads, which ends
    // the program, and the holder would never be released.
    EXPECT_FALSE(plainDone) << "the plain call waits behind the linked call, which holds its data kind";
    // Has to come before the joins, since the holder spins until it sees this flag.
    release = true;
    holder.join();
    linked.join();
    plain.join();
    EXPECT_TRUE(plainDone);
  }
}

// Workers copy the cached information, and with it a reference to each of its buffers, all at once: every reference
// they take is given back.
TEST(RenditionMt, WorkersCopyTheCachedInformationWithoutLosingReferences) {
  KvStaticRxObject<RecordingRendition> target;
  target.useCoreDescriptors();
  const KvTrVisRenditionPtr buffer = KvTrVisRenditionDef::create();
  target.info.buffers[2] = buffer;
  KvStaticRxObject<KvTrVisRenditionMt> wrapper(&target);
  ASSERT_TRUE(wrapper.configure());
  wrapper.beginUpdate(nullptr);
  // Counted after beginUpdate, so the reference held by the wrapper's cached record is already
  // included.
  const uint32_t before = kvrxNumRefs(buffer.get());
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 4; ++worker) {
    workers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        // Declared inside the loop so that its reference is given back at the end of each pass: 4
        // x 2000 = 8000 are taken and released.
        KvTrVisRenditionInfo copy;
        wrapper.renditionInfo(copy);
        ASSERT_EQ(copy.buffers[2].get(), buffer.get());
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  // Read after the joins, when no worker holds a copy any more. An update lost between threads
  // would leave the count too high or too low.
  EXPECT_EQ(kvrxNumRefs(buffer.get()), before);
}
