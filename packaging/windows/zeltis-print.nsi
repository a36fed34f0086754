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
!define PROGRAM_KEY "Software\zeltis-print"
; The Start menu's folder: the program and its manual.
!define MENU_FOLDER "$SMPROGRAMS\${NAME}"
!define MANUAL_ENTRY "Руководство"
; Exit statuses beside NSIS's own (1 cancelled, 2 aborted), for a silent run's caller.
!define EXIT_OLD_WINDOWS 3
!define EXIT_PROGRAM_RUNNING 4
!define EXIT_FILE_NOT_WRITTEN 5
!define EXIT_EARLIER_NOT_REMOVED 6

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

; A file that cannot be written fails the run (Retry or Cancel; a silent run cancels) instead
; of being skipped, which would leave the old file in place and report success.
AllowSkipFiles off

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
; Where an earlier installation is, by the registry view that holds its entries: the 32-bit
; build's in the 32-bit one, the 64-bit build's in the 64-bit one (after an upgrade of Windows
; from 8.1 to 10, the one is there and this installer installs the other).
Var Earlier32
Var Earlier64
; Why the run failed, for .onInstFailed.
Var Failure

; The registry view named by a variable (32 or 64).
!macro REG_VIEW bits
    ${If} ${bits} == 64
        SetRegView 64
    ${Else}
        SetRegView 32
    ${EndIf}
!macroend

; Writes the text on top of the stack to the standard error of whoever started the run, where it
; has one (a console, a file, a pipe): a silent run shows no window to say why it failed.
!macro PRINT_REASON_FUNCTION prefix
Function ${prefix}PrintReason
    Exch $R9
    Push $0
    Push $1
    Push $2
    Push $3
    System::Call 'kernel32::GetStdHandle(i -12) p.r0'
    ${If} $0 P<> 0
    ${AndIf} $0 P<> -1
        StrCpy $R9 "$R9$\r$\n"
        System::Call 'kernel32::GetConsoleMode(p r0, *i .r1) i.r2'
        ${If} $2 <> 0
            StrLen $1 $R9
            System::Call 'kernel32::WriteConsoleW(p r0, w R9, i r1, *i .r3, p 0)'
        ${Else}
            ; UTF-8, as a file or a pipe of today expects it.
            System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w R9, i -1, p 0, i 0, p 0, p 0) i.r1'
            System::Alloc $1
            Pop $2
            System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w R9, i -1, p r2, i r1, p 0, p 0)'
            IntOp $1 $1 - 1
            System::Call 'kernel32::WriteFile(p r0, p r2, i r1, *i .r3, p 0)'
            System::Free $2
        ${EndIf}
    ${EndIf}
    Pop $3
    Pop $2
    Pop $1
    Pop $0
    Pop $R9
FunctionEnd
!macroend
!insertmacro PRINT_REASON_FUNCTION ""
!insertmacro PRINT_REASON_FUNCTION "un."

; Whether the program in the folder on top of the stack is running: Windows lets no one write
; the file of a running program. Leaves 1 or 0 on the stack.
!macro RUNNING_FUNCTION prefix
Function ${prefix}ProgramRunningIn
    Exch $R9
    Push $R8
    StrCpy $R8 0
    ${If} $R9 != ""
    ${AndIf} ${FileExists} "$R9\zeltis-print.exe"
        ClearErrors
        FileOpen $R9 "$R9\zeltis-print.exe" a
        ${If} ${Errors}
            StrCpy $R8 1
        ${Else}
            FileClose $R9
        ${EndIf}
    ${EndIf}
    Exch $R8
    Exch
    Pop $R9
FunctionEnd
!macroend
!insertmacro RUNNING_FUNCTION ""
!insertmacro RUNNING_FUNCTION "un."

; Started from the program's folder, the uninstaller runs as a copy of itself in a folder of its
; own in %TEMP%, which Windows removes at its next start: NSIS asks for the folder first and the
; copy after it, and a folder not yet empty stays; so the folder is asked for once more.
Function un.ForgetOwnCopy
    ${If} $EXEDIR != $INSTDIR
    ${AndIfNot} ${FileExists} "$EXEDIR\uninstall.exe"
        RMDir /REBOOTOK "$EXEDIR"
    ${EndIf}
FunctionEnd

; Stops the run before anything is changed while the program in the folder on top of the stack
; runs: with pages the user may close it and retry; a silent run fails with its reason.
!macro STOP_IF_RUNNING_FUNCTION prefix
Function ${prefix}StopIfRunning
    Exch $R7
    Push $R6
    ${Do}
        Push $R7
        Call ${prefix}ProgramRunningIn
        Pop $R6
        ${If} $R6 == 0
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Программа ${NAME} запущена \
            ($R7\zeltis-print.exe): пока она работает, её файлы не заменить и не удалить. \
            Закройте её и нажмите «Повтор». «Отмена» прекращает работу, ничего не меняя." \
            /SD IDCANCEL IDRETRY retry
        StrCpy $Failure "Программа ${NAME} запущена ($R7\zeltis-print.exe): закройте её и \
            запустите снова. Ничего не изменено."
        Push $Failure
        Call ${prefix}PrintReason
        SetErrorLevel ${EXIT_PROGRAM_RUNNING}
        !if "${prefix}" == "un."
            Call un.ForgetOwnCopy
        !endif
        Quit
        retry:
    ${Loop}
    Pop $R6
    Pop $R7
FunctionEnd
!macroend
!insertmacro STOP_IF_RUNNING_FUNCTION ""
!insertmacro STOP_IF_RUNNING_FUNCTION "un."

; Removes the earlier installation in the folder $R0 whose entries are in the registry view $R1
; (32 or 64), unless it is the one this run updates in place: its own uninstaller, run where it
; is, removes its files, shortcut and entries; what it leaves of its entries goes too.
Function RemoveEarlier
    ${If} $R0 == ""
        Return
    ${EndIf}
    ${If} $R0 == $INSTDIR
    ${AndIf} $R1 == $Bits
        Return
    ${EndIf}
    !insertmacro REG_VIEW $R1
    ${If} ${FileExists} "$R0\uninstall.exe"
        DetailPrint "Удаляю прежнюю установку: $R0"
        ClearErrors
        ExecWait '"$R0\uninstall.exe" /S _?=$R0' $R2
        ${If} ${Errors}
        ${OrIf} $R2 != 0
            StrCpy $Failure "Прежнюю установку программы ${NAME} ($R0) удалить не удалось \
                (код $R2). Удалите её через «Программы и компоненты» и запустите установку снова."
            Push $Failure
            Call PrintReason
            SetErrorLevel ${EXIT_EARLIER_NOT_REMOVED}
            Quit
        ${EndIf}
        ; Run where it is, it cannot delete itself.
        Delete "$R0\uninstall.exe"
        RMDir "$R0"
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${PROGRAM_KEY}"
    !insertmacro REG_VIEW $Bits
FunctionEnd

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
        SetErrorLevel ${EXIT_OLD_WINDOWS}
        Quit
    ${EndIf}
    ${If} ${RunningX64}
    ${AndIf} $0 >= 10
        StrCpy $Bits 64
    ${Else}
        StrCpy $Bits 32
    ${EndIf}
    SetRegView 32
    ReadRegStr $Earlier32 HKLM "${PROGRAM_KEY}" "InstallDir"
    ${If} ${RunningX64}
        SetRegView 64
        ReadRegStr $Earlier64 HKLM "${PROGRAM_KEY}" "InstallDir"
    ${EndIf}
    !insertmacro REG_VIEW $Bits
    ; A folder given with /D= stays; else where this build was installed before; else where
    ; the other build was, unless that is the other build's program folder; else the system's
    ; program folder for this build (Program Files (x86) for the 32-bit build on 64-bit Windows).
    ${If} $INSTDIR == ""
        ${If} $Bits == 64
            StrCpy $INSTDIR $Earlier64
            ${If} $INSTDIR == ""
            ${AndIf} $Earlier32 != "$PROGRAMFILES32\zeltis-print"
                StrCpy $INSTDIR $Earlier32
            ${EndIf}
        ${Else}
            StrCpy $INSTDIR $Earlier32
            ${If} $INSTDIR == ""
            ${AndIf} $Earlier64 != "$PROGRAMFILES64\zeltis-print"
                StrCpy $INSTDIR $Earlier64
            ${EndIf}
        ${EndIf}
    ${EndIf}
    ${If} $INSTDIR == ""
        ${If} $Bits == 64
            StrCpy $INSTDIR "$PROGRAMFILES64\zeltis-print"
        ${Else}
            StrCpy $INSTDIR "$PROGRAMFILES\zeltis-print"
        ${EndIf}
    ${EndIf}
FunctionEnd

Function .onInstFailed
    ; A file that could not be written: the message of NSIS said which, where there were pages.
    ${If} $Failure == ""
        StrCpy $Failure "Установка программы ${NAME} не удалась: файл в папке $INSTDIR не \
            записан (нет места на диске, нет прав или файл занят другой программой). \
            Устраните причину и запустите установку снова."
        Push $Failure
        Call PrintReason
        SetErrorLevel ${EXIT_FILE_NOT_WRITTEN}
    ${EndIf}
FunctionEnd

Function un.onInit
    ; The 64-bit build's registry entries are in the 64-bit view; its Qt is Qt 6.
    ${If} ${FileExists} "$INSTDIR\Qt6Core.dll"
        SetRegView 64
    ${EndIf}
    Push $INSTDIR
    Call un.StopIfRunning
FunctionEnd

Section "Программа" SecProgram
    SectionIn RO
    ; Before anything is changed: no program of an earlier installation may be running.
    Push $INSTDIR
    Call StopIfRunning
    Push $Earlier32
    Call StopIfRunning
    Push $Earlier64
    Call StopIfRunning
    ; One installation: one of the other build, or in another folder, goes.
    StrCpy $R0 $Earlier32
    StrCpy $R1 32
    Call RemoveEarlier
    StrCpy $R0 $Earlier64
    StrCpy $R1 64
    Call RemoveEarlier
    SetOutPath "$INSTDIR"
    ${If} $Bits == 64
        File /r "${STAGE64}\*"
    ${Else}
        File /r "${STAGE32}\*"
    ${EndIf}
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; For every user: the program is installed for the whole machine. Earlier versions had
    ; the program's shortcut alone in the menu.
    SetShellVarContext all
    Delete "$SMPROGRAMS\${NAME}.lnk"
    CreateDirectory "${MENU_FOLDER}"
    CreateShortcut "${MENU_FOLDER}\${NAME}.lnk" "$INSTDIR\zeltis-print.exe" "" \
        "$INSTDIR\zeltis-print.exe" 0
    CreateShortcut "${MENU_FOLDER}\${MANUAL_ENTRY}.lnk" "$INSTDIR\doc\manual.html"

    WriteRegStr HKLM "${PROGRAM_KEY}" "InstallDir" "$INSTDIR"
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
    Delete "${MENU_FOLDER}\${NAME}.lnk"
    Delete "${MENU_FOLDER}\${MANUAL_ENTRY}.lnk"
    RMDir "${MENU_FOLDER}"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    ; Only what the installer may have put there; a specimen the user kept in the folder stays.
    !include "${FILELIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${PROGRAM_KEY}"
    Call un.ForgetOwnCopy
SectionEnd

Function un.onUninstFailed
    Call un.ForgetOwnCopy
FunctionEnd
