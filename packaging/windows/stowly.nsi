; The Windows installer: the zip's files, installed for the current user without administrator
; rights, with a Start-menu shortcut and an entry in the system's list of installed apps.
; makensis -DVERSION=1.0.0 -DSOURCE_DIR=<folder with stowly.exe, WebView2Loader.dll and
;   resources\stowly-scan.ps1> -DICON=<icon.ico> -DOUTFILE=<setup.exe> stowly.nsi
; /S installs or uninstalls silently; a silent uninstall keeps the user's data.

!ifndef VERSION | SOURCE_DIR | ICON | OUTFILE
  !error "define VERSION, SOURCE_DIR, ICON and OUTFILE"
!endif

; A 64-bit installer for the 64-bit program (and the only kind Wine without its 32-bit half runs).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include FileFunc.nsh
!include MUI2.nsh
!include "running.nsh"
!include "webview2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Stowly"
; The program keeps the web view's data and the window state in these, never in the install
; folder: an upgrade, which only replaces the program's files, leaves them alone.
!define DATA_FOLDER "$LOCALAPPDATA\com.tarnwick.stowly"
!define SETTINGS_FOLDER "$APPDATA\com.tarnwick.stowly"

Name "Stowly"
OutFile "${OUTFILE}"
; An upgrade goes where the installed version lives.
InstallDir "$LOCALAPPDATA\Programs\Stowly"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Tarnwick"

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "Stowly"
VIAddVersionKey CompanyName "Tarnwick"
VIAddVersionKey FileDescription "Stowly Setup"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey LegalCopyright "Tarnwick"

Var FinishText

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_TITLE "Stowly ${VERSION} is installed"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_RUN "$INSTDIR\stowly.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Stowly"
!define MUI_FINISHPAGE_LINK "Download the Microsoft Edge WebView2 runtime"
!define MUI_FINISHPAGE_LINK_LOCATION "${STOWLY_WEBVIEW2_DOWNLOAD}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE FinishPre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

!insertmacro STOWLY_RUNNING_FUNCTION ""
!insertmacro STOWLY_RUNNING_FUNCTION "un."

Function .onInit
  SetShellVarContext current
  !insertmacro STOWLY_WAIT_UNTIL_CLOSED "" "install"
FunctionEnd

Section "Stowly"
  SetOutPath "$INSTDIR"
  File "${SOURCE_DIR}\stowly.exe"
  File "${SOURCE_DIR}\WebView2Loader.dll"
  SetOutPath "$INSTDIR\resources"
  File "${SOURCE_DIR}\resources\stowly-scan.ps1"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Stowly.lnk" "$INSTDIR\stowly.exe" "" "$INSTDIR\stowly.exe" 0 \
    SW_SHOWNORMAL "" "Stowly: where your installed games live, and how much disk they take"

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Stowly"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tarnwick"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\stowly.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The last page says whether the web view runtime the program needs is there, and links its
; download page when it is not (the program says so too, when started without it).
Function FinishPre
  Call StowlyWebView2Missing
  Pop $0
  ${If} $0 == 1
    StrCpy $FinishText "Stowly needs the Microsoft Edge WebView2 runtime, which is not installed on this PC. Download and install the runtime from the link below, then start Stowly from the Start menu."
  ${Else}
    StrCpy $FinishText "Stowly is installed. Start it from the Start menu."
  ${EndIf}
FunctionEnd

Function FinishShow
  Call StowlyWebView2Missing
  Pop $0
  ${If} $0 == 1
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
  ${Else}
    ShowWindow $mui.FinishPage.Link ${SW_HIDE}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext current
  !insertmacro STOWLY_WAIT_UNTIL_CLOSED "un." "remove it"
FunctionEnd

; Only the files this installer put there go, and the folder only when nothing else is left in
; it: a folder the user chose may hold other things.
Section "Uninstall"
  Delete "$SMPROGRAMS\Stowly.lnk"
  Delete "$INSTDIR\stowly.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\resources\stowly-scan.ps1"
  RMDir "$INSTDIR\resources"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ${If} ${Cmd} `MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Also remove your Stowly library, its game information and the window's settings? Choose No to keep them for a later install." /SD IDNO IDYES`
    RMDir /r "${DATA_FOLDER}"
    RMDir /r "${SETTINGS_FOLDER}"
  ${EndIf}
SectionEnd
