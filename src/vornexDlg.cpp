#include "vornexDlg.h"

#include <cstdio>
#include <string>

#include "platform/FileSystem.h"
#include "programfile/Printable.h"
#include "programfile/WriteProgramFile.h"

namespace {

std::string DescribeUnsafeByte(unsigned char byte) {
  std::string text;
  if (byte == '"') {
    AfxLoadString(IDS_DOUBLE_QUOTE, text);
    return text;
  }
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", byte);
  AfxFormatString1(text, IDS_CONTROL_CHARACTER, code);
  return text;
}

// The dialog has closed by now; a success stays silent, anything else is told.
void TellUser(const programfile::Report& report) {
  using programfile::Printable;
  using programfile::Step;
  const std::string path = Printable(platform::ShownText(report.path));
  const std::string directory = Printable(platform::ShownText(report.directory));
  const char* reason = report.error.reason.c_str();
  std::string message;
  switch (report.failedStep) {
    case Step::kNone:
      break;
    case Step::kReadDirectory:
      AfxFormatString1(message, IDS_FAILED_READ_DIRECTORY, reason);
      break;
    case Step::kUnsafeDirectory:
      AfxFormatString2(message, IDS_FAILED_UNSAFE_DIRECTORY, directory.c_str(),
                       DescribeUnsafeByte(report.unsafeByte).c_str());
      break;
    case Step::kCreateFile:
      AfxFormatString2(message, IDS_FAILED_CREATE, directory.c_str(), reason);
      break;
    case Step::kKeepPermissions:
      AfxFormatString2(message, IDS_FAILED_PERMISSIONS, path.c_str(), reason);
      break;
    case Step::kFileInUse:
      AfxFormatString2(message, IDS_FILE_IN_USE, path.c_str(), reason);
      break;
    case Step::kOldFileProtected:
    case Step::kWriteFile:
      AfxFormatString2(message, IDS_FAILED_WRITE, path.c_str(), reason);
      break;
    case Step::kListDirectory:
      AfxFormatString2(message, IDS_FAILED_LIST, directory.c_str(), reason);
      break;
    case Step::kReplaceFile:
      AfxFormatString2(message, IDS_FAILED_REPLACE, path.c_str(), reason);
      break;
  }
  if (!message.empty()) {
    AfxMessageBox(message.c_str(), MB_ICONERROR);
    return;
  }
  if (report.leftOut.empty()) return;

  constexpr std::size_t kListed = programfile::Report::kMaxNamesListed;
  std::string names;
  for (std::size_t i = 0; i < report.leftOut.size() && i < kListed; ++i) {
    std::string entry;
    std::string why;
    if (report.leftOut[i].notInCodePage) {
      AfxLoadString(IDS_NOT_IN_CODE_PAGE, why);
    } else {
      why = DescribeUnsafeByte(report.leftOut[i].unsafeByte);
    }
    AfxFormatString2(entry, IDS_LEFT_OUT_ENTRY,
                     Printable(programfile::ShownName(report.leftOut[i])).c_str(), why.c_str());
    names += (i == 0 ? "" : "\n") + entry;
  }
  if (report.leftOutCount > kListed) {
    std::string more;
    AfxFormatString1(more, IDS_LEFT_OUT_MORE,
                     std::to_string(report.leftOutCount - kListed).c_str());
    names += "\n" + more;
  }
  AfxFormatString2(message, IDS_LEFT_OUT, path.c_str(), names.c_str());
  AfxMessageBox(message.c_str(), MB_ICONWARNING);
}

}  // namespace

CVornexDlg::CVornexDlg(CWnd* pParent) : CDialog(CVornexDlg::IDD, pParent) {
  m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

void CVornexDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BEGIN_MESSAGE_MAP(CVornexDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

BOOL CVornexDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  SetIcon(m_hIcon, TRUE);   // big icon
  SetIcon(m_hIcon, FALSE);  // small icon

  return TRUE;  // the focus goes to the first control that takes it
}

// While minimised, the dialog draws its icon in the middle of its client area.
void CVornexDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);

    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    int cxIcon = GetSystemMetrics(SM_CXICON);
    int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    int x = (rect.Width() - cxIcon + 1) / 2;
    int y = (rect.Height() - cyIcon + 1) / 2;

    dc.DrawIcon(x, y, m_hIcon);
  } else {
    CDialog::OnPaint();
  }
}

// The cursor shown while the minimised window is dragged.
HCURSOR CVornexDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CVornexDlg::OnOK() {
  CDialog::OnOK();
  TellUser(programfile::WriteProgramFile());
}
