#pragma once

#include <windows.h>

#include <cstring>

namespace testsupport {

// Points this executable's import of `function` from `module` at `replacement` for the hook's
// lifetime, so that a test can make a system call fail: the program's code is linked into the
// test executable and calls the system through its import table.
class ImportHook {
 public:
  ImportHook(const char* module, const char* function, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return;
    for (auto* descriptor =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
      if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), module) != 0) continue;
      const auto* names =
          reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
        m_slot = &slots->u1.Function;
        Swap(reinterpret_cast<decltype(m_saved)>(replacement));
        return;
      }
    }
  }
  ~ImportHook() {
    if (m_slot != nullptr) Swap(m_saved);
  }
  ImportHook(const ImportHook&) = delete;
  ImportHook& operator=(const ImportHook&) = delete;

  bool Installed() const { return m_slot != nullptr; }
  /// The function the import named before, for a replacement that passes some calls on.
  template <typename Function>
  Function Original() const {
    return reinterpret_cast<Function>(m_saved);
  }

 private:
  void Swap(decltype(IMAGE_THUNK_DATA::u1.Function) value) {
    DWORD protection = 0;
    VirtualProtect(m_slot, sizeof *m_slot, PAGE_READWRITE, &protection);
    const auto previous = *m_slot;
    *m_slot = value;
    VirtualProtect(m_slot, sizeof *m_slot, protection, &protection);
    if (m_saved == 0) m_saved = previous;
  }

  decltype(IMAGE_THUNK_DATA::u1.Function)* m_slot = nullptr;
  decltype(IMAGE_THUNK_DATA::u1.Function) m_saved = 0;
};

}  // namespace testsupport
