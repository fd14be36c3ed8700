// The framework's message boxes, the same on every window system: AfxMessageBox, and the box of
// a summary and its details with the layout that fits it to the screen.

#include <algorithm>
#include <string>

#include "framework/Backend.h"
#include "framework/afxwin.h"

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
  // An OK box without an icon of its own gets the exclamation mark, as the framework's do.
  if ((nType & 0xF0) == 0 && (nType & 0x0F) == MB_OK) nType |= MB_ICONWARNING;
  CWinApp* app = AfxGetApp();
  CWnd* mainWnd = AfxGetMainWnd();
  return afxbackend::MessageBox(mainWnd != nullptr ? mainWnd->m_hWnd : nullptr, lpszText,
                                app != nullptr && app->m_pszAppName ? app->m_pszAppName : "",
                                nType);
}

int AfxMessageBoxWithDetails(LPCTSTR lpszSummary, LPCTSTR lpszDetails, UINT nType) {
  const std::string summary = lpszSummary != nullptr ? lpszSummary : "";
  std::string details = lpszDetails != nullptr ? lpszDetails : "";
  const std::string whole = details.empty() ? summary : summary + "\n" + details;
  // The line breaks that set the details apart in a plain box; the box's own layout does here.
  details.erase(0, details.find_first_not_of('\n'));
  if (details.empty() || AfxFitsMessageBox(whole)) return AfxMessageBox(whole.c_str(), nType);
  if ((nType & 0xF0) == 0) nType |= MB_ICONWARNING;
  CWinApp* app = AfxGetApp();
  CWnd* mainWnd = AfxGetMainWnd();
  return afxbackend::DetailsBox(mainWnd != nullptr ? mainWnd->m_hWnd : nullptr, summary, details,
                                app != nullptr && app->m_pszAppName ? app->m_pszAppName : "",
                                nType);
}

bool AfxFitsMessageBox(const std::string& text) {
  // Counted in the columns of a narrow character, as message boxes wrap near this width: a
  // character of three or four bytes in UTF-8 (Chinese) takes two.
  constexpr std::size_t kColumns = 60;
  constexpr std::size_t kMostRows = 14;
  std::size_t rows = 0;
  std::size_t columns = 0;
  const auto endLine = [&] {
    rows += columns == 0 ? 1 : (columns + kColumns - 1) / kColumns;
    columns = 0;
  };
  for (const char c : text) {
    const auto unit = static_cast<unsigned char>(c);
    if (c == '\n') {
      endLine();
    } else if (unit < 0x80 || unit >= 0xC0) {
      columns += unit >= 0xE0 ? 2 : 1;
    }
  }
  endLine();
  return rows <= kMostRows;
}

AfxDetailsBoxLayout AfxLayOutDetailsBox(const RECT& workArea, const AfxDetailsBoxMetrics& m) {
  const LONG areaWidth = workArea.right - workArea.left;
  const LONG areaHeight = workArea.bottom - workArea.top;
  const LONG width =
      std::max<LONG>(0, std::min(m.textWidth, areaWidth - m.frameWidth - 2 * m.margin));
  const LONG besideIcon = m.iconSize > 0 ? m.iconSize + m.margin : 0;
  const LONG summaryWidth = std::max<LONG>(0, width - besideIcon);
  const LONG fixed = m.frameHeight + 4 * m.margin + m.buttonHeight;
  // The summary is a sentence or two; only on a tiny screen does it give way to the text area.
  LONG summaryHeight = m.summaryHeight ? m.summaryHeight(summaryWidth) : 0;
  summaryHeight =
      std::max<LONG>(0, std::min(summaryHeight, areaHeight - fixed - m.leastDetailsHeight));
  const LONG top = std::max(summaryHeight, m.iconSize);
  LONG details = m.detailsHeight ? m.detailsHeight(width) : 0;
  details = std::min(std::max(details, m.leastDetailsHeight), m.mostDetailsHeight);
  details = std::max<LONG>(0, std::min(details, areaHeight - fixed - top));

  AfxDetailsBoxLayout layout{};
  const LONG left = m.margin;
  layout.icon = RECT{left, m.margin, left + m.iconSize, m.margin + m.iconSize};
  layout.summary =
      RECT{left + besideIcon, m.margin, left + besideIcon + summaryWidth, m.margin + summaryHeight};
  const LONG detailsTop = m.margin + top + m.margin;
  layout.details = RECT{left, detailsTop, left + width, detailsTop + details};
  const LONG buttonTop = layout.details.bottom + m.margin;
  const LONG clientWidth = width + 2 * m.margin;
  layout.button = RECT{clientWidth - m.margin - m.buttonWidth, buttonTop, clientWidth - m.margin,
                       buttonTop + m.buttonHeight};
  const LONG windowWidth = std::min(clientWidth + m.frameWidth, areaWidth);
  const LONG windowHeight =
      std::min(buttonTop + m.buttonHeight + m.margin + m.frameHeight, areaHeight);
  const POINT at = AfxCenteredPosition(workArea, windowWidth, windowHeight);
  layout.window = RECT{at.x, at.y, at.x + windowWidth, at.y + windowHeight};
  return layout;
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  std::string text;
  AfxLoadString(nIDPrompt, text);
  return AfxMessageBox(text.c_str(), nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}
