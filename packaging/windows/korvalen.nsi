; SPDX-License-Identifier: MIT
; Copyright (c) 2026 Korvalen developers

; The Windows installer, made by scripts/package-windows with makensis:
;   makensis -DVERSION=1.0 -DAPP_ID=... -DHOMEPAGE=... -DOUTFILE=... -DICON=installer.ico
;            -DHEADER=header.bmp -DSIDE=side.bmp -DFILES=install-files.nsh
;            -DUNFILES=uninstall-files.nsh
; It installs the portable folder's files into Program Files, adds the marker "installed"
; beside the program (so it keeps each user's database in %APPDATA%\Korvalen), a Start-menu
; entry and an uninstaller. /S installs and uninstalls silently. Neither runs while Korvalen
; does (its mutex "Global\APP_ID" is held): both say so and end with status 2. The
; registry's UninstallString and QuietUninstallString run the uninstaller with _?=, in place
; rather than through a copy of it, so that its status reaches whoever runs them.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define APP "Korvalen"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvalen"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "Software\${APP}" "InstallDir"
BrandingText "${APP} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1045 "ProductName" "${APP}"
VIAddVersionKey /LANG=1045 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1045 "CompanyName" "Korvalen developers"
VIAddVersionKey /LANG=1045 "FileDescription" "Instalator programu ${APP}"
VIAddVersionKey /LANG=1045 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1045 "LegalCopyright" "Copyright (c) 2026 Korvalen developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER}"
!define MUI_HEADERIMAGE_UNBITMAP "${HEADER}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE}"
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
    ; The copy an uninstaller run in place leaves behind (see the section "Uninstall"): it waits
    ; for that one to end, then removes it and the folder.
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/CZEKAJ=" $R1
    IfErrors not_a_cleanup
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i R1) p .R2'
    IntPtrCmp $R2 0 waited
    System::Call 'kernel32::WaitForSingleObject(p R2, i 60000) i .R3'
    System::Call 'kernel32::CloseHandle(p R2)'
waited:
    Delete "$INSTDIR\odinstaluj.exe"
    RMDir "$INSTDIR"
    Delete /REBOOTOK "$EXEPATH"
    Quit
not_a_cleanup:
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
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\odinstaluj.exe" _?=$INSTDIR'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\odinstaluj.exe" /S _?=$INSTDIR'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes exactly what was installed; the users' databases in %APPDATA%\Korvalen stay.
Section "Uninstall"
    SetShellVarContext all
    !include "${UNFILES}"
    Delete "$INSTDIR\installed"
    ; Run in place (with _?=, as the list of programs runs it, so that its status reaches the
    ; caller), the uninstaller cannot delete itself while it runs: a copy of it in the temporary
    ; folder waits for it to end and then removes it and the folder.
    Delete "$INSTDIR\odinstaluj.exe"
    IfFileExists "$INSTDIR\odinstaluj.exe" 0 uninstaller_gone
    GetTempFileName $0
    Delete "$0"
    StrCpy $0 "$0.exe"
    CopyFiles /SILENT "$EXEPATH" "$0"
    System::Call 'kernel32::GetCurrentProcessId() i .r1'
    Exec '"$0" /S /CZEKAJ=$1 _?=$INSTDIR'
uninstaller_gone:
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${APP}\${APP}.lnk"
    Delete "$SMPROGRAMS\${APP}\Odinstaluj ${APP}.lnk"
    RMDir "$SMPROGRAMS\${APP}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\${APP}"
SectionEnd
