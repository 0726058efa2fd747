// The renderer device's visual-style copies: a style reaches the rendition once as its property record, a reload
// sends only a real change, removal and a style gone from the database take it out, and a database style gives the
// render mode its type stands for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DrawOrderFixture.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/traits/KvGiVisualStyle.h"
#include "kvdb/tables/KvDbVisualStyle.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecVisualStyleContainer.h"
#include "renderer/rendition/KvTrVisRendition.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Value = KvGiVisualStyleValue;

// A style with a database identity whose values the test sets.
class TestStyle : public TestPersistentShape {
 public:
  using TestPersistentShape::TestPersistentShape;
  // The container reads a style by handing the drawable a traits object, so this call is how the
  // values leave the test. The cast lets other kinds of traits pass by unset, and the current
  // `style` is given on each call, which is why a test can change a trait and reload.
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    if (auto* styleTraits = dynamic_cast<KvGiVisualStyleTraits*>(traits))
      styleTraits->setStyle(style);
    return 0;
  }
  KvGiVisualStyle style;
};

// Plays the database: a single drawable can be opened, and only under its own id. Clearing `style`
// makes every id fail to open, which is how the tests erase a style. The pointer is not owning, so
// whoever sets it must keep the object alive.
class StyleContext : public KvGiContextEx {
 public:
  void* database() const override { return nullptr; }
  KvGiDrawable* openDrawable(KvGiObjectId id) const override {
    if (!style || id != style->id())
      return nullptr;
    // The returned pointer carries a reference of its own for the caller. Without it, a caller's
    // release would use up the reference that the test's smart pointer holds.
    kvrxAddRef(style);
    return style;
  }
  KvRxClass* isA() const override { return KvGiContextEx::desc(); }
  KvGiDrawable* style = nullptr;
};

// Logs what the container sends. `names` and `ids` grow together, but tests clear only `names`, so
// after a clear the two no longer line up and ids are read from the back.
class StyleRendition : public KvTrVisRenditionDef {
 public:
  void addVisualStyle(KvTrVisId id, const KvTrVisVisualStyle& def) override { record("add", id, def); }
  void modifyVisualStyle(KvTrVisId id, const KvTrVisVisualStyle& def) override { record("modify", id, def); }
  // A removal carries no record, so `last` is reset to a default one here.
  void removeVisualStyle(KvTrVisId id) override { record("remove", id, KvTrVisVisualStyle()); }
  void record(const char* name, KvTrVisId id, const KvTrVisVisualStyle& def) {
    names.push_back(name);
    ids.push_back(id);
    last = def;
  }
  std::vector<std::string> names;
  std::vector<KvTrVisId> ids;
  KvTrVisVisualStyle last;
};

// One trait of each kind the record has to carry: a plain integer, an inherited double, a true
// colour, a palette colour and a boolean. Everything else stays unset, which the first test checks
// at index 1.
struct VisualStyleContainer : DrawOrderFixture {
  VisualStyleContainer() {
    trDevice->setRendition(rendition.get());
    trDevice->setUserGiContext(context.get());
    context->style = style.get();
    style->style.setTrait(0, Value::ofInt(2));
    // The value 30.0 is stored but marked as inherited, so the record must carry it with its
    // operation flag false.
    style->style.setTrait(5, Value::ofDouble(30.0), KvGiVisualStyleOperation::kInherit);
    style->style.setTrait(15, Value::ofColor(KvCmEntityColor(10, 20, 30)));
    // An indexed colour has no red, green or blue of its own; it needs the device's palette to
    // become one.
    style->style.setTrait(20, Value::ofColor(KvCmEntityColor::fromIndex(1)));
    style->style.setTrait(28, Value::ofBool(false));
  }
  KvGiObjectId id() const { return style->id(); }
  uint64_t add() { return styles.findOrCreateLocked(*trDevice, id(), nullptr, nullptr); }

  // Must stay above `styles`, which is bound to a container inside this device. Members are
  // initialised in the order of declaration.
  KvSmartPtr<KvTrVecDevice> trDevice = makeObject<KvTrVecDevice>();
  KvSmartPtr<StyleRendition> rendition = makeObject<StyleRendition>();
  KvSmartPtr<StyleContext> context = makeObject<StyleContext>();
  KvSmartPtr<TestStyle> style = makeObject<TestStyle>(42);
  KvTrVecVisualStyleContainer& styles = trDevice->visualStyleContainer();
};

}  // namespace

TEST_F(VisualStyleContainer, AStyleIsRegisteredOnceAsItsPropertyRecord) {
  const uint32_t palette[] = {0x000000, 0x0000FF};
  // The palette has to be in place before the style is added, because the indexed colour is
  // resolved when the record is built.
  trDevice->setLogicalPalette(palette, 2);
  const uint64_t rendererId = add();
  ASSERT_NE(rendererId, kKvTrNoRenditionId);
  EXPECT_THAT(rendition->names, ElementsAre("add"));
  EXPECT_EQ(rendition->ids[0], rendererId);
  const KvTrVisVisualStyle& sent = rendition->last;
  ASSERT_EQ(sent.count(), kKvTrVisVisualStyleProperties);
  EXPECT_EQ(sent.at(0).getInt(), 2);
  EXPECT_TRUE(sent.at(0).operation());
  EXPECT_FALSE(sent.at(5).operation()) << "an inherited value";
  EXPECT_EQ(sent.at(5).index(), 5u);
  // 10, 20, 30 are 0x0A, 0x14, 0x1E; with red in the lowest byte they pack to 0x1E140A, below the
  // 0xFF kind byte.
  EXPECT_EQ(sent.at(15).value.color, 0xFF1E140Au) << "red low, resolved kind on top";
  EXPECT_EQ(sent.at(20).value.color, 0xFF0000FFu) << "index 1 through the device palette";
  EXPECT_FALSE(sent.at(1).isSet());
  EXPECT_EQ(add(), rendererId);
  EXPECT_EQ(rendition->names.size(), 1u) << "a known style is not sent again";
}

TEST_F(VisualStyleContainer, AStyleThatCannotBeHadLeavesNothing) {
  EXPECT_EQ(styles.findOrCreateLocked(*trDevice, nullptr, nullptr, nullptr), kKvTrNoRenditionId);
  // The context knows only id 42, so 7 is an id that cannot be opened.
  EXPECT_EQ(styles.findOrCreateLocked(*trDevice, reinterpret_cast<KvGiObjectId>(7), nullptr, nullptr),
            kKvTrNoRenditionId);
  // This drawable does open, under id 8, but it is no TestStyle and sets no visual style. An entry
  // begun for it must not stay behind.
  KvSmartPtr<TestShape> notAStyle = makeObject<TestPersistentShape>(8);
  context->style = notAStyle.get();
  EXPECT_EQ(styles.findOrCreateLocked(*trDevice, notAStyle->id(), nullptr, nullptr), kKvTrNoRenditionId);
  EXPECT_EQ(styles.numEntries(), 0u);
  EXPECT_THAT(rendition->names, IsEmpty());
}

TEST_F(VisualStyleContainer, AReloadSendsOnlyARealChange) {
  // The id from the first registration must survive the reload, since a modification is sent under
  // the same id.
  const uint64_t rendererId = add();
  rendition->names.clear();
  EXPECT_TRUE(styles.modifyForDrawableLocked(*trDevice, style.get()));
  EXPECT_THAT(rendition->names, IsEmpty()) << "an unchanged style sends nothing";
  // The trait goes from 2 to 1 while the others stay, so only property 0 may be flagged as
  // changed; property 5 still holds 30.0.
  style->style.setTrait(0, Value::ofInt(1));
  EXPECT_TRUE(styles.modifyLocked(*trDevice, id()));
  EXPECT_THAT(rendition->names, ElementsAre("modify"));
  EXPECT_EQ(rendition->ids.back(), rendererId);
  EXPECT_TRUE(rendition->last.at(0).changed());
  EXPECT_FALSE(rendition->last.at(5).changed());
  // True means that an entry was found, not that something was sent: the unchanged style above
  // gave true as well, and only the unregistered id gives false.
  EXPECT_FALSE(styles.modifyLocked(*trDevice, reinterpret_cast<KvGiObjectId>(7)));
}

TEST_F(VisualStyleContainer, RemovalAndAStyleGoneFromTheDatabaseTakeItOut) {
  const uint64_t rendererId = add();
  EXPECT_TRUE(styles.eraseForDrawableLocked(*trDevice, style.get()));
  EXPECT_THAT(rendition->names, ElementsAre("add", "remove"));
  EXPECT_EQ(rendition->ids.back(), rendererId);
  // The entry went with the first call, so a second erase finds nothing and sends no second
  // removal.
  EXPECT_FALSE(styles.eraseForDrawableLocked(*trDevice, style.get()));

  add();
  rendition->names.clear();
  trDevice->syncVisualStyles();
  EXPECT_THAT(rendition->names, IsEmpty()) << "the device's synchronisation sends nothing for an unchanged style";
  // From here the id no longer opens, and the next synchronisation takes that as the style being
  // gone.
  context->style = nullptr;
  trDevice->syncVisualStyles();
  EXPECT_THAT(rendition->names, ElementsAre("remove"));
  EXPECT_EQ(styles.numEntries(), 0u);
}

TEST_F(VisualStyleContainer, AViewThatHoldsTheContainersKeepsThemForTheUpdate) {
  KvSmartPtr<RecordingView> view = addView();
  // The hold is a setting of the view, so the device must know the view before it synchronises.
  trDevice->add(view.get());
  add();
  // The style is gone before the first synchronisation, so the hold alone keeps the entry. Once
  // the hold drops to 0, the next synchronisation removes it.
  context->style = nullptr;
  view->setHoldValue(1);
  trDevice->syncVisualStyles();
  EXPECT_EQ(styles.numEntries(), 1u);
  view->setHoldValue(0);
  trDevice->syncVisualStyles();
  EXPECT_EQ(styles.numEntries(), 0u);
}

TEST_F(VisualStyleContainer, ADatabaseStyleGivesTheModeOfItsType) {
  struct Case {
    KvDb::VisualStyleType type;
    int32_t mode;
  };
  const Case cases[] = {{KvDb::VisualStyleType::k2DWireframe, 0},     {KvDb::VisualStyleType::k3DWireframe, 1},
                        {KvDb::VisualStyleType::kHidden, 2},          {KvDb::VisualStyleType::kFlat, 3},
                        {KvDb::VisualStyleType::kGouraud, 4},         {KvDb::VisualStyleType::kFlatWithEdges, 5},
                        {KvDb::VisualStyleType::kGouraudWithEdges, 6}};
  for (const Case& c : cases) {
    KvSmartPtr<KvDbVisualStyle> record = makeObject<KvDbVisualStyle>();
    record->setName(L"Shaded");
    record->setType(c.type);
    KvSmartPtr<KvTrVecVisualStyleContainer::VisualStyle> entry =
        KvRxObjectImpl<KvTrVecVisualStyleContainer::VisualStyle>::createObject();
    // The record is passed in directly and the entry never joins the container, so this covers
    // loading alone: type to properties, properties to unpacked modes, modes to a number. kHidden,
    // for example, must come out as 2.
    ASSERT_TRUE(KvTrVecVisualStyleContainer::loadVisualStyle(*trDevice, *entry, nullptr, record.get(), nullptr));
    EXPECT_EQ(entry->name, KvString(L"Shaded"));
    KvTrVisRenderModeRecord modes;
    unpackVisualStyleModes(entry->properties, modes, true);
    EXPECT_EQ(kvTrVisVisualStyleRenderMode(modes), c.mode) << "type " << static_cast<int>(c.type);
  }
}
