// The main dialog: its icon, and its button, which writes vornex.prg and tells what came of it,
// with another place to save it where the folder takes no file.

#include "vornexDlg.h"

#include <string>

#include "ReportText.h"
#include "platform/FileSystem.h"
#include "programfile/Format.h"
#include "programfile/WriteProgramFile.h"
#include "texts/Inserts.h"

namespace {

// `told` in a box that fits the screen: its summary above, what follows the line break after it
// in a text area that scrolls, or all of it in a plain box where short. `icon`: where it is no
// warning or information, but a failure's.
void Tell(const reporttext::Told& told, UINT icon = 0) {
  const std::string& message = told.text;
  const std::string summary = message.substr(0, told.summaryLength);
  const std::string details =
      told.summaryLength < message.size() ? message.substr(told.summaryLength + 1) : std::string();
  AfxMessageBoxWithDetails(summary.c_str(), details.c_str(),
                           icon != 0     ? icon
                           : told.warned ? MB_ICONWARNING
                                         : MB_ICONINFORMATION);
}

// The dialog has closed by now; a success stays silent, but for a file saved elsewhere, which
// says where; anything else is told.
void TellUser(const programfile::Report& report, bool savedElsewhere = false) {
  if (const reporttext::Told failure = reporttext::FailureBox(report); !failure.text.empty()) {
    Tell(failure, MB_ICONERROR);
    return;
  }
  if (!report.Succeeded()) return;  // cancelled: the user's own choice
  if (report.tree) {
    Tell(reporttext::Tree(report));
    return;
  }
  if (const reporttext::Told told = reporttext::Folder(report, savedElsewhere);
      !told.text.empty()) {
    Tell(told);
  }
}

// Whether the file cannot go where it belongs, for a reason that a place elsewhere answers: a
// read-only medium or file system (a CD, a share to read only), a folder the user may not write,
// or an old file the user may not replace. Any other failure is told as it is.
bool TakesNoFileHere(const programfile::Report& report) {
  using programfile::Step;
  const bool refused =
      platform::IsReadOnlyMedium(report.error) || platform::IsNoRightToWrite(report.error);
  return refused &&
         (report.failedStep == Step::kCreateFile || report.failedStep == Step::kOldFileProtected);
}

// The file's paths are full paths, and I-Deas runs it from wherever it is: it can go elsewhere.
// Asks the user whether to save it elsewhere; true for Yes.
bool OfferAnotherPlace(const programfile::Report& report) {
  return AfxMessageBox(reporttext::AnotherPlaceQuestion(report).c_str(),
                       MB_YESNO | MB_ICONWARNING) == IDYES;
}

// Where, in the system's own save dialog; true with the path in `chosen`.
bool ChooseAnotherPlace(std::string& chosen) {
  std::string filter;
  AfxLoadString(IDS_PROGRAM_FILE_FILTER, filter);
  CFileDialog save(FALSE, "prg", programfile::kOutputFileName,
                   OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter.c_str());
  if (save.DoModal() != IDOK) return false;
  chosen = save.GetPathName();
  return true;
}

// Whether a generation for a place the user chose failed there, not at the drawings: another
// place may then do. Too few open files is the process's lack, which no place answers; nor does
// one answer drawings whose names the file cannot carry.
bool FailedAtThePlace(const programfile::Report& report) {
  using programfile::Step;
  const Step step = report.failedStep;
  return step != Step::kNone && step != Step::kReadDirectory && step != Step::kUnsafeDirectory &&
         step != Step::kListDirectory && step != Step::kTooFewOpenFiles &&
         step != Step::kTreeUnreadable && step != Step::kNothingWritable &&
         step != Step::kCancelled;
}

// A chosen place that failed, told by the name the user gave it, before the choice comes back.
void TellChosenPlaceFailed(const programfile::Report& report) {
  const std::string message = reporttext::ChosenPlaceFailed(report);
  if (message.empty()) {
    TellUser(report);  // its own words, which name the place
    return;
  }
  AfxMessageBox(message.c_str(), MB_ICONERROR);
}

// The tree's walk may take minutes on a share: its progress shows, and Cancel stops it.
programfile::Report Generate(programfile::Options options) {
  if (!options.recursive)
    return programfile::WriteProgramFile(platform::SystemFileSystem(), options);
  std::string cancel;
  std::string format;
  AfxLoadString(IDS_PROGRESS_CANCEL, cancel);
  AfxLoadString(IDS_PROGRESS, format);
  CProgressWindow progress("vornex", cancel);
  options.progress = [&progress, &format](const programfile::Progress& now) {
    return progress.Step(
        texts::Fill(format, {std::to_string(now.folders), std::to_string(now.drawings)}));
  };
  return programfile::WriteProgramFile(platform::SystemFileSystem(), options);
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
  const programfile::Report report = Generate(m_options);
  if (!TakesNoFileHere(report)) {
    TellUser(report);
    return;
  }
  if (!OfferAnotherPlace(report)) return;
  // Until a place takes the file, or the user gives up. A place that fails, fails before the walk
  // but for a write at its end: the walk is seldom done again.
  for (std::string chosen; ChooseAnotherPlace(chosen);) {
    programfile::Options elsewhere = m_options;
    platform::SystemError error;
    if (!platform::AbsoluteSystemPath(chosen, elsewhere.outputPath, error)) {
      AfxMessageBox(reporttext::ChosenPathRefused(chosen, error.reason).c_str(), MB_ICONERROR);
      continue;
    }
    const programfile::Report saved = Generate(elsewhere);
    if (!FailedAtThePlace(saved)) {
      TellUser(saved, true);
      return;
    }
    TellChosenPlaceFailed(saved);
  }
}
