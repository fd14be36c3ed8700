// The main dialog: the usage instructions and the command that writes vornex.prg.
#pragma once

#include "framework/afxwin.h"
#include "programfile/WriteProgramFile.h"
#include "res/resource.h"

class CVornexDlg : public CDialog {
 public:
  explicit CVornexDlg(CWnd* pParent = nullptr);

  enum { IDD = IDD_VORNEX_DIALOG };

  /// What the button writes: with `recursive`, the file of the whole tree below the folder, and
  /// it says what it holds.
  programfile::Options m_options;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();

  HICON m_hIcon;

  DECLARE_MESSAGE_MAP()
};
