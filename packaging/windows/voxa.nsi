; The installer of Corvane Voice Meter for Windows (NSIS 3, 64-bit).
;   makensis -DSOURCE_DIR=<repository> -DBUILD_DIR=<folder of voxa.exe>
;            -DOUTFILE=<installer> packaging/windows/voxa.nsi
; A wizard as Windows users know it: welcome, licence, folder, progress, and
; a finish page that offers to start the meter; the program's icon and
; version on the installer and on the uninstall entry. Installs the program,
; its pictures and help page under Program Files, makes the settings folder
; in the common application data with the three preset pictures in it, and
; adds a Start-menu entry and an uninstaller. The uninstaller leaves the
; settings folder: it holds the user's settings and the pictures they chose.
; /S installs and uninstalls silently.

!ifndef SOURCE_DIR
  !define SOURCE_DIR "..\.."
!endif
!ifndef BUILD_DIR
  !define BUILD_DIR "${SOURCE_DIR}\build-windows"
!endif
!ifndef OUTFILE
  !define OUTFILE "${BUILD_DIR}\voxa-setup.exe"
!endif

!define NAME "Corvane Voice Meter"
!define PUBLISHER "Fernhollow"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\CorvaneVoiceMeter"
; The version is the one the program carries in its version resource.
!getdllversion "${BUILD_DIR}\voxa.exe" PROGRAM_VERSION_
!define VERSION "${PROGRAM_VERSION_1}.${PROGRAM_VERSION_2}"

Unicode true
Target amd64-unicode
Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${PROGRAM_VERSION_1}.${PROGRAM_VERSION_2}.${PROGRAM_VERSION_3}.${PROGRAM_VERSION_4}"
VIAddVersionKey /LANG=1033 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${NAME} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
!searchparse /file "${SOURCE_DIR}\LICENSE" "Copyright " LICENSE_COPYRIGHT
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright ${LICENSE_COPYRIGHT}"

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define MUI_ICON "${BUILD_DIR}\voxa.ico"
!define MUI_UNICON "${BUILD_DIR}\voxa.ico"
!define MUI_ABORTWARNING
; The progress page stays when it is done, with what was installed one click away.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_FINISHPAGE_RUN "$INSTDIR\voxa.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${NAME} now"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${SOURCE_DIR}\LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Install"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${BUILD_DIR}\voxa.exe"
  File "${SOURCE_DIR}\assets\graphic.bmp"
  File "${SOURCE_DIR}\assets\Basic.bmp"
  File "${SOURCE_DIR}\assets\VOXA.bmp"
  File "${SOURCE_DIR}\assets\VOXA RADIO.jpg"
  SetOutPath "$INSTDIR\Help"
  File "${SOURCE_DIR}\assets\Help\index.html"

  ; The program reads and writes its settings here and never makes the
  ; folder itself; the picture chooser opens here with the presets.
  SetOutPath "$APPDATA\Fernhollow\Corvane"
  File "${SOURCE_DIR}\assets\Basic.bmp"
  File "${SOURCE_DIR}\assets\VOXA.bmp"
  File "${SOURCE_DIR}\assets\VOXA RADIO.jpg"
  ; Every user of the machine shares one settings file, so every user may
  ; change what is in the folder (Users by their well-known SID, which holds
  ; in every language). Where icacls is missing the folder keeps the
  ; system's defaults.
  nsExec::Exec 'icacls "$APPDATA\Fernhollow\Corvane" /grant *S-1-5-32-545:(OI)(CI)M'
  Pop $0

  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\voxa.exe" "" "$INSTDIR\voxa.exe" 0
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  SetRegView 64
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\voxa.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; What the program takes on the disk, in KiB, as Windows lists it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$INSTDIR\voxa.exe"
  Delete "$INSTDIR\graphic.bmp"
  Delete "$INSTDIR\Basic.bmp"
  Delete "$INSTDIR\VOXA.bmp"
  Delete "$INSTDIR\VOXA RADIO.jpg"
  Delete "$INSTDIR\Help\index.html"
  RMDir "$INSTDIR\Help"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  SetRegView 64
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
