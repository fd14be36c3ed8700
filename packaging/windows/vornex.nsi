; vornex's installer: the programs for every user of the machine, a Start-menu entry that asks
; for the folder, the verbs "生成vornex.prg" and "生成vornex.prg（含子文件夹）" (the folder and
; every folder below it) on folders and on a folder's background, and an
; uninstaller in Add/Remove Programs that takes back exactly what was added; a vornex.prg a user
; wrote is the user's. Silent with /S.
; makensis -DVERSION=1.0.0.1 -DTARGET=x86-unicode|amd64-unicode -DSTAGE=DIR -DICON=FILE
;          -DOUTFILE=FILE [-DPUBLISHER=NAME] vornex.nsi
; STAGE holds vornex.exe, vornexgen.exe, LICENSE.txt and readme-zh.txt.

Unicode true
Target ${TARGET}

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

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
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true
SetCompressor /SOLID lzma
!if "${TARGET}" == "amd64-unicode"
  InstallDir "$PROGRAMFILES64\vornex"
!else
  InstallDir "$PROGRAMFILES\vornex"
!endif

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "vornex"
VIAddVersionKey /LANG=2052 "FileDescription" "vornex ${VERSION} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  !if "${TARGET}" == "amd64-unicode"
    SetRegView 64
  !endif
  SetShellVarContext all
  ; Program Files and the machine's keys take an administrator; XP asks nobody to elevate, so a
  ; limited user is told before anything is written.
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "安装vornex需要管理员权限：它为这台计算机的所有用户安装。" /SD IDOK
    SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
FunctionEnd

Function un.onInit
  !if "${TARGET}" == "amd64-unicode"
    SetRegView 64
  !endif
  SetShellVarContext all
FunctionEnd

Section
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
  WriteRegStr HKLM "${FOLDER_VERB}" "" "${VERB_NAME}"
  WriteRegStr HKLM "${FOLDER_VERB}" "Icon" "$INSTDIR\vornex.exe"
  WriteRegStr HKLM "${FOLDER_VERB}\command" "" '"$INSTDIR\vornex.exe" "%1"'
  WriteRegStr HKLM "${BACKGROUND_VERB}" "" "${VERB_NAME}"
  WriteRegStr HKLM "${BACKGROUND_VERB}" "Icon" "$INSTDIR\vornex.exe"
  WriteRegStr HKLM "${BACKGROUND_VERB}\command" "" '"$INSTDIR\vornex.exe" "%V"'
  WriteRegStr HKLM "${FOLDER_TREE_VERB}" "" "${TREE_VERB_NAME}"
  WriteRegStr HKLM "${FOLDER_TREE_VERB}" "Icon" "$INSTDIR\vornex.exe"
  WriteRegStr HKLM "${FOLDER_TREE_VERB}\command" "" '"$INSTDIR\vornex.exe" --recursive "%1"'
  WriteRegStr HKLM "${BACKGROUND_TREE_VERB}" "" "${TREE_VERB_NAME}"
  WriteRegStr HKLM "${BACKGROUND_TREE_VERB}" "Icon" "$INSTDIR\vornex.exe"
  WriteRegStr HKLM "${BACKGROUND_TREE_VERB}\command" "" '"$INSTDIR\vornex.exe" --recursive "%V"'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "vornex"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vornex.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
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
  DeleteRegKey HKLM "${FOLDER_VERB}"
  DeleteRegKey HKLM "${BACKGROUND_VERB}"
  DeleteRegKey HKLM "${FOLDER_TREE_VERB}"
  DeleteRegKey HKLM "${BACKGROUND_TREE_VERB}"
  ; The verbs' parents, where installing made them (Windows has them, with values of its own;
  ; a bare Wine prefix has none): then nothing else is in them.
  DeleteRegKey /ifnosubkeys /ifnovalues HKLM "Software\Classes\Directory\shell"
  DeleteRegKey /ifnosubkeys /ifnovalues HKLM "Software\Classes\Directory\Background\shell"
  DeleteRegKey /ifnosubkeys /ifnovalues HKLM "Software\Classes\Directory\Background"
  DeleteRegKey /ifnosubkeys /ifnovalues HKLM "Software\Classes\Directory"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
