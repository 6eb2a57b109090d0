; SPDX-License-Identifier: MIT
; Copyright (c) 2026 Korvalen developers

; The Windows installer, made by scripts/package-windows with makensis:
;   makensis -DVERSION=1.0 -DAPP_ID=... -DHOMEPAGE=... -DOUTFILE=... -DFILES=install-files.nsh
;            -DUNFILES=uninstall-files.nsh
; It installs the portable folder's files into Program Files, adds the marker "installed"
; beside the program (so it keeps each user's database in %APPDATA%\Korvalen), a Start-menu
; entry and an uninstaller. /S installs and uninstalls silently. Neither runs while Korvalen
; does (its mutex "Global\APP_ID" is held): both say so and end with status 2.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"

!define APP "Korvalen"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvalen"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "Software\${APP}" "InstallDir"
BrandingText "${APP} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1045 "ProductName" "${APP}"
VIAddVersionKey /LANG=1045 "FileDescription" "Instalator programu ${APP}"
VIAddVersionKey /LANG=1045 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1045 "LegalCopyright" "Copyright (c) 2026 Korvalen developers"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvalen.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Polish"

; Ends the installer or the uninstaller, with the message given, while a copy of Korvalen runs:
; its files could be neither replaced nor removed.
!macro REFUSE_WHILE_RUNNING MESSAGE
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Global\${APP_ID}") p .r0'
    IntPtrCmp $0 0 korvalen_not_running
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_ICONSTOP|MB_OK "${MESSAGE}" /SD IDOK
    SetErrorLevel 2
    Quit
korvalen_not_running:
!macroend

Function .onInit
    SetRegView 64
    !insertmacro REFUSE_WHILE_RUNNING "Korvalen jest uruchomiony. Zamknij program i uruchom instalację jeszcze raz."
FunctionEnd

Function un.onInit
    SetRegView 64
    !insertmacro REFUSE_WHILE_RUNNING "Korvalen jest uruchomiony. Zamknij program i uruchom odinstalowanie jeszcze raz."
FunctionEnd

Section "Korvalen"
    SetShellVarContext all
    !include "${FILES}"
    SetOutPath "$INSTDIR"
    ; The program knows it is installed by this file and then never writes into its folder.
    FileOpen $0 "$INSTDIR\installed" w
    FileWrite $0 "Korvalen ${VERSION}$\r$\n"
    FileClose $0

    WriteUninstaller "$INSTDIR\odinstaluj.exe"
    CreateDirectory "$SMPROGRAMS\${APP}"
    CreateShortcut "$SMPROGRAMS\${APP}\${APP}.lnk" "$INSTDIR\korvalen.exe"
    CreateShortcut "$SMPROGRAMS\${APP}\Odinstaluj ${APP}.lnk" "$INSTDIR\odinstaluj.exe"

    WriteRegStr HKLM "Software\${APP}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP} ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Korvalen developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvalen.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\odinstaluj.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\odinstaluj.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes exactly what was installed; the users' databases in %APPDATA%\Korvalen stay.
Section "Uninstall"
    SetShellVarContext all
    !include "${UNFILES}"
    Delete "$INSTDIR\installed"
    Delete "$INSTDIR\odinstaluj.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${APP}\${APP}.lnk"
    Delete "$SMPROGRAMS\${APP}\Odinstaluj ${APP}.lnk"
    RMDir "$SMPROGRAMS\${APP}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\${APP}"
SectionEnd
