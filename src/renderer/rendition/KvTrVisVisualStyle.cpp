/*
 * Keeps a style's values as tagged records in one malloc'd array and turns them into a render-mode
 * record and an update margin in pixels. Reads go through a type check that throws, while writes
 * go through store or copyValue, which keep the tag and the value in step. The array owns the
 * strings its entries point to, so shrinking, growing, assigning and destroying all release them
 * by hand. The mode and margin functions at the end sit on top of the checked reads, so a property
 * they need must already be set with the right type.
 */
#include "renderer/rendition/KvTrVisVisualStyle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "kvbase/rx/basics/KvError.h"

namespace {

using Property = KvTrVisVisualStyleProperty;

// Doubles of two styles that differ by less than this are the same value.
constexpr double kSameDouble = 1e-10;

// Null stays null. The length plus one takes the terminator along, so an empty string still gets a
// block of its own.
char16_t* duplicateString(const char16_t* text) {
  if (!text)
    return nullptr;
  size_t length = 0;
  while (text[length])
    ++length;
  auto* copy = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
  if (!copy)
    throw KvError(kKvTrVisVisualStyleOutOfMemory, "out of memory copying a visual-style string");
  std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
  return copy;
}

// Null equals only null, not an empty string. The loop stops at the first difference or at the end
// of a, and comparing the two characters there also catches a longer b.
bool sameString(const char16_t* a, const char16_t* b) {
  if (!a || !b)
    return a == b;
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

// Compares the set bit, type and value. The operation flag, changed mark and index byte are left
// out, so two entries that differ just in those count as the same.
bool sameValue(const Property& a, const Property& b) {
  if (a.isSet() != b.isSet() || a.type() != b.type())
    return false;
  if (!a.isSet())
    return true;
  switch (a.type()) {
    case Property::kBool:
      return a.value.b == b.value.b;
    case Property::kInt:
      return a.value.i == b.value.i;
    case Property::kColor:
      return a.value.color == b.value.color;
    case Property::kDouble:
      return std::fabs(a.value.d - b.value.d) < kSameDouble;
    case Property::kString:
      return sameString(a.value.string, b.value.string);
    default:
      return true;
  }
}

// A set property of one of the given types, else status 3.
const Property& checked(const Property& property, Property::Type type, Property::Type other = Property::kNone) {
  if (!property.isSet() || (property.type() != type && (other == Property::kNone || property.type() != other)))
    throwVisualStylePropertyError();
  return property;
}

}  // namespace

void throwVisualStylePropertyError() {
  throw KvError(kKvTrVisVisualStyleAccessError, "visual-style property unset or of another type");
}

bool Property::getBool() const { return checked(*this, kBool).value.b; }
int32_t Property::getInt() const { return checked(*this, kInt).value.i; }
double Property::getDouble() const { return checked(*this, kDouble).value.d; }

bool Property::testBits(uint32_t mask) const {
  const Property& p = checked(*this, kInt, kColor);
  // A negative integer is reinterpreted bit for bit, so its top bits can match the mask too.
  const uint32_t bits = p.type() == kInt ? static_cast<uint32_t>(p.value.i) : p.value.color;
  return (bits & mask) != 0;
}

Property::Value& Property::store(Type type) {
  if (!isSet())
    tag = (tag & ~uint32_t(kTypeMask)) | type | kSet;
  else if (this->type() != type)
    throwVisualStylePropertyError();
  // The old string goes here because the caller overwrites the returned pointer next.
  if (type == kString)
    release();
  return value;
}

void Property::setString(std::u16string_view text) {
  // The copy is made before the old string goes, so that a failed allocation leaves the property as it was.
  auto* copy = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
  if (!copy)
    throw KvError(kKvTrVisVisualStyleOutOfMemory, "out of memory copying a visual-style string");
  std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
  // A string view need not end in a terminator, so one is added here.
  copy[text.size()] = 0;
  // store throws when the property is already set with another type, and the copy has no owner yet
  // at that point.
  try {
    store(kString).string = copy;
  } catch (...) {
    std::free(copy);
    throw;
  }
}

// Clearing the pointer makes a repeated call do nothing, which callers rely on when one release
// follows another.
void Property::release() {
  if (isSet() && type() == kString && value.string) {
    std::free(value.string);
    value.string = nullptr;
  }
}

void Property::copyValue(const Property& source, bool operationFlag) {
  const Type sourceType = source.type();
  if (sourceType < kBool || sourceType > kString)
    throwVisualStylePropertyError();
  if (isSet() && type() != sourceType)
    throwVisualStylePropertyError();
  // The string is duplicated before the old one is released, so a failed allocation leaves this
  // property unchanged.
  Value copied = source.value;
  if (sourceType == kString)
    copied.string = duplicateString(source.value.string);
  release();
  tag = (tag & ~uint32_t(kTypeMask)) | sourceType | kSet;
  value = copied;
  setOperation(operationFlag);
  setChanged(source.changed());
  setIndex(source.index());
}

void Property::assign(const Property& source) {
  release();
  // Dropping the set bit lets copyValue accept a source of another type, which it would refuse for
  // a set property.
  tag &= ~uint32_t(kLowBits | kIndexMask);
  value.d = 0.0;
  copyValue(source, source.operation());
}

KvTrVisVisualStyle::~KvTrVisVisualStyle() {
  freePropertyStrings(m_entries, m_count);
  std::free(m_entries);
}

// The copy takes over the grow step, whereas assignment keeps the target's own.
KvTrVisVisualStyle::KvTrVisVisualStyle(const KvTrVisVisualStyle& other) : m_growStep(other.m_growStep) {
  assignProperties(other, false);
}

KvTrVisVisualStyle& KvTrVisVisualStyle::operator=(const KvTrVisVisualStyle& other) {
  // assign empties its target before reading the source, so assigning a style to itself would
  // destroy its values.
  if (this != &other)
    assignProperties(other, false);
  return *this;
}

void KvTrVisVisualStyle::freePropertyStrings(Property* entries, uint32_t n) {
  for (uint32_t i = n; i-- > 0;)
    entries[i].release();
}

void KvTrVisVisualStyle::setPropertyCount(uint32_t count) {
  if (count <= m_count) {
    // Shrinking keeps the block and its capacity, so growing again within that capacity allocates
    // nothing.
    freePropertyStrings(m_entries + count, m_count - count);
    m_count = count;
    return;
  }
  if (count > m_capacity) {
    uint64_t capacity = 0;
    if (m_growStep > 0) {
      const uint64_t step = static_cast<uint64_t>(m_growStep);
      // Rounds up to a multiple of the step: count 30 with step 8 gives 37 / 8 * 8 = 32.
      capacity = (count + step - 1) / step * step;
    } else {
      // With step -50 and 20 entries this gives 20 + 20 * 50 / 100 = 30. A request for 40 exceeds
      // that and gets exactly 40. The 64-bit negation also holds for the smallest 32-bit step.
      capacity = m_count + static_cast<uint64_t>(m_count) * static_cast<uint64_t>(-int64_t(m_growStep)) / 100;
      if (capacity < count)
        capacity = count;
    }
    const uint64_t bytes = capacity * sizeof(Property);
    if (capacity > std::numeric_limits<uint32_t>::max() || bytes > std::numeric_limits<size_t>::max() / 2)
      throw KvError(kKvTrVisVisualStyleOutOfMemory, "visual-style property array too large");
    auto* block = static_cast<Property*>(std::malloc(static_cast<size_t>(bytes)));
    if (!block)
      throw KvError(kKvTrVisVisualStyleOutOfMemory, "out of memory growing a visual-style property array");
    // The old entries are copied into the new block and then freed, so that a failed string copy leaves the array
    // as it was.
    uint32_t copied = 0;
    try {
      for (; copied < m_count; ++copied) {
        new (&block[copied]) Property();
        // copyValue rejects an entry without a type, so such an entry is copied as it stands.
        if (m_entries[copied].type() != Property::kNone)
          block[copied].copyValue(m_entries[copied], m_entries[copied].operation());
        else
          block[copied] = m_entries[copied];
      }
    } catch (...) {
      // The entry whose copy failed holds no string yet, so releasing the ones before it is
      // enough.
      freePropertyStrings(block, copied);
      std::free(block);
      throw;
    }
    freePropertyStrings(m_entries, m_count);
    std::free(m_entries);
    m_entries = block;
    m_capacity = static_cast<uint32_t>(capacity);
  }
  // Slots past the old count are raw memory or leftovers of a shrink, so each is constructed
  // before the count covers it.
  for (uint32_t i = m_count; i < count; ++i)
    new (&m_entries[i]) Property();
  m_count = count;
}

Property& KvTrVisVisualStyle::propertyAt(uint32_t index) {
  // The largest index is excluded because index + 1 would wrap to 0 and empty the array; it ends
  // in the exception below instead. Growth may move the block, so references taken earlier must
  // not be used afterwards.
  if (index >= m_count && index < std::numeric_limits<uint32_t>::max())
    setPropertyCount(index + 1);
  if (index >= m_count)
    throw KvError_InvalidIndex();
  return m_entries[index];
}

const Property& KvTrVisVisualStyle::at(uint32_t index) const {
  if (index >= m_count)
    throw KvError_InvalidIndex();
  return m_entries[index];
}

void KvTrVisVisualStyle::assignProperties(const KvTrVisVisualStyle& source, bool compare) {
  setPropertyCount(source.m_count);
  for (uint32_t i = 0; i < source.m_count; ++i) {
    Property& target = m_entries[i];
    const Property& from = source.m_entries[i];
    // A skipped entry keeps its own operation flag, changed mark and index byte, even where the
    // source's differ.
    if (compare && sameValue(target, from))
      continue;
    if (from.type() == Property::kNone) {
      // The plain copy on the next line would overwrite the string pointer, so the string is freed
      // first.
      target.release();
      target = from;
    } else {
      target.assign(from);
    }
  }
}

bool KvTrVisVisualStyle::hasChangedProperty() const {
  for (uint32_t i = 0; i < m_count; ++i)
    if (m_entries[i].changed())
      return true;
  return false;
}

void KvTrVisVisualStyle::clearChangedMarks() {
  for (uint32_t i = 0; i < m_count; ++i)
    m_entries[i].setChanged(false);
}

// Mode 5, for example, gives bytes 1, 0, 1, 1 and flat 1, and mode 2 gives 1, 1, 1, 0 and flat 0.
void makeRenderModeFlags(int32_t renderMode, KvTrVisRenderModeRecord& record) {
  if (renderMode < 0 || renderMode > 6)
    return;
  record.bytes[0] = renderMode >= 1;
  record.bytes[1] = renderMode == 2;
  record.bytes[2] = renderMode == 2 || renderMode == 5 || renderMode == 6;
  record.bytes[3] = renderMode >= 3;
  record.flat = renderMode == 3 || renderMode == 5;
}

// The order of the tests ranks the flags: not drawn beats hidden line, which beats shading. Edges
// and flat count only for shaded faces, so bytes 1, 0, 1, 0 still give mode 1.
int32_t kvTrVisVisualStyleRenderMode(const KvTrVisRenderModeRecord& record) {
  const auto& b = record.bytes;
  if (!b[0])
    return 0;
  if (b[1])
    return 2;
  if (!b[3])
    return 1;
  if (!b[2])
    return record.flat ? 3 : 4;
  return record.flat ? 5 : 6;
}

void unpackVisualStyleModes(KvTrVisVisualStyle& properties, KvTrVisRenderModeRecord& record, bool adjust) {
  // The highest index read below is 28, and at does not grow the array. Added entries are unset,
  // so reading one still throws.
  if (properties.count() < kKvTrVisVisualStyleMinProperties)
    properties.setPropertyCount(kKvTrVisVisualStyleMinProperties);
  const auto prop = [&](KvTrVisVsProp index) -> const Property& { return properties.at(index); };
  const int32_t lighting = prop(KvTrVisVsProp::kFaceLightingModel).getInt();
  record.bytes[0] = !prop(KvTrVisVsProp::kTwoDimensional).getBool();
  record.bytes[1] = lighting == 1;
  record.bytes[2] = prop(KvTrVisVsProp::kEdgeModel).getInt() != 0;
  record.bytes[3] = lighting > 1;
  record.flat = prop(KvTrVisVsProp::kFaceLightingQuality).getInt() == 1;
  // Going through the mode number and back settles mixed flags. Lighting 1 with edge model 0 gives
  // 1, 1, 0, 0, which is mode 2 and comes back as 1, 1, 1, 0. Mode 0 clears every flag.
  makeRenderModeFlags(kvTrVisVisualStyleRenderMode(record), record);
  if (!adjust)
    return;
  // The order matters: edges dropped for edge model 3 come back in the second step when
  // silhouettes are on with a width above 0.
  auto& b = record.bytes;
  // Shaded with edges whose edge model drops them in that mode: shaded only.
  if (b[0] && !b[1] && b[2] && b[3] && prop(KvTrVisVsProp::kEdgeModel).getInt() == 3)
    b[2] = 0;
  // Shaded without edges but with silhouettes: edges are drawn.
  if (b[0] && !b[1] && !b[2] && b[3] && prop(KvTrVisVsProp::kEdgeStyles).testBits(kKvTrVisEdgeStyleSilhouette) &&
      prop(KvTrVisVsProp::kSilhouetteWidth).getInt() > 0)
    b[2] = 1;
  if (b[0])
    return;
  // A two-dimensional style with a face lighting model is drawn as hidden line.
  if (!b[1] && !b[2] && !b[3] && lighting > 0) {
    b[0] = 1;
    b[1] = 1;
  }
}

bool accumulateEdgeMargin(KvTrVisVisualStyle& properties, KvTrVisVsProp flagIndex, uint32_t mask,
                          KvTrVisVsProp valueIndex, int32_t threshold, KvTrVisMarginRule rule, int32_t& margin) {
  const Property& flag = properties.at(flagIndex);
  if (!flag.testBits(mask))
    return false;
  // The value is read after the flag test, so an effect that is switched off may leave its value
  // unset. This call can grow the array, so flag is not used past this point.
  int32_t value = properties.propertyAt(valueIndex).getInt();
  if (value <= threshold)
    return false;
  switch (rule) {
    case KvTrVisMarginRule::kHalved:
      // Half the width, rounded up: 5 becomes 3.
      value = (value + 1) / 2;
      break;
    case KvTrVisMarginRule::kJitterSize:
      if (value >= 1 && value <= 3)
        value = 2 + 2 * value;
      break;
    case KvTrVisMarginRule::kAsIs:
      break;
  }
  if (value > margin)
    margin = value;
  // True means the effect is active, even when a larger margin was already there.
  return true;
}

int32_t kvTrVisVisualStyleUpdateMargin(KvTrVisVisualStyle& properties) {
  using P = KvTrVisVsProp;
  using R = KvTrVisMarginRule;
  int32_t margin = 0;
  // Amounts compete rather than add up: width 5 gives 3, overhang 6 gives 6 and jitter 1 gives 4,
  // so the margin is 6. The threshold of 1 keeps one-pixel edges from counting.
  accumulateEdgeMargin(properties, P::kEdgeModifiers, kKvTrVisEdgeWidth, P::kEdgeWidth, 1, R::kHalved, margin);
  accumulateEdgeMargin(properties, P::kEdgeModifiers, kKvTrVisEdgeOverhang, P::kEdgeOverhang, 0, R::kAsIs, margin);
  accumulateEdgeMargin(properties, P::kEdgeModifiers, kKvTrVisEdgeJitter, P::kEdgeJitter, 0, R::kJitterSize, margin);
  // Silhouettes are considered only when the halo gap is inactive, even if they are the wider of
  // the two.
  if (!accumulateEdgeMargin(properties, P::kEdgeModifiers, kKvTrVisEdgeHaloGap, P::kEdgeHaloGap, 0, R::kAsIs, margin))
    accumulateEdgeMargin(properties, P::kEdgeStyles, kKvTrVisEdgeStyleSilhouette, P::kSilhouetteWidth, 1, R::kHalved,
                         margin);
  return margin;
}
