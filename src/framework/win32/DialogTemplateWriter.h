#pragma once

// The Win32 backend's dialog templates made in memory, of the DLGTEMPLATE kind, for the dialogs it
// builds without a resource: the progress window and the box with details.

#include <windows.h>

#include <string>
#include <vector>

namespace afxwin32 {

class TemplateWriter {
 public:
  void Word(unsigned value) { m_words.push_back(static_cast<WORD>(value)); }
  void Long(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Text(const std::wstring& text) {
    for (const wchar_t c : text) Word(c);
    Word(0);
  }
  void Align() {
    if (m_words.size() % 2 != 0) Word(0);
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom,
            const std::wstring& text) {
    Align();
    Long(style | WS_CHILD | WS_VISIBLE);
    Long(0);
    for (const short value : {x, y, cx, cy}) Word(static_cast<WORD>(value));
    Word(id);
    Word(0xFFFF);
    Word(classAtom);
    Text(text);
    Word(0);
  }
  const DLGTEMPLATE* Template() const {
    return reinterpret_cast<const DLGTEMPLATE*>(m_words.data());
  }

 private:
  std::vector<WORD> m_words;
};

}  // namespace afxwin32
