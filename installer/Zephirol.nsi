; Installer of the Zephirol screen saver.
; makensis -DVERSION=1.0.1 -DVERSION_QUAD=1.0.1.0 -DSCR64=path -DSCR32=path -DOUTFILE=path
;          -DICON=path [-DAMD64] [-DSIGN_COMMAND=path] Zephirol.nsi
; installer/build-installer.sh gives these; the version comes from project() in CMakeLists.txt.
; The shipped installer is a 32-bit program, so it runs on every Windows; it installs the 64-bit
; saver on 64-bit Windows and the 32-bit one elsewhere. -DAMD64 builds the same script as a 64-bit
; program (used where only 64-bit programs can run).
; Silent use: ZephirolSetup.exe /S [/NOACTIVATE]; Uninstall.exe /S [/REMOVESETTINGS].

Unicode true
!ifdef AMD64
Target amd64-unicode
!endif

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"

!ifndef VERSION | VERSION_QUAD
  !error "VERSION and VERSION_QUAD are required (the project's version, as 1.0.1 and 1.0.1.0)"
!endif
!define PRODUCT "Zephirol"
!define SCRFILE "Zephirol.scr"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zephirol"
!define DESKTOPKEY "Control Panel\Desktop"
!define SETTINGSKEY "Software\Q&X\Screensavers\Balls"

Name "The Zephirol Screen Saver"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Zephirol"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; No file times in the installer: the build's times would make every build's bytes different.
SetDateSave off
VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey "ProductName" "Zephirol"
VIAddVersionKey "FileDescription" "Zephirol screen saver setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "Q&X"
VIAddVersionKey "LegalCopyright" "Q&X"

; Signing: SIGN_COMMAND signs the file named by its argument in place. The uninstaller is signed
; while makensis builds it, so the copy that the installer writes carries the signature too.
!ifdef SIGN_COMMAND
  !finalize '"${SIGN_COMMAND}" "%1"' = 0
  !uninstfinalize '"${SIGN_COMMAND}" "%1"' = 0
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
UninstPage custom un.SettingsPage un.SettingsPageLeave
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var RemoveSettings
Var RemoveSettingsBox

; The 64-bit saver goes into the real system folder of 64-bit Windows, the 32-bit one elsewhere.
!macro UseNativeSystemFolder
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
    SetRegView 64
  ${EndIf}
!macroend


Section "Zephirol screen saver (required)" SecSaver
  SectionIn RO
  SetOutPath "$SYSDIR"
  ${If} ${RunningX64}
    File "/oname=${SCRFILE}" "${SCR64}"
  ${Else}
    File "/oname=${SCRFILE}" "${SCR32}"
  ${EndIf}
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "The Zephirol Screen Saver"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "Q&X"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayIcon" "$SYSDIR\${SCRFILE}"
  WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
SectionEnd

Section "Make Zephirol the current screen saver" SecActivate
  ; Remember what was chosen before, so that uninstalling gives it back.
  ReadRegStr $0 HKCU "${DESKTOPKEY}" "SCRNSAVE.EXE"
  ${If} $0 != "$SYSDIR\${SCRFILE}"
    WriteRegStr HKLM "${UNINSTKEY}" "PreviousScreenSaver" "$0"
  ${EndIf}
  WriteRegStr HKCU "${DESKTOPKEY}" "SCRNSAVE.EXE" "$SYSDIR\${SCRFILE}"
SectionEnd

Function .onInit
  !insertmacro UseNativeSystemFolder
  ${If} ${RunningX64}
    StrCpy $INSTDIR "$PROGRAMFILES64\Zephirol"
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOACTIVATE" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecActivate} 0
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro UseNativeSystemFolder
  StrCpy $RemoveSettings 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    StrCpy $RemoveSettings 1
  ${EndIf}
FunctionEnd

Function un.SettingsPage
  !insertmacro MUI_HEADER_TEXT "Your settings" "Zephirol keeps your settings unless you ask to remove them."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateCheckbox} 0 0 100% 12u "Also remove my Zephirol settings (number of balls, speed, display mode)"
  Pop $RemoveSettingsBox
  ${If} $RemoveSettings == 1
    ${NSD_Check} $RemoveSettingsBox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function un.SettingsPageLeave
  ${NSD_GetState} $RemoveSettingsBox $RemoveSettings
  ${If} $RemoveSettings == ${BST_CHECKED}
    StrCpy $RemoveSettings 1
  ${Else}
    StrCpy $RemoveSettings 0
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; Give back the screen saver chosen before, but only if ours is still the chosen one.
  ReadRegStr $0 HKCU "${DESKTOPKEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$SYSDIR\${SCRFILE}"
    ClearErrors
    ReadRegStr $1 HKLM "${UNINSTKEY}" "PreviousScreenSaver"
    ${If} ${Errors}
    ${OrIf} $1 == ""
      DeleteRegValue HKCU "${DESKTOPKEY}" "SCRNSAVE.EXE"
    ${Else}
      WriteRegStr HKCU "${DESKTOPKEY}" "SCRNSAVE.EXE" "$1"
    ${EndIf}
  ${EndIf}
  Delete "$SYSDIR\${SCRFILE}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTKEY}"
  ${If} $RemoveSettings == 1
    DeleteRegKey HKCU "${SETTINGSKEY}"
    DeleteRegKey /ifempty HKCU "Software\Q&X\Screensavers"
    DeleteRegKey /ifempty HKCU "Software\Q&X"
  ${EndIf}
SectionEnd
