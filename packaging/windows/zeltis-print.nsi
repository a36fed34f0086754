; The Windows installer, made by scripts/windows:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DSTAGE64=<x86-64 tree> -DSTAGE32=<i686 tree>
;            -DOUTFILE=<setup.exe> -DICON=<.ico> -DFILELIST=<.nsh deleting both trees' files>
;            -DSIZE64_KB=<size> -DSIZE32_KB=<size> zeltis-print.nsi
; One installer for Windows 7 SP1 to 11 with both builds inside: the Qt 6 build for x86-64 on
; 64-bit Windows 10 and 11, the Qt 5.15 build for i686 on Windows 7 SP1, 8 and 8.1 (32- or
; 64-bit) and on 32-bit Windows 10. Its own stub is 32-bit, so that it starts everywhere.
Target x86-unicode
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!ifndef VERSION | STAGE64 | STAGE32 | OUTFILE | ICON | FILELIST | SIZE64_KB | SIZE32_KB
!error "VERSION, STAGE64, STAGE32, OUTFILE, ICON, FILELIST, SIZE64_KB and SIZE32_KB must be defined"
!endif

!define NAME "ЗЕЛТИС - ПЕЧАТЬ"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\zeltis-print"

Name "${NAME}"
OutFile "${OUTFILE}"
BrandingText "zeltis-print ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программы ${NAME}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "CompanyName" "zeltis-print"
VIAddVersionKey /LANG=1049 "LegalCopyright" "zeltis-print"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${MUI_ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\zeltis-print.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; The build this Windows gets: 64 (Qt 6, x86-64) or 32 (Qt 5.15, i686).
Var Bits

Function .onInit
    GetWinVer $0 Major
    GetWinVer $1 Minor
    GetWinVer $2 ServicePack
    ; Windows 7 is 6.1, and with its first service pack the least that Qt 5.15 runs on:
    ; 6.1 SP1 is 60101 here.
    IntOp $3 $0 * 10000
    IntOp $1 $1 * 100
    IntOp $3 $3 + $1
    IntOp $3 $3 + $2
    ${If} $3 < 60101
        MessageBox MB_ICONSTOP "Программе ${NAME} нужна Windows 7 с пакетом обновления 1 (SP1) \
            или более новая Windows. На этом компьютере Windows старее: программа в ней работать \
            не будет, установка отменена." /SD IDOK
        SetErrorLevel 3
        Quit
    ${EndIf}
    ${If} ${RunningX64}
    ${AndIf} $0 >= 10
        StrCpy $Bits 64
        SetRegView 64
    ${Else}
        StrCpy $Bits 32
    ${EndIf}
    ; A folder given with /D= stays; else where this build was installed before, else the
    ; system's program folder for it (Program Files (x86) for the 32-bit build on 64-bit
    ; Windows).
    ${If} $INSTDIR == ""
        ReadRegStr $INSTDIR HKLM "Software\zeltis-print" "InstallDir"
    ${EndIf}
    ${If} $INSTDIR == ""
        ${If} $Bits == 64
            StrCpy $INSTDIR "$PROGRAMFILES64\zeltis-print"
        ${Else}
            StrCpy $INSTDIR "$PROGRAMFILES\zeltis-print"
        ${EndIf}
    ${EndIf}
FunctionEnd

Function un.onInit
    ; The 64-bit build's registry entries are in the 64-bit view; its Qt is Qt 6.
    ${If} ${FileExists} "$INSTDIR\Qt6Core.dll"
        SetRegView 64
    ${EndIf}
FunctionEnd

Section "Программа" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    ${If} $Bits == 64
        File /r "${STAGE64}\*"
    ${Else}
        File /r "${STAGE32}\*"
    ${EndIf}
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; For every user: the program is installed for the whole machine.
    SetShellVarContext all
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\zeltis-print.exe" "" \
        "$INSTDIR\zeltis-print.exe" 0

    WriteRegStr HKLM "Software\zeltis-print" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "zeltis-print"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zeltis-print.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as Add/Remove Programs shows it.
    ${If} $Bits == 64
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE64_KB}
    ${Else}
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE32_KB}
    ${EndIf}
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\${NAME}.lnk"
    ; Only what the installer may have put there; a specimen the user kept in the folder stays.
    !include "${FILELIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\zeltis-print"
SectionEnd
