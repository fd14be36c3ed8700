#include "vornexDlg.h"

#include <cstdio>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Inserts.h"
#include "programfile/Format.h"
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

// What stands where the program file was to go, in words.
std::string DescribeEntryKind(platform::EntryKind kind) {
  using platform::EntryKind;
  UINT id = 0;
  switch (kind) {
    case EntryKind::kFileOrNothing:
      return {};
    case EntryKind::kCharacterDevice:
      id = IDS_KIND_CHARACTER_DEVICE;
      break;
    case EntryKind::kBlockDevice:
      id = IDS_KIND_BLOCK_DEVICE;
      break;
    case EntryKind::kFifo:
      id = IDS_KIND_FIFO;
      break;
    case EntryKind::kSocket:
      id = IDS_KIND_SOCKET;
      break;
    case EntryKind::kDevice:
      id = IDS_KIND_DEVICE;
      break;
    case EntryKind::kPipe:
      id = IDS_KIND_PIPE;
      break;
    case EntryKind::kStream:
      id = IDS_KIND_STREAM;
      break;
  }
  std::string text;
  AfxLoadString(id, text);
  return text;
}

constexpr std::size_t kListed = programfile::Report::kMaxNamesListed;

// "……另有N个" after the first kListed of `count` names, or nothing.
std::string MoreLine(std::size_t count) {
  if (count <= kListed) return {};
  std::string more;
  AfxFormatString1(more, IDS_LEFT_OUT_MORE, std::to_string(count - kListed).c_str());
  return "\n" + more;
}

std::string Shown(const std::string& systemText) {
  return programfile::Printable(platform::ShownText(systemText));
}

// The names left out, each with why, one a line.
std::string LeftOutNames(const programfile::Report& report) {
  std::string names;
  for (std::size_t i = 0; i < report.leftOut.size() && i < kListed; ++i) {
    std::string entry;
    std::string why;
    if (report.leftOut[i].notInCodePage) {
      AfxLoadString(IDS_NOT_IN_CODE_PAGE, why);
    } else {
      why = DescribeUnsafeByte(report.leftOut[i].unsafeByte);
    }
    AfxFormatString2(
        entry, report.leftOut[i].folder ? IDS_LEFT_OUT_FOLDER_ENTRY : IDS_LEFT_OUT_ENTRY,
        programfile::Printable(programfile::ShownName(report.leftOut[i])).c_str(), why.c_str());
    names += (i == 0 ? "" : "\n") + entry;
  }
  return names + MoreLine(report.leftOut.count);
}

// The paths written that I-Deas does not take, one a line: the folder once, then the names.
std::string IdeasRejected(const programfile::Report& report) {
  std::string text;
  if (report.directoryIdeasRejects) {
    AfxFormatString1(text, IDS_IDEAS_REJECTS_FOLDER,
                     programfile::Printable(platform::ShownText(report.directory)).c_str());
  }
  for (std::size_t i = 0; i < report.foldersIdeasRejects.size() && i < kListed; ++i) {
    std::string folder;
    // Named below the folder chosen, in quotes, as a name is told.
    AfxFormatString1(folder, IDS_IDEAS_REJECTS_FOLDER,
                     ("“" + Shown(report.foldersIdeasRejects[i]) + "”").c_str());
    text += (text.empty() ? "" : "\n") + folder;
  }
  text += MoreLine(report.foldersIdeasRejects.count);
  for (std::size_t i = 0; i < report.namesIdeasRejects.size() && i < kListed; ++i) {
    if (!text.empty()) text += '\n';
    text += programfile::Printable(platform::ShownText(report.namesIdeasRejects[i]));
  }
  return text + MoreLine(report.namesIdeasRejects.count);
}

// `message` in a box that fits the screen: its first `summaryLength` bytes above, what follows
// the line break after them in a text area that scrolls, or all of it in a plain box where short.
void Tell(const std::string& message, std::size_t summaryLength, UINT type) {
  const std::string summary = message.substr(0, summaryLength);
  const std::string details =
      summaryLength < message.size() ? message.substr(summaryLength + 1) : std::string();
  AfxMessageBoxWithDetails(summary.c_str(), details.c_str(), type);
}

// Names of one folder that differ only in letter case, one group a line: its names, and in a
// tree, its folder.
std::string SameNamesHere(const programfile::SameName& same, bool withFolder) {
  std::string names;
  for (const std::string& name : same.names) names += (names.empty() ? "" : "，") + Shown(name);
  if (same.names.count > same.names.size()) {
    std::string more;
    AfxFormatString1(more, IDS_LEFT_OUT_MORE,
                     std::to_string(same.names.count - same.names.size()).c_str());
    names += more;
  }
  if (!withFolder) return names;
  std::string entry;
  AfxFormatString2(entry, IDS_SAME_NAME_ONE_FOLDER, names.c_str(), Shown(same.folders[0]).c_str());
  return entry;
}

// One part of the tree's summary: `format` with the lines of `entries`, as many as a box lists
// and the number of the rest; nothing where there are none.
template <typename T, typename Describe>
std::string Section(UINT format, const std::vector<T>& entries, std::size_t count,
                    Describe describe) {
  if (count == 0) return {};
  std::string lines;
  for (std::size_t i = 0; i < entries.size() && i < kListed; ++i) {
    lines += (i == 0 ? "" : "\n") + describe(entries[i]);
  }
  std::string section;
  AfxFormatString1(section, format, (lines + MoreLine(count)).c_str());
  return "\n\n" + section;
}

// What the walk of a tree wrote, and all it has to tell with it, in one box.
void TellTree(const programfile::Report& report) {
  const std::string path = Shown(report.path);
  std::string message;
  if (report.drawingCount == 0) {
    AfxFormatString1(message, IDS_TREE_NO_DRAWINGS, path.c_str());
  } else {
    std::string format;
    AfxLoadString(IDS_TREE_WRITTEN, format);
    message = platform::Fill(
        format, {path, std::to_string(report.drawingCount), std::to_string(report.folderCount)});
  }
  const std::size_t plain = message.size();
  if (report.leftOut.count > 0) {
    std::string section;
    AfxFormatString1(section, IDS_TREE_LEFT_OUT, LeftOutNames(report).c_str());
    message += "\n\n" + section;
  }
  message +=
      Section(IDS_TREE_UNREAD, report.unreadFolders.items, report.unreadFolders.count,
              [](const programfile::UnreadFolder& folder) {
                std::string entry;
                AfxFormatString2(entry, folder.inPart ? IDS_UNREAD_IN_PART : IDS_UNREAD_ENTRY,
                                 Shown(folder.path).c_str(), folder.error.reason.c_str());
                return entry;
              });
  message += Section(IDS_TREE_MET_TWICE, report.foldersMetTwice.items, report.foldersMetTwice.count,
                     [](const std::string& folder) { return Shown(folder); });
  if (const std::string rejected = IdeasRejected(report); !rejected.empty()) {
    std::string section;
    AfxFormatString1(section, IDS_IDEAS_REJECTS_ALSO, rejected.c_str());
    message += "\n\n" + section;
  }
  message += Section(
      IDS_TREE_SAME_NAMES, report.sameNames.items, report.sameNames.count,
      [](const programfile::SameName& same) {
        if (same.folders.count == 1) return SameNamesHere(same, true);
        std::string folders;
        for (const std::string& folder : same.folders) {
          folders += (folders.empty() ? "" : "，") + Shown(folder);
        }
        if (same.folders.count > same.folders.size()) {
          std::string more;
          AfxFormatString1(more, IDS_LEFT_OUT_MORE,
                           std::to_string(same.folders.count - same.folders.size()).c_str());
          folders += more;
        }
        std::string entry;
        AfxFormatString2(entry, IDS_SAME_NAME_ENTRY, Shown(same.name).c_str(), folders.c_str());
        return entry;
      });
  if (!report.oldFileAside.empty()) {
    std::string format;
    AfxLoadString(IDS_ASIDE_LEFT, format);
    message += "\n\n" +
               platform::Fill(format, {path, Shown(report.oldFileAside), report.asideError.reason});
  }
  Tell(message, plain, message.size() > plain ? MB_ICONWARNING : MB_ICONINFORMATION);
}

// The dialog has closed by now; a success stays silent, but for a file saved elsewhere, which
// says where; anything else is told.
void TellUser(const programfile::Report& report, bool savedElsewhere = false) {
  using programfile::Printable;
  using programfile::Step;
  const std::string path = Printable(platform::ShownText(report.path));
  const std::string directory = Printable(platform::ShownText(report.directory));
  const std::string aside = Printable(platform::ShownText(report.oldFileAside));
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
      AfxFormatString2(message, IDS_FAILED_CREATE,
                       Printable(platform::ShownText(report.outputFolder)).c_str(), reason);
      break;
    case Step::kKeepPermissions:
      AfxFormatString2(message, IDS_FAILED_PERMISSIONS, path.c_str(), reason);
      break;
    case Step::kKeepAttributes:
      AfxFormatString2(message, IDS_FAILED_ATTRIBUTES, path.c_str(), reason);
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
    case Step::kCancelled:
      return;  // the user's own choice, and nothing was changed
    case Step::kOutputIsDrawing:
      AfxFormatString1(message, IDS_OUTPUT_IS_DRAWING, path.c_str());
      break;
    case Step::kOutputNotAFile:
      AfxFormatString2(
          message, report.target.throughLink ? IDS_OUTPUT_LINK_NOT_A_FILE : IDS_OUTPUT_NOT_A_FILE,
          path.c_str(), DescribeEntryKind(report.target.kind).c_str());
      break;
    case Step::kRestoreOldFile: {
      std::string format;
      AfxLoadString(IDS_FAILED_RESTORE, format);
      message = platform::Fill(format, {path, reason, aside, report.asideError.reason});
      break;
    }
  }
  if (!message.empty()) {
    AfxMessageBox(message.c_str(), MB_ICONERROR);
    return;
  }
  if (report.tree) {
    TellTree(report);
    return;
  }
  // What was written all the same but I-Deas will not run, what was left out, and an old file
  // left behind: one box.
  const std::string rejected = IdeasRejected(report);
  if (!report.leftOut.empty()) {
    AfxFormatString2(message, IDS_LEFT_OUT, path.c_str(), LeftOutNames(report).c_str());
    if (!rejected.empty()) {
      std::string also;
      AfxFormatString1(also, IDS_IDEAS_REJECTS_ALSO, rejected.c_str());
      message += "\n\n" + also;
    }
  } else if (!rejected.empty()) {
    AfxFormatString2(message, IDS_IDEAS_REJECTS, path.c_str(), rejected.c_str());
  }
  if (report.sameNames.count > 0) {
    std::string names;
    for (std::size_t i = 0; i < report.sameNames.size() && i < kListed; ++i) {
      names += (i == 0 ? "" : "\n") + SameNamesHere(report.sameNames[i], false);
    }
    names += MoreLine(report.sameNames.count);
    std::string section;
    if (message.empty()) {
      AfxFormatString2(section, IDS_SAME_NAMES, path.c_str(), names.c_str());
    } else {
      AfxFormatString1(section, IDS_SAME_NAMES_ALSO, names.c_str());
      section = "\n\n" + section;
    }
    message += section;
  }
  if (!report.oldFileAside.empty()) {
    std::string format;
    AfxLoadString(IDS_ASIDE_LEFT, format);
    if (!message.empty()) message += "\n\n";
    message += platform::Fill(format, {path, aside, report.asideError.reason});
  }
  const bool warned = !message.empty();
  if (savedElsewhere) {
    std::string saved;
    AfxFormatString1(saved, IDS_SAVED_ELSEWHERE, path.c_str());
    message = warned ? saved + "\n\n" + message : saved;
  }
  if (!message.empty())
    Tell(message, message.find('\n'), warned ? MB_ICONWARNING : MB_ICONINFORMATION);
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
  std::string question;
  if (report.failedStep == programfile::Step::kOldFileProtected) {
    AfxFormatString2(question, IDS_OLD_FILE_NOT_REPLACEABLE,
                     programfile::Printable(platform::ShownText(report.path)).c_str(),
                     report.error.reason.c_str());
  } else {
    AfxFormatString2(question, IDS_FOLDER_NOT_WRITABLE,
                     programfile::Printable(platform::ShownText(report.outputFolder)).c_str(),
                     report.error.reason.c_str());
  }
  return AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONWARNING) == IDYES;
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
// place may then do.
bool FailedAtThePlace(const programfile::Report& report) {
  using programfile::Step;
  const Step step = report.failedStep;
  return step != Step::kNone && step != Step::kReadDirectory && step != Step::kUnsafeDirectory &&
         step != Step::kListDirectory && step != Step::kCancelled;
}

// A chosen place that failed, told by the name the user gave it, before the choice comes back.
void TellChosenPlaceFailed(const programfile::Report& report) {
  using programfile::Step;
  const std::string path = programfile::Printable(platform::ShownText(report.path));
  std::string message;
  switch (report.failedStep) {
    case Step::kCreateFile:
      AfxFormatString2(message, IDS_CHOSEN_FOLDER_REFUSED, path.c_str(),
                       report.error.reason.c_str());
      break;
    case Step::kOldFileProtected:
    case Step::kFileInUse:
    case Step::kKeepPermissions:
    case Step::kKeepAttributes:
    case Step::kWriteFile:
    case Step::kReplaceFile:
      AfxFormatString2(message, IDS_CHOSEN_FILE_REFUSED, path.c_str(), report.error.reason.c_str());
      break;
    default:
      TellUser(report);  // its own words, which name the place
      return;
  }
  AfxMessageBox(message.c_str(), MB_ICONERROR);
}

// The tree's walk may take minutes on a share: its progress shows, and Cancel stops it.
programfile::Report Generate(bool recursive, programfile::Options options = {}) {
  options.recursive = recursive;
  if (!recursive) return programfile::WriteProgramFile(platform::SystemFileSystem(), options);
  std::string cancel;
  std::string format;
  AfxLoadString(IDS_PROGRESS_CANCEL, cancel);
  AfxLoadString(IDS_PROGRESS, format);
  CProgressWindow progress("vornex", cancel);
  options.progress = [&progress, &format](const programfile::Progress& now) {
    return progress.Step(
        platform::Fill(format, {std::to_string(now.folders), std::to_string(now.drawings)}));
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
  const programfile::Report report = Generate(m_bRecursive);
  if (!TakesNoFileHere(report)) {
    TellUser(report);
    return;
  }
  if (!OfferAnotherPlace(report)) return;
  // Until a place takes the file, or the user gives up. A place that fails, fails before the walk
  // but for a write at its end: the walk is seldom done again.
  for (std::string chosen; ChooseAnotherPlace(chosen);) {
    programfile::Options elsewhere;
    platform::SystemError error;
    if (!platform::AbsoluteSystemPath(chosen, elsewhere.outputPath, error)) {
      std::string message;
      AfxFormatString2(message, IDS_CHOSEN_FILE_REFUSED, programfile::Printable(chosen).c_str(),
                       error.reason.c_str());
      AfxMessageBox(message.c_str(), MB_ICONERROR);
      continue;
    }
    const programfile::Report saved = Generate(m_bRecursive, elsewhere);
    if (!FailedAtThePlace(saved)) {
      TellUser(saved, true);
      return;
    }
    TellChosenPlaceFailed(saved);
  }
}
