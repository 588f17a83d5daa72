; Windows installer of the ROVA Olex File Converter: the command, the window
; and its compiled help in one folder, a Start-menu shortcut to the window, and
; an uninstaller registered with Windows; the setup wears the program's icon and
; ends on a page that can start the window. scripts/package-windows.sh builds it:
;   makensis -DVERSION=1.20.0 -DCLI_EXE=... -DGUI_EXE=... -DHELP_CHM=... -DOUTFILE=... dedevuru.nsi
; Silent: setup.exe /S [/D=C:\Folder]   (/D= last, without quotes)
; The uninstaller removes what this installer wrote and the program's
; machine-wide value (HKLM\Software\Marvane\ROVA exename, its own path); the
; user's settings (dedevuru.ini, HKCU\Software\Marvane\ROVA), work folder and
; "My ROVA" stay.

Unicode true
; Debian's Wine runs 64-bit programs only, and so does the program itself.
Target amd64-unicode

!include "FileFunc.nsh"
!include "MUI2.nsh"

!ifndef VERSION | CLI_EXE | GUI_EXE | HELP_CHM | OUTFILE
  !error "Give VERSION, CLI_EXE, GUI_EXE, HELP_CHM and OUTFILE with -D"
!endif
; The version resource wants four numbers.
!ifndef VERSION4
  !define VERSION4 "${VERSION}.0"
!endif

!define PRODUCT "ROVA Olex File Converter"
!define PUBLISHER "Marvane"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; Where the program records itself for all users (beside each user's HKCU key).
!define PROGRAM_KEY "Software\Marvane\ROVA"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright ${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"

; The program's own icon; the last page offers to start the window (not
; shown in a silent install).
; (makensis runs in this script's folder.)
!ifndef APP_ICON
  !define APP_ICON "../../winapp/dedevuru-gui.ico"
!endif
!define MUI_ICON "${APP_ICON}"
!define MUI_UNICON "${APP_ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\dedevuru-gui.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A machine-wide install: the shortcut goes to every user's Start menu.
Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "/oname=dedevuru.exe" "${CLI_EXE}"
  File "/oname=dedevuru-gui.exe" "${GUI_EXE}"
  ; Beside the window's program, where it looks for its help.
  File "/oname=DedeVuruHlp.chm" "${HELP_CHM}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\dedevuru-gui.exe" "" "$INSTDIR\dedevuru-gui.exe" 0

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\dedevuru-gui.exe,0"
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  ; In KiB, as Programs and Features reads it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

; Exactly the files above, one by one: the folder goes only when nothing else
; is left in it.
Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\dedevuru.exe"
  Delete "$INSTDIR\dedevuru-gui.exe"
  Delete "$INSTDIR\DedeVuruHlp.chm"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINST_KEY}"
  ; The program's machine-wide record of itself; the keys go only when empty.
  DeleteRegValue HKLM "${PROGRAM_KEY}" "exename"
  DeleteRegKey /ifempty HKLM "${PROGRAM_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Marvane"
SectionEnd
