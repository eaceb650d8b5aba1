<#
Fixture PCs for the scanner: build a machine from a description, run the real scanner on it in
a separate PowerShell process, and get back the report and the printed lines.

    Import-Module scanner/tests/harness/FixturePC.psm1
    $pc = New-FixturePC -Path $dir -Machine @{
        Drives   = @('C', @{ Letter = 'D'; Label = 'Games'; Total = 2TB; Free = 1TB })
        Registry = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Program Files (x86)/Steam' } }
        Files    = @{ 'D:\Games\Foo\foo.exe' = 'text'; 'D:\Games\Big\data.pak' = @{ Size = 5GB } }
    }
    $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    $scan.Report.locations; $scan.Lines

Machine description (every key optional):
  Drives    letters, or @{ Letter; Label; Total; Free } (sizes 0 = no medium)
  Computer  COMPUTERNAME value; $null leaves it unset (default 'GAMING-PC')
  Culture   the user's culture for formatting (default en-US)
  Env       environment values on top of the defaults (LOCALAPPDATA, APPDATA, ProgramData,
            ProgramFiles, ProgramFiles(x86), USERPROFILE under C:\); $null removes one
  Registry  registry key path ('HKLM:\...', 'HKCU:\...') -> @{ value name -> value }
            (the unnamed value is '(default)'); ancestors exist implicitly
  Files     Windows path -> a text (UTF-8), a byte[], or @{ Size = n } (sparse), with an
            optional Time = [datetime] for the last-write time
  Dirs      Windows paths of folders to create
  Links     Windows path of a directory link -> Windows path of its target
  Locked    Windows paths of folders the scan cannot read
  Packages  @{ Name; PackageFamilyName; PackageFullName; InstallLocation } as Get-AppxPackage gives
  PackagesFail  a text: Get-AppxPackage fails with it instead (as it does when its service is off)
  Sqlite    Windows path of an SQLite database -> the SQL text that builds it (Debian's sqlite3)
  Attributes  Windows path of a folder -> Windows attributes it carries ('Hidden, System'),
            as Get-ChildItem reports them
  HeldOpen  Windows paths of files that another process holds open for writing, sharing
            read and write access (as a running launcher holds its database), during the scan
  HeldShut  Windows paths of files that another process holds open without sharing them (as an
            updater holds a file it rewrites), during the scan: opening them fails
  Denied    Windows paths of files nobody may read, or registry key paths whose reads fail
            with access denied
  Subst     drive letter -> Windows path of the folder it stands for ('S' = 'D:\Games'): the
            drive shows that folder, and subst.exe lists it as Windows does

Windows paths map to <fixture>/drives/<letter>/...; drive paths are case-sensitive on this
platform, so a fixture spells each folder the way the scanner looks it up.
#>

$script:HarnessDir = $PSScriptRoot
$script:EnterScript = Join-Path $PSScriptRoot 'Enter-FixturePC.ps1'
$script:ScannerScript = [IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../../stowly-scan.ps1'))
# Every report a fixture scan writes is held to the one definition of the format; the text is
# read once per session rather than once per scan.
$script:ReportSchemaFile = [IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../../../report/scan-report.schema.json'))
$script:ReportSchema = $null

$script:DefaultEnv = [ordered]@{
    LOCALAPPDATA         = 'C:\Users\Player\AppData\Local'
    APPDATA              = 'C:\Users\Player\AppData\Roaming'
    ProgramData          = 'C:\ProgramData'
    ProgramFiles         = 'C:\Program Files'
    'ProgramFiles(x86)'  = 'C:\Program Files (x86)'
    USERPROFILE          = 'C:\Users\Player'
}

function Get-ScannerScriptPath { $script:ScannerScript }

function Assert-ScanReport {
    <# Throws, naming each breach, unless the text is a report the schema in report/ accepts. #>
    param([Parameter(Mandatory)] [string]$Text)
    if ($null -eq $script:ReportSchema) { $script:ReportSchema = [IO.File]::ReadAllText($script:ReportSchemaFile) }
    $breaches = $null
    $ok = Test-Json -Json $Text -Schema $script:ReportSchema -ErrorAction SilentlyContinue -ErrorVariable breaches
    if (-not $ok) {
        $why = @($breaches | ForEach-Object { $_.Exception.Message }) -join '; '
        throw "the scan report does not match $($script:ReportSchemaFile): $why"
    }
}
function Get-FixtureEnterScript { $script:EnterScript }

function ConvertTo-FixturePath {
    <# Maps a Windows path of the fixture ('D:\Games\Foo') to its real folder. #>
    param([Parameter(Mandatory)] [string]$Fixture, [Parameter(Mandatory)] [string]$WindowsPath)
    if ($WindowsPath -notmatch '^([A-Za-z]):\\?(.*)$') { throw "not a drive path: $WindowsPath" }
    $rest = $Matches[2].TrimEnd('\')
    $p = Join-Path (Join-Path $Fixture 'drives') $Matches[1].ToUpperInvariant()
    if ($rest) { $p = Join-Path $p ($rest -replace '\\', '/') }
    return $p
}

function New-FixturePC {
    param(
        [Parameter(Mandatory)] [string]$Path,
        [System.Collections.IDictionary]$Machine = @{}
    )
    $root = [IO.Path]::GetFullPath($Path)
    New-Item -ItemType Directory -Force -Path $root | Out-Null

    $drives = foreach ($d in @(if ($Machine.Contains('Drives')) { $Machine.Drives } else { 'C' })) {
        if ($d -is [string]) { $d = @{ Letter = $d } }
        $letter = $d.Letter.ToUpperInvariant()
        New-Item -ItemType Directory -Force -Path (Join-Path $root "drives/$letter") | Out-Null
        [ordered]@{
            letter = $letter; folder = "drives/$letter"
            label = $(if ($d.Contains('Label')) { [string]$d.Label } else { '' })
            total = $(if ($d.Contains('Total')) { [long]$d.Total } else { [long]500GB })
            free  = $(if ($d.Contains('Free')) { [long]$d.Free } else { [long]200GB })
        }
    }

    $env = [ordered]@{}
    foreach ($k in $script:DefaultEnv.Keys) { $env[$k] = $script:DefaultEnv[$k] }
    $env['COMPUTERNAME'] = if ($Machine.Contains('Computer')) { $Machine.Computer } else { 'GAMING-PC' }
    if ($Machine.Env) { foreach ($k in $Machine.Env.Keys) { $env[$k] = $Machine.Env[$k] } }
    New-Item -ItemType Directory -Force -Path (Join-Path $root 'home/Desktop') | Out-Null

    foreach ($dir in @($Machine.Dirs)) {
        if ($dir) { New-Item -ItemType Directory -Force -Path (ConvertTo-FixturePath $root $dir) | Out-Null }
    }
    if ($Machine.Files) {
        foreach ($winPath in $Machine.Files.Keys) {
            Write-FixtureFile -Target (ConvertTo-FixturePath $root $winPath) -Content $Machine.Files[$winPath]
        }
    }
    if ($Machine.Links) {
        foreach ($link in $Machine.Links.Keys) {
            $linkPath = ConvertTo-FixturePath $root $link
            New-Item -ItemType Directory -Force -Path (Split-Path -Parent $linkPath) | Out-Null
            New-Item -ItemType SymbolicLink -Path $linkPath -Target (ConvertTo-FixturePath $root $Machine.Links[$link]) | Out-Null
        }
    }
    foreach ($locked in @($Machine.Locked)) {
        if ($locked) {
            $lp = ConvertTo-FixturePath $root $locked
            New-Item -ItemType Directory -Force -Path $lp | Out-Null
            & chmod 000 $lp
        }
    }

    if ($Machine.Sqlite) {
        foreach ($winPath in $Machine.Sqlite.Keys) {
            Write-FixtureFile -Target (ConvertTo-FixturePath $root $winPath) -Content @{ Bytes = (New-SqliteBytes $Machine.Sqlite[$winPath]) }
        }
    }
    $attributes = [ordered]@{}
    if ($Machine.Attributes) {
        foreach ($winPath in $Machine.Attributes.Keys) { $attributes[(ConvertTo-FixturePath $root $winPath)] = [string]$Machine.Attributes[$winPath] }
    }
    $held = @(foreach ($winPath in @($Machine.HeldOpen)) { if ($winPath) { ConvertTo-FixturePath $root $winPath } })
    $shut = @(foreach ($winPath in @($Machine.HeldShut)) { if ($winPath) { ConvertTo-FixturePath $root $winPath } })
    $deniedKeys = @()
    foreach ($denied in @($Machine.Denied)) {
        if (-not $denied) { continue }
        if ($denied -match '^(HKLM|HKCU):') { $deniedKeys += $denied; continue }
        & chmod 000 (ConvertTo-FixturePath $root $denied)
    }
    $subst = [ordered]@{}
    if ($Machine.Subst) {
        foreach ($letter in $Machine.Subst.Keys) {
            $l = ([string]$letter).TrimEnd(':').ToUpperInvariant()
            $target = ConvertTo-FixturePath $root $Machine.Subst[$letter]
            New-Item -ItemType Directory -Force -Path $target | Out-Null
            $drivePath = Join-Path $root "drives/$l"
            if (Test-Path -LiteralPath $drivePath) { Remove-Item -LiteralPath $drivePath -Force -Recurse }
            New-Item -ItemType SymbolicLink -Path $drivePath -Target $target | Out-Null
            $subst[$l] = [string]$Machine.Subst[$letter]
        }
    }

    $registry = [ordered]@{}
    if ($Machine.Registry) { foreach ($k in $Machine.Registry.Keys) { $registry[$k] = $Machine.Registry[$k] } }
    $machineJson = [ordered]@{
        drives = @($drives); env = $env; home = 'home'; clipboard = 'clipboard.txt'
        culture = $(if ($Machine.Culture) { $Machine.Culture } else { 'en-US' })
        registry = $registry; packages = @($Machine.Packages | Where-Object { $_ }); packagesFail = [string]$Machine.PackagesFail
        attributes = $attributes; heldOpen = $held; heldShut = $shut; deniedKeys = $deniedKeys; subst = $subst
    }
    $machineJson | ConvertTo-Json -Depth 10 | Set-Content -LiteralPath (Join-Path $root 'machine.json') -Encoding utf8NoBOM
    return $root
}

function Write-FixtureFile {
    param([string]$Target, $Content)
    New-Item -ItemType Directory -Force -Path (Split-Path -Parent $Target) | Out-Null
    $time = $null
    if ($Content -is [byte[]]) {
        [IO.File]::WriteAllBytes($Target, $Content)
    } elseif ($Content -is [System.Collections.IDictionary]) {
        if ($Content.Contains('Size')) {
            # Large sizes come from sparse files: the length is real, the disk stays empty.
            $fs = [IO.File]::Open($Target, [IO.FileMode]::Create)
            try { $fs.SetLength([long]$Content.Size) } finally { $fs.Dispose() }
        } elseif ($Content.Contains('Bytes')) {
            [IO.File]::WriteAllBytes($Target, [byte[]]$Content.Bytes)
        } else {
            [IO.File]::WriteAllText($Target, [string]$Content.Text)
        }
        $time = $Content.Time
    } else {
        [IO.File]::WriteAllText($Target, [string]$Content)
    }
    if ($time) { [IO.File]::SetLastWriteTimeUtc($Target, ([datetime]$time).ToUniversalTime()) }
}

function New-SqliteBytes {
    <# The bytes of an SQLite database built from SQL text by Debian's sqlite3 tool. #>
    param([Parameter(Mandatory)] [string]$Sql)
    $sqlite = Get-Command sqlite3 -CommandType Application -ErrorAction SilentlyContinue | Select-Object -First 1
    if (-not $sqlite) { throw 'sqlite3 not found; run scripts/setup.sh' }
    $file = Join-Path ([IO.Path]::GetTempPath()) ("fixture-" + [guid]::NewGuid().ToString('n') + '.sqlite')
    try {
        $Sql | & $sqlite.Source -bail $file
        if ($LASTEXITCODE -ne 0) { throw "sqlite3 failed ($LASTEXITCODE) on: $Sql" }
        , [IO.File]::ReadAllBytes($file)
    } finally {
        Remove-Item -LiteralPath $file -Force -ErrorAction SilentlyContinue
    }
}

function Get-PwshPath {
    $cmd = Get-Command pwsh -CommandType Application -ErrorAction SilentlyContinue | Select-Object -First 1
    if ($cmd) { return $cmd.Source }
    $local = Join-Path $HOME '.dotnet/tools/pwsh'
    if (Test-Path -LiteralPath $local) { return $local }
    throw 'pwsh not found'
}

function ConvertTo-PsLiteral([string]$Text) { "'" + $Text.Replace("'", "''") + "'" }

function Invoke-FixtureScan {
    <#
    Runs the scanner on a fixture PC the way the desktop host does (a PowerShell command text
    calling the script with -OutFile). Returns Report (parsed), ReportText, Lines (stdout),
    StdErr, ExitCode, Clipboard (text or $null) and OutFile (real path of the report).
    -OutFile is a Windows path of the fixture (default C:\Users\Player\scan-report.json) or an
    absolute path of this machine; -NoOutFile leaves the parameter out (report on the Desktop);
    -MissingOutFolder leaves the report's folder uncreated.
    -OemCodePage n writes the scan's standard output in that code page whatever the command
    asks, as Windows PowerShell does: it takes its output writer once at start-up in the
    console's OEM code page, so the host's UTF-8 prefix never reaches it. Lines are read as
    UTF-8, as the host reads them.
    -LanguageMode starts the script in that mode (ConstrainedLanguage, as WDAC and AppLocker do).
    -FindOnly passes the script's own -FindOnly, as the desktop host does.
    Calls lists the stand-in commands the scan called, one "name argument" text per call.
    Files the fixture lists as HeldOpen are held open by this process while the scan runs.
    #>
    param(
        [Parameter(Mandatory)] [string]$Fixture,
        [string]$OutFile = 'C:\Users\Player\scan-report.json',
        [switch]$NoOutFile,
        [switch]$NoClipboard,
        [switch]$FindOnly,
        [switch]$MissingOutFolder,
        [int]$OemCodePage = 0,
        [string]$LanguageMode,
        [string]$Script = $script:ScannerScript
    )
    $machine = Join-Path $Fixture 'machine.json'
    $call = '& ' + (ConvertTo-PsLiteral $Script)
    if ($NoOutFile) {
        $outReal = Join-Path $Fixture 'home/Desktop/stowly-scan.json'
    } else {
        $call += ' -OutFile ' + (ConvertTo-PsLiteral $OutFile)
        $outReal = if ($OutFile -match '^[A-Za-z]:\\') { ConvertTo-FixturePath $Fixture $OutFile } else { $OutFile }
    }
    if ($NoClipboard) { $call += ' -NoClipboard' }
    if ($FindOnly) { $call += ' -FindOnly' }
    $command = '. ' + (ConvertTo-PsLiteral $script:EnterScript) + ' -Machine ' + (ConvertTo-PsLiteral $machine) +
        '; [Console]::OutputEncoding = [Text.Encoding]::UTF8; '
    if ($OemCodePage) { $command += "[Console]::OutputEncoding = [Text.Encoding]::GetEncoding($OemCodePage); " }
    if ($LanguageMode) { $command += '$ExecutionContext.SessionState.LanguageMode = ' + (ConvertTo-PsLiteral $LanguageMode) + '; ' }
    $command += $call
    $callsFile = Join-Path $Fixture 'calls.txt'
    Remove-Item -LiteralPath $callsFile -Force -ErrorAction SilentlyContinue

    Remove-Item -LiteralPath $outReal, (Join-Path $Fixture 'clipboard.txt') -Force -ErrorAction SilentlyContinue
    if (-not $MissingOutFolder) { New-Item -ItemType Directory -Force -Path (Split-Path -Parent $outReal) | Out-Null }
    $errFile = Join-Path $Fixture 'stderr.txt'
    $argv = @(Get-PwshPath) + @('-NoProfile', '-NonInteractive', '-Command', $command)
    # Root reads every folder regardless of its permissions; without the two override
    # capabilities it is held to them like any user, so locked fixture folders stay locked.
    if ((& id -u) -eq '0' -and (Get-Command setpriv -ErrorAction SilentlyContinue)) {
        $argv = @('setpriv', '--bounding-set', '-dac_override,-dac_read_search') + $argv
    }
    $machineDef = Get-Content -LiteralPath $machine -Raw | ConvertFrom-Json
    $held = @(foreach ($h in @($machineDef.heldOpen)) {
        if ($h) { [IO.File]::Open($h, [IO.FileMode]::Open, [IO.FileAccess]::ReadWrite, [IO.FileShare]::ReadWrite) }
    })
    # .NET takes an exclusive lock for a file opened without sharing, and a later open by any
    # .NET process fails with a sharing violation, as on Windows.
    $held += @(foreach ($h in @($machineDef.heldShut)) {
        if ($h) { [IO.File]::Open($h, [IO.FileMode]::Open, [IO.FileAccess]::ReadWrite, [IO.FileShare]::None) }
    })
    try {
        $saved = [Console]::OutputEncoding
        [Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
        try {
            $lines = @(& $argv[0] @($argv | Select-Object -Skip 1) 2> $errFile)
            $exit = $LASTEXITCODE
        } finally { [Console]::OutputEncoding = $saved }
    } finally {
        foreach ($h in @($held)) { if ($h) { $h.Dispose() } }
    }
    $text = if (Test-Path -LiteralPath $outReal) { [IO.File]::ReadAllText($outReal) } else { $null }
    if ($text) { Assert-ScanReport $text }
    $clipFile = Join-Path $Fixture 'clipboard.txt'
    [pscustomobject]@{
        Report     = $(if ($text) { $text | ConvertFrom-Json -DateKind String } else { $null })
        ReportText = $text
        Lines      = [string[]]$lines
        StdErr     = (Get-Content -LiteralPath $errFile -Raw)
        ExitCode   = $exit
        Clipboard  = $(if (Test-Path -LiteralPath $clipFile) { [IO.File]::ReadAllText($clipFile) } else { $null })
        OutFile    = $outReal
        Calls      = [string[]]@(if (Test-Path -LiteralPath $callsFile) { Get-Content -LiteralPath $callsFile -Encoding utf8 })
    }
}

function Get-ReportGames {
    <# Every game of a report as a flat list, each with its location's client added as 'client'. #>
    param([Parameter(Mandatory)] $Report)
    foreach ($loc in @($Report.locations)) {
        foreach ($g in @($loc.games)) {
            $g | Add-Member -NotePropertyName client -NotePropertyValue $loc.client -Force -PassThru
        }
    }
}

function Get-ScannerFunction {
    <#
    The text of named function definitions of the real scanner, for tests of pure helpers:
    . ([scriptblock]::Create((Get-ScannerFunction Norm)))
    #>
    param([Parameter(Mandatory)] [string[]]$Name, [string]$Script = $script:ScannerScript)
    $tokens = $null; $errors = $null
    $ast = [System.Management.Automation.Language.Parser]::ParseFile($Script, [ref]$tokens, [ref]$errors)
    $defs = $ast.FindAll({ $args[0] -is [System.Management.Automation.Language.FunctionDefinitionAst] }, $false)
    $found = foreach ($n in $Name) {
        $d = $defs | Where-Object { $_.Name -eq $n } | Select-Object -First 1
        if (-not $d) { throw "no function $n in $Script" }
        $d.Extent.Text
    }
    $found -join "`n"
}

Export-ModuleMember -Function Get-ScannerFunction, New-FixturePC, New-SqliteBytes, Invoke-FixtureScan, ConvertTo-FixturePath, Get-ReportGames,
    Get-ScannerScriptPath, Get-FixtureEnterScript, Write-FixtureFile, Get-PwshPath, Assert-ScanReport
