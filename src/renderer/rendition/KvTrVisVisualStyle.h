// A visual style as the renderer reads it while it draws: one tagged value per property index of the host's
// visual-style property list (0 to 57), with a set bit, an operation flag and a changed mark per value. The device's
// visual-style container fills these records from the database's styles and registers them with the rendition; the
// view, the renderer core and the metafile reader read them through the checked accessors below, which throw
// KvError status 3 for a value that is unset or of another type.
#pragma once

#include <cstdint>
#include <string_view>

// The property indices that the renderer interprets; the host's list has kKvTrVisVisualStyleProperties of them.
enum class KvTrVisVsProp : uint32_t {
  kFaceLightingModel = 0,    // integer: 1 hidden line, above 1 shaded
  kFaceLightingQuality = 1,  // integer: 1 flat shading
  kFaceOpacity = 4,          // double
  kFaceSpecular = 5,         // double, read divided by 100
  kEdgeModel = 7,            // integer: non-zero shows edges; 3 drops them in shaded-with-edges
  kEdgeStyles = 8,           // integer bits: kEdgeStyleSilhouette, 4 read by the renderer core
  kEdgeCreaseAngle = 13,     // double, degrees
  kEdgeModifiers = 14,       // integer bits, see KvTrVisEdgeModifier
  kEdgeOpacity = 16,         // double
  kEdgeWidth = 17,           // integer, pixels
  kEdgeOverhang = 18,        // integer, pixels
  kEdgeJitter = 19,          // integer: 1, 2, 3 for low, medium, high
  kSilhouetteWidth = 21,     // integer, pixels
  kEdgeHaloGap = 22,         // integer, pixels
  kDisplayShadowKind = 27,   // integer, tested above 0 by the renderer core
  kTwoDimensional = 28,      // bool: true draws in render mode 0
};
inline constexpr uint32_t kKvTrVisVisualStyleProperties = 58;
// Every consumer makes sure at least this many entries exist before reading.
inline constexpr uint32_t kKvTrVisVisualStyleMinProperties = 29;

// Bits of kEdgeModifiers and the pixel amount each one enlarges the update margin by.
enum KvTrVisEdgeModifier : uint32_t {
  kKvTrVisEdgeOverhang = 1,  // kEdgeOverhang
  kKvTrVisEdgeJitter = 2,    // kEdgeJitter
  kKvTrVisEdgeWidth = 4,     // kEdgeWidth
  kKvTrVisEdgeHaloGap = 16,  // kEdgeHaloGap
};
// The bit of kEdgeStyles that shows silhouettes (kSilhouetteWidth).
inline constexpr uint32_t kKvTrVisEdgeStyleSilhouette = 2;

// A colour value: R in bits 0-7, G 8-15, B 16-23 and a kind byte on top.
enum KvTrVisVsColorKind : uint32_t {
  kKvTrVisVsColorOther = 0x00,
  kKvTrVisVsColorForeground = 0x01,  // colour method 0xC5: the foreground, resolved by the renderer core
  kKvTrVisVsColorResolved = 0xFF,
};

// The status of every failed property access.
inline constexpr int kKvTrVisVisualStyleAccessError = 3;
// The status of a property array that cannot grow.
inline constexpr int kKvTrVisVisualStyleOutOfMemory = 6;
// Throws KvError with status 3.
[[noreturn]] void throwVisualStylePropertyError();

// One property. Strings are owned, null-terminated 16-bit text. A property is plain data; the array that holds it
// frees its string (release).
struct KvTrVisVisualStyleProperty {
  enum Type : uint32_t { kNone = 0, kBool = 1, kInt = 2, kDouble = 3, kColor = 4, kString = 5 };
  enum Tag : uint32_t {
    kTypeMask = 0xF,
    kOperation = 0x10,
    kSet = 0x20,
    kChanged = 0x40,
    kLowBits = 0x3F,
    kIndexShift = 8,
    kIndexMask = 0xFF00,
  };

  uint32_t tag = 0;
  union Value {
    bool b;
    int32_t i;
    uint32_t color;
    double d;
    char16_t* string;
  } value{.d = 0.0};

  Type type() const { return Type(tag & kTypeMask); }
  bool isSet() const { return (tag & kSet) != 0; }
  bool operation() const { return (tag & kOperation) != 0; }
  bool changed() const { return (tag & kChanged) != 0; }
  uint32_t index() const { return (tag & kIndexMask) >> kIndexShift; }
  void setChanged(bool on) { tag = on ? (tag | kChanged) : (tag & ~uint32_t(kChanged)); }

  // Checked reads.
  bool getBool() const;
  int32_t getInt() const;
  double getDouble() const;
  // Integer or colour: whether the value has any bit of the mask.
  bool testBits(uint32_t mask) const;

  // Stores a value of a type: an unset property takes the type, a set one must have it (else status 3). The
  // string is copied. The index byte and the flags are the caller's.
  void setBool(bool v) { store(kBool).b = v; }
  void setInt(int32_t v) { store(kInt).i = v; }
  void setDouble(double v) { store(kDouble).d = v; }
  void setColor(uint32_t v) { store(kColor).color = v; }
  void setString(std::u16string_view text);
  void setOperation(bool on) { tag = on ? (tag | kOperation) : (tag & ~uint32_t(kOperation)); }
  void setIndex(uint32_t index) { tag = (tag & ~uint32_t(kIndexMask)) | ((index << kIndexShift) & kIndexMask); }

  // Copies the source's value into this one (see the type rules of store); the operation flag becomes the given
  // one, the changed mark and the index byte the source's.
  void copyValue(const KvTrVisVisualStyleProperty& source, bool operationFlag);
  // Empties this property, then copies the source with the source's own operation flag.
  void assign(const KvTrVisVisualStyleProperty& source);
  // Frees an owned string; the tag is left alone.
  void release();

 private:
  Value& store(Type type);
};

// The property array. Entries beyond the count are not constructed; a grow step above 0 rounds capacities up to
// its multiples, one of 0 or below grows by that percentage of the count.
class KvTrVisVisualStyle {
 public:
  explicit KvTrVisVisualStyle(int32_t growStep = 1) : m_growStep(growStep) {}
  ~KvTrVisVisualStyle();
  KvTrVisVisualStyle(const KvTrVisVisualStyle& other);
  KvTrVisVisualStyle& operator=(const KvTrVisVisualStyle& other);

  uint32_t count() const { return m_count; }
  uint32_t capacity() const { return m_capacity; }
  const KvTrVisVisualStyleProperty* entries() const { return m_entries; }

  // The entry at an index, growing the array to index + 1 entries first; KvError_InvalidIndex when it is still out
  // of range.
  KvTrVisVisualStyleProperty& propertyAt(uint32_t index);
  KvTrVisVisualStyleProperty& propertyAt(KvTrVisVsProp index) { return propertyAt(uint32_t(index)); }
  // The entry at an index without growing; KvError_InvalidIndex beyond the count.
  const KvTrVisVisualStyleProperty& at(uint32_t index) const;
  const KvTrVisVisualStyleProperty& at(KvTrVisVsProp index) const { return at(uint32_t(index)); }

  // Shrinking frees the strings of the dropped entries (last first); growing past the capacity moves the entries
  // into a new block. New entries are empty. KvError status 6 when the block cannot be had.
  void setPropertyCount(uint32_t count);
  // Takes the source's count and values. With compare, only entries whose set bit, type or value differ are
  // reassigned (doubles within 1e-10, strings character by character).
  void assignProperties(const KvTrVisVisualStyle& source, bool compare);
  // Whether any entry carries the changed mark.
  bool hasChangedProperty() const;
  // Clears every entry's changed mark.
  void clearChangedMarks();

  // Frees the strings of n entries, last first.
  static void freePropertyStrings(KvTrVisVisualStyleProperty* entries, uint32_t n);

 private:
  KvTrVisVisualStyleProperty* m_entries = nullptr;
  uint32_t m_capacity = 0;
  uint32_t m_count = 0;
  int32_t m_growStep = 1;
};

// The render-mode record of a style: four flag bytes and the flat flag, as the rendition's viewport style carries
// them (byte 0 drawn at all, 1 hidden line, 2 edges, 3 faces shaded).
struct KvTrVisRenderModeRecord {
  uint8_t bytes[4] = {0, 0, 0, 0};
  uint8_t flat = 0;
  bool operator==(const KvTrVisRenderModeRecord&) const = default;
};

// The render mode 0 to 6 that a record stands for, and the record of a style's properties (adjusted as the view
// draws it when adjust is set; the array grows to 29 entries first). Reads are checked (status 3).
int32_t kvTrVisVisualStyleRenderMode(const KvTrVisRenderModeRecord& record);
void unpackVisualStyleModes(KvTrVisVisualStyle& properties, KvTrVisRenderModeRecord& record, bool adjust);
// The record a render mode gives; another mode leaves the record unchanged.
void makeRenderModeFlags(int32_t renderMode, KvTrVisRenderModeRecord& record);

// How accumulateEdgeMargin turns a pixel value into a margin.
enum class KvTrVisMarginRule : int32_t {
  kAsIs = 0,
  kHalved = 1,      // (v + 1) / 2
  kJitterSize = 2,  // 1, 2, 3 become 4, 6, 8
};
// When the flag property has a bit of the mask and the value property is above the threshold, raises the margin to
// the value under the rule and answers true.
bool accumulateEdgeMargin(KvTrVisVisualStyle& properties, KvTrVisVsProp flagIndex, uint32_t mask,
                          KvTrVisVsProp valueIndex, int32_t threshold, KvTrVisMarginRule rule, int32_t& margin);
// The update margin of a style in pixels: the largest of its edge amounts, in the order the view applies them.
int32_t kvTrVisVisualStyleUpdateMargin(KvTrVisVisualStyle& properties);
