/*
 * Loads style properties from a drawable, an id or a supplied style and passes them to the
 * rendition. A first lookup goes through add, which registers the new entry at once, while later
 * changes go through modify, which loads into a scratch entry, carries the result over and queues
 * a deferred step. Both rely on loadVisualStyle for reading. The functions ending in Locked take
 * the device's visual-style lock themselves, and add, modify and the overrides run without taking
 * it.
 */
#include "renderer/device/KvTrVecVisualStyleContainer.h"

#include <string>

#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gi/traits/KvGiVisualStyle.h"
#include "kvdb/tables/KvDbVisualStyle.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/rendition/KvTrVisRendition.h"

namespace {

using VisualStyle = KvTrVecVisualStyleContainer::VisualStyle;
using Property = KvTrVisVisualStyleProperty;

// The colour of a visual-style property: red in the low byte, the kind on top.
uint32_t packColor(uint32_t hostColor, uint32_t kind) { return (hostColor & 0x00FFFFFFu) | kind << 24; }

// Maps a colour to a packed value by its method byte. Only the resolved kinds carry a real colour;
// the other two carry 0 and are told apart by the kind in the top byte. A host colour of
// 0xC2336699 keeps just 0x336699 beneath its kind.
uint32_t propertyColor(const KvTrVecDevice& device, const KvCmEntityColor& color) {
  switch (static_cast<uint8_t>(color.colorMethod())) {
    case 0xC2:
      return packColor(color.hostColor(), kKvTrVisVsColorResolved);
    case 0xC3:
    case 0xC9: {
      const uint16_t index = color.colorIndex();
      if (index < device.getPalette().size())
        return packColor(device.getColor(index), kKvTrVisVsColorResolved);
      // Beyond the device's palette the host's colours answer: the display palette of the background.
      const uint32_t* host = kvcmDispPalette(device.getBackgroundColor());
      // The host table has kKvCmPaletteSize entries, so an index at or past that yields 0 instead
      // of a read beyond the table.
      return packColor(index < kKvCmPaletteSize ? host[index] : 0, kKvTrVisVsColorResolved);
    }
    case 0xC5:
      return packColor(0, kKvTrVisVsColorForeground);
    default:
      return packColor(0, kKvTrVisVsColorOther);
  }
}

std::u16string toUtf16(const KvString& text) {
  std::u16string out;
  out.reserve(static_cast<size_t>(text.length()));
  for (wchar_t c : text.view())
    out.push_back(static_cast<char16_t>(c));
  return out;
}

// The value's type picks the setter. loadVisualStyle skips types up to kNone beforehand, so the
// default case is reached only by a type this switch does not know.
void storeValue(const KvTrVecDevice& device, Property& property, const KvGiVisualStyleValue& value) {
  switch (value.type) {
    case KvGiVisualStyleValue::kBool:
      property.setBool(value.boolValue);
      break;
    case KvGiVisualStyleValue::kInt:
      property.setInt(value.intValue);
      break;
    case KvGiVisualStyleValue::kDouble:
      property.setDouble(value.doubleValue);
      break;
    case KvGiVisualStyleValue::kColor:
      property.setColor(propertyColor(device, value.colorValue));
      break;
    case KvGiVisualStyleValue::kString:
      property.setString(toUtf16(value.stringValue));
      break;
    default:
      throwVisualStylePropertyError();
  }
}

// The comparison must come before the assignment. Each call overwrites the changed mark, so
// setting the same value twice leaves it false.
void setFlag(bool& flag, bool& changed, bool value) {
  changed = flag != value;
  flag = value;
}

KvTrVisRendition* renditionOf(KvDrawOrderBaseDevice& device) { return static_cast<KvTrVecDevice&>(device).rendition(); }

// Deferred steps, run by the device on its update thread.
void sendModifiedStyle(KvDrawOrderBaseDevice& device, void* argument) {
  auto* entry = static_cast<VisualStyle*>(argument);
  KvTrVisRendition* rendition = renditionOf(device);
  if (rendition && entry->properties.hasChangedProperty())
    rendition->modifyVisualStyle(entry->rendererId, entry->properties);
}

// The argument is the renderer id itself, not a pointer to follow, so the entry need not exist any
// more when this runs.
void sendRemovedStyle(KvDrawOrderBaseDevice& device, void* argument) {
  if (KvTrVisRendition* rendition = renditionOf(device))
    rendition->removeVisualStyle(reinterpret_cast<uintptr_t>(argument));
}

}  // namespace

// A new entry has no renderer id until add gives it one; modify also uses such an entry as a
// scratch copy.
KvTrVecVisualStyleContainer::EntryPtr KvTrVecVisualStyleContainer::createData() {
  return KvRxObjectImpl<VisualStyle>::createObject();
}

const KvTrVisVisualStyle& KvTrVecVisualStyleContainer::definitionOf(const VisualStyle& entry) const {
  return entry.properties;
}

// Null when there is no context, no id or nothing to open. syncWithDatabase takes null to mean
// that the style is gone.
KvSmartPtr<KvGiDrawable> KvTrVecVisualStyleContainer::openDrawable(KvTrVecDevice& device, KvGiObjectId id) {
  KvGiContext* context = device.userGiContext();
  KvGiDrawable* drawable = context && id ? context->openDrawable(id) : nullptr;
  return KvSmartPtr<KvGiDrawable>(drawable, kKvRxObjAttach);
}

bool KvTrVecVisualStyleContainer::loadVisualStyle(KvTrVecDevice& device, VisualStyle& entry, KvGiObjectId id,
                                                  const KvGiDrawable* drawable, const KvGiVisualStyle* style) {
  // Both holders are declared outside the branch because drawable and style may point into them
  // until the function ends.
  KvSmartPtr<KvGiDrawable> opened;
  KvSmartPtr<KvGiVisualStyleTraits> traits;
  if (!style) {
    if (!drawable) {
      KvGiContext* context = device.userGiContext();
      opened = KvSmartPtr<KvGiDrawable>(context && id ? context->openDrawable(id) : nullptr, kKvRxObjAttach);
      drawable = opened.get();
    }
    if (!drawable)
      return false;
    // A drawable does not hand out its style directly: it sets its attributes on this traits
    // object, from which the style is then read.
    traits = KvRxObjectImpl<KvGiVisualStyleTraits>::createObject();
    drawable->setAttributes(traits.get());
    style = traits->style();
    if (!style)
      return false;
  }
  // The array gets its full size before the loop below addresses it by index.
  entry.properties.setPropertyCount(kKvTrVisVisualStyleProperties);
  // The cast gives null for a null drawable too, so a style supplied with only an id leaves the
  // name and flagA as they were.
  if (const auto* record = dynamic_cast<const KvDbVisualStyle*>(drawable)) {
    entry.name = KvString(record->name());
    setFlag(entry.flagA, entry.flagAChanged, record->isInternal());
  }
  // With an id but no drawable this is false; only a style given with neither counts as temporary.
  setFlag(entry.temporary, entry.temporaryChanged, !drawable && !id);
  // Combines the two flags set above, so it has to follow them.
  setFlag(entry.either, entry.eitherChanged, entry.flagA || entry.temporary);
  for (int32_t index = 0; index < static_cast<int32_t>(kKvTrVisVisualStyleProperties); ++index) {
    KvGiVisualStyleOperation operation = KvGiVisualStyleOperation::kInherit;
    const KvGiVisualStyleValue& value = style->trait(index, &operation);
    // A trait without a value leaves its property untouched and unmarked.
    if (value.type <= KvGiVisualStyleValue::kNone)
      continue;
    Property& property = entry.properties.propertyAt(static_cast<uint32_t>(index));
    storeValue(device, property, value);
    property.setOperation(operation == KvGiVisualStyleOperation::kSet);
    property.setChanged(true);
    property.setIndex(static_cast<uint32_t>(index));
  }
  return true;
}

uint64_t KvTrVecVisualStyleContainer::add(KvTrVecDevice& device, VisualStyle& entry, KvGiObjectId id,
                                          const KvGiDrawable* drawable, const KvGiVisualStyle* style) {
  if (!loadVisualStyle(device, entry, id, drawable, style))
    return kKvTrNoRenditionId;
  // The address serves as the id, so it is unique while the entry lives. It is set only after a
  // successful load; a failed one leaves the entry without an id.
  entry.rendererId = reinterpret_cast<uintptr_t>(&entry);
  if (KvTrVisRendition* rendition = device.rendition())
    rendition->addVisualStyle(entry.rendererId, definitionOf(entry));
  return entry.rendererId;
}

// Reloads a registered style. With neither drawable nor id there is nothing to reload, and the
// entry stays exactly as it was.
void KvTrVecVisualStyleContainer::modify(KvTrVecDevice& device, VisualStyle& entry, KvGiObjectId id,
                                         const KvGiDrawable* drawable, const KvGiVisualStyle* style) {
  if (!drawable && !id)
    return;
  // Marks from an earlier load are dropped first, so those left afterwards belong to this one. If
  // the load then fails, the entry keeps its old values with no marks.
  entry.properties.clearChangedMarks();
  entry.pending = false;
  entry.flagAChanged = entry.temporaryChanged = entry.eitherChanged = false;
  // Loading into a separate entry keeps the old values available until the new ones are complete.
  KvSmartPtr<VisualStyle> loaded = createData();
  if (!loadVisualStyle(device, *loaded, id, drawable, style))
    return;
  entry.properties.assignProperties(loaded->properties, true);
  entry.name = loaded->name;
  // The temporary flag is not taken from the scratch entry; it keeps its value from registration
  // and enters the combined flag below.
  setFlag(entry.flagA, entry.flagAChanged, loaded->flagA);
  setFlag(entry.either, entry.eitherChanged, entry.flagA || entry.temporary);
  // The rendition hears of the change on the update thread; an unchanged style sends nothing.
  device.metafileCallback().invoke(sendModifiedStyle, &entry, nullptr);
}

uint64_t KvTrVecVisualStyleContainer::addToRendition(KvTrVecDevice& device, VisualStyle& entry, KvGiObjectId id,
                                                     const KvGiDrawable* drawable, KvGsLayerNode*) {
  return add(device, entry, id, drawable, nullptr);
}

void KvTrVecVisualStyleContainer::updateInRendition(KvTrVecDevice& device, VisualStyle& entry, KvGiObjectId id,
                                                    const KvGiDrawable* drawable, KvGsLayerNode*) {
  modify(device, entry, id, drawable, nullptr);
}

// An entry that was never registered has nothing to remove.
void KvTrVecVisualStyleContainer::removeFromRendition(KvTrVecDevice& device, VisualStyle& entry) {
  if (entry.rendererId == kKvTrNoRenditionId)
    return;
  device.metafileCallback().invoke(sendRemovedStyle, reinterpret_cast<void*>(entry.rendererId), nullptr);
}

// A known id is answered from the map without asking the provider. For a null id, out is left
// untouched.
uint64_t KvTrVecVisualStyleContainer::findOrCreateLocked(KvTrVecDevice& device, KvGiObjectId id,
                                                         const KvTrVecVisualStyleProvider* provider, EntryPtr* out) {
  const auto lock = device.lockDevice(KvTrDeviceMutex::kVisualStyles);
  if (!id)
    return kKvTrNoRenditionId;
  const Key key = keyOf(id);
  if (auto found = m_byId.find(key); found != m_byId.end()) {
    if (out)
      *out = found->second;
    return found->second->rendererId;
  }
  EntryPtr entry = createData();
  // Declared at this level because style may point to it while add reads it.
  KvGiVisualStyle provided;
  const KvGiVisualStyle* style = provider ? provider->visualStyle(provided) : nullptr;
  const uint64_t rendererId =
      style ? add(device, *entry, id, nullptr, style) : addToRendition(device, *entry, id, nullptr, nullptr);
  if (rendererId == kKvTrNoRenditionId) {
    if (out)
      out->release();
    return kKvTrNoRenditionId;
  }
  // The entry enters the map only after registration succeeded, so a failed style is tried again
  // at the next call.
  m_byId.emplace(key, entry);
  if (out)
    *out = entry;
  return rendererId;
}

bool KvTrVecVisualStyleContainer::modifyLocked(KvTrVecDevice& device, KvGiObjectId id) {
  const auto lock = device.lockDevice(KvTrDeviceMutex::kVisualStyles);
  // The qualified name is needed because this class's own modify hides the base's.
  return KvTrVecBasicDbObjContainer::modify(device, id);
}

bool KvTrVecVisualStyleContainer::modifyForDrawableLocked(KvTrVecDevice& device, const KvGiDrawable* drawable) {
  if (!drawable)
    return false;
  // Handed on before the lock below is taken, since modifyLocked takes it itself.
  if (drawable->isPersistent())
    return modifyLocked(device, drawable->id());
  const auto lock = device.lockDevice(KvTrDeviceMutex::kVisualStyles);
  const EntryPtr entry = entryOfDrawable(drawable);
  if (!entry)
    return false;
  modify(device, *entry, nullptr, drawable, nullptr);
  return true;
}

bool KvTrVecVisualStyleContainer::eraseForDrawableLocked(KvTrVecDevice& device, const KvGiDrawable* drawable) {
  if (!drawable)
    return false;
  const auto lock = device.lockDevice(KvTrDeviceMutex::kVisualStyles);
  if (drawable->isPersistent())
    return removeById(device, drawable->id());
  auto found = m_byDrawable.find(keyOf(drawable));
  if (found == m_byDrawable.end())
    return false;
  // The removal is queued first because it reads the renderer id from the entry, which erasing may
  // destroy.
  removeFromRendition(device, *found->second);
  m_byDrawable.erase(found);
  return true;
}

// Ids to remove are gathered first and removed after the loop, so the map is not altered while it
// is walked. The drawable opened for the check is passed on to modify, which spares a second
// opening.
void KvTrVecVisualStyleContainer::syncWithDatabase(KvTrVecDevice& device) {
  std::vector<KvGiObjectId> gone;
  for (auto& [key, entry] : m_byId) {
    const auto id = reinterpret_cast<KvGiObjectId>(static_cast<uintptr_t>(key));
    const KvSmartPtr<KvGiDrawable> drawable = openDrawable(device, id);
    if (drawable)
      modify(device, *entry, id, drawable.get(), nullptr);
    else
      gone.push_back(id);
  }
  for (KvGiObjectId id : gone)
    removeById(device, id);
}
