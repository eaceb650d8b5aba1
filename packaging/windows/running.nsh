; Whether a Stowly process runs: replacing or removing the program under it would fail half way,
; and removing its data would pull the library from under a running window. Any process named
; stowly.exe counts, the portable copy from the zip too, as both share the same data folders.

!define STOWLY_TH32CS_SNAPPROCESS 2
; PROCESSENTRY32W in a 64-bit process, whose layout the System plugin leaves to us: three 32-bit
; fields, padding, the 64-bit heap id, five 32-bit fields, the 260-character name, 568 bytes.
!if ${NSIS_PTR_SIZE} != 8
  !error "the process list is read with the 64-bit layout: build with Target amd64-unicode"
!endif
!define STOWLY_PROCESSENTRY32W "i 568, i, i, i, p, i, i, i, i, i, &w260, i"

!macro STOWLY_RUNNING_FUNCTION PREFIX
; Pushes 1 when a process named stowly.exe runs, 0 otherwise (also when the list is unavailable).
Function ${PREFIX}StowlyRunning
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $4 0
  System::Call 'kernel32::CreateToolhelp32Snapshot(i ${STOWLY_TH32CS_SNAPPROCESS}, i 0) p .r0'
  ${If} $0 <> -1
    System::Call '*(${STOWLY_PROCESSENTRY32W}) p .r1'
    System::Call 'kernel32::Process32FirstW(p r0, p r1) i .r2'
    ${DoWhile} $2 <> 0
      System::Call '*$1(i, i, i, i, p, i, i, i, i, i, &w260 .r3)'
      ${If} $3 == "stowly.exe"
        StrCpy $4 1
        ${ExitDo}
      ${EndIf}
      System::Call 'kernel32::Process32NextW(p r0, p r1) i .r2'
    ${Loop}
    System::Free $1
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  StrCpy $0 $4
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend

; Asks the user to close Stowly until it no longer runs; gives up, ending the installer or
; uninstaller with exit code 2, on Cancel, and at once when silent, where nobody can close it.
!macro STOWLY_WAIT_UNTIL_CLOSED PREFIX ACTION
  ${Do}
    Call ${PREFIX}StowlyRunning
    Pop $0
    ${IfThen} $0 <> 1 ${|} ${ExitDo} ${|}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Stowly is running. Close Stowly, then choose Retry to ${ACTION}." /SD IDCANCEL IDRETRY`
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Loop}
!macroend
