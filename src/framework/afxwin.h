#pragma once

// Our application framework: the part of MFC this program is written against, with the same
// names and shapes. Application code includes this header only; the window system underneath
// (Qt on Linux) stays behind it. Its texts are UTF-8 on Windows too, which the wide-character API
// shows whatever the system's ANSI code page.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "framework/wintypes.h"

class CCmdTarget;
class CWnd;
class CWinApp;

// ---- Message maps -------------------------------------------------------------------------------
// clang-format off

/// Calls one handler with its own signature; the maps' macros write these as lambdas, so no
/// member pointer is ever cast.
typedef LRESULT (*AFX_PMSG)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;
  UINT nID;
  UINT nLastID;
  AFX_PMSG pfn;  ///< nullptr ends a map
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (PASCAL* pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                             \
 protected:                                               \
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();    \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                          \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                 \
      {0, 0, 0, 0, nullptr}};                                                             \
    static_cast<void>(sizeof(ThisClass));                                                 \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap,               \
                                          &_messageEntries[0]};                           \
    return &messageMap;                                                                   \
  }

#define CN_COMMAND 0

#define ON_COMMAND(id, memberFxn)                                                  \
  {WM_COMMAND, CN_COMMAND, static_cast<WORD>(id), static_cast<WORD>(id),           \
   [](CCmdTarget* pTarget, WPARAM, LPARAM) -> LRESULT {                            \
     (static_cast<ThisClass*>(pTarget)->*(memberFxn))();                           \
     return 0;                                                                     \
   }},

#define ON_MESSAGE(message, memberFxn)                                             \
  {message, 0, 0, 0, [](CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam) -> LRESULT { \
     return (static_cast<ThisClass*>(pTarget)->*(memberFxn))(wParam, lParam);      \
   }},

#define ON_WM_PAINT()                                                              \
  {WM_PAINT, 0, 0, 0, [](CCmdTarget* pTarget, WPARAM, LPARAM) -> LRESULT {         \
     static_cast<ThisClass*>(pTarget)->OnPaint();                                  \
     return 0;                                                                     \
   }},

#define ON_WM_QUERYDRAGICON()                                                      \
  {WM_QUERYDRAGICON, 0, 0, 0, [](CCmdTarget* pTarget, WPARAM, LPARAM) -> LRESULT { \
     return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(pTarget)->OnQueryDragIcon()); \
   }},

// clang-format on

// ---- Classes ------------------------------------------------------------------------------------

/// Anything that takes commands through a command map.
class CCmdTarget {
 public:
  CCmdTarget() = default;
  virtual ~CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  /// Calls the first handler for the command in this object's map or its bases' maps.
  virtual BOOL OnCmdMsg(UINT nID, int nCode);

 protected:
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  /// The first entry of the map chain that handles `nMessage` (and, for commands, `nCode`, `nID`).
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
};

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
      : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
};

struct CRect : RECT {
  CRect() : RECT{0, 0, 0, 0} {}
  int Width() const { return static_cast<int>(right - left); }
  int Height() const { return static_cast<int>(bottom - top); }
  operator LPRECT() { return this; }
};

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override = default;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }

  BOOL IsIconic() const;
  void GetClientRect(LPRECT lpRect) const;
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const;
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  /// Asks the window with the focus, then each of its parents, for help (WM_COMMANDHELP).
  void OnHelp();

  /// One message, through the message map or else the window system's default handling.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  /// The default handling of the message being handled now.
  LRESULT Default();

  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();

  DECLARE_MESSAGE_MAP()

 private:
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  Message m_currentMsg{0, 0, 0};
};

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  /// Creates the dialog from its template, runs it until EndDialog and destroys it. Returns the
  /// value given to EndDialog, or -1 when the dialog could not be created.
  virtual INT_PTR DoModal();
  virtual BOOL OnInitDialog();
  /// Ends the modal dialog with `nResult`; the window is hidden at once.
  void EndDialog(int nResult);

  BOOL OnCmdMsg(UINT nID, int nCode) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  virtual void OnOK();
  virtual void OnCancel();
  afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);

  UINT m_nIDHelp;
  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;

  DECLARE_MESSAGE_MAP()
};

/// The system's folder chooser. DoModal returns IDOK once a folder was chosen, IDCANCEL
/// otherwise; the chooser opens in `lpszFolder`.
class CFolderPickerDialog {
 public:
  explicit CFolderPickerDialog(LPCTSTR lpszFolder = nullptr, DWORD dwFlags = 0,
                               CWnd* pParentWnd = nullptr);
  virtual ~CFolderPickerDialog() = default;

  virtual INT_PTR DoModal();
  std::string GetFolderPath() const { return m_chosen; }
  /// The chooser's title; empty for the system's own.
  std::string m_title;

 private:
  std::string m_start;
  CWnd* m_pParentWnd;
  std::string m_chosen;
};

/// The system's dialog that asks where to save a file; only the saving kind, which is all this
/// program asks (`bOpenFileDialog` false). It opens in `m_initialFolder`, or the user's documents
/// folder where that is empty, with `lpszFileName` for the name, and asks before it lets an
/// existing file be chosen. `lpszFilter` is MFC's: pairs of a description and its patterns, each
/// ended by '|', and one more '|' at the end. DoModal returns IDOK once a file was chosen,
/// IDCANCEL otherwise. Nothing of the choice is kept.
class CFileDialog {
 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                       LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
  virtual ~CFileDialog() = default;

  virtual INT_PTR DoModal();
  /// The chosen file's path, as the user is shown text.
  std::string GetPathName() const { return m_chosen; }
  std::string m_initialFolder;

 private:
  std::string m_defaultExtension;
  std::string m_fileName;
  std::string m_filter;
  CWnd* m_pParentWnd;
  std::string m_chosen;
};

namespace afxbackend {
struct ProgressWindow;
}

/// A small window that tells how far a long task has come, with a Cancel button, for a task that
/// runs on the caller's thread and calls Step() as it goes. A task done within `delayMs` shows
/// nothing; after that the window comes up and stays responsive between steps. Gone when
/// destroyed.
class CProgressWindow {
 public:
  CProgressWindow(std::string title, std::string cancelLabel, unsigned delayMs = 500);
  ~CProgressWindow();
  CProgressWindow(const CProgressWindow&) = delete;
  CProgressWindow& operator=(const CProgressWindow&) = delete;

  /// Shows `text` as how far the task has come, redrawn a few times a second, and handles what
  /// the user did since. False once the user cancelled: its button, Esc, or closing it.
  bool Step(const std::string& text);
  bool Cancelled() const { return m_cancelled; }

 private:
  std::string m_title;
  std::string m_cancelLabel;
  std::chrono::steady_clock::time_point m_next;  ///< when it is shown or handled next
  afxbackend::ProgressWindow* m_window = nullptr;
  bool m_cancelled = false;
};

/// What a command line asked for. ParseCommandLine gives ParseParam each argument in turn: a flag
/// without its leading '-', "--" (or, on Windows, '/'), or a parameter. After "--" every
/// argument is a parameter, so that a name starting with '-' can be given.
class CCommandLineInfo {
 public:
  virtual ~CCommandLineInfo() = default;
  virtual void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast);

  std::string m_strFileName;  ///< the first parameter
};

class CDC {
 public:
  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  BOOL DrawIcon(int x, int y, HICON hIcon);
};

/// A device context for painting a window inside its WM_PAINT handler.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC();
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

 private:
  CWnd* m_pWnd;
};

/// The application: one global object, started by the framework's entry point.
class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance();
  virtual int Run();
  virtual int ExitInstance();

  /// The icon resource `nIDResource` at the system's standard icon size; shared, never freed.
  HICON LoadIcon(UINT nIDResource) const;
  /// Starts the help engine on this application's help file; tells the user if it cannot start.
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
  /// Each argument the program was started with, after its name, to `rCmdInfo`.
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  /// The name the desktop knows the application by, set before it starts: the desktop entry's
  /// id on Linux, which its windows carry so that the desktop shows the entry's name and icon.
  void SetAppID(LPCTSTR lpcszAppID);

  CWnd* m_pMainWnd = nullptr;
  LPCTSTR m_pszAppName = nullptr;  ///< the executable's name without extension, by default
  LPCTSTR m_pszExeName = nullptr;
  /// The executable's path with the extension .HLP on Windows; on Linux the guide installed with
  /// it, share/NAME/NAME.html beside its bin/.
  LPCTSTR m_pszHelpFilePath = nullptr;
  LPCTSTR m_pszAppID = nullptr;

  afx_msg void OnHelp();

 protected:
  /// The three-dimensional control look; controls have it already on the systems we run on.
  BOOL Enable3dControlsStatic();

  DECLARE_MESSAGE_MAP()

 private:
  friend bool AfxWinInit(int& argc, char** argv);
  std::string m_appName;
  std::string m_exeName;
  std::string m_helpFilePath;
  std::string m_appID;
  std::vector<std::string> m_arguments;
};

// ---- Global functions ---------------------------------------------------------------------------

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
/// Lets dialogs host controls of other components; this program's dialogs host none.
void AfxEnableControlContainer();

/// Shows a message box captioned with the application's name; returns the button pressed.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

/// Shows `lpszSummary` and, after a line break, `lpszDetails`: in a plain message box where the
/// whole is short (AfxFitsMessageBox), else in a box that fits the screen it opens on, the summary
/// above the details in a scrolling, selectable, read-only text area, and OK below them. Returns
/// IDOK.
int AfxMessageBoxWithDetails(LPCTSTR lpszSummary, LPCTSTR lpszDetails, UINT nType = MB_OK);
/// Whether `text` reads in a plain message box on any screen: a few lines, counted as they wrap.
bool AfxFitsMessageBox(const std::string& text);

/// What the box of a summary and its details is made of, in pixels, as a backend measures it.
struct AfxDetailsBoxMetrics {
  LONG frameWidth = 0;  ///< what the frame and the caption add to the client area
  LONG frameHeight = 0;
  LONG margin = 0;     ///< around the parts and between them
  LONG iconSize = 0;   ///< the icon's beside the summary; 0 for none
  LONG textWidth = 0;  ///< the width of the text area where the screen has room
  LONG buttonWidth = 0;
  LONG buttonHeight = 0;
  LONG leastDetailsHeight = 0;  ///< a few lines: the text area is never smaller
  LONG mostDetailsHeight = 0;   ///< the text area grows no taller, whatever it holds
  std::function<LONG(LONG width)> summaryHeight;  ///< the summary's, wrapped at `width`
  std::function<LONG(LONG width)> detailsHeight;  ///< all the details', border included
};

/// Where the box's parts go: its window (frame included) in screen coordinates, inside the work
/// area and centred in it; the parts in client coordinates.
struct AfxDetailsBoxLayout {
  RECT window;
  RECT icon;
  RECT summary;
  RECT details;
  RECT button;
};

/// Lays the box out for `workArea`: the text area as tall as the details want within its least
/// and most, and shorter where the work area would not hold it; the window never larger than the
/// work area, so that OK is always on the screen.
AfxDetailsBoxLayout AfxLayOutDetailsBox(const RECT& workArea, const AfxDetailsBoxMetrics& metrics);

/// The string resource `nID`, in UTF-8; false when there is none.
BOOL AfxLoadString(UINT nID, std::string& rString);
/// The string resource `nIDS` with %1 (and %2) replaced.
void AfxFormatString1(std::string& rString, UINT nIDS, LPCTSTR lpsz1);
void AfxFormatString2(std::string& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);

/// F1, with neither Shift, Ctrl nor Alt, in `window` or one of its controls: the Help command goes
/// to the application's main window, or to `window` while there is none.
void AfxSendHelpCommand(CWnd* window);

/// The top-left corner that centres a window of `width` by `height` in `workArea` and keeps it
/// inside, by the dialog manager's own formula, to the pixel: the halves are taken apart.
POINT AfxCenteredPosition(const RECT& workArea, LONG width, LONG height);

/// Starts the framework: the window system, the application's names. False if it cannot start.
bool AfxWinInit(int& argc, char** argv);
/// The framework's entry point: AfxWinInit, then InitInstance, then Run or ExitInstance.
int AfxWinMain(int argc, char** argv);
