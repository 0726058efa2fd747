/*
 * Loads texture sources into texture data and keeps the resulting entries by channel code for a
 * material. textureEntry makes an empty entry on demand, load fills it either from the texture
 * manager or with a newly made object, and queryChannels reports which channels ended up with
 * data. The sharing key ties the two loading ways together: load looks up and stores under the
 * same key, so a later load of the same image with the same class finds the first one's result.
 */
#include "kvbase/gi/KvGiMaterialItem.h"

#include <cstdio>

#include "kvbase/gi/KvGiMaterialTextureManager.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvError.h"

namespace {

KvRxObject* newTextureEntry() { return new KvRxObjectImpl<KvGiMaterialTextureEntry>(); }
KvRxObject* newMaterialItem() { return new KvRxObjectImpl<KvGiMaterialItem>(); }
KvRxObject* newMaterialRenderItem() { return new KvRxObjectImpl<KvGiMaterialRenderItem>(); }

// A new object of the class, made by the class's constructor or by its nearest ancestor's.
KvRxObject* createFor(const KvRxClass* cls) {
  // A class without a constructor of its own cannot be created directly, so the walk goes up the
  // parents until one can; null when none does.
  for (const KvRxClass* c = cls; c; c = c->myParent())
    if (c->constructor())
      return c->create();
  return nullptr;
}

}  // namespace

KVRX_DEFINE_MEMBERS(KvGiMaterialTextureEntry, KvRxObject, newTextureEntry)
KVRX_DEFINE_MEMBERS(KvGiMaterialItem, KvRxObject, newMaterialItem)
KVRX_DEFINE_MEMBERS(KvGiMaterialRenderItem, KvGiMaterialItem, newMaterialRenderItem)

std::wstring KvGiMaterialTextureEntry::sharingKey(const KvRxClass* dataClass, const KvGiMaterialMap& source) {
  // Maps that name one file show one image, however often it was decoded; a map without a file name is named by
  // its decoded image, which its copies share.
  std::wstring key = std::wstring(dataClass->name()) + L"|";
  // The class name comes first in the key, so one image loaded for two texture data classes is
  // kept as two textures.
  if (!source.fileName().empty())
    return key + L"file:" + source.fileName();
  wchar_t image[24];
  std::swprintf(image, 24, L"%p", static_cast<const void*>(source.image().get()));
  return key + L"image:" + image;
}

bool KvGiMaterialTextureEntry::load(const LoadOptions& options, const KvRxClass* dataClass, KvGiContext*,
                                    const KvGiMaterialMap& source, KvGiMaterialTextureManager* manager) {
  // Cleared before anything can fail, so that a false return or an exception leaves the entry
  // empty and not with its former texture.
  m_data = nullptr;
  if (!dataClass || !source.hasImage())
    return false;
  const std::wstring key = sharingKey(dataClass, source);
  // The manager is asked before the flag is tested, which is how a load without kLoadImage can
  // still succeed on a shared texture.
  if (manager)
    if (KvSmartPtr<KvGiMaterialTextureData> kept = manager->find(KvString(key.c_str()))) {
      m_data = kept;
      return true;
    }
  if (!(options.flags & kLoadImage))
    return false;
  // The smart pointer takes over the reference the new object came with, so the object is released
  // on every early way out below.
  KvRxObjectPtr made(createFor(dataClass), kKvRxObjAttach);
  auto* data = dynamic_cast<KvGiMaterialTextureData*>(made.get());
  if (!data)
    throw KvError_NotThatKindOfClass(made ? made->isA()->name() : dataClass->name(), L"KvGiMaterialTextureData");
  data->setKindClass(dataClass);
  const std::shared_ptr<const KvGiImageBGRA32>& pixels = source.image();
  // The cast comes before the product, so that it is computed as size_t: 70000 by 70000 pixels
  // would not fit in 32 bits. A buffer with too few pixels is refused, a longer one is accepted.
  if (pixels->pixels.size() < size_t(pixels->width) * pixels->height)
    return false;
  // This image is a local that ends with the call, so its address must not be kept beyond it.
  const KvGiRasterImageBGRA32 image(pixels->pixels.data(), pixels->width, pixels->height);
  data->setTextureData(options.device, &image);
  // Tested before the entry or the manager takes the object, so data that stayed empty is never
  // shared.
  if (!data->haveData())
    return false;
  m_data = data;
  if (manager)
    manager->keep(KvString(key.c_str()), data);
  return true;
}

KvGiMaterialItem::KvGiMaterialItem() = default;
KvGiMaterialItem::~KvGiMaterialItem() = default;

// Whether a missing entry is made depends on the virtual knowsChannel, so a derived item widens
// the set of channels by overriding that alone. The map holds the reference; the caller gets a
// plain pointer.
KvGiMaterialTextureEntry* KvGiMaterialItem::textureEntry(std::string_view code) {
  if (!knowsChannel(code))
    return nullptr;
  const auto found = m_entries.find(code);
  if (found != m_entries.end())
    return found->second.get();
  KvSmartPtr<KvGiMaterialTextureEntry> entry = KvRxObjectImpl<KvGiMaterialTextureEntry>::createObject();
  return m_entries.emplace(std::string(code), entry).first->second.get();
}

const KvGiMaterialTextureEntry* KvGiMaterialItem::findTextureEntry(std::string_view code) const {
  const auto found = m_entries.find(code);
  return found == m_entries.end() ? nullptr : found->second.get();
}

void KvGiMaterialItem::removeTextureEntry(std::string_view code) {
  const auto found = m_entries.find(code);
  if (found != m_entries.end())
    m_entries.erase(found);
}

uint32_t KvGiMaterialItem::queryChannels(std::string_view codes, uint32_t) const {
  uint32_t mask = 0;
  // An odd last character is ignored, and codes past the 32nd are not looked at, since the mask
  // has no bit for them. With only "df" loaded, "dfxx" gives 1 and "xxdf" gives 2.
  for (size_t i = 0; 2 * i + 1 < codes.size() && i < 32; ++i) {
    const KvGiMaterialTextureEntry* entry = findTextureEntry(codes.substr(2 * i, 2));
    // An entry that was made but never loaded does not count.
    if (entry && entry->textureData())
      mask |= 1u << i;
  }
  return mask;
}
