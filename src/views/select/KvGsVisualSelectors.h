// The visual selectors: the selection methods that the host's selection framework creates by class name, one per
// pick shape (point, box, window, crossing, fence, window polygon, crossing polygon), and that the drawing surface
// builds for its own selections. A selector holds the shape in world coordinates and in device pixels, the option
// word, the pick aperture and the pick style. Its select operations hand the view a selection reactor that reports
// sub-entity paths to the host's sink and run the view's pick: select finds the view of the viewport object being
// picked, selectInView picks in the view the selector holds. Both give the view device pixels or world points,
// which the view converts into its own eye coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "kvdb/KvDbSelection.h"
#include "registration/KvGsClassCache.h"
#include "registration/KvGsClassRegistration.h"

#include <span>

class KvixSelectionReactor;

// The bits of the option word that the selectors read.
enum class KvGsSelectorOption : uint32_t {
  kSubentities = 0x1,
  kNestedEntities = 0x2,
  kSecondPass = 0x8,  // with kPaperSpacePick: pick the shader views of the device too
  kNoPickStyle = 0x40,
  kNoAperture = 0x80,
  kWholeEntities = 0x10000,  // clears kSubentities and kNestedEntities
  kFromVisualPick = 0x80000,
  kPaperSpacePick = 0x1000000,
};
constexpr uint32_t kvgsBit(KvGsSelectorOption option) { return static_cast<uint32_t>(option); }

class KvGsVisualSelector : public KvDbVisualSelection {
 public:
  KVGS_DECLARE_MEMBERS(KvGsVisualSelector);
  ~KvGsVisualSelector() override;

  KvDbObjectId viewportObject() const override;
  void points(std::vector<KvGePoint3d>& worldPoints) const override;
  int32_t optionBit0() const override { return m_optionBit0; }
  int32_t select(const KvDbObjectId& viewportId, bool reuse, KvDbSelectionSink* sink,
                 const KvDbSelectionFilter* filter) override;
  int32_t selectInView(KvGsSelectionReactor* reactor, KvDbSelectionSink* sink,
                       const KvDbSelectionFilter* filter) override;
  void convertPoints() override;
  bool setup(const std::vector<KvGePoint3d>& worldPoints, uint32_t options, KvDbDatabase* database,
             KvGsView* view) override;

  uint32_t optionWord() const { return m_options; }
  int32_t aperture() const { return m_aperture; }
  int32_t pickStyle() const { return m_pickStyle; }
  const KvDbObjectId& spaceId() const { return m_spaceId; }
  bool isPaperSpacePick() const { return m_paperSpacePick; }
  KvGsView* view() const { return m_view; }
  const std::vector<KvGsDCPoint>& pixelPoints() const { return m_pixels; }
  const std::vector<KvGePoint3d>& worldPoints() const { return m_world; }
  // The select mode of the view's pick for this selector's shape.
  uint32_t selectMode() const;

 protected:
  KvGsVisualSelector() = default;
  // The pick point of a point selector, null for other shapes.
  virtual const KvGePoint3d* worldPickPoint() const { return nullptr; }
  virtual const KvGsDCPoint* pixelPickPoint() const { return nullptr; }
  virtual void onPointsConverted() {}

 private:
  friend KvDbVisualSelection* kvGsBuildVisualSelector(int32_t, const std::vector<KvGePoint3d>&, uint32_t, KvDbDatabase*,
                                                      KvGsView*);
  bool configure(const std::vector<KvGePoint3d>& worldPoints, uint32_t options, KvDbDatabase* database, KvGsView* view);
  // The pick in the held view: world points, or device pixels when those are the primary form.
  void pickInView(KvGsSelectionReactor& reactor);

  bool m_inUse = false;
  KvDbDatabase* m_database = nullptr;
  KvDbObjectId m_spaceId;
  bool m_paperSpacePick = false;
  KvDbObjectId m_reportSpace;
  KvGsView* m_view = nullptr;
  uint32_t m_options = 0;
  int32_t m_pickStyle = 0;
  int32_t m_aperture = 0;
  int32_t m_optionBit0 = 0;
  bool m_pointsInPixels = false;
  std::vector<KvGePoint3d> m_world;
  std::vector<KvGsDCPoint> m_pixels;
  KvGeMatrix3d m_worldToDevice;
  KvGeMatrix3d m_deviceToWorld;
};

class KvGsPointSelector : public KvGsVisualSelector {
 public:
  KVGS_DECLARE_MEMBERS(KvGsPointSelector);
  int32_t typeId() const override { return static_cast<int32_t>(KvDb::SelectorType::kPoint); }

 protected:
  const KvGePoint3d* worldPickPoint() const override { return &m_pick; }
  const KvGsDCPoint* pixelPickPoint() const override { return &m_pickPixel; }
  void onPointsConverted() override;

 private:
  KvGePoint3d m_pick;
  KvGsDCPoint m_pickPixel;
};

class KvGsFenceSelector : public KvGsVisualSelector {
 public:
  KVGS_DECLARE_MEMBERS(KvGsFenceSelector);
  int32_t typeId() const override { return static_cast<int32_t>(KvDb::SelectorType::kFence); }
};

// The closed shapes also answer how they take what they enclose: 1 wholly inside, 3 inside or crossing.
class KvGsClosedSelector : public KvGsVisualSelector {
 public:
  static constexpr int32_t kInside = 1;
  static constexpr int32_t kInsideOrCrossing = 3;
  virtual int32_t insideMode() const = 0;
};

class KvGsBoxSelector : public KvGsClosedSelector {
 public:
  KVGS_DECLARE_MEMBERS(KvGsBoxSelector);
  int32_t typeId() const override;
  int32_t insideMode() const override { return m_crossing ? kInsideOrCrossing : kInside; }
  bool isCrossing() const { return m_crossing; }

 protected:
  // Window and crossing selectors keep their shape; a box takes it from the drag direction.
  explicit KvGsBoxSelector(int fixed = -1) : m_fixed(fixed), m_crossing(fixed == 1) {}
  void onPointsConverted() override;

 private:
  int m_fixed;
  bool m_crossing;
};

class KvGsWindowSelector : public KvGsBoxSelector {
 public:
  KVGS_DECLARE_MEMBERS(KvGsWindowSelector);
  KvGsWindowSelector() : KvGsBoxSelector(0) {}
};

class KvGsCrossingSelector : public KvGsBoxSelector {
 public:
  KVGS_DECLARE_MEMBERS(KvGsCrossingSelector);
  KvGsCrossingSelector() : KvGsBoxSelector(1) {}
};

class KvGsPolygonSelector : public KvGsClosedSelector {
 public:
  KVGS_DECLARE_MEMBERS(KvGsPolygonSelector);
  int32_t typeId() const override { return static_cast<int32_t>(KvDb::SelectorType::kWindowPolygon); }
  int32_t insideMode() const override { return kInside; }
};

class KvGsCrossingPolygonSelector : public KvGsPolygonSelector {
 public:
  KVGS_DECLARE_MEMBERS(KvGsCrossingPolygonSelector);
  int32_t typeId() const override { return static_cast<int32_t>(KvDb::SelectorType::kCrossingPolygon); }
  int32_t insideMode() const override { return kInsideOrCrossing; }
};

// The runtime class of non-visual selection methods, registered without a pseudo-constructor.
class KvGsNonVisualSelection : public KvDbSelectionMethod {
 public:
  KVGS_DECLARE_MEMBERS(KvGsNonVisualSelection);
  KvDb::SelectionMethodType methodType() const override { return KvDb::SelectionMethodType::kNonVisual; }
};

// A new selector of a type (KvDb::SelectorType numbers), null for another number.
KvDbVisualSelection* kvGsCreateVisualSelector(int32_t type);
// A selector of a type set up with world points, option word, database and view: null without points, database or
// view, for a polygon of two points, and for one point of a type other than point or box (which then becomes a
// point selector).
KvDbVisualSelection* kvGsBuildVisualSelector(int32_t type, const std::vector<KvGePoint3d>& worldPoints,
                                             uint32_t options, KvDbDatabase* database, KvGsView* view);
// The select mode of the view's pick for a type identifier: point 16, window 0, fence 2, window polygon 3, crossing
// polygon 4, everything else (box and crossing) 1.
uint32_t kvGsSelectModeOfType(int32_t type);
// The selectors' runtime classes, in their registration order.
std::span<const KvGsClassRow> kvgsVisualSelectorClasses();
// Registers the selectors' runtime classes in that order (the module withdraws them with the same rows).
void kvGsRegisterVisualSelectors();
