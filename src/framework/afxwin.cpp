// The framework's logic that is the same on every window system: message and command routing,
// the modal dialog's life, the application's start-up and its help command.

#include "framework/afxwin.h"

#include <cstdio>
#include <utility>

#include "framework/Backend.h"
#include "framework/afxres.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "texts/Inserts.h"

namespace {

// Set by the CWinApp constructor and cleared by its destructor; AfxGetApp and AfxGetMainWnd read
// it, so both can return null.
CWinApp* g_app = nullptr;

// "/opt/app/tool.exe" gives "tool" and "a.tar.gz" gives "a.tar"; a name whose only dot comes
// first, such as ".tool", stays whole rather than becoming empty.
std::string FileNameWithoutExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

// ---- CCmdTarget ---------------------------------------------------------------------------------

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  // The null base function marks the root of every map chain and is what stops the walk in
  // FindMessageEntry.
  static const AFX_MSGMAP messageMap = {nullptr, &entries[0]};
  return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the most derived class's map first, then each base's, so a derived entry hides a base
// entry for the same message or command. Within one map the earlier entry wins.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn != nullptr; ++entry) {
      if (entry->nMessage != nMessage) continue;
      if (nMessage != WM_COMMAND) return entry;
      if (entry->nCode == nCode && entry->nID <= nID && nID <= entry->nLastID) return entry;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
  if (entry == nullptr) return FALSE;
  entry->pfn(this, 0, 0);
  return TRUE;
}

// ---- CWnd ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

BOOL CWnd::IsIconic() const { return afxbackend::IsIconic(m_hWnd) ? TRUE : FALSE; }

void CWnd::GetClientRect(LPRECT lpRect) const { *lpRect = afxbackend::ClientRect(m_hWnd); }

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return afxbackend::SetIcon(m_hWnd, hIcon, bBigIcon != FALSE);
}

HICON CWnd::GetIcon(BOOL bBigIcon) const { return afxbackend::GetIcon(m_hWnd, bBigIcon != FALSE); }

// Runs the handler directly on the caller's stack, so it has finished when this returns. The
// window system is involved only if no handler takes the message.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(message, wParam, lParam);
}

// Lets the derived class's DoDataExchange move the data: CDialog passes FALSE when it initialises,
// to fill the controls, and TRUE from OnOK, to read them back.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

// The first window that answers with a non-zero result ends the search. CDialog::OnCommandHelp
// returns FALSE when it has no help context, which passes the question on to the next window in
// the chain.
void CWnd::OnHelp() {
  std::vector<CWnd*> chain = afxbackend::FocusChain();
  if (chain.empty()) chain.push_back(this);
  for (CWnd* window : chain) {
    if (window->SendMessage(WM_COMMANDHELP, 0, 0) != 0) return;
  }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handlers can send further messages to the same window, so the outer message is kept and put
  // back. A paint handler that sends another message and then calls Default() still passes on its
  // own WM_PAINT.
  const Message outer = m_currentMsg;
  m_currentMsg = {message, wParam, lParam};
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  m_currentMsg = outer;
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Commands go through the virtual OnCommand and OnCmdMsg instead of straight to the map, so that
  // a class can reroute them, as CDialog does. The result 1 tells the sender that a handler was
  // found.
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 1;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0);
  if (entry == nullptr) return FALSE;
  *pResult = entry->pfn(this, wParam, lParam);
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return afxbackend::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// The low word is the command's ID and the high word its notification code. MAKEWPARAM(ID_HELP, 0)
// therefore arrives as ID_HELP with code 0, which is CN_COMMAND and matches ON_COMMAND entries.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) { return OnCmdMsg(LOWORD(wParam), HIWORD(wParam)); }

// Meant to be called from inside a handler: WindowProc sets m_currentMsg for the length of one
// message only, and outside it the message is 0.
LRESULT CWnd::Default() {
  return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

void CWnd::OnPaint() { Default(); }

HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }

// ---- CDialog ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
ON_MESSAGE(WM_COMMANDHELP, &CDialog::OnCommandHelp)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// Covers a dialog deleted while its window still exists; DoModal clears m_hWnd after destroying
// the window, so it is not destroyed twice.
CDialog::~CDialog() {
  if (m_hWnd != nullptr) afxbackend::DestroyWindow(m_hWnd);
}

INT_PTR CDialog::DoModal() {
  std::string error;
  // The returned handle is only compared with null. The code below uses m_hWnd, so creating the
  // window has to store the handle there.
  if (afxbackend::CreateDialogWindow(this, m_nIDTemplate, m_pParentWnd, error) == nullptr) {
    // Cleared so that the destructor does not try to destroy a window whose creation failed.
    m_hWnd = nullptr;
    std::fprintf(stderr, "cannot create dialog %u: %s\n", m_nIDTemplate, error.c_str());
    return -1;
  }
  const INT_PTR result = afxbackend::RunModal(m_hWnd);

  afxbackend::DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  // The dialog object may outlive its window. Without this, AfxGetMainWnd would go on returning
  // it, and later message boxes and help calls would use a main window that has no handle.
  if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
  }
  return result;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::EndDialog(int nResult) { afxbackend::EndModal(m_hWnd, nResult); }

// The controls are read before the dialog ends, while their window still exists. An override that
// finds the input wrong can return without calling this, and the dialog stays open.
void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCmdMsg(UINT nID, int nCode) {
  if (CWnd::OnCmdMsg(nID, nCode)) return TRUE;
  // Commands no window handles go to the application last, as in a frame window.
  if (nCode != CN_COMMAND || nID >= 0xF000) return FALSE;
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(nID, nCode);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Taken before the message maps are searched, so a map entry for WM_INITDIALOG in a dialog class
  // would not be reached. The result of OnInitDialog becomes the message's result.
  if (message == WM_INITDIALOG) {
    *pResult = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

LRESULT CDialog::OnCommandHelp(WPARAM, LPARAM lParam) {
  // A context given by the sender wins; otherwise the dialog's template ID, moved up by
  // HID_BASE_RESOURCE, serves as the help context.
  if (lParam == 0 && m_nIDHelp != 0) lParam = static_cast<LPARAM>(HID_BASE_RESOURCE + m_nIDHelp);
  if (lParam == 0) return FALSE;
  if (CWinApp* app = AfxGetApp()) app->WinHelp(static_cast<DWORD_PTR>(lParam));
  return TRUE;
}

// ---- CFolderPickerDialog ------------------------------------------------------------------------

CFolderPickerDialog::CFolderPickerDialog(LPCTSTR lpszFolder, DWORD, CWnd* pParentWnd)
    : m_start(lpszFolder != nullptr ? lpszFolder : ""), m_pParentWnd(pParentWnd) {}

INT_PTR CFolderPickerDialog::DoModal() {
  CWnd* owner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
  // Cleared first, so that after a cancelled second run GetFolderPath does not return the folder
  // of the first.
  m_chosen.clear();
  return afxbackend::ChooseFolder(owner != nullptr ? owner->m_hWnd : nullptr, m_start, m_title,
                                  m_chosen)
             ? IDOK
             : IDCANCEL;
}

// ---- CFileDialog --------------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD, LPCTSTR lpszFilter,
                         CWnd* pParentWnd)
    : m_defaultExtension(lpszDefExt != nullptr ? lpszDefExt : ""),
      m_fileName(lpszFileName != nullptr ? lpszFileName : ""),
      m_filter(lpszFilter != nullptr ? lpszFilter : ""),
      m_pParentWnd(pParentWnd) {}

INT_PTR CFileDialog::DoModal() {
  CWnd* owner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
  m_chosen.clear();
  // Pairs of a description and its patterns.
  std::vector<std::pair<std::string, std::string>> filters;
  // "Text|*.txt|All|*.*||" gives the pairs ("Text", "*.txt") and ("All", "*.*"); at the last bar
  // the description is empty, which ends the loop. A pair without its closing bar is dropped.
  for (std::size_t at = 0; at < m_filter.size();) {
    const std::size_t bar = m_filter.find('|', at);
    if (bar == std::string::npos || bar == at) break;
    const std::size_t next = m_filter.find('|', bar + 1);
    if (next == std::string::npos) break;
    filters.emplace_back(m_filter.substr(at, bar - at), m_filter.substr(bar + 1, next - bar - 1));
    at = next + 1;
  }
  return afxbackend::ChooseSaveFile(owner != nullptr ? owner->m_hWnd : nullptr, m_initialFolder,
                                    m_fileName, m_defaultExtension, filters, m_chosen)
             ? IDOK
             : IDCANCEL;
}

// ---- CProgressWindow ----------------------------------------------------------------------------

namespace {
// Often enough that Cancel answers at once, seldom enough that drawing costs the task nothing.
constexpr std::chrono::milliseconds kProgressStep{100};
}  // namespace

// Only the first due time is set here; the window itself is made by Step, so a task that finishes
// before then never creates one.
CProgressWindow::CProgressWindow(std::string title, std::string cancelLabel, unsigned delayMs)
    : m_title(std::move(title)),
      m_cancelLabel(std::move(cancelLabel)),
      m_next(std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs)) {}

CProgressWindow::~CProgressWindow() {
  if (m_window != nullptr) afxbackend::DestroyProgressWindow(m_window);
}

// Cheap enough to call in a tight loop, as it only reads the clock until the next due time. With a
// delay of 500 ms, a call at 300 ms returns true at once, and one at 510 ms creates the window and
// puts the next update at 610 ms. Once cancelled, it stays cancelled.
bool CProgressWindow::Step(const std::string& text) {
  if (m_cancelled) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now < m_next) return true;
  m_next = now + kProgressStep;
  // After a failed creation m_window is still null, so the next due step tries again.
  if (m_window == nullptr) m_window = afxbackend::CreateProgressWindow(m_title, m_cancelLabel);
  // A window that cannot be made leaves the task to run to its end, as it did before.
  if (m_window != nullptr && !afxbackend::ShowProgress(m_window, text)) m_cancelled = true;
  return !m_cancelled;
}

// ---- CCommandLineInfo ---------------------------------------------------------------------------

void CCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL) {
  if (!bFlag && m_strFileName.empty()) m_strFileName = pszParam;
}

// ---- CDC ----------------------------------------------------------------------------------------

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

// Construction begins the painting and destruction ends it, so the object should be a local of the
// paint handler and the window must outlive it.
CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd) { m_hDC = afxbackend::BeginPaint(pWnd->m_hWnd); }

CPaintDC::~CPaintDC() { afxbackend::EndPaint(m_pWnd->m_hWnd, m_hDC); }

// ---- CWinApp ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) {
  // Without a name m_appName stays empty, and AfxWinInit fills it with the executable's name.
  if (lpszAppName != nullptr) m_appName = lpszAppName;
  g_app = this;
}

CWinApp::~CWinApp() {
  // Compared first, so that destroying one application object does not unregister another
  // constructed after it.
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

// Every window of this framework is a modal dialog with a loop of its own, so there is no main
// message loop to run.
int CWinApp::Run() { return ExitInstance(); }

int CWinApp::ExitInstance() { return 0; }

HICON CWinApp::LoadIcon(UINT nIDResource) const { return afxbackend::LoadIcon(nIDResource); }

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  CWnd* mainWnd = AfxGetMainWnd();
  // Without its file the help engine asks the user to find it, and reports success all the same
  // (where it is there at all: Vista and later ship none); so the file is looked for first.
  const bool haveFile = m_pszHelpFilePath != nullptr && platform::IsExistingFile(m_pszHelpFilePath);
  // HELP_QUIT closes help rather than opening the file, so it goes through even when the file is
  // missing.
  if (nCmd != HELP_QUIT && !haveFile) {
    AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP);
    return;
  }
  if (!afxbackend::WinHelp(mainWnd != nullptr ? mainWnd->m_hWnd : nullptr,
                           m_pszHelpFilePath != nullptr ? m_pszHelpFilePath : "", nCmd, dwData)) {
    AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP);
  }
}

// The arguments -x a -- -b become the flag "x", the parameter "a" and the parameter "-b", which is
// marked last; the "--" itself is not passed on.
void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  bool flagsEnded = false;
  for (std::size_t i = 0; i < m_arguments.size(); ++i) {
    const std::string& argument = m_arguments[i];
    const BOOL last = i + 1 == m_arguments.size() ? TRUE : FALSE;
    if (!flagsEnded && argument == "--") {
      flagsEnded = true;
      continue;
    }
    std::size_t prefix = 0;
    // A lone "-" is too short to be a flag and is passed on as a parameter.
    if (!flagsEnded && argument.size() > 1) {
      if (argument.compare(0, 2, "--") == 0) {
        prefix = 2;
      } else if (argument[0] == '-' || (platform::kPathSeparator == '\\' && argument[0] == '/')) {
        prefix = 1;
      }
    }
    rCmdInfo.ParseParam(argument.c_str() + prefix, prefix != 0 ? TRUE : FALSE, last);
  }
}

void CWinApp::SetAppID(LPCTSTR lpcszAppID) {
  m_appID = lpcszAppID != nullptr ? lpcszAppID : "";
  // Points into m_appID, so it has to be taken again after each assignment to that string; an
  // empty ID is shown as null.
  m_pszAppID = m_appID.empty() ? nullptr : m_appID.c_str();
}

void CWinApp::OnHelp() {
  if (CWnd* mainWnd = AfxGetMainWnd()) mainWnd->OnHelp();
}

BOOL CWinApp::Enable3dControlsStatic() { return TRUE; }

// ---- Global functions ---------------------------------------------------------------------------

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app != nullptr ? g_app->m_pMainWnd : nullptr; }

void AfxEnableControlContainer() {}

// Sent as a command rather than by calling OnHelp, so that it takes the usual route through the
// message maps and a class can handle ID_HELP itself.
void AfxSendHelpCommand(CWnd* window) {
  CWnd* target = AfxGetMainWnd() != nullptr ? AfxGetMainWnd() : window;
  if (target != nullptr) target->SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 0));
}

// With a work area from 0 to 1000 and a width of 301, x is 500 - 150 = 350, where halving the
// difference would give 349.
POINT AfxCenteredPosition(const RECT& workArea, LONG width, LONG height) {
  LONG x = (workArea.left + workArea.right) / 2 - width / 2;
  LONG y = (workArea.top + workArea.bottom) / 2 - height / 2;
  if (x + width > workArea.right) x = workArea.right - width;
  // Checked after the right edge, so a window wider than the work area starts at its left edge and
  // runs over on the right; the same goes for the top below.
  if (x < workArea.left) x = workArea.left;
  if (y + height > workArea.bottom) y = workArea.bottom - height;
  if (y < workArea.top) y = workArea.top;
  return POINT{x, y};
}

BOOL AfxLoadString(UINT nID, std::string& rString) {
  return afxbackend::LoadString(nID, rString) ? TRUE : FALSE;
}

void AfxFormatString1(std::string& rString, UINT nIDS, LPCTSTR lpsz1) {
  // Loaded into a string of its own, so that an insert pointing into rString is still intact when
  // Fill reads it.
  std::string format;
  AfxLoadString(nIDS, format);
  rString = texts::Fill(format, {lpsz1});
}

void AfxFormatString2(std::string& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2) {
  std::string format;
  AfxLoadString(nIDS, format);
  rString = texts::Fill(format, {lpsz1, lpsz2});
}

// Run after the application object is constructed and before InitInstance, which can then rely on
// the names, the help path and the arguments.
bool AfxWinInit(int& argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return afxbackend::Initialize(argc, argv);
  const char* argv0 = argc > 0 ? argv[0] : "";
  std::string exePath = platform::ExecutablePath(argv0);
  if (exePath.empty()) exePath = argv0;
  app->m_exeName = FileNameWithoutExtension(exePath);
  // A name given to the constructor wins over the executable's.
  if (app->m_appName.empty()) app->m_appName = app->m_exeName;
  app->m_helpFilePath = afxbackend::HelpFilePath(exePath);
  // These pointers refer to the strings' own buffers, so they are taken only after the strings
  // have their final values; changing a string later would leave its pointer stale.
  app->m_pszExeName = app->m_exeName.c_str();
  app->m_pszAppName = app->m_appName.c_str();
  app->m_pszHelpFilePath = app->m_helpFilePath.c_str();
  app->m_arguments.clear();
  for (std::string& argument : platform::ProgramArguments(argc, argv)) {
    app->m_arguments.push_back(platform::PathArgument(std::move(argument)));
  }
  // Comes last, so the names and arguments are already in place when the window system starts.
  return afxbackend::Initialize(argc, argv);
}

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr || !AfxWinInit(argc, argv)) return -1;
  // A false result skips Run but still gives ExitInstance the say over the exit code. The base Run
  // also ends in ExitInstance, so an application that shows its dialog in InitInstance may return
  // either value.
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
