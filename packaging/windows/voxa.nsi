; The installer of Corvane Voice Meter for Windows (NSIS 3, 64-bit).
;   makensis -DSOURCE_DIR=<repository> -DBUILD_DIR=<folder of voxa.exe>
;            -DOUTFILE=<installer> packaging/windows/voxa.nsi
; Installs the program, its pictures and help page under Program Files, makes
; the settings folder in the common application data with the three preset
; pictures in it, and adds a Start-menu entry and an uninstaller. The
; uninstaller leaves the settings folder: it holds the user's settings and
; the pictures they chose. /S installs and uninstalls silently.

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
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\CorvaneVoiceMeter"

Unicode true
Target amd64-unicode
Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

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
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\voxa.exe"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  SetRegView 64
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Fernhollow"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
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
