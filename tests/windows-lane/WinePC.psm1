<#
Fixture PCs on Wine: the same machine descriptions as tests/harness/FixturePC.psm1, turned into
Windows state in a Wine prefix of their own, with the Windows build of PowerShell 7 that
scripts/setup.sh installs (.deps/wine-powershell/prefix) doing the work.

    Import-Module tests/windows-lane/WinePC.psm1
    $pc = New-WinePC -Path $dir -Machine @{ Drives = @('C', 'D'); Registry = @{ ... }; Files = @{ ... } }
    $scan = Invoke-WineScan -Fixture $pc                   # one scan, as Invoke-FixtureScan returns it
    $scans = Invoke-WineScan -Fixture $pc -Runs @(@{}, @{ Hold = @('C:\...\db.sqlite') })
    Stop-WinePC $pc

What becomes what:
  Drives    C: is the fixture's C folder with the prefix's own Windows, users and PowerShell folders
            hard-linked in; other letters are Wine drives mapped to the fixture's folders; the Unix
            root (Z:) is not mapped. A label becomes the drive's volume label. Sizes stay those of
            the disk underneath: Wine reports the real free space.
  Registry  one .reg file imported with reg.exe: strings as REG_SZ, whole numbers as REG_DWORD
            (REG_QWORD when they do not fit), @{ Type = 'ExpandString'; Value = '%VAR%\...' } as
            REG_EXPAND_SZ, @{ Type = 'DWord'; Value = n } as REG_DWORD; key paths as written, so
            WOW6432Node keys land in the 32-bit view. Keys added with -Registry32 go through the
            32-bit view (reg import /reg:32), as a 32-bit launcher writes them.
  Env       LOCALAPPDATA, APPDATA and USERPROFILE in the session's volatile environment (so every
            process of the prefix, the host's too, sees them); every value, and the removals, also
            set at the start of each scanner run, as the Linux harness does.
  Files, sparse files, Dirs, Links (Unix links, seen by Windows as reparse points), Locked
            (folders nobody may read): laid out by New-FixturePC, as on Linux.
  Computer  set for scanner runs only; Wine gives other processes the machine's host name.
#>

Import-Module (Join-Path $PSScriptRoot '../../scanner/tests/harness/FixturePC.psm1')

$script:Repo = [IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../..'))
$script:Template = Join-Path $script:Repo '.deps/wine-powershell/prefix'
$script:PowerShell = 'C:\Program Files\PowerShell\7\powershell.exe'
$script:Marker = '##stowly-lane##'

function Get-WineTemplate {
    if (-not (Test-Path -LiteralPath (Join-Path $script:Template '.stowly-powershell-7.6.9-2'))) {
        throw "no Wine prefix with Windows PowerShell at $($script:Template): run scripts/setup.sh first"
    }
    $script:Template
}

function ConvertTo-ShQuoted([string]$Text) { "'" + $Text.Replace("'", "'\''") + "'" }

function Merge-LinkedTree {
    <# Hard-links every entry of Source that Target lacks, matching names without regard to case. #>
    param([string]$Source, [string]$Target)
    $have = @{}
    foreach ($e in @(Get-ChildItem -LiteralPath $Target -Force)) { $have[$e.Name.ToLowerInvariant()] = $e }
    foreach ($e in @(Get-ChildItem -LiteralPath $Source -Force)) {
        # A link could lead out of the prefix (Wine links profile folders to the Unix home), and
        # the fixture is deleted after the case: links are never taken over.
        if ($e.LinkType) { continue }
        $mine = $have[$e.Name.ToLowerInvariant()]
        if (-not $mine) {
            & cp -al $e.FullName (Join-Path $Target $e.Name)
            if ($LASTEXITCODE -ne 0) { throw "cannot link $($e.FullName)" }
        } elseif ($e.PSIsContainer -and -not $e.LinkType -and $mine.PSIsContainer -and -not $mine.LinkType) {
            Merge-LinkedTree -Source $e.FullName -Target $mine.FullName
        }
    }
}

function ConvertTo-RegText {
    <# The text of one registry value in .reg syntax. #>
    param($Value)
    if ($Value -is [System.Collections.IDictionary]) {
        switch ($Value.Type) {
            'ExpandString' {
                $bytes = [Text.Encoding]::Unicode.GetBytes([string]$Value.Value + [char]0)
                return 'hex(2):' + (($bytes | ForEach-Object { $_.ToString('x2') }) -join ',')
            }
            'DWord' { return 'dword:' + ([uint32]$Value.Value).ToString('x8') }
            'String' { $Value = [string]$Value.Value }
            default { throw "unknown registry value type $($Value.Type)" }
        }
    }
    if ($Value -is [int] -or $Value -is [long]) {
        $n = [long]$Value
        if ($n -ge 0 -and $n -le [uint32]::MaxValue) { return 'dword:' + $n.ToString('x8') }
        $bytes = [BitConverter]::GetBytes($n)
        return 'hex(b):' + (($bytes | ForEach-Object { $_.ToString('x2') }) -join ',')
    }
    if ($Value -is [bool]) { return 'dword:' + ([int]$Value).ToString('x8') }
    return '"' + ([string]$Value).Replace('\', '\\').Replace('"', '\"') + '"'
}

function ConvertTo-RegFile {
    <# A .reg document for registry key paths ('HKLM:\...') -> @{ value name -> value }. #>
    param([System.Collections.IDictionary]$Keys)
    $hives = @{ 'HKLM' = 'HKEY_LOCAL_MACHINE'; 'HKCU' = 'HKEY_CURRENT_USER' }
    $sb = [Text.StringBuilder]::new("Windows Registry Editor Version 5.00`r`n")
    foreach ($path in $Keys.Keys) {
        if ($path -notmatch '^(HKLM|HKCU):\\(.+)$') { throw "not a registry key path: $path" }
        [void]$sb.Append("`r`n[$($hives[$Matches[1]])\$($Matches[2].TrimEnd('\'))]`r`n")
        $values = $Keys[$path]
        if (-not $values) { continue }
        foreach ($name in $values.Keys) {
            $left = if ($name -eq '(default)') { '@' } else { '"' + $name.Replace('\', '\\').Replace('"', '\"') + '"' }
            [void]$sb.Append($left + '=' + (ConvertTo-RegText $values[$name]) + "`r`n")
        }
    }
    $sb.ToString()
}

function Get-WineEnvironment {
    param([string]$Fixture)
    $prefix = Join-Path $Fixture 'prefix'
    [ordered]@{
        WINEPREFIX = $prefix; WINEDEBUG = '-all'; WINEARCH = 'win64'
        # .NET loads its assemblies through mscoree: the add-on switch-off some Wine callers use
        # (mscoree=) makes every PowerShell start fail with "Module not found".
        WINEDLLOVERRIDES = $null; DISPLAY = $null; WAYLAND_DISPLAY = $null
        LC_ALL = 'C.UTF-8'
    }
}

function Invoke-WineProgram {
    <#
    Runs a Windows program of the fixture's prefix and returns Out, Err (texts) and ExitCode.
    PowerShell on Wine does nothing at all without a console, so the program gets a terminal
    (script(1)); its standard streams go to files. -Stdin names a file for its input, -Feeder a
    shell command whose output is its input (it runs until that command ends).
    #>
    param(
        [Parameter(Mandatory)] [string]$Fixture,
        [Parameter(Mandatory)] [string]$Program,
        [string[]]$Arguments = @(),
        [int]$TimeoutSeconds = 600,
        [string]$Name = 'run',
        [string]$Stdin,
        [string]$Feeder,
        [switch]$NoTerminal
    )
    $work = Join-Path $Fixture 'runs'
    New-Item -ItemType Directory -Force -Path $work | Out-Null
    $out = Join-Path $work "$Name.out"
    $err = Join-Path $work "$Name.err"
    $lines = [Collections.Generic.List[string]]::new()
    $lines.Add('set -u')
    $envs = Get-WineEnvironment $Fixture
    foreach ($k in $envs.Keys) {
        if ($null -eq $envs[$k]) { $lines.Add("unset $k") } else { $lines.Add("export $k=$(ConvertTo-ShQuoted $envs[$k])") }
    }
    $lines.Add('cd ' + (ConvertTo-ShQuoted (Join-Path $Fixture 'drives/C')))
    $cmd = @('timeout', '-k', '10', "$TimeoutSeconds", 'wine', $Program) + $Arguments
    # Root reads every folder whatever its permissions; held to them, locked folders stay locked.
    if ((& id -u) -eq '0' -and (Get-Command setpriv -ErrorAction SilentlyContinue)) {
        $cmd = @('setpriv', '--bounding-set', '-dac_override,-dac_read_search') + $cmd
    }
    # Standard input stays the terminal: with none of its streams on one, PowerShell exits 0 at once.
    $in = if ($Stdin) { " <$(ConvertTo-ShQuoted $Stdin)" } else { '' }
    $run = (($cmd | ForEach-Object { ConvertTo-ShQuoted $_ }) -join ' ') + "$in >$(ConvertTo-ShQuoted $out) 2>$(ConvertTo-ShQuoted $err)"
    $lines.Add($(if ($Feeder) { "$Feeder | $run" } else { "exec $run" }))
    $sh = Join-Path $work "$Name.sh"
    [IO.File]::WriteAllText($sh, ($lines -join "`n") + "`n")
    if ($NoTerminal) { & bash $sh } else { & script -qec "bash $(ConvertTo-ShQuoted $sh)" /dev/null | Out-Null }
    $code = $LASTEXITCODE
    [pscustomobject]@{
        Out      = $(if (Test-Path -LiteralPath $out) { [IO.File]::ReadAllText($out) } else { '' })
        Err      = $(if (Test-Path -LiteralPath $err) { [IO.File]::ReadAllText($err) } else { '' })
        ExitCode = $code
    }
}

function Start-WineServer {
    <# Keeps the prefix's Wine server running between the steps of a case (see Env above). #>
    param([string]$Fixture)
    $envs = Get-WineEnvironment $Fixture
    # The server stays in the background: it must not keep the caller's output open.
    $sh = "export WINEPREFIX=$(ConvertTo-ShQuoted $envs.WINEPREFIX); wineserver -p60 </dev/null >/dev/null 2>&1"
    & bash -c $sh
}

function Start-WineDesktop {
    <#
    Starts the prefix's desktop and keeps it up while a program runs on it. Wine starts its
    desktop process with the first program that needs one and ends it when the last such
    program ends; the desktop process keeps the standard handles of the program that started
    it. Were that a PowerShell the host started with pipes, the pipes would never close and the
    host would wait for ever: on Windows the desktop is there before any program starts. Returns
    the job of the keeper (Notepad, ended with the prefix by Stop-WinePC).
    #>
    param([Parameter(Mandatory)] [string]$Fixture)
    $keeper = Start-ThreadJob -ArgumentList $Fixture, (Join-Path $PSScriptRoot 'WinePC.psm1') -ScriptBlock {
        param($fixture, $module)
        Import-Module $module
        Invoke-WineProgram -Fixture $fixture -Program 'C:\windows\notepad.exe' -Name 'desktop-keeper' -TimeoutSeconds 1800 -NoTerminal
    }
    $r = Invoke-WineProgram -Fixture $Fixture -Program 'C:\windows\system32\rundll32.exe' -Arguments @('user32.dll,GetDesktopWindow') `
        -Name 'desktop' -TimeoutSeconds 120 -NoTerminal
    if ($r.ExitCode -ne 0) { throw "the prefix's desktop did not start ($($r.ExitCode)): $($r.Err)" }
    $keeper
}

function Stop-WinePC {
    <# Ends the Wine server of this fixture's own prefix (and with it the prefix's processes). #>
    param([Parameter(Mandatory)] [string]$Fixture)
    $prefix = Join-Path $Fixture 'prefix'
    & bash -c "export WINEPREFIX=$(ConvertTo-ShQuoted $prefix); wineserver -k 2>/dev/null; wineserver -w 2>/dev/null"
}

function Import-WineRegistry {
    param([string]$Fixture, [string]$Text, [string]$Name = 'fixture', [switch]$View32)
    $file = "C:\windows\temp\$Name.reg"
    $real = ConvertTo-FixturePath $Fixture $file
    New-Item -ItemType Directory -Force -Path (Split-Path -Parent $real) | Out-Null
    [IO.File]::WriteAllText($real, $Text, [Text.Encoding]::Unicode)
    $regArgs = @('import', $file)
    if ($View32) { $regArgs += '/reg:32' }
    $r = Invoke-WineProgram -Fixture $Fixture -Program 'C:\windows\system32\reg.exe' -Arguments $regArgs -Name "reg-$Name" -TimeoutSeconds 300 -NoTerminal
    if ($r.ExitCode -ne 0) { throw "reg import of $Name failed ($($r.ExitCode)): $($r.Err)" }
}

function New-WinePC {
    <#
    Builds the fixture PC of a machine description (see the top of this file) in Path, with its
    own Wine prefix under Path/prefix, imports its registry and returns the folder. The prefix's
    Wine server keeps running for a minute after its last program; Stop-WinePC ends it.
    #>
    param(
        [Parameter(Mandatory)] [string]$Path,
        [System.Collections.IDictionary]$Machine = @{},
        [System.Collections.IDictionary]$Registry32 = @{}
    )
    $template = Get-WineTemplate
    $m = [ordered]@{}
    foreach ($k in $Machine.Keys) { $m[$k] = $Machine[$k] }
    $letters = @(foreach ($d in @(if ($m.Contains('Drives')) { $m.Drives } else { 'C' })) {
            if ($d -is [string]) { $d.ToUpperInvariant() } else { ([string]$d.Letter).ToUpperInvariant() } })
    if ($letters -notcontains 'C') { $m.Drives = @('C') + @($m.Drives) }
    # The profile folder the reports go to; made here so that the prefix's own profiles join it
    # rather than sit beside it in another case.
    $m.Dirs = @($m.Dirs | Where-Object { $_ }) + @('C:\Users\Player')
    $root = New-FixturePC -Path $Path -Machine $m
    $machine = Get-Content -LiteralPath (Join-Path $root 'machine.json') -Raw | ConvertFrom-Json -AsHashtable -DateKind String

    Merge-LinkedTree -Source (Join-Path $template 'drive_c') -Target (Join-Path $root 'drives/C')
    $prefix = Join-Path $root 'prefix'
    New-Item -ItemType Directory -Force -Path (Join-Path $prefix 'dosdevices') | Out-Null
    foreach ($f in 'system.reg', 'user.reg', 'userdef.reg', '.update-timestamp') {
        Copy-Item -LiteralPath (Join-Path $template $f) -Destination $prefix
    }
    foreach ($d in $machine.drives) {
        $folder = Join-Path $root $d.folder
        $link = Join-Path $prefix "dosdevices/$($d.letter.ToLowerInvariant()):"
        New-Item -ItemType SymbolicLink -Path $link -Target $folder | Out-Null
        if ($d.label) { [IO.File]::WriteAllText((Join-Path $folder '.windows-label'), $d.label) }
    }

    # The profile folders every process of the session gets, the host's included.
    $volatile = [ordered]@{}
    foreach ($name in 'LOCALAPPDATA', 'APPDATA', 'USERPROFILE') {
        if ($machine.env[$name]) { $volatile[$name] = $machine.env[$name] }
    }
    $keys = [ordered]@{}
    foreach ($k in $machine.registry.Keys) { $keys[$k] = $machine.registry[$k] }
    if ($volatile.Count) { $keys['HKCU:\Volatile Environment'] = $volatile }

    Start-WineServer $root
    Import-WineRegistry -Fixture $root -Text (ConvertTo-RegFile $keys)
    if ($Registry32.Count) { Import-WineRegistry -Fixture $root -Text (ConvertTo-RegFile $Registry32) -Name 'fixture32' -View32 }
    $root
}

function ConvertTo-PsLiteral([string]$Text) { "'" + $Text.Replace("'", "''") + "'" }

function Invoke-WinePowerShell {
    <#
    Runs a command text with the prefix's powershell.exe as the host starts it (-NoProfile
    -NonInteractive -ExecutionPolicy Bypass) and returns Out, Err and ExitCode. It first makes
    sure the PowerShell that answers is Windows PowerShell 7.6.9 from the prefix: Wine ships a
    powershell.exe of its own that does nothing and exits 0.
    #>
    param([Parameter(Mandatory)] [string]$Fixture, [Parameter(Mandatory)] [string]$Command, [string]$Name = 'powershell')
    $probe = "[Console]::OutputEncoding = [Text.Encoding]::UTF8; [Console]::Out.WriteLine('$script:Marker ' + " +
        "`$PSVersionTable.PSVersion.ToString() + ' ' + `$PSVersionTable.Platform + ' ' + (Get-Process -Id `$PID).Path); "
    if ($Command.Contains('"')) { throw 'command texts for Wine are written without double quotes' }
    $expected = "$script:Marker 7.6.9 Win32NT $script:PowerShell"
    # Wine now and then answers a program's first look at its drives before its mount manager
    # has them all, and PowerShell then starts with no file system drives at all (no C:, no
    # modules): nothing of the command has happened on the fixture, so that start is repeated.
    for ($try = 1; ; $try++) {
        $r = Invoke-WineProgram -Fixture $Fixture -Program $script:PowerShell -Name $Name `
            -Arguments @('-NoProfile', '-NonInteractive', '-ExecutionPolicy', 'Bypass', '-Command', ($probe + $Command))
        $first, $rest = ($r.Out -split "`r?`n")
        if ($first -eq $expected -or $try -ge 3 -or $r.Err -notmatch 'InitializeDefaultDrives') { break }
        Write-Warning "PowerShell under Wine started without its drives (try $try); starting it again"
        Start-Sleep -Seconds 2
    }
    if ($first -ne $expected) {
        throw "not the prefix's Windows PowerShell 7.6.9: first line '$first', exit $($r.ExitCode), errors: $($r.Err)"
    }
    $r.Out = ($rest -join "`n")
    $r
}

function Invoke-WineScan {
    <#
    Runs the real scanner on a Wine PC, once per entry of -Runs (all in one PowerShell process):
      OutFile  Windows path of the report (default C:\Users\Player\scan-report.json)
      Hold     Windows paths of files held open during the run, for reading and writing and
               sharing both, as a running launcher holds its database
      HoldShut Windows paths of files held open during the run without sharing, as an updater
               holds a file it rewrites
    Returns, per run, what Invoke-FixtureScan returns: Report, ReportText, Lines, StdErr (of the
    whole process), ExitCode and OutFile (real path). One run gives one object.
    #>
    param(
        [Parameter(Mandatory)] [string]$Fixture,
        [object[]]$Runs = @(@{}),
        [string]$Script = (Get-ScannerScriptPath)
    )
    $machine = Get-Content -LiteralPath (Join-Path $Fixture 'machine.json') -Raw | ConvertFrom-Json -AsHashtable -DateKind String
    $scriptWin = 'C:\windows\temp\stowly\stowly-scan.ps1'
    $scriptReal = ConvertTo-FixturePath $Fixture $scriptWin
    New-Item -ItemType Directory -Force -Path (Split-Path -Parent $scriptReal) | Out-Null
    Copy-Item -LiteralPath $Script -Destination $scriptReal -Force

    $sb = [Text.StringBuilder]::new()
    foreach ($name in $machine.env.Keys) {
        $v = $machine.env[$name]
        if ($null -eq $v) { [void]$sb.Append("Remove-Item -LiteralPath $(ConvertTo-PsLiteral "Env:$name") -ErrorAction SilentlyContinue; ") }
        else { [void]$sb.Append("Set-Item -LiteralPath $(ConvertTo-PsLiteral "Env:$name") -Value $(ConvertTo-PsLiteral $v); ") }
    }
    $culture = if ($machine.culture) { $machine.culture } else { 'en-US' }
    [void]$sb.Append("[Globalization.CultureInfo]::CurrentCulture = [Globalization.CultureInfo]::GetCultureInfo($(ConvertTo-PsLiteral $culture)); ")
    $results = @()
    foreach ($run in $Runs) {
        $out = if ($run.OutFile) { $run.OutFile } else { 'C:\Users\Player\scan-report.json' }
        $outReal = ConvertTo-FixturePath $Fixture $out
        Remove-Item -LiteralPath $outReal -Force -ErrorAction SilentlyContinue
        $holds = @($run.Hold | Where-Object { $_ } | ForEach-Object { ConvertTo-PsLiteral $_ })
        $shut = @($run.HoldShut | Where-Object { $_ } | ForEach-Object { ConvertTo-PsLiteral $_ })
        [void]$sb.Append('$held = @(); ')
        if ($holds.Count) {
            [void]$sb.Append("`$held += @(foreach (`$p in @($($holds -join ', '))) { [IO.File]::Open(`$p, 'Open', 'ReadWrite', 'ReadWrite') }); ")
        }
        if ($shut.Count) {
            [void]$sb.Append("`$held += @(foreach (`$p in @($($shut -join ', '))) { [IO.File]::Open(`$p, 'Open', 'ReadWrite', 'None') }); ")
        }
        # No try around the call: inside one, an error that would end only its statement (as a
        # missing Get-AppxPackage does under Wine) ends the whole script instead.
        [void]$sb.Append("`$global:LASTEXITCODE = 0; & $(ConvertTo-PsLiteral $scriptWin) -OutFile $(ConvertTo-PsLiteral $out) -NoClipboard; " +
            "`$code = `$LASTEXITCODE; foreach (`$h in `$held) { `$h.Dispose() }; [Console]::Out.WriteLine('$script:Marker end ' + `$code); ")
        $results += [pscustomobject]@{ OutFile = $outReal }
    }
    $r = Invoke-WinePowerShell -Fixture $Fixture -Command $sb.ToString() -Name 'scan'
    $lines = [Collections.Generic.List[string]]::new()
    $n = 0
    foreach ($line in ($r.Out -split "`r?`n")) {
        if ($line -match "^$([regex]::Escape($script:Marker)) end (-?\d+)$") {
            $res = $results[$n]
            $text = if (Test-Path -LiteralPath $res.OutFile) { [IO.File]::ReadAllText($res.OutFile) } else { $null }
            if ($text) { Assert-ScanReport $text }
            $res | Add-Member -NotePropertyMembers ([ordered]@{
                    Report     = $(if ($text) { $text | ConvertFrom-Json -DateKind String } else { $null })
                    ReportText = $text
                    Lines      = [string[]]$lines.ToArray()
                    StdErr     = $r.Err
                    ExitCode   = [int]$Matches[1]
                })
            $lines.Clear()
            $n++
        } elseif ($n -lt $results.Count) {
            $lines.Add($line)
        }
    }
    if ($n -ne $results.Count) {
        throw "PowerShell ended after $n of $($results.Count) scans (exit $($r.ExitCode)): $($r.Err)`n$($r.Out)"
    }
    if ($results.Count -eq 1) { return $results[0] }
    $results
}

Export-ModuleMember -Function New-WinePC, Stop-WinePC, Invoke-WineScan, Invoke-WinePowerShell, Invoke-WineProgram,
    ConvertTo-RegFile, Get-WineTemplate, Start-WineServer, Start-WineDesktop
