// Redirects this program's import of one function of a system DLL for the scope, so that a test can count the calls
// that the code linked into it makes (the slot in the program's import table is written; nothing else changes).
#pragma once

#include <windows.h>

#include <cstring>

class ImportRedirect {
 public:
  ImportRedirect(const char* dll, const char* function, const void* replacement) : m_slot(importSlot(dll, function)) {
    if (!m_slot)
      return;
    m_original = *m_slot;
    write(reinterpret_cast<ULONG_PTR>(replacement));
  }
  ~ImportRedirect() {
    if (m_slot)
      write(m_original);
  }
  ImportRedirect(const ImportRedirect&) = delete;
  ImportRedirect& operator=(const ImportRedirect&) = delete;

  bool hooked() const { return m_slot != nullptr; }
  // The function the slot held before, to be called on by the replacement.
  template <class Function>
  Function original() const {
    return reinterpret_cast<Function>(m_original);
  }

 private:
  static ULONG_PTR* importSlot(const char* dll, const char* function) {
    auto* base = reinterpret_cast<uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
      if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), dll) != 0)
        continue;
      auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
          continue;
        const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
          return reinterpret_cast<ULONG_PTR*>(&slots->u1.Function);
      }
    }
    return nullptr;
  }
  void write(ULONG_PTR value) {
    DWORD old = 0;
    VirtualProtect(m_slot, sizeof(*m_slot), PAGE_READWRITE, &old);
    *m_slot = value;
    VirtualProtect(m_slot, sizeof(*m_slot), old, &old);
  }

  ULONG_PTR* m_slot = nullptr;
  ULONG_PTR m_original = 0;
};
