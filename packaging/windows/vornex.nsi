; vornex's installer: the programs, a Start-menu entry that asks for the folder, the verbs
; "生成vornex.prg" and "生成vornex.prg（含子文件夹）" (the folder and every folder below it) on
; folders and on a folder's background, and an uninstaller in Add/Remove Programs that takes back
; exactly what was added; a vornex.prg a user wrote is the user's. For all users (Program Files,
; the machine's keys, the common Start menu), or for the user who runs it (the user's own
; programs folder, HKEY_CURRENT_USER, the user's Start menu), which needs no administrator: a
; user who is not one gets that without being asked, an administrator chooses on a page. Silent
; with /S; /AllUsers or /CurrentUser choose the mode, /D=FOLDER the folder. Exit codes: 0 done,
; 1 cancelled, 2 failed, 740 all users asked for by a user who is no administrator.
; makensis -DVERSION=1.0.0.1 -DTARGET=x86-unicode|amd64-unicode -DSTAGE=DIR -DICON=FILE
;          -DOUTFILE=FILE [-DPUBLISHER=NAME] [-DACCOUNT_TYPE=User] [-DSIGN=SIGN.SH] vornex.nsi
; STAGE holds vornex.exe, vornexgen.exe, LICENSE.txt and readme-zh.txt. ACCOUNT_TYPE, for the
; tests only, stands in for the answer of UserInfo::GetAccountType, as Wine runs every program as
; an administrator. SIGN, a script that signs the file it is given in place, signs the
; uninstaller, which is made here and only written out at install time, and the installer.

Unicode true
Target ${TARGET}

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

; Admins are asked to elevate (Vista and later) and then choose; everyone else runs as is.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_INSTDIR "vornex"
; Where an earlier install in the same mode put the programs, to be replaced in place.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vornex"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!if "${TARGET}" == "amd64-unicode"
  !define MULTIUSER_USE_PROGRAMFILES64
!endif
!include "MultiUser.nsh"

!ifndef PUBLISHER
  ; Until the project names its publisher, as the Linux package names its maintainer.
  !define PUBLISHER "vornex"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vornex"
!define FOLDER_VERB "Software\Classes\Directory\shell\vornex"
!define BACKGROUND_VERB "Software\Classes\Directory\Background\shell\vornex"
!define VERB_NAME "生成vornex.prg"
!define FOLDER_TREE_VERB "Software\Classes\Directory\shell\vornexTree"
!define BACKGROUND_TREE_VERB "Software\Classes\Directory\Background\shell\vornexTree"
!define TREE_VERB_NAME "生成vornex.prg（含子文件夹）"

Name "vornex ${VERSION}"
Caption "vornex ${VERSION} 安装"
OutFile "${OUTFILE}"
ManifestSupportedOS all
ManifestDPIAware true
SetCompressor /SOLID lzma
!ifdef SIGN
  !uninstfinalize 'bash "${SIGN}" "%1"' = 0
  !finalize 'bash "${SIGN}" "%1"' = 0
!endif
; No InstallDir: an empty $INSTDIR in .onInit tells that no /D= was given.

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "vornex"
VIAddVersionKey /LANG=2052 "FileDescription" "vornex ${VERSION} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MULTIUSER_INSTALLMODEPAGE_SHOWUSERNAME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Var Privileges  ; UserInfo::GetAccountType's answer, or the tests' stand-in for it
Var OtherMode    ; where the other mode has vornex installed already, its folder

; The account's rights, as MultiUser.nsh reads them: the installer's one check of them.
!macro READ_PRIVILEGES
  UserInfo::GetAccountType
  Pop $Privileges
  !ifdef ACCOUNT_TYPE
    StrCpy $Privileges "${ACCOUNT_TYPE}"
  !endif
  StrCpy $MultiUser.Privileges $Privileges
!macroend

Function .onInit
  !if "${TARGET}" == "amd64-unicode"
    SetRegView 64
  !endif
  StrCpy $R9 $INSTDIR  ; /D=, which comes before .onInit
  !insertmacro READ_PRIVILEGES
  ${If} $Privileges == "Admin"
  ${OrIf} $Privileges == "Power"
    Call MultiUser.InstallMode.AllUsers
    ; An administrator's earlier install for itself alone is kept to, unless told otherwise.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
    ${AndIf} $1 != ""
      Call MultiUser.InstallMode.CurrentUser
    ${EndIf}
  ${Else}
    Call MultiUser.InstallMode.CurrentUser
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $0
  ${IfNot} ${Errors}
    Call MultiUser.InstallMode.CurrentUser
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $0
  ${IfNot} ${Errors}
    ${If} $Privileges != "Admin"
    ${AndIf} $Privileges != "Power"
      ; XP asks nobody to elevate: told before anything is written.
      MessageBox MB_ICONSTOP "为所有用户安装vornex需要管理员权限。不加/AllUsers，即可只为你自己安装。" /SD IDOK
      SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED
      Quit
    ${EndIf}
    Call MultiUser.InstallMode.AllUsers
  ${EndIf}
  ${If} $R9 != ""
    StrCpy $INSTDIR $R9
  ${EndIf}
FunctionEnd

Function un.onInit
  !if "${TARGET}" == "amd64-unicode"
    SetRegView 64
  !endif
  !insertmacro READ_PRIVILEGES
  ; The mode whose uninstall entry names this folder: its keys are the ones to take back.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Call un.MultiUser.InstallMode.CurrentUser
  ${Else}
    ${If} $Privileges != "Admin"
    ${AndIf} $Privileges != "Power"
      MessageBox MB_ICONSTOP "卸载为所有用户安装的vornex需要管理员权限。" /SD IDOK
      SetErrorLevel 740
      Quit
    ${EndIf}
    Call un.MultiUser.InstallMode.AllUsers
  ${EndIf}
FunctionEnd

; The mode's keys are under SHCTX: HKLM for all users, HKCU for one, as the mode has set the
; shell's context (and with it $SMPROGRAMS).
Section
  ; The other mode's install stays, and keeps its uninstall entry. Explorer merges HKCU's classes
  ; over the machine's: a verb of the same key shows once, the user's own.
  ${If} $MultiUser.InstallMode == "CurrentUser"
    ReadRegStr $OtherMode HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $OtherMode != ""
      MessageBox MB_ICONINFORMATION "这台计算机上已经为所有用户安装了vornex（$OtherMode）。现在只为你自己安装：你的右键菜单中的vornex由你自己的这份打开；两份都保留，可以在“添加或删除程序”中分别卸载。" /SD IDOK
    ${EndIf}
  ${Else}
    ReadRegStr $OtherMode HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $OtherMode != ""
      MessageBox MB_ICONINFORMATION "你已经只为自己安装了vornex（$OtherMode）。现在为所有用户安装：其他用户使用这一份，你的右键菜单仍由你自己的那份打开；卸载你自己的那份后，你也使用这一份。" /SD IDOK
    ${EndIf}
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "${STAGE}\vornex.exe"
  File "${STAGE}\vornexgen.exe"
  File "${STAGE}\LICENSE.txt"
  File "/oname=使用说明.txt" "${STAGE}\readme-zh.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; From the Start menu there is no folder of drawings to start in: the program asks for one.
  CreateShortCut "$SMPROGRAMS\vornex.lnk" "$INSTDIR\vornex.exe" "--choose-folder" \
      "$INSTDIR\vornex.exe" 0 SW_SHOWNORMAL "" "为文件夹中的图纸生成 I-Deas 程序文件 vornex.prg"

  ; %1 is the folder clicked on; %V the folder whose background was (Vista and later).
  WriteRegStr SHCTX "${FOLDER_VERB}" "" "${VERB_NAME}"
  WriteRegStr SHCTX "${FOLDER_VERB}" "Icon" "$INSTDIR\vornex.exe"
  WriteRegStr SHCTX "${FOLDER_VERB}\command" "" '"$INSTDIR\vornex.exe" "%1"'
  WriteRegStr SHCTX "${BACKGROUND_VERB}" "" "${VERB_NAME}"
  WriteRegStr SHCTX "${BACKGROUND_VERB}" "Icon" "$INSTDIR\vornex.exe"
  WriteRegStr SHCTX "${BACKGROUND_VERB}\command" "" '"$INSTDIR\vornex.exe" "%V"'
  WriteRegStr SHCTX "${FOLDER_TREE_VERB}" "" "${TREE_VERB_NAME}"
  WriteRegStr SHCTX "${FOLDER_TREE_VERB}" "Icon" "$INSTDIR\vornex.exe"
  WriteRegStr SHCTX "${FOLDER_TREE_VERB}\command" "" '"$INSTDIR\vornex.exe" --recursive "%1"'
  WriteRegStr SHCTX "${BACKGROUND_TREE_VERB}" "" "${TREE_VERB_NAME}"
  WriteRegStr SHCTX "${BACKGROUND_TREE_VERB}" "Icon" "$INSTDIR\vornex.exe"
  WriteRegStr SHCTX "${BACKGROUND_TREE_VERB}\command" "" '"$INSTDIR\vornex.exe" --recursive "%V"'

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "vornex"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vornex.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: anything else in the folder keeps it.
  Delete "$INSTDIR\vornex.exe"
  Delete "$INSTDIR\vornexgen.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\使用说明.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\vornex.lnk"
  DeleteRegKey SHCTX "${FOLDER_VERB}"
  DeleteRegKey SHCTX "${BACKGROUND_VERB}"
  DeleteRegKey SHCTX "${FOLDER_TREE_VERB}"
  DeleteRegKey SHCTX "${BACKGROUND_TREE_VERB}"
  ; The verbs' parents, where installing made them (Windows has them, with values of its own;
  ; a bare Wine prefix has none): then nothing else is in them.
  DeleteRegKey /ifnosubkeys /ifnovalues SHCTX "Software\Classes\Directory\shell"
  DeleteRegKey /ifnosubkeys /ifnovalues SHCTX "Software\Classes\Directory\Background\shell"
  DeleteRegKey /ifnosubkeys /ifnovalues SHCTX "Software\Classes\Directory\Background"
  DeleteRegKey /ifnosubkeys /ifnovalues SHCTX "Software\Classes\Directory"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
