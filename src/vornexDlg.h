// The main dialog: the usage instructions and the command that writes vornex.prg.
#pragma once

#include "framework/afxwin.h"
#include "res/resource.h"

class CVornexDlg : public CDialog {
 public:
  explicit CVornexDlg(CWnd* pParent = nullptr);

  enum { IDD = IDD_VORNEX_DIALOG };

  /// The button writes the file of the whole tree below the folder, and says what it holds.
  bool m_bRecursive = false;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();

  HICON m_hIcon;

  DECLARE_MESSAGE_MAP()
};
