; Whether the Microsoft Edge WebView2 runtime is installed, as its own installers record it:
; a version under the runtime's client key, per machine (32-bit view) or per user. A missing
; value, an empty one and "0.0.0.0" (left behind by a removed runtime) all mean no runtime.

!define STOWLY_WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define STOWLY_WEBVIEW2_DOWNLOAD "https://developer.microsoft.com/microsoft-edge/webview2/"

; Pushes 1 when no runtime is installed, 0 when one is.
Function StowlyWebView2Missing
  Push $0
  SetRegView 32
  ReadRegStr $0 HKLM "SOFTWARE\${STOWLY_WEBVIEW2_CLIENT}" "pv"
  SetRegView lastused
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${STOWLY_WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Exch $0
FunctionEnd
