<#
Stowly full-drive scanner
READ-ONLY: this script only reads registry values and files. It never writes to the registry
(no Set-ItemProperty / New-Item / Remove-Item anywhere) and writes exactly one file: the JSON report.

Where install locations come from:
  Steam: registry SteamPath / InstallPath, steamapps\libraryfolders.vdf, appmanifest_*.acf, SteamLibrary folders on every drive
  Epic Games: GameUserSettings.ini, Manifests\*.item, LauncherInstalled.dat, "Epic Games" folders
  GOG Galaxy: registry GOG.com\Games, Galaxy config.json, "GOG Galaxy\Games" and "GOG Games" folders
  Ubisoft Connect: registry Ubisoft\Launcher\Installs, titles from the configuration cache, settings.yml, "games" folders
  EA app / Origin: registry EA Games / Electronic Arts / Origin Games, LocalContent *.mfst, titles from __Installer\installerdata.xml, "EA Games" and "Origin Games" folders
  Battle.net: Battle.net.config, Agent product.db
  Xbox / Game Pass: Get-AppxPackage, MicrosoftGame.config in "XboxGames" folders
  Rockstar: registry Rockstar Games, "Rockstar Games" folders
  Riot: RiotClientInstalls.json, Metadata *.product_settings.yaml, "Riot Games" folders
  Amazon Games, itch: GameInstallInfo.sqlite, "Amazon Games\Library" folders, itch preferences.json, itch\apps
  Windows uninstall entries: install locations of entries by known publishers

Output: stowly-scan.json on the Desktop (also copied to the clipboard). Import it in Stowly.
  launch: how to start each game (a launcher URI, an executable with arguments, or a packaged app id)
  uninstall: how to remove it (a launcher URI, a command line, a package name, or a hint for the user)
  art: Steam's locally cached cover and header images
Parameters (optional): -OutFile <path> writes the report there instead; -NoClipboard skips the clipboard copy.
  -FindOnly finds everything but walks no game or leftover folder, for Stowly's desktop app, which measures them itself.
#>
param(
    [string]$OutFile,
    [switch]$NoClipboard,
    [switch]$FindOnly
)

#region Start: the language mode, the printed lines and where the report goes
# WDAC and AppLocker run scripts in ConstrainedLanguage mode, where every .NET call below fails
# quietly and the scan would read nothing. Say so before anything runs; this check and its
# message use nothing that mode forbids.
if ($ExecutionContext.SessionState.LanguageMode -ne 'FullLanguage') {
    Write-Host ("Stowly's scanner cannot run here: PowerShell runs in {0} mode (a policy set by your organisation). Ask your administrator, or scan folders by hand in Stowly." -f $ExecutionContext.SessionState.LanguageMode)
    exit 1
}

$ErrorActionPreference = 'SilentlyContinue'

# Windows PowerShell 5.1 writes redirected output in the console's OEM code page, chosen once at
# start-up, so a title with an accent or in another script would reach the host as bytes it cannot
# read. When the output goes to a pipe the lines go through a UTF-8 writer of our own, flushed
# per line; in a console (or a host without one, like ISE) Write-Host shows them as usual.
$lineWriter = $null
if ($Host.Name -eq 'ConsoleHost' -and [Console]::IsOutputRedirected) {
    $lineWriter = New-Object System.IO.StreamWriter ([Console]::OpenStandardOutput()), (New-Object System.Text.UTF8Encoding $false)
    $lineWriter.AutoFlush = $true
}

function Write-Line([string]$Text) {
    if ($lineWriter) { $lineWriter.WriteLine($Text) } else { Write-Host $Text }
}

$outPath = $OutFile
if (-not $outPath) {
    $outPath = Join-Path ([Environment]::GetFolderPath('Desktop')) 'stowly-scan.json'
}
#endregion

#region Tables, and the collections the sections fill
# Tables keyed by paths and names compare their keys ordinally without regard to case, as Windows
# compares paths. Windows PowerShell builds @{} with the culture's comparer, under which
# "Strasse" and its spelling with a sharp s, or two names differing by an ignorable character,
# would share one key and the second game would be skipped. Built with ::new, not New-Object:
# the cmdlet's binding costs about 0.15 ms a call, and a Steam manifest alone holds five tables.
function New-Table {
    return , [System.Collections.Generic.Dictionary[string,object]]::new([StringComparer]::OrdinalIgnoreCase)
}

# The same, keeping the order keys were added in, for tables the report lists in that order.
function New-OrderedTable {
    return , [System.Collections.Specialized.OrderedDictionary]::new([StringComparer]::OrdinalIgnoreCase)
}

# An ordinal copy of a table written out below, for tables looked up with computed keys.
function ConvertTo-Table([hashtable]$Table) {
    $t = New-Table
    foreach ($k in $Table.Keys) { $t[$k] = $Table[$k] }
    return , $t
}

# What the scan gathers, at script scope: each collection is filled by the section named beside
# it and read by the sections after it.
# The report's own lists, each filled by its record builder (the report region) wherever a
# section calls it:
$roots = New-Object System.Collections.Generic.List[object]       # Add-Root: the launcher sections, then the root completion
$locations = New-Object System.Collections.Generic.List[object]   # Add-Game: every launcher section
$launchers = New-OrderedTable                                     # Add-Launcher: the launcher executables
$leftovers = New-Object System.Collections.Generic.List[object]   # Add-Leftover: the leftovers
# What the scan could not read: a record, library or folder whose games may be missing. The
# leftover pass offers nothing of a library it could not read whole.
$unreadable = New-Object System.Collections.Generic.List[object]  # Add-Unreadable: every section's reads
# What the record builders have taken so far: the keys of roots and game folders (a folder refused
# once stays refused) and the real folders of recorded games, for the nesting test, with every
# folder above one of them: the test then looks up the folders on one path rather than comparing
# it with every game found so far, which at hundreds of games took seconds.
$seen = New-Table
$gameFolders = New-Table
$gameAncestors = New-Table
# Drives, program-files folders and the Windows uninstall index. $driveInfo is the report's drives.
$drives = New-Object System.Collections.Generic.List[string]      # Find-Drives
$driveInfo = New-Object System.Collections.Generic.List[object]   # Find-Drives
$pf = New-Object System.Collections.Generic.List[string]          # Find-ProgramFiles
$unins = New-Object System.Collections.Generic.List[object]       # Read-UninstallIndex
$uninsByLocation = New-Table                                      # Read-UninstallIndex: the first entry per install folder
$uninstallEntries = New-Object System.Collections.Generic.List[object]   # Read-UninstallIndex
# Drive letters that stand for another folder (subst, mapped network drives), and the folders
# that links lead to, so that one folder reached two ways is one folder.
$driveMaps = New-OrderedTable                                     # Find-DriveMaps
$linkTargets = New-Table                                          # Get-LinkTarget, as it asks
$realPaths = New-Table                                            # Resolve-RealPath, as it asks
# Get-AppxPackage takes seconds on Windows PowerShell 5.1: asked once, when a section first needs it.
$appxPackages = $null                                             # Get-Packages
$xboxPackages = New-Table                                         # the Xbox section
$steamPath = $null                                                # the Steam section
$bnetExe = $null                                                  # the uninstall details pass
# Filled by the launcher sections for the leftover pass: Steam's libraries, its installed app ids,
# the app ids libraryfolders.vdf lists, the game folders its manifests name and what each library
# proved, and itch's install locations.
$steamLibs = New-Object System.Collections.Generic.List[string]   # the Steam section
$steamAppIds = New-Table                                          # the Steam section
$steamListedIds = New-Table                                       # the Steam section
$steamClaimed = New-Table                                         # the Steam section
$steamLibState = New-Table                                        # the Steam section
$steamIdsComplete = $true                                         # the Steam section
$itchLocations = New-Object System.Collections.Generic.List[string]   # the itch part of Amazon Games, itch
$itchDownloadsSettled = $false                                    # the itch part of Amazon Games, itch
# The launcher whose section runs, for problems found by the shared readers, and the kinds of
# problems the section met, for its closing line.
$sectionClient = $null                                            # Invoke-Section
$sectionProblems = New-Object System.Collections.Generic.List[string]   # Add-Unreadable, cleared by Invoke-Section
# Why the last read or listing failed on something that exists; $null after success or absence.
$lastError = $null                                                # every reader

# Every I is written [Ii]: a case-insensitive match lowers I by the user's culture (a dotless i in
# Turkish), so a bare I or i would match only its own case there; a class of both holds either.
$launcherNames = '^(Launcher|Battle\.net|Agent|Steamworks Common Red[Ii]str[Ii]butables|Steamworks Shared|EA app|EA Desktop|Or[Ii]g[Ii]n|R[Ii]ot Cl[Ii]ent|R[Ii]ot Vanguard|Amazon Games|Soc[Ii]al Club|Rockstar Games Soc[Ii]al Club|Rockstar Games Launcher|Ub[Ii]soft Game Launcher|GOG Galaxy|Ep[Ii]c Games Launcher|Ep[Ii]c Onl[Ii]ne Serv[Ii]ces|Steam|Gam[Ii]ngServ[Ii]ces|EasyAnt[Ii]Cheat|UnrealEng[Ii]ne|UE_[\d.]+)$'

# A Windows path inside a database file read as ISO-8859-1 text: drive letter, colon, separator,
# then characters that may appear in a path. Greedy, so it can run past the path into
# neighbouring printable bytes; every rule tests its candidates on disk.
$drivePath = '[A-Za-z]:[\\/][^\x00-\x1F\x7F"*?<>|]{2,220}'

$uninstallKeys = @(
    'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall',
    'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall',
    'HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall'
)

# Where each launcher puts games when the user keeps its defaults, probed on every machine:
# folders below the user's application data (AppData, LocalAppData), below the top of every
# ready drive (Drives) and below every program-files folder (ProgramFiles), in that order.
# Steam's are library folders, the Xbox app's hold game folders with a configuration, the
# others hold one game per subfolder apart from the launcher's own folders named in Skip.
$defaultFolders = ConvertTo-Table @{
    steam = @{ Drives = @('SteamLibrary', 'Steam', 'Games\Steam', 'Games\SteamLibrary') }
    epic = @{ Drives = @('Epic Games'); ProgramFiles = @('Epic Games'); Skip = @('Launcher', 'UnrealEngine') }
    gog = @{ Drives = @('GOG Galaxy\Games', 'GOG Games'); ProgramFiles = @('GOG Galaxy\Games') }
    ubisoft = @{ Drives = @('Ubisoft Game Launcher\games'); ProgramFiles = @('Ubisoft\Ubisoft Game Launcher\games') }
    ea = @{ Drives = @('EA Games', 'Origin Games'); ProgramFiles = @('EA Games', 'Origin Games') }
    xbox = @{ Drives = @('XboxGames') }
    rockstar = @{ Drives = @('Rockstar Games'); ProgramFiles = @('Rockstar Games'); Skip = @('Launcher', 'Social Club', 'Rockstar Games Launcher') }
    riot = @{ Drives = @('Riot Games'); Skip = @('Riot Client', 'Metadata') }
    amazon = @{ LocalAppData = @('Amazon Games\Library'); Drives = @('Amazon Games\Library') }
    itch = @{ AppData = @('itch\apps'); LocalAppData = @('itch\apps') }
}
#endregion

#region Paths: spellings, links and the folder a path really is
function Norm([string]$Path) {
    if ([string]::IsNullOrEmpty($Path)) { return $null }
    $p = $Path.Replace('/', '\')
    # A UNC path keeps its leading pair; any other run of backslashes collapses to one.
    $lead = ''
    if ($p.StartsWith('\', [StringComparison]::Ordinal)) {
        $m = [regex]::Match($p, '^\\+')
        $lead = '\' * [Math]::Min(2, $m.Length)
        $p = $p.Substring($m.Length)
    }
    $p = ($lead + ($p -replace '\\{2,}', '\')).Trim().TrimEnd('\')
    # Launchers write paths such as "D:/Riot Games/VALORANT/live/../live"; Windows resolves the
    # dot segments, so two spellings of one folder must compare equal here too.
    if ($p -match '(^|\\)\.{1,2}(\\|$)') { $p = Resolve-Dots $p }
    if ($p -cmatch '^[A-Za-z]:$') { $p += '\' }
    if ($p -eq '') { return $null }
    return $p
}

# Drops "." segments and lets ".." remove the segment before it, never climbing above the drive
# or the \\server\share of a network path.
function Resolve-Dots([string]$Path) {
    $parts = $Path.Split([char]'\')
    $keep = 0
    if ($Path.StartsWith('\\', [StringComparison]::Ordinal)) { $keep = 4 }
    elseif ($Path -cmatch '^[A-Za-z]:' -or $Path.StartsWith('\', [StringComparison]::Ordinal)) { $keep = 1 }
    $out = New-Object System.Collections.Generic.List[string]
    for ($i = 0; $i -lt $parts.Length; $i++) {
        $s = $parts[$i]
        if ($i -lt $keep) { $out.Add($s); continue }
        if ($s -eq '.') { continue }
        if ($s -eq '..') {
            if ($out.Count -gt $keep -and $out[$out.Count - 1] -ne '..') { $out.RemoveAt($out.Count - 1) }
            elseif ($keep -eq 0) { $out.Add($s) }
            continue
        }
        $out.Add($s)
    }
    return [string]::Join('\', $out.ToArray())
}

# Windows compares paths ordinally without regard to case. Culture-aware comparisons (the
# default of StartsWith, EndsWith, IndexOf and -eq) skip ignorable characters such as a soft
# hyphen, and would make two different folders equal or nested.
function Same-Text([string]$A, [string]$B) {
    return [string]::Equals($A, $B, [StringComparison]::OrdinalIgnoreCase)
}

function Starts-With([string]$Text, [string]$Prefix) {
    return $Text.StartsWith($Prefix, [StringComparison]::OrdinalIgnoreCase)
}

# Appends one backslash unless the path already ends in one ("D:\"), so that prefix tests
# between folders never compare against a doubled separator.
function With-Slash([string]$Path) {
    if ($Path.EndsWith('\', [StringComparison]::Ordinal)) { return $Path }
    return $Path + '\'
}

# With-Slash written out: joins run several times per game, and each PowerShell call costs tens
# of microseconds.
function Join-Win([string]$Parent, [string]$Child) {
    if ($Parent.EndsWith('\', [StringComparison]::Ordinal)) { return $Parent + $Child }
    return $Parent + '\' + $Child
}

function Leaf-Name([string]$Path) {
    return $Path.Substring($Path.LastIndexOf([char]'\') + 1)
}

function Parent-Path([string]$Path) {
    $i = $Path.LastIndexOf([char]'\')
    if ($i -lt 0) { return $null }
    $parent = $Path.Substring(0, $i)
    if ($parent -cmatch '^[A-Za-z]:$') { $parent += '\' }
    return $parent
}

# .NET calls need the provider's own path for a drive-qualified path (PowerShell drives,
# mapped folders); the reported paths always stay in the form the records gave.
function Fs-Path([string]$Path) {
    return $ExecutionContext.SessionState.Path.GetUnresolvedProviderPathFromPSPath($Path)
}

$onWindows = [Environment]::OSVersion.Platform -eq [PlatformID]::Win32NT
$wow64 = $onWindows -and [Environment]::Is64BitOperatingSystem -and -not [Environment]::Is64BitProcess
if ($wow64) { Write-Line '32-bit Windows PowerShell on 64-bit Windows: the scan reads the 64-bit registry view and Program Files.' }

# The inverse of Fs-Path: a provider path (as .NET calls and link targets give it) in the form
# the records use, by the drive whose folder holds it.
function ConvertTo-RecordPath([string]$Path) {
    if (-not $Path) { return $Path }
    $best = $null
    $bestRoot = ''
    foreach ($d in @($ExecutionContext.SessionState.Drive.GetAllForProvider('FileSystem'))) {
        if ([string]$d.Name -cnotmatch '^[A-Za-z]$') { continue }
        $root = ([string]$d.Root).TrimEnd('\', '/')
        if ($root.Length -le $bestRoot.Length) { continue }
        if ((Same-Text $Path $root) -or (Starts-With $Path ($root + '\')) -or (Starts-With $Path ($root + '/'))) {
            $best = $d
            $bestRoot = $root
        }
    }
    if (-not $best) { return $Path }
    $rest = $Path.Substring($bestRoot.Length).Replace('/', '\').TrimStart('\')
    return Join-Win ([string]$best.Name + ':\') $rest
}

# Windows PowerShell 5.1 runs on .NET Framework, whose file calls refuse a path longer than 260
# characters: one deep folder made a whole listing throw and the walk lost every file beside
# it. Since .NET Framework 4.6.2 those calls accept the extended-length form (\\?\C:\... and
# \\?\UNC\server\share\...), which has no such limit, so the walk hands that form to them.
function Ext-Path([string]$Path) {
    if ($Path.StartsWith('\\?\', [StringComparison]::Ordinal)) { return $Path }
    if ($Path.StartsWith('\\', [StringComparison]::Ordinal)) { return '\\?\UNC\' + $Path.Substring(2) }
    return '\\?\' + $Path
}

function Plain-Path([string]$Path) {
    if ($Path.StartsWith('\\?\UNC\', [StringComparison]::Ordinal)) { return '\\' + $Path.Substring(8) }
    if ($Path.StartsWith('\\?\', [StringComparison]::Ordinal)) { return $Path.Substring(4) }
    return $Path
}

# Where a link (junction, symbolic link) leads, in the records' form; $null for a folder that is
# no link, and for a mounted volume, which has no drive path to compare.
function Get-LinkTarget([string]$Path) {
    $key = $Path.ToLowerInvariant()
    if ($linkTargets.ContainsKey($key)) { return $linkTargets[$key] }
    $target = $null
    try {
        # Most folders on a path are no link: their attributes say so without the provider's
        # Get-Item, which is many times slower.
        if (-not ([int][IO.File]::GetAttributes((Fs-Path $Path)) -band 1024)) {
            $linkTargets[$key] = $null
            return $null
        }
        $item = Get-Item -LiteralPath $Path -Force -ErrorAction Stop
        if ([int]$item.Attributes -band 1024) {
            $t = [string](@($item.Target) | Select-Object -First 1)
            if ($t) {
                if ($t.StartsWith('\??\UNC\', [StringComparison]::Ordinal) -or $t.StartsWith('\\?\UNC\', [StringComparison]::Ordinal)) {
                    $t = '\\' + $t.Substring(8)
                } elseif ($t.StartsWith('\??\', [StringComparison]::Ordinal) -or $t.StartsWith('\\?\', [StringComparison]::Ordinal)) {
                    $t = $t.Substring(4)
                }
                $t = ConvertTo-RecordPath $t
                # A relative symbolic link names its target from the link's own folder.
                if ($t -cnotmatch '^([A-Za-z]:\\|\\\\)' -and $t -notmatch '^(/|Volume\{)') { $t = Join-Win (Parent-Path $Path) $t }
                if ($t -cmatch '^([A-Za-z]:\\|\\\\)') { $target = Norm $t }
            }
        }
    } catch { $target = $null }
    $linkTargets[$key] = $target
    return $target
}

# Windows says itself which folder a path really is: GetFinalPathNameByHandle on a handle opened
# without any access right follows junctions, symbolic links, subst drives and mapped network
# drives. The two calls are bound in memory (no compiler, no file written); $false where they
# cannot be, and the path is then resolved link by link below.
$finalPathApi = $null
function Get-FinalPathApi {
    if ($null -ne $script:finalPathApi) { return $script:finalPathApi }
    $script:finalPathApi = $false
    if (-not $onWindows) { return $false }
    try {
        $assembly = [System.Reflection.Emit.AssemblyBuilder]::DefineDynamicAssembly((New-Object System.Reflection.AssemblyName 'StowlyFinalPath'), 'Run')
        $type = $assembly.DefineDynamicModule('StowlyFinalPath').DefineType('StowlyFinalPath', 'Public, Class, Sealed')
        $calls = @(
            @('CreateFileW', [IntPtr], @([string], [uint32], [uint32], [IntPtr], [uint32], [uint32], [IntPtr])),
            @('GetFinalPathNameByHandleW', [uint32], @([IntPtr], [Text.StringBuilder], [uint32], [uint32])),
            @('CloseHandle', [bool], @([IntPtr]))
        )
        foreach ($c in $calls) {
            $m = $type.DefinePInvokeMethod($c[0], 'kernel32.dll', 'Public, Static, PinvokeImpl', 'Standard', $c[1], [Type[]]$c[2], 'Winapi', 'Unicode')
            $m.SetImplementationFlags('PreserveSig')
        }
        $script:finalPathApi = $type.CreateType()
    } catch { $script:finalPathApi = $false }
    return $script:finalPathApi
}

function Get-FinalPath([string]$Path) {
    $api = Get-FinalPathApi
    if (-not $api) { return $null }
    # No access asked, every sharing allowed, OPEN_EXISTING, and FILE_FLAG_BACKUP_SEMANTICS,
    # without which a folder cannot be opened.
    $h = $api::CreateFileW((Ext-Path (Fs-Path $Path)), [uint32]0, [uint32]7, [IntPtr]::Zero, [uint32]3, [uint32]0x02000000, [IntPtr]::Zero)
    if ($h -eq [IntPtr]::Zero -or $h -eq [IntPtr]-1) { return $null }
    try {
        $buffer = [System.Text.StringBuilder]::new(32768)
        $n = $api::GetFinalPathNameByHandleW($h, $buffer, [uint32]32768, [uint32]0)
        if ($n -eq 0 -or $n -ge 32768) { return $null }
        return Norm (Plain-Path $buffer.ToString())
    } finally { $null = $api::CloseHandle($h) }
}

# The folder a path really is: drive letters that stand for another folder replaced, and every
# link on the way followed, so that one library or game reached two ways compares equal.
function Resolve-RealPath([string]$Path) {
    $p = Norm $Path
    if (-not $p) { return $null }
    $key = $p.ToLowerInvariant()
    if ($realPaths.ContainsKey($key)) { return $realPaths[$key] }
    $final = $null
    try { $final = Get-FinalPath $p } catch { $final = $null }
    if ($final) {
        $realPaths[$key] = $final
        return $final
    }
    $real = Resolve-LinkedPath $p 0
    $realPaths[$key] = $real
    return $real
}

# The same, found link by link where Windows cannot say: the real folder of the path's parent
# (looked up once for all the games of a library), then its last segment, followed when it is a
# link. $Hops counts the links and drive letters followed; a loop of links ends after 16, at the
# path reached then.
function Resolve-LinkedPath([string]$Path, [int]$Hops) {
    if ($Hops -ge 16) { return $Path }
    foreach ($letter in @($driveMaps.Keys)) {
        if ((Same-Text $Path ($letter + '\')) -or (Starts-With $Path ($letter + '\'))) {
            return Resolve-LinkedPath (Norm (Join-Win $driveMaps[$letter] $Path.Substring(3))) ($Hops + 1)
        }
    }
    # A drive's or a share's root is a real folder; a path with neither is left as it is.
    if ($Path -cmatch '^[A-Za-z]:\\$' -or $Path -match '^\\\\[^\\]+\\[^\\]+$') { return $Path }
    if ($Path -cnotmatch '^[A-Za-z]:\\' -and $Path -notmatch '^\\\\[^\\]+\\[^\\]+\\') { return $Path }
    $parent = Parent-Path $Path
    $key = $parent.ToLowerInvariant()
    if ($realPaths.ContainsKey($key)) { $realParent = $realPaths[$key] }
    else {
        $realParent = Resolve-LinkedPath $parent $Hops
        if ($Hops -eq 0) { $realPaths[$key] = $realParent }
    }
    $cur = Join-Win $realParent (Leaf-Name $Path)
    $target = Get-LinkTarget $cur
    if ($target) { return Resolve-LinkedPath $target ($Hops + 1) }
    return $cur
}

# PowerShell ISE runs .NET Framework's legacy path handling, which rejects the extended-length
# form outright ("Illegal characters in path"), and every walk would find nothing. The first walk
# asks whether this host takes the form, on the folder it is about to walk; a refusal of the path
# itself means plain paths for the rest of the scan, any other failure (access) leaves it unknown.
$extendedPaths = $null

function Test-ExtendedPaths([string]$Folder) {
    if ($null -eq $script:extendedPaths) {
        try {
            $null = (New-Object System.IO.DirectoryInfo (Ext-Path $Folder) -ErrorAction Stop).GetFileSystemInfos()
            $script:extendedPaths = $true
        } catch {
            $x = $_.Exception
            while (($x -is [System.Management.Automation.MethodInvocationException] -or $x -is [System.Management.Automation.MethodException]) -and $x.InnerException) { $x = $x.InnerException }
            if ($x -is [System.ArgumentException] -or $x -is [System.NotSupportedException]) { $script:extendedPaths = $false }
        }
    }
    return [bool]$script:extendedPaths
}

# The path a walk hands to .NET's file calls.
function Get-WalkPath([string]$Path) {
    $fs = Fs-Path $Path
    if ($onWindows -and (Test-ExtendedPaths $fs)) { return Ext-Path $fs }
    return $fs
}

function Walk-Root([string]$Path) {
    return New-Object System.IO.DirectoryInfo (Get-WalkPath $Path)
}

# Asked of .NET rather than Test-Path: the scan asks several times per game, and the provider
# cmdlet costs about a millisecond a call, which at hundreds of games was most of a scan. A path
# on no known drive is no folder, as Test-Path says.
function Test-Dir([string]$Path) {
    if (-not $Path) { return $false }
    try { return [IO.Directory]::Exists((Fs-Path $Path)) } catch { return $false }
}

function Test-File([string]$Path) {
    if (-not $Path) { return $false }
    try { return [IO.File]::Exists((Fs-Path $Path)) } catch { return $false }
}

function Is-Link([string]$Path) {
    try { return [bool]([int](New-Object System.IO.DirectoryInfo (Fs-Path $Path)).Attributes -band 1024) } catch { return $true }
}
#endregion

#region Reading the machine: files, folders, the registry and the size of a folder
# The system's message of a failed read, naming the file or folder when the message does not.
function Get-ErrorText($ErrorRecord, [string]$Path) {
    $e = $ErrorRecord.Exception
    # A .NET call made from PowerShell wraps the system's exception in its own.
    if ($e -is [System.Management.Automation.MethodInvocationException] -and $e.InnerException) { $e = $e.InnerException }
    $why = ([string]$e.Message).Trim()
    if (-not $why) { $why = 'could not be read' }
    $leaf = $Path
    if ($Path.IndexOf([char]'\') -ge 0) { $leaf = Leaf-Name $Path }
    if ($leaf -and $why.IndexOf($leaf, [StringComparison]::OrdinalIgnoreCase) -ge 0) { return $why }
    return $Path + ': ' + $why
}

# Records the last read's failure, when there was one.
function Add-ReadProblem([string]$Client, [string]$Path, [string]$Kind) {
    if ($script:lastError) { Add-Unreadable $Client $Path $Kind $script:lastError }
}

# Every file is read through here. A running launcher keeps its database and configuration
# open for writing; a read that does not share write (and delete) access with it fails with a
# sharing violation on Windows, and its games would vanish from the scan.
function Read-Bytes([string]$Path) {
    $script:lastError = $null
    if (-not (Test-File $Path)) { return $null }
    $fs = $null
    try {
        $share = [IO.FileShare]::ReadWrite -bor [IO.FileShare]::Delete
        $fs = New-Object System.IO.FileStream ((Fs-Path $Path), [IO.FileMode]::Open, [IO.FileAccess]::Read, $share)
        $length = [int]$fs.Length
        $buffer = [byte[]]::new($length)
        $done = 0
        while ($done -lt $length) {
            $n = $fs.Read($buffer, $done, $length - $done)
            if ($n -le 0) { break }
            $done += $n
        }
        if ($done -lt $length) { [Array]::Resize([ref]$buffer, $done) }
        return , $buffer
    } catch {
        $script:lastError = Get-ErrorText $_ $Path
        return $null
    } finally {
        if ($fs) { $fs.Dispose() }
    }
}

# Text files are UTF-8; a byte-order mark, when present, names the encoding instead.
function Read-Text([string]$Path) {
    $bytes = Read-Bytes $Path
    if ($null -eq $bytes) { return $null }
    try {
        if ($bytes.Length -ge 3 -and $bytes[0] -eq 0xEF -and $bytes[1] -eq 0xBB -and $bytes[2] -eq 0xBF) {
            return [Text.Encoding]::UTF8.GetString($bytes, 3, $bytes.Length - 3)
        }
        if ($bytes.Length -ge 2 -and $bytes[0] -eq 0xFF -and $bytes[1] -eq 0xFE) {
            return [Text.Encoding]::Unicode.GetString($bytes, 2, $bytes.Length - 2)
        }
        if ($bytes.Length -ge 2 -and $bytes[0] -eq 0xFE -and $bytes[1] -eq 0xFF) {
            return [Text.Encoding]::BigEndianUnicode.GetString($bytes, 2, $bytes.Length - 2)
        }
        return [Text.Encoding]::UTF8.GetString($bytes)
    } catch { return $null }
}

# Database files the script cannot parse are read byte for byte as ISO-8859-1 so that every
# byte becomes one character and stored paths can be found by a text expression.
function Latin1-Text([byte[]]$Bytes) {
    return [Text.Encoding]::GetEncoding(28591).GetString($Bytes)
}

function Read-Json([string]$Path) {
    $text = Read-Text $Path
    if ($null -eq $text) { return $null }
    try { return ($text | ConvertFrom-Json -ErrorAction Stop) } catch {
        $script:lastError = $Path + ': not valid JSON (' + ([string]$_.Exception.Message).Split([char]10)[0].Trim() + ')'
        return $null
    }
}

# Every file below a folder whose name is like the pattern, in name order. Walks the tree
# itself, never entering a linked folder: Get-ChildItem -Recurse in Windows PowerShell follows
# junctions, and a junction loop would never end.
function Find-Files([string]$Path, [string]$Like, [string]$Client) {
    if (-not $Client) { $Client = $sectionClient }
    $found = New-Object System.Collections.Generic.List[string]
    if (-not (Test-Dir $Path)) { return , $found }
    $stack = New-Object System.Collections.Generic.Stack[System.IO.DirectoryInfo]
    $stack.Push((Walk-Root $Path))
    while ($stack.Count -gt 0) {
        $dir = $stack.Pop()
        try { $entries = $dir.GetFileSystemInfos() } catch {
            # Records in a folder that cannot be listed are missing from the scan.
            $folder = ConvertTo-RecordPath (Plain-Path $dir.FullName)
            Add-Unreadable $Client $folder 'folder' (Get-ErrorText $_ $folder)
            continue
        }
        foreach ($e in $entries) {
            try {
                $a = [int]$e.Attributes
                if ($a -band 16) {
                    if (-not ($a -band 1024)) { $stack.Push($e) }
                } elseif ($e.Name -like $Like) {
                    $found.Add((Plain-Path $e.FullName))
                }
            } catch { }
        }
    }
    $keys = New-Object 'string[]' $found.Count
    for ($i = 0; $i -lt $found.Count; $i++) { $keys[$i] = $found[$i].ToUpperInvariant() }
    $sorted = $found.ToArray()
    [Array]::Sort($keys, $sorted, [StringComparer]::Ordinal)
    return , $sorted
}

# Windows keeps these at the top of every drive; they are never games.
$driveRootSystemDirs = @('$RECYCLE.BIN', 'System Volume Information')

# Direct subfolders, hidden ones included. At the top of a drive, Windows' own folders (the two
# above and any that is both hidden and system, such as a recovery or config folder) are left
# out: a library declared as a whole drive would otherwise record them as games.
function Get-SubDirs([string]$Path) {
    $names = New-Object System.Collections.Generic.List[string]
    $script:lastError = $null
    if (-not (Test-Dir $Path)) { return , $names }
    $driveRoot = $Path -cmatch '^[A-Za-z]:\\?$'
    $listed = @()
    try { $listed = @(Get-ChildItem -LiteralPath $Path -Directory -Force -ErrorAction Stop) } catch { $script:lastError = Get-ErrorText $_ $Path }
    foreach ($d in $listed) {
        $name = [string]$d.Name
        if ($driveRoot) {
            $skip = (([int]$d.Attributes -band 6) -eq 6)
            foreach ($x in $driveRootSystemDirs) { if (Same-Text $name $x) { $skip = $true } }
            if ($skip) { continue }
        }
        $names.Add($name)
    }
    return , $names
}

# A missing key is no launcher; a key that exists but cannot be read is reported for the launcher
# whose section asks, since games it names may be missing.
function Add-RegistryProblem($ErrorRecord, [string]$Path) {
    if ($ErrorRecord.Exception -is [System.Management.Automation.ItemNotFoundException]) { return }
    if ([string]$ErrorRecord.CategoryInfo.Category -eq 'ObjectNotFound') { return }
    $script:lastError = Get-ErrorText $ErrorRecord $Path
    Add-Unreadable $sectionClient $Path 'registry key' $script:lastError
}

# A 32-bit Windows PowerShell on 64-bit Windows (run by hand from its SysWOW64 folder) sees
# HKLM\SOFTWARE through the 32-bit view, where it is the WOW6432Node keys: a key the script names
# outside WOW6432Node is read in the 64-bit view, as a 64-bit PowerShell reads it. $null when the
# provider's own view is the right one.
function Get-Reg64SubKey([string]$Path) {
    if (-not $wow64) { return $null }
    if (-not (Starts-With (With-Slash $Path) 'HKLM:\SOFTWARE\') -or (Starts-With (With-Slash $Path) 'HKLM:\SOFTWARE\WOW6432Node\')) { return $null }
    return $Path.Substring(6).TrimEnd('\')
}

function Open-Registry64Key([string]$SubKey) {
    $base = [Microsoft.Win32.RegistryKey]::OpenBaseKey([Microsoft.Win32.RegistryHive]::LocalMachine, [Microsoft.Win32.RegistryView]::Registry64)
    try { return $base.OpenSubKey($SubKey) } finally { $base.Dispose() }
}

# A key's values in the 64-bit view, shaped as Get-ItemProperty gives them; nothing for a key
# that is absent or has no values.
function Get-Reg64([string]$Path, [string]$SubKey) {
    $key = Open-Registry64Key $SubKey
    if (-not $key) { return $null }
    try {
        $names = @($key.GetValueNames())
        if ($names.Count -eq 0) { return $null }
        $o = New-OrderedTable
        foreach ($n in $names) {
            $label = $n
            if (-not $label) { $label = '(default)' }
            $o[$label] = $key.GetValue($n)
        }
        $o['PSChildName'] = Leaf-Name $SubKey
        return New-Object PSObject -Property $o
    } finally { $key.Dispose() }
}

function Get-Reg([string]$Path) {
    $script:lastError = $null
    $sub = Get-Reg64SubKey $Path
    if ($sub) {
        try { return Get-Reg64 $Path $sub } catch { Add-RegistryProblem $_ $Path; return $null }
    }
    try { return Get-ItemProperty -LiteralPath $Path -ErrorAction Stop } catch { Add-RegistryProblem $_ $Path; return $null }
}

# A subkey that cannot be opened fails alone: the others are still listed, and the key is named.
function Get-RegChildren([string]$Path) {
    $script:lastError = $null
    $sub = Get-Reg64SubKey $Path
    if ($sub) {
        try {
            $key = Open-Registry64Key $sub
            if (-not $key) { return @() }
            try { $names = @($key.GetSubKeyNames()) } finally { $key.Dispose() }
            return @(foreach ($n in $names) { New-Object PSObject -Property @{ PSChildName = $n } })
        } catch {
            Add-RegistryProblem $_ $Path
            return @()
        }
    }
    $problems = $null
    $children = @()
    try { $children = @(Get-ChildItem -LiteralPath $Path -ErrorAction SilentlyContinue -ErrorVariable problems) } catch {
        Add-RegistryProblem $_ $Path
        return @()
    }
    foreach ($p in @($problems)) {
        if ($p -is [System.Management.Automation.ErrorRecord]) { Add-RegistryProblem $p $Path; if ($script:lastError) { break } }
    }
    return $children
}

# A walk's failure other than access (which only hides what the user may not read), for the
# printed line of what it measured.
function Get-WalkProblem($ErrorRecord) {
    $x = $ErrorRecord.Exception
    while (($x -is [System.Management.Automation.MethodInvocationException] -or $x -is [System.Management.Automation.MethodException]) -and $x.InnerException) { $x = $x.InnerException }
    if ($x -is [System.UnauthorizedAccessException] -or $x -is [System.Security.SecurityException]) { return $null }
    return $x.Message
}

# Walks the tree itself instead of Get-ChildItem -Recurse, which in Windows PowerShell follows
# junctions and directory symbolic links: a game folder holding one would be counted twice or
# loop forever. Linked directories are skipped, unreadable ones contribute nothing, and an
# entry that cannot be read loses that entry alone, not the rest of its folder.
function Measure-Dir([string]$Path) {
    $bytes = [long]0
    $files = [long]0
    $newest = [long]-1
    $problem = $null
    if (Test-Dir $Path) {
        $stack = New-Object System.Collections.Generic.Stack[System.IO.DirectoryInfo]
        try { $stack.Push((New-Object System.IO.DirectoryInfo (Get-WalkPath $Path) -ErrorAction Stop)) } catch { $problem = Get-WalkProblem $_ }
        while ($stack.Count -gt 0) {
            $dir = $stack.Pop()
            try { $entries = $dir.GetFileSystemInfos() } catch {
                if (-not $problem) { $problem = Get-WalkProblem $_ }
                continue
            }
            foreach ($e in $entries) {
                try {
                    $a = [int]$e.Attributes
                    if ($a -band 16) {
                        if (-not ($a -band 1024)) { $stack.Push($e) }
                        continue
                    }
                    $length = $e.Length
                    $t = $e.LastWriteTimeUtc.Ticks
                } catch { continue }
                $files++
                $bytes += $length
                if ($t -gt $newest) { $newest = $t }
            }
        }
    }
    $last = $null
    if ($files -gt 0) {
        $last = (New-Object DateTime ($newest, [DateTimeKind]::Utc)).ToLocalTime().ToString('o')
    }
    return [ordered]@{ bytes = $bytes; files = $files; lastModified = $last; problem = $problem }
}

function Format-WalkProblem([string]$Problem) {
    if (-not $Problem) { return '' }
    return '   (not measured whole: ' + $Problem + ')'
}

function Proto-Exe([string]$Scheme) {
    foreach ($hive in @('HKLM:\SOFTWARE\Classes\', 'HKCU:\Software\Classes\')) {
        $k = Get-Reg ($hive + $Scheme + '\shell\open\command')
        if (-not $k) { continue }
        $cmd = [string]$k.'(default)'
        if (-not $cmd) { continue }
        $m = [regex]::Match($cmd, '^\s*"([^"]+\.exe)"')
        if ($m.Success) { return $m.Groups[1].Value }
        $m = [regex]::Match($cmd, '^\s*(.+?\.exe)', [Text.RegularExpressions.RegexOptions]::IgnoreCase)
        if ($m.Success) { return $m.Groups[1].Value }
    }
    return $null
}

function First-Match([string]$Text, [string]$Pattern) {
    if ($null -eq $Text) { return $null }
    $m = [regex]::Match($Text, $Pattern)
    if ($m.Success) { return $m.Groups[1].Value }
    return $null
}

# Launchers write sizes and times as text or numbers; 0 and anything unreadable mean "not
# recorded", and a member is then left out rather than written as 0.
function Positive-Long($Value) {
    $n = [long]0
    try { $n = [long]$Value } catch { return $null }
    if ($n -gt 0) { return $n }
    return $null
}

$unixEpoch = New-Object DateTime (1970, 1, 1, 0, 0, 0, [DateTimeKind]::Utc)

# Unix seconds (0 for "never played") as a local "o" time. A value past the year 5000 in seconds
# can only be milliseconds.
function Unix-Time($Seconds) {
    $s = Positive-Long $Seconds
    if (-not $s) { return $null }
    if ($s -gt 100000000000) { $s = [long][Math]::Floor($s / 1000) }
    try {
        return $unixEpoch.AddSeconds($s).ToLocalTime().ToString('o')
    } catch { return $null }
}

function Contains-Any([string]$Text, [string[]]$Needles) {
    foreach ($n in $Needles) {
        if ($n -and $Text.IndexOf($n, [StringComparison]::OrdinalIgnoreCase) -ge 0) { return $true }
    }
    return $false
}

# Looked up, not searched: every game asks, and a PC has hundreds of uninstall entries.
function Find-Uninstall([string]$Path) {
    $p = Norm $Path
    if (-not $p -or -not $uninsByLocation.ContainsKey($p)) { return $null }
    return $uninsByLocation[$p]
}
#endregion

#region The report: every record it holds, and the report itself
# Every record the report holds is made here, each as report/scan-report.schema.json defines it,
# and each builder adds its record to the collection named at the top.

# One entry per record, library or folder the scan could not read completely: client, the folder
# whose games may be missing (or the launcher-wide record itself) and the system's reason. The
# kind (manifest, library, folder, ...) only counts towards the section's closing line.
function Add-Unreadable([string]$Client, [string]$Path, [string]$Kind, [string]$Reason) {
    if (-not $Client -or -not $Path) { return }
    foreach ($u in $unreadable) {
        if ($u.client -eq $Client -and (Same-Text $u.path $Path) -and $u.reason -eq $Reason) { return }
    }
    $unreadable.Add([ordered]@{ client = $Client; path = $Path; reason = $Reason })
    $sectionProblems.Add($Kind)
}

# The size a game or leftover record carries. With -FindOnly the folder is not walked: the desktop
# host measures every recorded folder itself, by the same rules as Measure-Dir, and fills these.
function Measure-RecordFolder([string]$Path) {
    if ($FindOnly) { return [ordered]@{ bytes = [long]0; files = [long]0; lastModified = $null; problem = $null } }
    return Measure-Dir $Path
}

# "  {size}  {what}   [{from}]" for each game or leftover found, as it is found; without the size
# when nothing was measured, as the desktop host then prints its own line once it has measured.
function Write-FoundLine([string]$What, [string]$From, $Measure) {
    if ($FindOnly) {
        Write-Line ('  {0}   [{1}]' -f $What, $From)
        return
    }
    Write-Line (('  {0,10}  {1}   [{2}]' -f ('{0:N1} GB' -f ($Measure.bytes / 1GB)), $What, $From) + (Format-WalkProblem $Measure.problem))
}

function Add-Root([string]$Client, [string]$Path, [string]$From) {
    $p = Norm $Path
    if (-not $p) { return }
    $key = ('root|' + $Client + '|' + $p).ToLowerInvariant()
    if ($seen.ContainsKey($key)) { return }
    $seen[$key] = $true
    $roots.Add([ordered]@{ client = $Client; path = $p; from = $From; exists = (Test-Dir $p) })
}

# Whether the folder holds a recorded game, is one, or lies inside one.
function Is-Nested([string]$Path) {
    $p = With-Slash $Path
    if ($gameAncestors.ContainsKey($p) -or $gameFolders.ContainsKey($p)) { return $true }
    for ($i = $p.IndexOf([char]'\'); $i -ge 0 -and $i -lt $p.Length - 1; $i = $p.IndexOf([char]'\', $i + 1)) {
        if ($gameFolders.ContainsKey($p.Substring(0, $i + 1))) { return $true }
    }
    return $false
}

function Add-GameFolder([string]$Path) {
    $p = With-Slash $Path
    $gameFolders[$p] = $true
    for ($i = $p.LastIndexOf([char]'\', $p.Length - 2); $i -ge 0; $i = $p.LastIndexOf([char]'\', $i - 1)) {
        $gameAncestors[$p.Substring(0, $i + 1)] = $true
        if ($i -eq 0) { break }
    }
}

function Add-Game([string]$Client, [string]$Name, [string]$Path, [string]$From, $Extra) {
    $p = Norm $Path
    if (-not $p) { return }
    if (-not (Test-Dir $p)) { return }
    # Keyed by the folder it really is: a game reached through a link or a second drive letter
    # keeps the spelling of the first record that named it.
    $real = Resolve-RealPath $p
    $key = ('game|' + $real).ToLowerInvariant()
    if ($seen.ContainsKey($key)) { return }
    # Taken before the next two tests: a folder refused once stays refused for later rules.
    $seen[$key] = $true
    $leaf = Leaf-Name $p
    if ($leaf -match $launcherNames) { return }
    # A record naming a whole drive (an installer that wrote "C:\" as its location) is no game
    # folder: measuring it would walk the drive, and every later game on it would count as nested.
    if ($p -cmatch '^[A-Za-z]:\\$') { return }
    if (Is-Nested $real) { return }
    Add-GameFolder $real
    if (-not $Name) { $Name = $leaf }
    $parent = Parent-Path $p
    if (-not $parent) { $parent = $p }
    $loc = $null
    foreach ($l in $locations) {
        if ($l.client -eq $Client -and (Same-Text $l.path $parent)) { $loc = $l; break }
    }
    if (-not $loc) {
        $loc = [ordered]@{ client = $Client; path = $parent; games = (New-Object System.Collections.Generic.List[object]) }
        $locations.Add($loc)
    }
    $m = Measure-RecordFolder $p
    Write-FoundLine $Name $From $m
    $game = [ordered]@{
        name = $Name; path = $p; bytes = $m.bytes; files = $m.files; lastModified = $m.lastModified; from = $From
    }
    if ($Extra) {
        foreach ($k in @($Extra.Keys)) {
            if ($null -ne $Extra[$k]) { $game[$k] = $Extra[$k] }
        }
    }
    $loc.games.Add($game)
}

function Add-Launcher([string]$Client, [string]$Exe) {
    if (-not $Exe) { return }
    if ($launchers.Contains($Client)) { return }
    $t = ($Exe -replace ',\s*-?\d+\s*$', '').Trim().Trim('"')
    if ($t -notmatch '\.exe$') { return }
    if (-not (Test-File $t)) { return }
    $launchers[$Client] = Norm $t
}

function Uri-Spec([string]$Target) {
    return [ordered]@{ kind = 'uri'; target = $Target }
}

# A folder launchers left behind, offered for removal. $Keep: folders that hold a root or a
# launcher's own program, never offered; $Offered: the folders offered so far, which it joins.
function Add-Leftover([string]$Client, [string]$Path, [string]$Kind, [string]$From, $Keep, $Offered) {
    $p = Norm $Path
    if (-not $p -or -not (Test-Dir $p)) { return }
    if ($p -cmatch '^[A-Za-z]:\\$') { return }
    if ((Leaf-Name $p) -match $launcherNames) { return }
    # Anything a rule recorded, even a folder it then refused, belongs to that rule.
    $real = Resolve-RealPath $p
    if ($seen.ContainsKey(('game|' + $real).ToLowerInvariant())) { return }
    if (Is-Nested $real) { return }
    $lp = With-Slash $p
    foreach ($k in $Keep) { if (Starts-With $k $lp) { return } }
    # Listed once, by the first launcher that reaches it, and never inside another leftover.
    foreach ($l in $Offered) { if ((Starts-With $l $lp) -or (Starts-With $lp $l)) { return } }
    # A link's folder lives elsewhere: removing it frees nothing here, and its target may be in use.
    if (Is-Link $p) { return }
    $Offered.Add($lp)
    $m = Measure-RecordFolder $p
    Write-FoundLine $p ($Kind + ', ' + $From) $m
    $leftovers.Add([ordered]@{ client = $Client; path = $p; kind = $Kind; bytes = $m.bytes; files = $m.files; from = $From })
}

# The report's top level, its members in the schema's order: every location that holds games.
function New-ScanReport {
    $written = New-Object System.Collections.Generic.List[object]
    foreach ($loc in $locations) {
        if ($loc.games.Count -gt 0) { $written.Add($loc) }
    }
    $hostName = $env:COMPUTERNAME
    if (-not $hostName) { $hostName = $null }
    $report = [ordered]@{
        generatedAt = (Get-Date).ToString('o')
        host = $hostName
        source = 'powershell'
        drives = $driveInfo
        roots = $roots
        locations = $written
        launchers = $launchers
        leftovers = $leftovers
        unreadable = $unreadable
    }
    # Only a report whose sizes are still to be filled says so; a full report has no such member.
    if ($FindOnly) { $report['measured'] = $false }
    return $report
}
#endregion

#region Folders of games: every subfolder of a folder is one game
function Scan-Children([string]$Client, [string]$Folder, [string[]]$Exclude, [string]$From) {
    $f = Norm $Folder
    if (-not $f) { return }
    if (-not (Test-Dir $f)) { return }
    Add-Root $Client $f $From
    $subDirs = Get-SubDirs $f
    Add-ReadProblem $Client $f 'folder'
    foreach ($name in $subDirs) {
        $skip = $false
        foreach ($x in @($Exclude)) { if ($x -and (Same-Text $name $x)) { $skip = $true } }
        if (-not $skip) { Add-Game $Client $name (Join-Win $f $name) $From $null }
    }
}

# One launcher's default folders from the table at the top, in the order they are probed.
function Get-DefaultFolders([string]$Client) {
    $folders = New-Object System.Collections.Generic.List[string]
    $rule = $defaultFolders[$Client]
    $bases = @(@('AppData', @($env:APPDATA)), @('LocalAppData', @($env:LOCALAPPDATA)), @('Drives', @($drives)), @('ProgramFiles', @($pf)))
    foreach ($b in $bases) {
        foreach ($base in $b[1]) {
            foreach ($rel in @($rule[$b[0]])) { if ($rel) { $folders.Add((Join-Win $base $rel)) } }
        }
    }
    return , $folders
}

# Every subfolder of a launcher's default folders is one of its games.
function Find-DefaultFolderGames([string]$Client) {
    foreach ($f in (Get-DefaultFolders $Client)) {
        Scan-Children $Client $f $defaultFolders[$Client].Skip 'default folder'
    }
}
#endregion

#region Drives, program-files folders and the Windows uninstall index
# The drive list comes from Get-PSDrive, but never its Used and Free: in Windows PowerShell
# those ask WMI and can stall for minutes on a disconnected network drive. DriveInfo reads the
# sizes directly; a drive that is not ready (no medium, disconnected) has none and is not
# searched for game folders.
function Find-Drives {
    foreach ($d in @(Get-PSDrive -PSProvider FileSystem)) {
        if ([string]$d.Root -cmatch '^[A-Za-z]:\\$') {
            $total = [long]0
            $free = [long]0
            $ready = $false
            try {
                $info = New-Object System.IO.DriveInfo ([string]$d.Root)
                if ($info.IsReady) {
                    $total = [long]$info.TotalSize
                    $free = [long]$info.TotalFreeSpace
                    $ready = $true
                }
            } catch { }
            if ($ready) { $drives.Add([string]$d.Root) }
            $driveInfo.Add([ordered]@{ drive = [string]$d.Name + ':'; label = [string]$d.Description; total = $total; free = $free })
        }
    }
}

# A mapped network drive names its share; subst lists the letters that stand for a folder
# ("S:\: => D:\Games"). Both are asked only of the system, never guessed from the drives' contents.
function Find-DriveMaps {
    foreach ($d in @(Get-PSDrive -PSProvider FileSystem)) {
        $display = [string]$d.DisplayRoot
        if ([string]$d.Name -cmatch '^[A-Za-z]$' -and $display.StartsWith('\\', [StringComparison]::Ordinal)) {
            $driveMaps[([string]$d.Name).ToUpperInvariant() + ':'] = Norm $display
        }
    }
    # Where Windows resolves paths itself, subst need not be asked.
    if (Get-FinalPathApi) { return }
    $lines = @()
    try { $lines = @(& 'subst.exe' 2>$null) } catch { $lines = @() }
    foreach ($line in $lines) {
        $m = [regex]::Match([string]$line, '^([A-Za-z]):\\: => (.+)$')
        if ($m.Success) {
            $target = [string]$m.Groups[2].Value
            if ($target.StartsWith('UNC\', [StringComparison]::OrdinalIgnoreCase)) { $target = '\' + $target.Substring(3) }
            $driveMaps[$m.Groups[1].Value.ToUpperInvariant() + ':'] = Norm $target
        }
    }
}

# The 32-bit folder is asked of the shell first; the environment value covers hosts where the
# special folder is not known.
function Find-ProgramFiles {
    $pfSet = New-Table
    # ProgramW6432 is the 64-bit Program Files for 32-bit and 64-bit processes alike; a 32-bit
    # PowerShell's ProgramFiles is the x86 folder.
    foreach ($p in @($env:ProgramW6432, $env:ProgramFiles, [Environment]::GetFolderPath('ProgramFilesX86'), ${env:ProgramFiles(x86)} | Sort-Object)) {
        if ($p -and -not $pfSet.ContainsKey($p.ToLowerInvariant())) {
            $pfSet[$p.ToLowerInvariant()] = $true
            $pf.Add($p)
        }
    }
}

# The uninstall entries are read once per scan (each a registry read per entry, slow on Windows
# PowerShell 5.1): every entry's values in key order, and those with an uninstall command, for the
# rules that name games by their entry.
function Read-UninstallIndex {
    foreach ($uk in $uninstallKeys) {
        foreach ($sub in (Get-RegChildren $uk)) {
            $v = Get-Reg ($uk + '\' + $sub.PSChildName)
            if (-not $v) { continue }
            $uninstallEntries.Add($v)
            if (-not [string]$v.UninstallString) { continue }
            $entry = [ordered]@{
                key = [string]$sub.PSChildName
                name = [string]$v.DisplayName
                loc = (Norm ([string]$v.InstallLocation))
                cmd = [string]$v.UninstallString
                quiet = [string]$v.QuietUninstallString
                publisher = [string]$v.Publisher
            }
            $unins.Add($entry)
            if ($entry.loc -and -not $uninsByLocation.ContainsKey($entry.loc)) { $uninsByLocation[$entry.loc] = $entry }
        }
    }
}
#endregion

#region Steam
# Valve's text format: a quoted key followed by a quoted value or a braced block. Blocks become
# tables, whose keys match without regard to case: clients write both "Apps" and "apps".
function Read-Vdf([string]$Text) {
    # Tables made here rather than by New-Table: a manifest holds several, and a call costs more
    # than the table.
    $root = [System.Collections.Generic.Dictionary[string,object]]::new([StringComparer]::OrdinalIgnoreCase)
    $cur = $root
    $stack = [System.Collections.Generic.Stack[object]]::new()
    $key = $null
    foreach ($m in [regex]::Matches($Text, '"((?:[^"\\]|\\.)*)"|[{}]')) {
        if ($m.Value -eq '{') {
            $child = [System.Collections.Generic.Dictionary[string,object]]::new([StringComparer]::OrdinalIgnoreCase)
            if ($null -ne $key) {
                if ($cur[$key] -is [System.Collections.IDictionary]) { $child = $cur[$key] } else { $cur[$key] = $child }
            }
            $stack.Push($cur)
            $cur = $child
            $key = $null
        } elseif ($m.Value -eq '}') {
            if ($stack.Count -gt 0) { $cur = $stack.Pop() }
            $key = $null
        } elseif ($null -eq $key) {
            $key = $m.Groups[1].Value
        } else {
            $cur[$key] = $m.Groups[1].Value
            $key = $null
        }
    }
    return $root
}

# Whether a Valve text file is whole: every block closed, none closed twice. An update writes a
# manifest in place, and a read in the middle gets its first part only.
function Test-VdfWhole([string]$Text) {
    $depth = 0
    $blocks = 0
    foreach ($m in [regex]::Matches($Text, '"(?:[^"\\]|\\.)*"|[{}]')) {
        if ($m.Value -eq '{') { $depth++; $blocks++ }
        elseif ($m.Value -eq '}') { $depth--; if ($depth -lt 0) { return $false } }
    }
    return ($depth -eq 0 -and $blocks -gt 0)
}

# An app manifest's AppState block, its keys matched without regard to case (Steam writes
# "installdir", older clients "InstallDir"); $null with $lastError set when it is not a whole
# manifest with an install folder.
function Read-SteamManifest([string]$Path) {
    $text = Read-Text $Path
    if ($null -eq $text) { return $null }
    $app = $null
    if (Test-VdfWhole $text) { $app = (Read-Vdf $text)['AppState'] }
    if ($app -isnot [System.Collections.IDictionary]) {
        $script:lastError = $Path + ': the manifest is incomplete (Steam may be writing it)'
        return $null
    }
    if (-not [string]$app['installdir']) {
        $script:lastError = $Path + ': the manifest names no install folder'
        return $null
    }
    return $app
}

function Steam-Art([string]$SteamDir, [string]$AppId) {
    if (-not $SteamDir) { return $null }
    $dir = Join-Win $SteamDir ('appcache\librarycache\' + $AppId)
    if (-not (Test-Dir $dir)) { return $null }
    $art = New-OrderedTable
    $cover = Join-Win $dir 'library_600x900.jpg'
    if (Test-File $cover) { $art['cover'] = $cover }
    $header = Join-Win $dir 'header.jpg'
    if (-not (Test-File $header)) { $header = Join-Win $dir 'library_header.jpg' }
    if (Test-File $header) { $art['header'] = $header }
    if ($art.Count -eq 0) { return $null }
    return $art
}

function Find-SteamGames {
    $libraries = New-Object System.Collections.Generic.List[string]
    $sp = $null
    $reg = Get-Reg 'HKCU:\Software\Valve\Steam'
    if ($reg) { $sp = [string]$reg.SteamPath }
    if (-not $sp) {
        # A Steam installed for all users but never started by this user only has the machine key.
        $reg = Get-Reg 'HKLM:\SOFTWARE\WOW6432Node\Valve\Steam'
        if ($reg) { $sp = [string]$reg.InstallPath }
    }
    if ($sp) { $script:steamPath = Norm $sp }
    # App ids every library lists in libraryfolders.vdf, also of libraries whose drive is gone.
    $script:steamListedIds = New-Table
    if ($steamPath) {
        Add-Root 'steam' $steamPath 'registry: HKCU\Software\Valve\Steam'
        $libraries.Add($steamPath)
        $vdfPath = Join-Win $steamPath 'steamapps\libraryfolders.vdf'
        $vdf = Read-Text $vdfPath
        if ($null -eq $vdf -and $script:lastError) {
            # Libraries it names are unknown, and so are the app ids they hold.
            Add-Unreadable 'steam' $vdfPath 'configuration file' $script:lastError
            $script:steamIdsComplete = $false
        }
        if ($vdf) {
            # Current files give each library as an object with a "path"; files written before 2021
            # give it as the text value of a numbered key ("1" "D:\\SteamLibrary"). Numbered keys
            # also list app ids with their sizes, which are never paths.
            foreach ($m in [regex]::Matches($vdf, '"path"\s+"([^"]+)"|"\d+"\s+"((?:[A-Za-z]:|\\\\)[^"]*)"')) {
                # The file escapes backslashes by doubling them.
                $value = $m.Groups[1].Value
                if (-not $m.Groups[1].Success) { $value = $m.Groups[2].Value }
                $lib = Norm ($value.Replace('\\', '\'))
                if ($lib) {
                    Add-Root 'steam' $lib 'steamapps\libraryfolders.vdf'
                    $libraries.Add($lib)
                }
            }
            $folders = (Read-Vdf $vdf)['libraryfolders']
            if ($folders -is [System.Collections.IDictionary]) {
                foreach ($k in @($folders.Keys)) {
                    $entry = $folders[$k]
                    if ($entry -is [System.Collections.IDictionary] -and $entry['apps'] -is [System.Collections.IDictionary]) {
                        foreach ($id in @($entry['apps'].Keys)) { $script:steamListedIds[$id] = $true }
                    } elseif ($entry -is [System.Collections.IDictionary] -and $entry['path'] -or $entry -is [string] -and $entry -cmatch '^([A-Za-z]:|\\\\)') {
                        # A library without its app list: an unplugged one would hide its ids.
                        $script:steamIdsComplete = $false
                    }
                }
            }
        }
    }
    foreach ($lib in (Get-DefaultFolders 'steam')) {
        if (Test-Dir (Join-Win $lib 'steamapps')) { $libraries.Add((Norm $lib)) }
    }

    # Every user's local configuration records when each app was last started; the manifest's own
    # LastPlayed is missing in older files and often 0.
    $steamPlayed = New-Table
    if ($steamPath) {
        foreach ($user in (Get-SubDirs (Join-Win $steamPath 'userdata'))) {
            $text = Read-Text (Join-Win $steamPath ('userdata\' + $user + '\config\localconfig.vdf'))
            if (-not $text) { continue }
            $node = Read-Vdf $text
            foreach ($k in @('UserLocalConfigStore', 'Software', 'Valve', 'Steam', 'apps')) {
                if ($node -is [System.Collections.IDictionary]) { $node = $node[$k] }
            }
            if ($node -isnot [System.Collections.IDictionary]) { continue }
            foreach ($id in @($node.Keys)) {
                if ($node[$id] -isnot [System.Collections.IDictionary]) { continue }
                $t = Positive-Long $node[$id]['LastPlayed']
                if ($t -and (-not $steamPlayed.ContainsKey($id) -or $t -gt $steamPlayed[$id])) { $steamPlayed[$id] = $t }
            }
        }
    }

    # One library reached two ways (a link, a second drive letter) is scanned once, under the
    # spelling of the first record that named it: the registry, then libraryfolders.vdf, then
    # the probed folders.
    $libSeen = New-Table
    $unique = New-Object System.Collections.Generic.List[string]
    foreach ($lib in $libraries) {
        $real = (Resolve-RealPath $lib).ToLowerInvariant()
        if ($libSeen.ContainsKey($real)) { continue }
        $libSeen[$real] = $true
        $unique.Add($lib)
    }

    # The libraries and installed app ids are kept for the leftover pass: Steam keeps caches and
    # downloads per app id and does not always remove them with the game. A library offers
    # leftovers only when it was listed, every manifest in it was read, and none is mid-way
    # through an install, update, move or uninstall.
    foreach ($lib in @($unique | Sort-Object)) {
        $apps = Join-Win $lib 'steamapps'
        if (-not (Test-Dir $apps)) {
            # A library folder that exists but cannot be looked into hides every game in it; one
            # that is not there (a drive not plugged in) is simply absent.
            if (Test-Dir $lib) {
                $null = Get-SubDirs $lib
                if ($script:lastError) {
                    Add-Unreadable 'steam' $lib 'library' $script:lastError
                    $script:steamIdsComplete = $false
                }
            }
            continue
        }
        $state = @{ Listed = $true; Read = $true; Settled = $true }
        $steamLibState[$lib.ToLowerInvariant()] = $state
        $steamLibs.Add($lib)
        $manifestFiles = @()
        try {
            # Listed whole and matched here: a filtered listing of a folder that cannot be read
            # gives nothing instead of failing on some systems.
            $manifestFiles = @(Get-ChildItem -LiteralPath $apps -File -Force -ErrorAction Stop)
        } catch {
            $state.Listed = $false
            $script:steamIdsComplete = $false
            Add-Unreadable 'steam' $lib 'library' (Get-ErrorText $_ $apps)
        }
        # Games live in steamapps\common: when it cannot be looked into, their folders cannot be
        # confirmed and they would vanish from the scan.
        $null = Get-SubDirs (Join-Win $apps 'common')
        if ($script:lastError) {
            $state.Listed = $false
            Add-Unreadable 'steam' $lib 'library' $script:lastError
        }
        foreach ($f in $manifestFiles) {
            if ($f.Name -notlike 'appmanifest_*.acf') { continue }
            $appId = [regex]::Match($f.Name, '\d+').Value
            # Any manifest, even one the rules below skip or cannot read, means Steam still has the
            # app installed.
            $steamAppIds[$appId] = $true
            $manifestPath = Join-Win $apps $f.Name
            $app = Read-SteamManifest $manifestPath
            if (-not $app) {
                # Its game folder is unknown: the library's games may be missing, and no folder
                # of it can be called an orphan. A manifest gone since the listing is Steam
                # removing an app: nothing is missing, but the library is not at rest.
                if ($script:lastError) {
                    $state.Read = $false
                    Add-Unreadable 'steam' $lib 'manifest' $script:lastError
                } else {
                    $state.Settled = $false
                }
                continue
            }
            $name = [string]$app['name']
            $dirName = [string]$app['installdir']
            $gameDir = Join-Win $apps ('common\' + $dirName)
            $steamClaimed[$gameDir.ToLowerInvariant()] = $true
            # StateFlags 4 alone is a finished install at rest; anything else is a download,
            # update, move, validation or uninstall under way, whose files may be anywhere in the
            # library.
            $flags = [string]$app['StateFlags']
            if ($flags -ne '4') { $state.Settled = $false }
            if ($name -match '^Steamworks (Common Red[Ii]str[Ii]butables|Shared)$') { continue }
            if (-not $name) { continue }
            # Bit 4 of StateFlags marks a full install; without it the first download has not finished
            # (or files are being removed), but the folder already takes disk space.
            $gameState = $null
            $n = [long]0
            if ($flags -and [long]::TryParse($flags, [ref]$n) -and -not ($n -band 4)) { $gameState = 'incomplete' }
            $played = Positive-Long $app['LastPlayed']
            if ($steamPlayed.ContainsKey($appId) -and $steamPlayed[$appId] -gt $played) { $played = $steamPlayed[$appId] }
            Add-Game 'steam' $name $gameDir 'steamapps\appmanifest' ([ordered]@{
                appId = $appId
                launch = (Uri-Spec ('steam://rungameid/' + $appId))
                uninstall = (Uri-Spec ('steam://uninstall/' + $appId))
                art = (Steam-Art $steamPath $appId)
                state = $gameState
                declaredBytes = (Positive-Long $app['SizeOnDisk'])
                lastPlayed = (Unix-Time $played)
            })
        }
    }
}
#endregion

#region Epic Games
function Find-EpicGames {
    $epicHint = 'Epic Games Launcher has no uninstall command. In the launcher open Library, click the three dots on the game and choose Uninstall.'
    $iniPath = Join-Win $env:LOCALAPPDATA 'EpicGamesLauncher\Saved\Config\Windows\GameUserSettings.ini'
    $ini = Read-Text $iniPath
    Add-ReadProblem 'epic' $iniPath 'configuration file'
    $defaultDir = First-Match $ini '(?m)^DefaultAppInstallLocation=(.+)$'
    if ($defaultDir) { Add-Root 'epic' $defaultDir.Trim() 'GameUserSettings.ini' }

    $manifestDir = Join-Win $env:ProgramData 'Epic\EpicGamesLauncher\Data\Manifests'
    if (Test-Dir $manifestDir) {
        # The manifests name folders anywhere: one that cannot be read may hide any Epic game, so
        # the folder of manifests itself is what could not be read.
        $items = @()
        try { $items = @(Get-ChildItem -LiteralPath $manifestDir -File -Force -ErrorAction Stop) } catch {
            Add-Unreadable 'epic' $manifestDir 'folder' (Get-ErrorText $_ $manifestDir)
        }
        foreach ($f in $items) {
            if ($f.Name -notlike '*.item') { continue }
            $item = Read-Json (Join-Win $manifestDir $f.Name)
            Add-ReadProblem 'epic' $manifestDir 'manifest'
            if (-not $item -or -not $item.InstallLocation) { continue }
            $appName = [string]$item.AppName
            # Engine installs share the manifest format but are not games.
            if ($appName -like 'UE_*') { continue }
            # Add-on content names its main game and lives in the same folder.
            if ($item.MainGameAppName -and [string]$item.MainGameAppName -ne $appName) { continue }
            if ([string]$item.DisplayName -match 'Qu[Ii]xel Br[Ii]dge|Unreal Eng[Ii]ne|Tw[Ii]nmot[Ii]on') { continue }
            $launchId = [string]$item.CatalogNamespace + ':' + [string]$item.CatalogItemId + ':' + $appName
            $exe = $null
            if ($item.LaunchExecutable) { $exe = [string]$item.InstallLocation + '\' + [string]$item.LaunchExecutable }
            Add-Game 'epic' ([string]$item.DisplayName) ([string]$item.InstallLocation) 'Epic manifest' ([ordered]@{
                appId = $appName
                launch = [ordered]@{
                    kind = 'uri'
                    target = 'com.epicgames.launcher://apps/' + [uri]::EscapeDataString($launchId) + '?action=launch&silent=true'
                    exe = $exe
                    cwd = [string]$item.InstallLocation
                }
                uninstall = [ordered]@{ kind = 'hint'; target = $epicHint }
                state = $(if ([string]$item.bIsIncompleteInstall -eq 'True') { 'incomplete' } else { $null })
                declaredBytes = (Positive-Long $item.InstallSize)
            })
        }
    }

    $installedPath = Join-Win $env:ProgramData 'Epic\UnrealEngineLauncher\LauncherInstalled.dat'
    $installed = Read-Json $installedPath
    Add-ReadProblem 'epic' $installedPath 'configuration file'
    if ($installed) {
        foreach ($entry in @($installed.InstallationList)) {
            if (-not $entry -or -not $entry.InstallLocation) { continue }
            if ([string]$entry.AppName -like 'UE_*') { continue }
            Add-Game 'epic' $null ([string]$entry.InstallLocation) 'LauncherInstalled.dat' $null
        }
    }

    Find-DefaultFolderGames 'epic'
}
#endregion

#region GOG Galaxy
function Find-GogGames {
    foreach ($key in @('HKLM:\SOFTWARE\WOW6432Node\GOG.com\Games', 'HKLM:\SOFTWARE\GOG.com\Games')) {
        foreach ($sub in (Get-RegChildren $key)) {
            $v = Get-Reg ($key + '\' + $sub.PSChildName)
            if (-not $v -or -not $v.path) { continue }
            # Entries that depend on another game are its add-ons, installed into its folder.
            if ($v.dependsOn) { continue }
            $launch = $null
            if ($v.exe) {
                $cwd = [string]$v.workingDir
                if (-not $cwd) { $cwd = [string]$v.path }
                $launch = [ordered]@{ kind = 'exe'; target = [string]$v.exe; args = [string]$v.launchParam; cwd = $cwd }
            }
            Add-Game 'gog' ([string]$v.gameName) ([string]$v.path) 'registry: GOG.com\Games' ([ordered]@{
                appId = [string]$v.productID
                launch = $launch
            })
        }
    }

    $galaxyPath = Join-Win $env:ProgramData 'GOG.com\Galaxy\config.json'
    $galaxy = Read-Json $galaxyPath
    Add-ReadProblem 'gog' $galaxyPath 'configuration file'
    if ($galaxy -and $galaxy.libraryPath) {
        Scan-Children 'gog' ([string]$galaxy.libraryPath) @() 'Galaxy config.json'
    }

    Find-DefaultFolderGames 'gog'
}
#endregion

#region Ubisoft Connect
# Install folders carry terse names; the launcher's configuration cache holds the real titles.
# The cache is a protocol buffer: a run of length-delimited records, each holding the product's
# ids as varints and its configuration, a YAML text, as a length-delimited string (field 3).
# The text "version:" is no record boundary: it also starts lines inside a record, and the
# length before a record's text can itself be a letter. Titles (shortcut_name, name) are often
# keys (EXE_SHORTCUT_NAME_1, GAMENAME) whose text is under the record's own
# "localizations: default:"; a key is never a name.
function Yaml-Value([string]$Raw) {
    $v = $Raw.Trim()
    if ($v.Length -ge 2 -and $v[0] -eq '"' -and $v[$v.Length - 1] -eq '"') {
        $v = $v.Substring(1, $v.Length - 2)
        # Double-quoted YAML escapes (\", \\, \u00AE) are the ones .NET unescapes.
        try { $v = [regex]::Unescape($v) } catch { }
    } elseif ($v.Length -ge 2 -and $v[0] -eq "'" -and $v[$v.Length - 1] -eq "'") {
        $v = $v.Substring(1, $v.Length - 2).Replace("''", "'")
    }
    return $v
}

# The records of the cache as (ids, YAML text): each record is field 1 of the file, its ids
# fields 1 and 2, its text field 3. A file that holds the record fields themselves one after
# another, without the enclosing field, reads the same. A record that does not parse is
# skipped; a framing that breaks off (a cache being rewritten) ends the list with the records
# before it.
function Get-UbisoftRecords([byte[]]$B) {
    $records = New-Object System.Collections.Generic.List[object]
    $loose = New-Object System.Collections.Generic.List[string]
    $pos = 0
    try {
        while ($pos -lt $B.Length) {
            $key = Pb-Varint $B ([ref]$pos) $B.Length
            $wire = [int]($key -band 7)
            $field = $key -shr 3
            if ($wire -eq 0) {
                $n = Pb-Varint $B ([ref]$pos) $B.Length
                if ($field -eq 1 -or $field -eq 2) { $loose.Add([string]$n) }
                continue
            }
            if ($wire -eq 1) { $pos += 8; continue }
            if ($wire -eq 5) { $pos += 4; continue }
            if ($wire -ne 2) { break }
            $length = Pb-Varint $B ([ref]$pos) $B.Length
            if ($length -lt 0 -or $pos + $length -gt $B.Length) { break }
            $start = $pos
            $pos += [int]$length
            if ($field -eq 3) {
                $records.Add(@(, $loose.ToArray()) + @([Text.Encoding]::UTF8.GetString($B, $start, $pos - $start)))
                $loose.Clear()
                continue
            }
            $fields = $null
            try { $fields = Pb-Read $B $start $pos } catch { continue }
            $ids = New-Object System.Collections.Generic.List[string]
            $yaml = $null
            foreach ($f in $fields) {
                if ($f[1] -eq 0 -and ($f[0] -eq 1 -or $f[0] -eq 2)) { $ids.Add([string]$f[2]) }
                if ($f[1] -eq 2 -and $f[0] -eq 3) { $yaml = [Text.Encoding]::UTF8.GetString($B, $f[2], $f[3] - $f[2]) }
            }
            if ($yaml) { $records.Add(@(, $ids.ToArray()) + @($yaml)) }
        }
    } catch { }
    return , $records
}

# The scalar values of a YAML text as (path, raw value), the path made of the keys and list
# positions above the value ("root/start_game/online/executables/0/shortcut_name"). Enough
# YAML for the cache's block style: mappings, lists (indented or not), quoted keys and block
# texts, whose lines are never read as keys.
function Read-UbisoftYaml([string]$Text) {
    $values = New-Object System.Collections.Generic.List[object]
    # Open nodes: @(kind, column, name, items) for a key ('k') or a list item ('i').
    $stack = New-Object System.Collections.Generic.List[object]
    $blockColumn = -1
    foreach ($line in ($Text -split '\n')) {
        $line = $line.TrimEnd([char]13)
        $body = $line.TrimStart([char]32)
        $column = $line.Length - $body.Length
        if ($blockColumn -ge 0) {
            if ($body -eq '' -or $column -gt $blockColumn) { continue }
            $blockColumn = -1
        }
        if ($body -eq '' -or $body.StartsWith('#', [StringComparison]::Ordinal)) { continue }
        $isItem = ($body -eq '-' -or $body.StartsWith('- ', [StringComparison]::Ordinal))
        if ($isItem) {
            while ($stack.Count -gt 0) {
                $top = $stack[$stack.Count - 1]
                if (($top[0] -eq 'i' -and $top[1] - 2 -ge $column) -or ($top[0] -eq 'k' -and $top[1] -gt $column)) {
                    $stack.RemoveAt($stack.Count - 1)
                } else { break }
            }
            $index = 0
            if ($stack.Count -gt 0) {
                $parent = $stack[$stack.Count - 1]
                $index = $parent[3]
                $parent[3] = $index + 1
            }
            $rest = $body.Substring(1).TrimStart([char]32)
            $column = $line.Length - $rest.Length
            if ($body -eq '-') { $column = $line.Length + 1 }
            $stack.Add(@('i', $column, [string]$index, 0))
            $body = $rest
            if ($body -eq '') { continue }
        }
        $kv = [regex]::Match($body, '^(?:"((?:[^"\\]|\\.)*)"|''((?:[^'']|'''')*)''|([^\s"''#:][^:]*?))[ \t]*:(?:[ \t]+(.*))?$')
        $path = @(foreach ($open in $stack) { $open[2] }) -join '/'
        if (-not $kv.Success) {
            if ($isItem) { $values.Add(@($path, $body)) }
            continue
        }
        if (-not $isItem) {
            while ($stack.Count -gt 0) {
                $top = $stack[$stack.Count - 1]
                if (($top[0] -eq 'k' -and $top[1] -ge $column) -or ($top[0] -eq 'i' -and $top[1] -gt $column)) {
                    $stack.RemoveAt($stack.Count - 1)
                } else { break }
            }
            $path = @(foreach ($open in $stack) { $open[2] }) -join '/'
        }
        $name = $kv.Groups[3].Value
        if ($kv.Groups[1].Success) { $name = Yaml-Value ('"' + $kv.Groups[1].Value + '"') }
        if ($kv.Groups[2].Success) { $name = $kv.Groups[2].Value.Replace("''", "'") }
        if ($path) { $path = $path + '/' + $name } else { $path = $name }
        $value = $kv.Groups[4].Value.Trim()
        if ($value -eq '') {
            $stack.Add(@('k', $column, $name, 0))
        } elseif ($value -match '^[|>][-+0-9]*$') {
            $blockColumn = $column
        } else {
            $values.Add(@($path, $value))
        }
    }
    return , $values
}

# A title value: a localization key becomes its text; a key without a text, or a value that
# only looks like one (capitals, digits and underscores), is no title.
function Ubi-Text([string]$Raw, $Localizations) {
    if ($null -eq $Raw) { return $null }
    $v = Yaml-Value $Raw
    if ($Localizations.ContainsKey($v)) { return $Localizations[$v].Trim() }
    if (-not $v -or $v -cmatch '^[A-Z][A-Z0-9_]*$') { return $null }
    return $v
}

# Install id -> title. Each executable's shortcut_name names the install its own
# working_directory registers, else the record's name, display name or game identifier does.
# A record whose ids include the install's is that install's own and wins over another
# record that only registers the same folder (an add-on); otherwise the first title wins.
function Get-UbisoftTitles([byte[]]$Cache, $Wanted) {
    $own = New-Table
    $other = New-Table
    foreach ($record in (Get-UbisoftRecords $Cache)) {
        $ids = $record[0]
        $yaml = $record[1]
        $registers = [regex]::Matches($yaml, 'Installs\\(\d+)\\InstallDir')
        $needed = $false
        foreach ($m in $registers) { if ($Wanted.ContainsKey($m.Groups[1].Value)) { $needed = $true } }
        if (-not $needed) { continue }
        $values = Read-UbisoftYaml $yaml
        $loc = New-Object 'System.Collections.Generic.Dictionary[string,string]'
        $shortcuts = New-Table
        $top = New-Table
        foreach ($v in $values) {
            $m = [regex]::Match($v[0], '^localizations/default/([^/]+)$')
            if ($m.Success) {
                if (-not $loc.ContainsKey($m.Groups[1].Value)) { $loc[$m.Groups[1].Value] = Yaml-Value $v[1] }
            } elseif ($v[0] -match '^(.*)/shortcut_name$') {
                if (-not $shortcuts.ContainsKey($Matches[1])) { $shortcuts[$Matches[1]] = $v[1] }
            } elseif ($v[0] -eq 'root/name' -or $v[0] -eq 'root/display_name' -or $v[0] -eq 'root/installer/game_identifier') {
                if (-not $top.ContainsKey($v[0])) { $top[$v[0]] = $v[1] }
            }
        }
        $recordTitle = $null
        foreach ($k in @('root/name', 'root/display_name', 'root/installer/game_identifier')) {
            $recordTitle = Ubi-Text $top[$k] $loc
            if ($recordTitle) { break }
        }
        foreach ($v in $values) {
            $m = [regex]::Match([string]$v[1], 'Installs\\(\d+)\\InstallDir')
            if (-not $m.Success) { continue }
            $id = $m.Groups[1].Value
            # The shortcut of the innermost node that holds both, its executable's own.
            $title = $null
            $nearest = $null
            foreach ($item in @($shortcuts.Keys)) {
                if ($v[0].StartsWith($item + '/', [StringComparison]::Ordinal) -and ($null -eq $nearest -or $item.Length -gt $nearest.Length)) {
                    $nearest = $item
                }
            }
            if ($null -ne $nearest) { $title = Ubi-Text $shortcuts[$nearest] $loc }
            if (-not $title) { $title = $recordTitle }
            if (-not $title) { continue }
            $into = $other
            if ($ids -contains $id) { $into = $own }
            if (-not $into.ContainsKey($id)) { $into[$id] = $title }
        }
    }
    foreach ($id in @($other.Keys)) { if (-not $own.ContainsKey($id)) { $own[$id] = $other[$id] } }
    return $own
}

function Find-UbisoftGames {
    # The cache lives under LOCALAPPDATA; older launchers kept it in their own folder.
    $cache = Join-Win $env:LOCALAPPDATA 'Ubisoft Game Launcher\cache\configuration\configurations'
    if (-not (Test-File $cache)) {
        foreach ($key in @('HKLM:\SOFTWARE\WOW6432Node\Ubisoft\Launcher', 'HKLM:\SOFTWARE\Ubisoft\Launcher')) {
            $v = Get-Reg $key
            if ($v -and $v.InstallDir -and (Test-File (Join-Win ([string]$v.InstallDir) 'cache\configuration\configurations'))) {
                $cache = Join-Win ([string]$v.InstallDir) 'cache\configuration\configurations'
                break
            }
        }
    }

    $ubiKey = 'HKLM:\SOFTWARE\WOW6432Node\Ubisoft\Launcher\Installs'
    $installs = New-Object System.Collections.Generic.List[object]
    $wanted = New-Table
    foreach ($sub in (Get-RegChildren $ubiKey)) {
        $id = [string]$sub.PSChildName
        $v = Get-Reg ($ubiKey + '\' + $id)
        if (-not $v -or -not $v.InstallDir) { continue }
        $installs.Add(@($id, [string]$v.InstallDir))
        $wanted[$id] = $true
    }
    # Only the records of installed products are read through: the cache holds every product
    # the account owns.
    $titles = New-Table
    $bytes = Read-Bytes $cache
    if ($bytes -and $wanted.Count) { $titles = Get-UbisoftTitles $bytes $wanted }

    foreach ($install in $installs) {
        $id = $install[0]
        $title = $titles[$id]
        if (-not $title) {
            # The launcher's uninstall entry for the install carries the title too.
            foreach ($u in $unins) {
                if ((Same-Text $u.key ('Uplay Install ' + $id)) -and $u.name) { $title = $u.name; break }
            }
        }
        Add-Game 'ubisoft' $title $install[1] 'registry: Ubisoft\Launcher\Installs' ([ordered]@{
            appId = $id
            launch = (Uri-Spec ('uplay://launch/' + $id + '/0'))
            uninstall = (Uri-Spec ('uplay://uninstall/' + $id))
        })
    }

    # Current launchers write settings.yml; some builds are reported to write settings.yaml.
    $settings = Read-Text (Join-Win $env:LOCALAPPDATA 'Ubisoft Game Launcher\settings.yml')
    Add-ReadProblem 'ubisoft' (Join-Win $env:LOCALAPPDATA 'Ubisoft Game Launcher\settings.yml') 'configuration file'
    if ($null -eq $settings) { $settings = Read-Text (Join-Win $env:LOCALAPPDATA 'Ubisoft Game Launcher\settings.yaml') }
    $ubiDir = First-Match $settings '(?m)^\s*game_installation_path:\s*(.+)$'
    if ($ubiDir) {
        Scan-Children 'ubisoft' ($ubiDir.Trim().Trim('"')) @() 'Ubisoft settings.yml'
    }

    Find-DefaultFolderGames 'ubisoft'
}
#endregion

#region EA app / Origin
# Installer scripts write InstallDir or "Install Dir", the EA app writes InstallPath.
function Ea-Dir($Values) {
    if (-not $Values) { return $null }
    foreach ($name in @('Install Dir', 'InstallDir', 'InstallPath', 'InstallLocation')) {
        if ($Values.$name) { return [string]$Values.$name }
    }
    return $null
}

# The title an installed game's own installer data gives, in English: gameTitle (en_US) of
# DiPManifest\gameTitles, or the title of game\metadata\localeInfo (en_US) in older files.
# Folder names drop what Windows forbids in them ("The Sims 2 Ultimate Collection").
function Get-EaInstallerTitle([string]$Dir) {
    $text = Read-Text (Join-Win $Dir '__Installer\installerdata.xml')
    if (-not $text) { return $null }
    # A document type in the file is neither fetched nor expanded.
    $doc = New-Object System.Xml.XmlDocument
    $reader = New-Object System.Xml.XmlTextReader (New-Object System.IO.StringReader $text)
    try {
        $reader.DtdProcessing = [System.Xml.DtdProcessing]::Ignore
        $reader.XmlResolver = $null
        $doc.Load($reader)
    } catch { return $null } finally { $reader.Close() }
    foreach ($node in @($doc.SelectNodes('/DiPManifest/gameTitles/gameTitle'))) {
        if ((Same-Text $node.GetAttribute('locale') 'en_US') -and $node.InnerText.Trim()) { return $node.InnerText.Trim() }
    }
    foreach ($node in @($doc.SelectNodes('/game/metadata/localeInfo'))) {
        $title = $node.SelectSingleNode('title')
        if ((Same-Text $node.GetAttribute('locale') 'en_US') -and $title -and $title.InnerText.Trim()) { return $title.InnerText.Trim() }
    }
    return $null
}

# $Parent: the values of the title's own key when its folder sits in a subkey of it
# (EA Games\<title>\Setup); they stand in for a name or uninstaller the subkey lacks.
function Add-EaTitle($Values, [string]$Dir, [string]$From, $Parent) {
    $nd = Norm $Dir
    # The EA app, EA Desktop and Origin keep their own folders under the same keys.
    if (-not $nd -or (Leaf-Name $nd) -match $launcherNames) { return }
    $displayName = $null
    $uninstall = $null
    foreach ($keyValues in @($Values, $Parent)) {
        if (-not $keyValues) { continue }
        if (-not $displayName) { $displayName = [string]$keyValues.DisplayName }
        if (-not $uninstall -and $keyValues.'Uninstall Program') {
            $target = ('"' + ([string]$keyValues.'Uninstall Program').Trim('"') + '" ' + [string]$keyValues.'Uninstall Arguments').Trim()
            $uninstall = [ordered]@{ kind = 'cmd'; target = $target }
        }
    }
    if (-not $displayName) { $displayName = Get-EaInstallerTitle $nd }
    Add-Game 'ea' $displayName $Dir $From ([ordered]@{ uninstall = $uninstall })
}

# A .mfst manifest is a URL query ("?currentstate=...&dipinstallpath=...&id=..."). Key names
# come in several spellings (dipinstallpath, dipInstallPath), sometimes twice with one empty.
function Query-Value([string]$Text, [string]$Key) {
    if ($null -eq $Text) { return $null }
    $t = $Text.Trim()
    if ($t.StartsWith('?', [StringComparison]::Ordinal)) { $t = $t.Substring(1) }
    foreach ($pair in $t.Split([char]'&')) {
        $i = $pair.IndexOf([char]'=')
        if ($i -lt 0 -or -not (Same-Text $pair.Substring(0, $i) $Key)) { continue }
        $value = [uri]::UnescapeDataString($pair.Substring($i + 1))
        if ($value) { return $value }
    }
    return $null
}

function Find-EaGames {
    $eaKeys = @(
        'HKLM:\SOFTWARE\WOW6432Node\EA Games',
        'HKLM:\SOFTWARE\WOW6432Node\Electronic Arts',
        'HKLM:\SOFTWARE\WOW6432Node\Origin Games',
        'HKLM:\SOFTWARE\EA Games',
        'HKLM:\SOFTWARE\Electronic Arts'
    )

    foreach ($key in $eaKeys) {
        $from = 'registry: ' + (Leaf-Name $key)
        foreach ($sub in (Get-RegChildren $key)) {
            $subPath = $key + '\' + $sub.PSChildName
            $v = Get-Reg $subPath
            $dir = Ea-Dir $v
            if ($dir) { Add-EaTitle $v $dir $from; continue }
            # Without a folder of its own the key is either a title whose folder sits under a
            # per-locale key (digits, such as 1033), or a group of titles one level deeper
            # (Electronic Arts\EA Games\<title>), each its own game even when they share a folder.
            # A key of its own with one such subkey is that title's (EA Games\<title>\Setup): its
            # name and uninstaller stay the title's. Under a key holding several, an uninstaller
            # would belong to none of them in particular.
            $localeDir = $null
            $titles = New-Object System.Collections.Generic.List[object]
            foreach ($inner in (Get-RegChildren $subPath)) {
                $iv = Get-Reg ($subPath + '\' + $inner.PSChildName)
                $innerDir = Ea-Dir $iv
                if (-not $innerDir) { continue }
                if ([string]$inner.PSChildName -match '^\d+$') {
                    if (-not $localeDir) { $localeDir = $innerDir }
                } else {
                    $titles.Add(@($iv, $innerDir))
                }
            }
            $parent = $null
            if ($titles.Count -eq 1) { $parent = $v }
            foreach ($t in $titles) { Add-EaTitle $t[0] $t[1] $from $parent }
            if ($localeDir) { Add-EaTitle $v $localeDir $from $null }
        }
    }

    foreach ($file in (Find-Files (Join-Win $env:ProgramData 'Origin\LocalContent') '*.mfst')) {
        $text = Read-Text $file
        # The manifest alone names its game's folder, so the entry is the manifest itself.
        if ($null -eq $text) { Add-ReadProblem 'ea' (ConvertTo-RecordPath $file) 'manifest' }
        $dir = Norm (Query-Value $text 'dipinstallpath')
        if (-not $dir) { continue }
        # Manifests are written when a download starts and stay after an uninstall; only a finished
        # install has its installer data.
        if (-not (Test-File (Join-Win $dir '__Installer\installerdata.xml'))) { continue }
        # The offer id is stored percent-encoded (OFB-EAST%3a109552); it is kept decoded and encoded
        # once for the launch address.
        $offer = Query-Value $text 'id'
        if (-not $offer) { $offer = '' }
        $launch = $null
        if ($offer) {
            $launch = Uri-Spec ('origin2://game/launch?offerIds=' + [uri]::EscapeDataString($offer) + '&autoDownload=1')
        }
        Add-Game 'ea' (Get-EaInstallerTitle $dir) $dir 'Origin LocalContent .mfst' ([ordered]@{ appId = $offer; launch = $launch })
    }

    Find-DefaultFolderGames 'ea'
}
#endregion

#region Battle.net
# The agent's product.db is a protocol buffer: installs (field 1), each with its uid (1),
# settings (3) holding the install folder (1), and a cached state (4) whose base state (1) says
# whether the product is still installed (1). Uninstalled products can stay in the file.
function Pb-Varint([byte[]]$B, [ref]$Pos, [int]$End) {
    $value = [long]0
    $shift = 0
    while ($true) {
        if ($Pos.Value -ge $End -or $shift -gt 63) { throw 'truncated varint' }
        $byte = $B[$Pos.Value]
        $Pos.Value++
        $value = $value -bor ([long]($byte -band 0x7F) -shl $shift)
        if (-not ($byte -band 0x80)) { return $value }
        $shift += 7
    }
}

# The fields of one message as (number, wire type, value) for varints and (number, 2, start,
# end) for length-delimited values; anything malformed throws.
function Pb-Read([byte[]]$B, [int]$Start, [int]$End) {
    $fields = New-Object System.Collections.Generic.List[object]
    $pos = $Start
    while ($pos -lt $End) {
        $key = Pb-Varint $B ([ref]$pos) $End
        $wire = [int]($key -band 7)
        $field = $key -shr 3
        if ($field -lt 1) { throw 'bad field number' }
        if ($wire -eq 0) {
            $fields.Add(@($field, 0, (Pb-Varint $B ([ref]$pos) $End)))
        } elseif ($wire -eq 2) {
            $length = Pb-Varint $B ([ref]$pos) $End
            if ($length -lt 0 -or $pos + $length -gt $End) { throw 'bad length' }
            $fields.Add(@($field, 2, $pos, [int]($pos + $length)))
            $pos += [int]$length
        } elseif ($wire -eq 1) {
            $pos += 8
        } elseif ($wire -eq 5) {
            $pos += 4
        } else {
            throw 'bad wire type'
        }
    }
    if ($pos -ne $End) { throw 'message overruns' }
    return , $fields
}

function Bnet-Installs([byte[]]$B) {
    $installs = New-Object System.Collections.Generic.List[object]
    foreach ($f in (Pb-Read $B 0 $B.Length)) {
        if ($f[0] -ne 1 -or $f[1] -ne 2) { continue }
        try { $install = Pb-Read $B $f[2] $f[3] } catch { continue }
        $path = $null
        $code = $null
        $installed = $null
        foreach ($g in $install) {
            if ($g[1] -ne 2) { continue }
            try {
                if ($g[0] -eq 2) {
                    $code = [Text.Encoding]::UTF8.GetString($B, $g[2], $g[3] - $g[2])
                } elseif ($g[0] -eq 3) {
                    foreach ($h in (Pb-Read $B $g[2] $g[3])) {
                        if ($h[0] -eq 1 -and $h[1] -eq 2) { $path = [Text.Encoding]::UTF8.GetString($B, $h[2], $h[3] - $h[2]) }
                    }
                } elseif ($g[0] -eq 4) {
                    $installed = $false
                    foreach ($h in (Pb-Read $B $g[2] $g[3])) {
                        if ($h[0] -ne 1 -or $h[1] -ne 2) { continue }
                        foreach ($k in (Pb-Read $B $h[2] $h[3])) {
                            if ($k[0] -eq 1 -and $k[1] -eq 0) { $installed = ($k[2] -ne 0) }
                        }
                    }
                }
            } catch { }
        }
        if ($path) { $installs.Add([ordered]@{ path = $path; code = $code; installed = $installed }) }
    }
    return , $installs
}

function Find-BattlenetGames {
    $bnetConfig = Read-Json (Join-Win $env:APPDATA 'Battle.net\Battle.net.config')
    if ($bnetConfig -and $bnetConfig.Client -and $bnetConfig.Client.Install -and $bnetConfig.Client.Install.DefaultInstallPath) {
        Add-Root 'battlenet' ([string]$bnetConfig.Client.Install.DefaultInstallPath) 'Battle.net.config'
    }

    $productDb = Read-Bytes (Join-Win $env:ProgramData 'Battle.net\Agent\product.db')
    Add-ReadProblem 'battlenet' (Join-Win $env:ProgramData 'Battle.net\Agent\product.db') 'database'
    $bnetCandidates = New-Object System.Collections.Generic.List[string]
    $bnetCodes = New-Table
    if ($productDb) {
        $parsed = $null
        try { $parsed = Bnet-Installs $productDb } catch { }
        if ($parsed -and $parsed.Count -gt 0) {
            foreach ($i in $parsed) {
                if ($i.installed -eq $false) { continue }
                $bnetCandidates.Add($i.path)
                $n = Norm $i.path
                if ($n -and $i.code) { $bnetCodes[$n.ToLowerInvariant()] = $i.code }
            }
        } else {
            # A file that does not parse is searched for anything that looks like a path.
            foreach ($m in [regex]::Matches((Latin1-Text $productDb), $drivePath)) { $bnetCandidates.Add($m.Value) }
        }
    }
    # The agent's aggregate file knows when each product (by its product code) was last played;
    # not every installed game appears there.
    $bnetPlayed = New-Table
    $aggregate = Read-Json (Join-Win $env:ProgramData 'Battle.net\Agent\aggregate.json')
    if ($aggregate) {
        foreach ($a in @($aggregate.installed)) {
            if ($a -and $a.product_id) { $bnetPlayed[[string]$a.product_id] = $a.last_played_timestamp }
        }
    }
    foreach ($candidate in $bnetCandidates) {
        $p = Norm $candidate
        if (-not $p) { continue }
        if ($p -match '\\ProgramData\\Battle\.net') { continue }
        # Every Battle.net game folder holds one of these markers; a candidate that ran past the
        # real path into other bytes does not.
        if ((Test-Path -LiteralPath (Join-Win $p '.product.db')) -or (Test-Path -LiteralPath (Join-Win $p '.battle.net'))) {
            $played = $null
            $code = $bnetCodes[$p.ToLowerInvariant()]
            if ($code -and $bnetPlayed.ContainsKey($code)) { $played = Unix-Time $bnetPlayed[$code] }
            Add-Game 'battlenet' $null $p 'Agent product.db' ([ordered]@{ lastPlayed = $played })
        }
    }
}
#endregion

#region Xbox / Game Pass
# The Xbox app lets the user pick its library folder on each drive and names it only in the
# drive's .GamingRoot: "RGBX", a 32-bit value, then NUL-terminated UTF-16 folder paths
# relative to the drive.
function Gaming-Roots([string]$Drive) {
    $folders = New-Object System.Collections.Generic.List[string]
    $b = Read-Bytes (Join-Win $Drive '.GamingRoot')
    Add-ReadProblem 'xbox' (Join-Win $Drive '.GamingRoot') 'configuration file'
    if (-not $b -or $b.Length -lt 10 -or [Text.Encoding]::ASCII.GetString($b, 0, 4) -cne 'RGBX') { return , $folders }
    $text = [Text.Encoding]::Unicode.GetString($b, 8, ($b.Length - 8) - (($b.Length - 8) % 2))
    foreach ($rel in $text.Split([char]0)) {
        $rel = $rel.Trim().TrimStart('\', '/')
        if ($rel -and $rel.IndexOfAny([IO.Path]::GetInvalidPathChars()) -lt 0) { $folders.Add((Norm (Join-Win $Drive $rel))) }
    }
    return , $folders
}

function Get-XboxGameName([string]$Folder) {
    $text = Read-Text (Join-Win $Folder 'Content\MicrosoftGame.config')
    if ($null -eq $text) { return $null }
    # Add-on and tracker packages carry a configuration too, but no executable.
    if ($text -notmatch '<Executable\s') { return $null }
    $display = First-Match $text 'DefaultDisplayName="([^"]+)"'
    # "ms-resource:..." names point into the package's resource table, which is not readable here.
    if ($display -and $display -notlike 'ms-resource*') { return $display }
    return Leaf-Name $Folder
}

function Xbox-Extras([string]$Folder) {
    $text = Read-Text (Join-Win $Folder 'Content\MicrosoftGame.config')
    if ($null -eq $text) { return $null }
    try { $xml = [xml]$text } catch { return $null }
    $game = $xml.DocumentElement
    if (-not $game -or $game.LocalName -ne 'Game') { return $null }
    $identityName = ''
    $identity = $game.SelectSingleNode('Identity')
    if ($identity) { $identityName = $identity.GetAttribute('Name') }
    if (-not $identityName) { return $null }
    $appId = 'Game'
    foreach ($exe in $game.SelectNodes('ExecutableList/Executable')) {
        $id = $exe.GetAttribute('Id')
        if ($id) { $appId = $id; break }
    }
    $pkg = $xboxPackages[$identityName.ToLowerInvariant()]
    if (-not $pkg) { return [ordered]@{ appId = $identityName } }
    $family = [string]$pkg.PackageFamilyName
    return [ordered]@{
        appId = $family
        launch = [ordered]@{ kind = 'aumid'; target = $family + '!' + $appId }
        uninstall = [ordered]@{ kind = 'appx'; target = [string]$pkg.PackageFullName }
    }
}

function Get-Packages {
    if ($null -eq $script:appxPackages) {
        # A system without the package store's commands has no packaged games, as a launcher that
        # is not installed has none; a query that fails hides every one, so the package list is
        # what went unread.
        try { $script:appxPackages = @(Get-AppxPackage -ErrorAction Stop) } catch [Management.Automation.CommandNotFoundException] {
            $script:appxPackages = @()
        } catch {
            $script:appxPackages = @()
            Add-Unreadable 'xbox' 'Get-AppxPackage' 'package list' (Get-ErrorText $_ 'Get-AppxPackage')
        }
    }
    return $script:appxPackages
}

function Find-XboxGames {
    # Packaged games report a protected install location, not their XboxGames folder, so they are
    # matched by the package name inside each folder's MicrosoftGame.config.
    foreach ($pkg in (Get-Packages)) {
        if ($pkg -and $pkg.Name) { $xboxPackages[([string]$pkg.Name).ToLowerInvariant()] = $pkg }
    }
    foreach ($pkg in (Get-Packages)) {
        if (-not $pkg) { continue }
        $install = [string]$pkg.InstallLocation
        if ($install.IndexOf('\XboxGames\', [StringComparison]::OrdinalIgnoreCase) -lt 0) { continue }
        $folder = Norm $install
        if (Same-Text (Leaf-Name $folder) 'Content') { $folder = Parent-Path $folder }
        $name = Get-XboxGameName $folder
        if ($name) { Add-Game 'xbox' $name $folder 'Get-AppxPackage' (Xbox-Extras $folder) }
    }

    foreach ($drive in $drives) {
        $xboxLibs = New-Object System.Collections.Generic.List[object]
        foreach ($folder in (Gaming-Roots $drive)) { $xboxLibs.Add(@($folder, '.GamingRoot')) }
        foreach ($rel in $defaultFolders.xbox.Drives) { $xboxLibs.Add(@((Join-Win $drive $rel), 'default folder')) }
        foreach ($lib in $xboxLibs) {
            $xboxGames = $lib[0]
            if (-not (Test-Dir $xboxGames)) { continue }
            Add-Root 'xbox' $xboxGames $lib[1]
            $subDirs = Get-SubDirs $xboxGames
            Add-ReadProblem 'xbox' $xboxGames 'folder'
            foreach ($sub in $subDirs) {
                $folder = Join-Win $xboxGames $sub
                $name = Get-XboxGameName $folder
                if ($name) { Add-Game 'xbox' $name $folder 'XboxGames folder' (Xbox-Extras $folder) }
            }
        }
    }
}
#endregion

#region Rockstar
function Find-RockstarGames {
    $rockstarKey = 'HKLM:\SOFTWARE\WOW6432Node\Rockstar Games'
    foreach ($sub in (Get-RegChildren $rockstarKey)) {
        # The launcher and Social Club keep their own keys beside the games.
        if ([string]$sub.PSChildName -match $launcherNames) { continue }
        $v = Get-Reg ($rockstarKey + '\' + $sub.PSChildName)
        if ($v -and $v.InstallFolder) { Add-Game 'rockstar' $null ([string]$v.InstallFolder) 'registry: Rockstar Games' $null }
    }
    Find-DefaultFolderGames 'rockstar'
}
#endregion

#region Riot
# For a patchline folder: the display name of the product's uninstall entry ("Riot Game
# <product>.<patchline>", or the entry installed there), else the folder around it.
function Riot-Name([string]$Dir, [string]$Product, [string]$Patchline) {
    $p = Norm $Dir
    if (-not $p) { return $null }
    $isPatchline = $false
    foreach ($pl in $riotPatchlines) { if (Same-Text (Leaf-Name $p) $pl) { $isPatchline = $true } }
    if (-not $isPatchline) { return $null }
    $entry = $null
    if ($Product) {
        foreach ($u in $unins) { if (Same-Text $u.key ('Riot Game ' + $Product + '.' + $Patchline)) { $entry = $u; break } }
    }
    if (-not $entry) { $entry = Find-Uninstall $p }
    if ($entry -and $entry.name) { return ($entry.name -replace '\s*\(.*?\)\s*$', '').Trim() }
    $parent = Parent-Path $p
    if ($parent -and $parent -cnotmatch '^[A-Za-z]:\\$') { return Leaf-Name $parent }
    return $null
}

function Find-RiotGames {
    $riotInstalls = Read-Json (Join-Win $env:ProgramData 'Riot Games\RiotClientInstalls.json')
    Add-ReadProblem 'riot' (Join-Win $env:ProgramData 'Riot Games\RiotClientInstalls.json') 'configuration file'
    $riotExe = $null
    if ($riotInstalls -and $riotInstalls.rc_default) { $riotExe = Norm ([string]$riotInstalls.rc_default) }
    $riotSettings = Find-Files (Join-Win $env:ProgramData 'Riot Games\Metadata') '*.product_settings.yaml'

    # Riot installs a product into one folder per patchline ("...\VALORANT\live"); such a folder's
    # name is no game's name.
    $riotPatchlines = New-Object System.Collections.Generic.List[string]
    foreach ($pl in @('live', 'pbe', 'beta')) { $riotPatchlines.Add($pl) }
    foreach ($file in $riotSettings) {
        $split = [regex]::Match(([IO.Path]::GetFileName($file)), '^([^.]+)\.([^.]+)\.product_settings')
        if ($split.Success) { $riotPatchlines.Add($split.Groups[2].Value) }
    }

    foreach ($file in $riotSettings) {
        $text = Read-Text $file
        Add-ReadProblem 'riot' (ConvertTo-RecordPath $file) 'configuration file'
        $dir = First-Match $text '(?m)^product_install_full_path:\s*"?([^"\r\n]+)"?'
        # Settings files are named <product>.<patchline>.product_settings.yaml.
        $split = [regex]::Match(([IO.Path]::GetFileName($file)), '^([^.]+)\.([^.]+)\.product_settings')
        $productId = ''
        $patchline = ''
        $launch = $null
        if ($split.Success) {
            $productId = $split.Groups[1].Value
            $patchline = $split.Groups[2].Value
            if ($riotExe) {
                $launch = [ordered]@{
                    kind = 'exe'; target = $riotExe
                    args = '--launch-product=' + $productId + ' --launch-patchline=' + $patchline
                }
            }
        }
        if ($dir) { Add-Game 'riot' (Riot-Name $dir $productId $patchline) $dir 'Riot product_settings.yaml' ([ordered]@{ appId = $productId; launch = $launch }) }
    }
    if ($riotInstalls -and $riotInstalls.associated_client) {
        foreach ($prop in $riotInstalls.associated_client.PSObject.Properties) {
            $dir = [string]$prop.Name
            Add-Game 'riot' (Riot-Name $dir '' '') $dir 'RiotClientInstalls.json' ([ordered]@{ riotClient = (Norm ([string]$prop.Value)) })
        }
    }
    Find-DefaultFolderGames 'riot'
}
#endregion

#region Amazon Games, itch
# Amazon Games and itch keep their installs in SQLite databases. Without a database driver on
# Windows PowerShell, the script reads the file format itself: the header, the table b-tree
# pages (with overflow pages), the records, and each table's column names from its schema. It
# reads what is committed to the main file; a WITHOUT ROWID table or anything malformed throws.
function Sql-Int([byte[]]$B, [long]$At, [int]$Size) {
    if ($At -lt 0 -or $At + $Size -gt $B.Length) { throw 'read outside the file' }
    $v = [long]0
    for ($i = 0; $i -lt $Size; $i++) { $v = ($v -shl 8) -bor $B[$At + $i] }
    return $v
}

function Sql-Varint([byte[]]$B, [ref]$Pos) {
    $v = [long]0
    for ($n = 0; $n -lt 9; $n++) {
        if ($Pos.Value -ge $B.Length) { throw 'truncated varint' }
        $byte = $B[$Pos.Value]
        $Pos.Value++
        if ($n -eq 8) { return ($v -shl 8) -bor $byte }
        $v = ($v -shl 7) -bor ($byte -band 0x7F)
        if (-not ($byte -band 0x80)) { return $v }
    }
}

function Sql-Open([byte[]]$B) {
    if ($B.Length -lt 100 -or [Text.Encoding]::ASCII.GetString($B, 0, 16) -cne "SQLite format 3`0") { throw 'not an SQLite database' }
    $pageSize = [int](Sql-Int $B 16 2)
    if ($pageSize -eq 1) { $pageSize = 65536 }
    if ($pageSize -lt 512 -or ($pageSize -band ($pageSize - 1))) { throw 'bad page size' }
    $encoding = [Text.Encoding]::UTF8
    $code = Sql-Int $B 56 4
    if ($code -eq 2) { $encoding = [Text.Encoding]::Unicode } elseif ($code -eq 3) { $encoding = [Text.Encoding]::BigEndianUnicode }
    return @{ B = $B; PageSize = $pageSize; Usable = $pageSize - $B[20]; Pages = [long][Math]::Floor($B.Length / $pageSize); Encoding = $encoding }
}

# A cell's payload, following its overflow pages when it does not fit on its own page.
function Sql-Payload($Db, [long]$At, [long]$Size) {
    $B = $Db.B
    $u = $Db.Usable
    $x = $u - 35
    $local = $Size
    if ($Size -gt $x) {
        $m = [long][Math]::Floor(($u - 12) * 32 / 255) - 23
        $k = $m + (($Size - $m) % ($u - 4))
        if ($k -le $x) { $local = $k } else { $local = $m }
    }
    if ($Size -gt $B.Length -or $At + $local -gt $B.Length) { throw 'payload outside the file' }
    $out = New-Object byte[] $Size
    [Array]::Copy($B, $At, $out, 0, $local)
    $done = $local
    if ($done -lt $Size) {
        $next = Sql-Int $B ($At + $local) 4
        $hops = 0
        while ($done -lt $Size) {
            if ($next -lt 1 -or $next -gt $Db.Pages -or $hops -gt $Db.Pages) { throw 'bad overflow page' }
            $o = ($next - 1) * $Db.PageSize
            $n = [Math]::Min($u - 4, $Size - $done)
            [Array]::Copy($B, $o + 4, $out, $done, $n)
            $done += $n
            $next = Sql-Int $B $o 4
            $hops++
        }
    }
    return , $out
}

# Every row of a table b-tree in rowid order, as (rowid, payload).
function Sql-Rows($Db, [long]$Root) {
    $B = $Db.B
    $rows = New-Object System.Collections.Generic.List[object]
    $stack = New-Object System.Collections.Generic.Stack[long]
    $stack.Push($Root)
    $visited = New-Object 'System.Collections.Generic.HashSet[long]'
    while ($stack.Count -gt 0) {
        $page = $stack.Pop()
        if ($page -lt 1 -or $page -gt $Db.Pages -or $visited.Contains($page)) { throw 'bad page number' }
        $null = $visited.Add($page)
        $base = ($page - 1) * $Db.PageSize
        $h = $base
        if ($page -eq 1) { $h += 100 }
        $type = $B[$h]
        $cells = [int](Sql-Int $B ($h + 3) 2)
        if ($type -eq 0x0D) {
            for ($i = 0; $i -lt $cells; $i++) {
                $pos = $base + (Sql-Int $B ($h + 8 + 2 * $i) 2)
                $size = Sql-Varint $B ([ref]$pos)
                $rowid = Sql-Varint $B ([ref]$pos)
                $rows.Add(@($rowid, (Sql-Payload $Db $pos $size)))
            }
        } elseif ($type -eq 0x05) {
            $stack.Push((Sql-Int $B ($h + 8) 4))
            for ($i = $cells - 1; $i -ge 0; $i--) {
                $stack.Push((Sql-Int $B ($base + (Sql-Int $B ($h + 12 + 2 * $i) 2)) 4))
            }
        } else {
            throw 'not a table page'
        }
    }
    return , $rows
}

function Sql-Record($Db, [byte[]]$P) {
    $pos = 0
    $end = Sql-Varint $P ([ref]$pos)
    $types = New-Object System.Collections.Generic.List[long]
    while ($pos -lt $end) { $types.Add((Sql-Varint $P ([ref]$pos))) }
    $at = [int]$end
    $values = New-Object System.Collections.Generic.List[object]
    foreach ($t in $types) {
        if ($t -eq 0) { $values.Add($null) }
        elseif ($t -ge 1 -and $t -le 6) {
            $size = @(0, 1, 2, 3, 4, 6, 8)[$t]
            $v = Sql-Int $P $at $size
            if ($size -lt 8 -and ($v -band ([long]1 -shl (8 * $size - 1)))) { $v -= ([long]1 -shl (8 * $size)) }
            $values.Add($v)
            $at += $size
        } elseif ($t -eq 7) {
            $raw = New-Object byte[] 8
            for ($i = 0; $i -lt 8; $i++) { $raw[$i] = $P[$at + 7 - $i] }
            $values.Add([BitConverter]::ToDouble($raw, 0))
            $at += 8
        } elseif ($t -eq 8) { $values.Add([long]0) }
        elseif ($t -eq 9) { $values.Add([long]1) }
        elseif ($t -ge 12) {
            $n = [int][Math]::Floor(($t - 12) / 2)
            if ($at + $n -gt $P.Length) { throw 'value outside the record' }
            if ($t % 2 -eq 1) {
                $values.Add($Db.Encoding.GetString($P, $at, $n))
            } else {
                $blob = New-Object byte[] $n
                [Array]::Copy($P, $at, $blob, 0, $n)
                $values.Add($blob)
            }
            $at += $n
        } else { throw 'bad serial type' }
    }
    return , $values
}

# Column names from a CREATE TABLE statement, each with whether it is the rowid itself
# (INTEGER PRIMARY KEY, stored as NULL in the record).
function Sql-Columns([string]$Sql) {
    $columns = New-Object System.Collections.Generic.List[object]
    $open = $Sql.IndexOf([char]'(')
    $close = $Sql.LastIndexOf([char]')')
    if ($open -lt 0 -or $close -le $open) { throw 'no column list' }
    $body = $Sql.Substring($open + 1, $close - $open - 1)
    $defs = New-Object System.Collections.Generic.List[string]
    $depth = 0
    $quote = [char]0
    $startAt = 0
    for ($i = 0; $i -lt $body.Length; $i++) {
        $c = $body[$i]
        if ($quote -ne [char]0) { if ($c -eq $quote) { $quote = [char]0 }; continue }
        if ($c -eq '"' -or $c -eq "'" -or $c -eq '`') { $quote = $c }
        elseif ($c -eq '[') { $quote = [char]']' }
        elseif ($c -eq '(') { $depth++ }
        elseif ($c -eq ')') { $depth-- }
        elseif ($c -eq ',' -and $depth -eq 0) { $defs.Add($body.Substring($startAt, $i - $startAt)); $startAt = $i + 1 }
    }
    $defs.Add($body.Substring($startAt))
    foreach ($def in $defs) {
        $d = $def.Trim()
        if ($d -match '^(CONSTRA[Ii]NT|PR[Ii]MARY|UN[Ii]QUE|CHECK|FORE[Ii]GN)\b') { continue }
        $m = [regex]::Match($d, '^(?:"((?:[^"]|"")*)"|\[([^\]]*)\]|`([^`]*)`|''([^'']*)''|(\S+))\s*(.*)$', 'Singleline')
        if (-not $m.Success) { continue }
        $name = $m.Groups[5].Value
        foreach ($g in 1..4) { if ($m.Groups[$g].Success) { $name = $m.Groups[$g].Value.Replace('""', '"') } }
        $columns.Add(@($name, ($m.Groups[6].Value -match '^[Ii]NTEGER\s+PR[Ii]MARY\s+KEY\b')))
    }
    return , $columns
}

# The rows of a table as maps from column name (any case) to value; no rows when the database
# has no such table.
function Sql-Table([byte[]]$B, [string]$Name) {
    $db = Sql-Open $B
    $result = New-Object System.Collections.Generic.List[object]
    $root = $null
    $sql = $null
    foreach ($row in (Sql-Rows $db 1)) {
        $r = Sql-Record $db $row[1]
        if ($r.Count -ge 5 -and $r[0] -eq 'table' -and (Same-Text ([string]$r[1]) $Name)) { $root = $r[3]; $sql = [string]$r[4]; break }
    }
    if ($null -eq $root) { return , $result }
    $columns = Sql-Columns $sql
    foreach ($row in (Sql-Rows $db $root)) {
        $r = Sql-Record $db $row[1]
        $map = New-Object 'System.Collections.Generic.Dictionary[string,object]' ([StringComparer]::OrdinalIgnoreCase)
        for ($i = 0; $i -lt $columns.Count; $i++) {
            $value = $null
            if ($i -lt $r.Count) { $value = $r[$i] }
            if ($columns[$i][1] -and $null -eq $value) { $value = $row[0] }
            $map[$columns[$i][0]] = $value
        }
        $result.Add($map)
    }
    return , $result
}

function Test-AmazonFolder([string]$Path) {
    if (-not $Path -or -not (Test-Dir $Path)) { return $false }
    if ((Leaf-Name $Path) -match $launcherNames) { return $false }
    return $Path -notmatch '\\Amazon Games\\(Data|L[Ii]brary)$'
}

function Find-AmazonGames {
    # Installed rows of DbSet, named by their ProductTitle. A file the reader cannot parse is
    # searched for anything that looks like a path, as before the reader existed.
    $amazonBytes = Read-Bytes (Join-Win $env:LOCALAPPDATA 'Amazon Games\Data\Games\Sql\GameInstallInfo.sqlite')
    Add-ReadProblem 'amazon' (Join-Win $env:LOCALAPPDATA 'Amazon Games\Data\Games\Sql\GameInstallInfo.sqlite') 'database'
    $amazonRows = $null
    if ($amazonBytes) {
        try { $amazonRows = Sql-Table $amazonBytes 'DbSet' } catch { $amazonRows = $null }
    }
    if ($null -ne $amazonRows) {
        foreach ($row in $amazonRows) {
            if ([string]$row['Installed'] -ne '1') { continue }
            $p = Norm ([string]$row['InstallDirectory'])
            if (-not (Test-AmazonFolder $p)) { continue }
            $title = [string]$row['ProductTitle']
            if (-not $title) { $title = $null }
            Add-Game 'amazon' $title $p 'Amazon GameInstallInfo.sqlite' $null
        }
    } elseif ($amazonBytes) {
        foreach ($m in [regex]::Matches((Latin1-Text $amazonBytes), $drivePath)) {
            $p = Norm $m.Value
            if (Test-AmazonFolder $p) { Add-Game 'amazon' $null $p 'Amazon GameInstallInfo.sqlite' $null }
        }
    }
    Find-DefaultFolderGames 'amazon'
}

# itch's own database knows every install: a cave per install, its folder either a custom one or
# the install location's folder joined with the cave's folder name, its title in games. Install
# locations are kept too: their downloads folder keeps what cancelled or failed jobs left.
function Find-ItchGames {
    $butlerPath = Join-Win $env:APPDATA 'itch\db\butler.db'
    $butler = Read-Bytes $butlerPath
    Add-ReadProblem 'itch' $butlerPath 'database'
    if ($butler) {
        try {
            $locationPaths = New-Table
            foreach ($row in (Sql-Table $butler 'install_locations')) {
                $locationPaths[[string]$row['id']] = [string]$row['path']
                if ($row['path']) { $itchLocations.Add([string]$row['path']) }
            }
            $gameTitles = New-Table
            foreach ($row in (Sql-Table $butler 'games')) { $gameTitles[[string]$row['id']] = [string]$row['title'] }
            foreach ($cave in (Sql-Table $butler 'caves')) {
                $dir = [string]$cave['custom_install_folder']
                if (-not $dir) {
                    $base = $locationPaths[[string]$cave['install_location_id']]
                    $folder = [string]$cave['install_folder_name']
                    if ($base -and $folder) { $dir = Join-Win (Norm $base) $folder }
                }
                $title = $gameTitles[[string]$cave['game_id']]
                if (-not $title) { $title = $null }
                if ($dir) { Add-Game 'itch' $title $dir 'itch butler.db' ([ordered]@{ declaredBytes = (Positive-Long $cave['installed_size']) }) }
            }
            # A download still queued or running keeps its staging folder; butler's rows carry no
            # folder name, so any such row keeps them all.
            $settled = $true
            foreach ($row in (Sql-Table $butler 'downloads')) {
                if (-not $row.ContainsKey('finished') -or [string]$row['finished'] -ne '1') { $settled = $false }
            }
            $script:itchDownloadsSettled = $settled
        } catch {
            Add-Unreadable 'itch' $butlerPath 'database' ($butlerPath + ': ' + [string]$_.Exception.Message)
        }
    }

    $itchPrefs = Read-Json (Join-Win $env:APPDATA 'itch\preferences.json')
    Add-ReadProblem 'itch' (Join-Win $env:APPDATA 'itch\preferences.json') 'configuration file'
    if ($itchPrefs -and $itchPrefs.installLocations) {
        foreach ($prop in $itchPrefs.installLocations.PSObject.Properties) {
            # Older versions store the folder as text, newer ones an object with a path.
            $value = $prop.Value
            $dir = $null
            if ($value -is [string]) { $dir = $value } elseif ($value -and $value.path) { $dir = [string]$value.path }
            $dir = Norm $dir
            if ($dir) {
                $itchLocations.Add($dir)
                Scan-Children 'itch' (Join-Win $dir 'apps') @() 'itch preferences.json'
            }
        }
    }
    Find-DefaultFolderGames 'itch'
}
#endregion

#region Windows uninstall entries
function Find-UninstallEntryGames {
    # First matching row wins. Steam, Epic Games, Xbox and itch games are never taken from here.
    $uninstallClients = @(
        @{ client = 'battlenet'; cmd = @('Battle.net'); publisher = @('Blizzard') },
        @{ client = 'amazon'; cmd = @(); publisher = @('Amazon Games') },
        @{ client = 'ea'; cmd = @('EADesktop', 'Origin'); publisher = @('Electronic Arts') },
        @{ client = 'rockstar'; cmd = @(); publisher = @('Rockstar') },
        @{ client = 'riot'; cmd = @(); publisher = @('Riot Games') },
        @{ client = 'gog'; cmd = @('GOG'); publisher = @('GOG.com') },
        @{ client = 'ubisoft'; cmd = @('Ubisoft', 'uplay://'); publisher = @() }
    )
    foreach ($v in $uninstallEntries) {
        if (-not [string]$v.InstallLocation) { continue }
        $install = Norm ([string]$v.InstallLocation)
        if (-not $install -or (Leaf-Name $install) -match $launcherNames) { continue }
        $cmd = [string]$v.UninstallString
        $publisher = [string]$v.Publisher
        $client = $null
        foreach ($rule in $uninstallClients) {
            if ((Contains-Any $cmd $rule.cmd) -or (Contains-Any $publisher $rule.publisher)) { $client = $rule.client; break }
        }
        if ($client) { Add-Game $client ([string]$v.DisplayName) $install ('uninstall entry: ' + $publisher) $null }
    }
}
#endregion

#region Uninstall details pass
# Battle.net launches a product by its launch code, which is neither the uninstall entry's uid
# nor that uid in upper case, and is case-sensitive (Overwatch's uid "prometheus" launches as
# "Pro"). Uids may carry a locale ("wow_enus"); "_beta" is part of a uid, not a locale.
$bnetLaunchCodes = ConvertTo-Table @{
    prometheus = 'Pro'; hs_beta = 'WTCG'; heroes = 'Hero'; diablo3 = 'D3'; s1 = 'S1'; s2 = 'S2'; wow = 'WoW'; w3 = 'W3'
    osi = 'OSI'; fenris = 'Fen'; auks = 'AUKS'; wlby = 'WLBY'; anbs = 'ANBS'; viper = 'VIPR'; odin = 'ODIN'; lazarus = 'LAZR'
    zeus = 'ZEUS'; fore = 'FORE'; rtro = 'RTRO'; w1r = 'W1R'; w2r = 'W2R'; w1 = 'W1'; w2 = 'W2'
}
$bnetLocales = '_(enus|engb|dede|eses|esmx|frfr|itit|jajp|kokr|plpl|ptbr|ruru|thth|trtr|zhcn|zhtw)$'

# An unknown uid keeps the upper-cased uid, which is right for many older products.
function Bnet-Code([string]$Uid) {
    $u = $Uid.ToLowerInvariant() -creplace $bnetLocales, ''
    if ($bnetLaunchCodes.ContainsKey($u)) { return $bnetLaunchCodes[$u] }
    return $Uid.ToUpperInvariant()
}

function Add-UninstallDetails {
    foreach ($key in @('HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Battle.net',
                       'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Battle.net')) {
        $v = Get-Reg $key
        if ($v -and $v.DisplayIcon -and (Test-Path -LiteralPath ([string]$v.DisplayIcon))) {
            $script:bnetExe = [string]$v.DisplayIcon
            break
        }
    }

    foreach ($loc in $locations) {
        foreach ($game in $loc.games) {
            $u = Find-Uninstall $game.path
            if (-not $u) { continue }
            if ($u.name -and $game.name -ieq (Leaf-Name $game.path) -and $u.name -notmatch $launcherNames) {
                $game['name'] = ($u.name -replace '\s*\(.*?\)\s*$', '').Trim()
            }
            if (-not $game.Contains('uninstall') -or -not $game['uninstall']) {
                $cmd = $u.quiet
                if (-not $cmd) { $cmd = $u.cmd }
                $game['uninstall'] = [ordered]@{ kind = 'cmd'; target = $cmd }
            }
            if ($loc.client -eq 'battlenet' -and -not $game.Contains('launch')) {
                $m = [regex]::Match($u.cmd, '--uid=([A-Za-z0-9_]+)')
                if ($m.Success) {
                    $code = Bnet-Code $m.Groups[1].Value
                    $game['appId'] = $code
                    if ($bnetExe) {
                        $game['launch'] = [ordered]@{
                            kind = 'exe'; target = $bnetExe; args = '--exec="launch ' + $code + '"'; cwd = (Parent-Path $bnetExe)
                        }
                    } else {
                        $game['launch'] = Uri-Spec ('battlenet://' + $code)
                    }
                }
            }
        }
    }
}
#endregion

#region Root completion: every folder that holds a launcher's games is one of its roots
function Complete-Roots {
    foreach ($loc in $locations) {
        if ($loc.games.Count -eq 0) { continue }
        $lp = With-Slash $loc.path.ToLowerInvariant()
        $covered = $false
        foreach ($r in $roots) {
            if ($r.client -eq $loc.client -and (Starts-With $lp (With-Slash $r.path.ToLowerInvariant()))) { $covered = $true; break }
        }
        if (-not $covered) { Add-Root $loc.client $loc.path 'installed games found there' }
    }
}
#endregion

#region Launcher executables
function Find-LauncherExes {
    if ($steamPath) { Add-Launcher 'steam' (Join-Win $steamPath 'steam.exe') }
    Add-Launcher 'battlenet' $bnetExe
    $eaDesktop = Get-Reg 'HKLM:\SOFTWARE\WOW6432Node\Electronic Arts\EA Desktop'
    if ($eaDesktop) { Add-Launcher 'ea' ([string]$eaDesktop.ClientPath) }
    foreach ($pkg in (Get-Packages)) {
        if ($pkg -and $pkg.Name -eq 'Microsoft.GamingApp' -and $pkg.InstallLocation) {
            Add-Launcher 'xbox' (Join-Win ([string]$pkg.InstallLocation) 'XboxPcApp.exe')
            break
        }
    }
    $schemes = @(
        @('steam', 'steam'), @('epic', 'com.epicgames.launcher'), @('gog', 'goggalaxy'), @('ubisoft', 'uplay'),
        @('ea', 'origin2'), @('ea', 'origin'), @('battlenet', 'battlenet'), @('amazon', 'amazon-games'),
        @('itch', 'itch'), @('riot', 'riotclient')
    )
    foreach ($s in $schemes) { Add-Launcher $s[0] (Proto-Exe $s[1]) }
    $namePatterns = @(
        @('epic', '^Epic Games Launcher$'), @('gog', '^GOG GALAXY$'), @('ubisoft', '^Ubisoft Connect$'),
        @('ea', '^EA app$'), @('ea', '^Origin$'), @('rockstar', '^Rockstar Games Launcher$'), @('riot', '^Riot Client'),
        @('amazon', '^Amazon Games$'), @('itch', '^itch$'), @('steam', '^Steam$')
    )
    foreach ($v in $uninstallEntries) {
        if (-not $v.DisplayName -or -not $v.DisplayIcon) { continue }
        foreach ($np in $namePatterns) {
            if ([regex]::IsMatch([string]$v.DisplayName, $np[1], 'IgnoreCase, CultureInvariant')) { Add-Launcher $np[0] ([string]$v.DisplayIcon) }
        }
    }
}
#endregion

#region Leftovers: folders launchers left behind that no installed game uses
function Find-Leftovers {
    $leftoverPaths = New-Object System.Collections.Generic.List[string]
    # A folder that holds a root or a launcher's own program is never offered for removal.
    $keepPaths = New-Object System.Collections.Generic.List[string]
    foreach ($r in $roots) { $keepPaths.Add((With-Slash $r.path)) }
    foreach ($exe in @($launchers.Values)) { $keepPaths.Add((With-Slash (Parent-Path $exe))) }
    if ($steamPath) { $keepPaths.Add((With-Slash $steamPath)) }

    # A Steam library offers leftovers only on proof: it was listed, every manifest in it was
    # read, and none shows an install, update, move or uninstall under way. A download or cache
    # folder of an app that any library (reachable or not) still lists belongs to that app.
    foreach ($lib in $steamLibs) {
        $state = $steamLibState[$lib.ToLowerInvariant()]
        if (-not $state -or -not $state.Listed -or -not $state.Read -or -not $state.Settled) { continue }
        $apps = Join-Win $lib 'steamapps'
        foreach ($name in (Get-SubDirs (Join-Win $apps 'common'))) {
            $dir = Join-Win $apps ('common\' + $name)
            if (-not $steamClaimed.ContainsKey($dir.ToLowerInvariant())) { Add-Leftover 'steam' $dir 'orphan' 'steamapps\common' $keepPaths $leftoverPaths }
        }
        foreach ($rel in @('downloading', 'temp')) {
            foreach ($name in (Get-SubDirs (Join-Win $apps $rel))) {
                if ($steamAppIds.ContainsKey($name) -or $steamListedIds.ContainsKey($name)) { continue }
                Add-Leftover 'steam' (Join-Win $apps ($rel + '\' + $name)) 'download' ('steamapps\' + $rel) $keepPaths $leftoverPaths
            }
        }
        if (-not $steamIdsComplete) { continue }
        foreach ($rel in @('shadercache', 'workshop\content')) {
            foreach ($name in (Get-SubDirs (Join-Win $apps $rel))) {
                if ($steamAppIds.ContainsKey($name) -or $steamListedIds.ContainsKey($name)) { continue }
                Add-Leftover 'steam' (Join-Win $apps ($rel + '\' + $name)) 'cache' ('steamapps\' + $rel) $keepPaths $leftoverPaths
            }
        }
    }

    # itch: only folders butler itself staged (its operate-context.json inside), while butler's
    # database was read and lists no download still under way, and never in the users' own
    # folders: an install location at the top of a drive or at a profile would make a user's
    # Downloads folder look like butler's.
    if (-not $itchDownloadsSettled) { return }
    # Every user's profile counts, not only this user's: the folder that holds them all.
    $userFolders = New-Object System.Collections.Generic.List[string]
    $profiles = $null
    if ($env:USERPROFILE) { $profiles = Parent-Path (Norm $env:USERPROFILE) }
    if ($profiles -cmatch '^[A-Za-z]:\\$') { $profiles = $env:USERPROFILE }
    foreach ($f in @($profiles, (Get-UserDownloads))) { if ($f) { $userFolders.Add((With-Slash (Norm $f))) } }
    foreach ($loc in $itchLocations) {
        if (-not $loc) { continue }
        $downloads = Join-Win (Norm $loc) 'downloads'
        $dl = With-Slash $downloads
        $mine = $false
        foreach ($u in $userFolders) { if ((Starts-With $dl $u) -or (Starts-With $u $dl)) { $mine = $true } }
        if ($mine) { continue }
        foreach ($name in (Get-SubDirs $downloads)) {
            $dir = Join-Win $downloads $name
            if (-not (Test-File (Join-Win $dir 'operate-context.json'))) { continue }
            Add-Leftover 'itch' $dir 'download' 'itch downloads' $keepPaths $leftoverPaths
        }
    }
}

# The user's Downloads folder as the shell knows it (it may be moved to another drive), or the
# one in the profile.
function Get-UserDownloads {
    $key = Get-Reg 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
    $value = $null
    if ($key) { $value = [string]$key.'{374DE290-123F-4565-9164-39C4925E467B}' }
    if ($value) { return [Environment]::ExpandEnvironmentVariables($value) }
    if ($env:USERPROFILE) { return Join-Win $env:USERPROFILE 'Downloads' }
    return $null
}
#endregion

#region The scan
$problemNouns = ConvertTo-Table @{
    'manifest' = @('manifest', 'manifests'); 'library' = @('library', 'libraries'); 'folder' = @('folder', 'folders')
    'registry key' = @('registry key', 'registry keys'); 'database' = @('database', 'databases')
    'configuration file' = @('configuration file', 'configuration files')
}

# One launcher section: its title, its games, and a closing line that counts the games it found
# and says what it could not read ("Steam: 12 games, 1 manifest could not be read").
function Invoke-Section([string]$Title, [string]$Client, [scriptblock]$Body) {
    Write-Line $Title
    $script:sectionClient = $Client
    $sectionProblems.Clear()
    $before = $gameFolders.Count
    & $Body
    $script:sectionClient = $null
    $found = $gameFolders.Count - $before
    $line = '{0}: {1} game{2}' -f $Title, $found, $(if ($found -eq 1) { '' } else { 's' })
    $counts = New-OrderedTable
    foreach ($k in $sectionProblems) { if ($counts.Contains($k)) { $counts[$k]++ } else { $counts[$k] = 1 } }
    if ($counts.Count -gt 0) {
        $parts = foreach ($k in $counts.Keys) {
            $noun = $problemNouns[$k]
            if (-not $noun) { $noun = @($k, $k + 's') }
            '{0} {1}' -f $counts[$k], $noun[[int]($counts[$k] -ne 1)]
        }
        $line += ', ' + ($parts -join ', ') + ' could not be read'
    }
    if ($found -gt 0 -or $counts.Count -gt 0) { Write-Line $line }
}

Find-Drives
Find-DriveMaps
Find-ProgramFiles
Read-UninstallIndex
Invoke-Section 'Steam' 'steam' { Find-SteamGames }
Invoke-Section 'Epic Games' 'epic' { Find-EpicGames }
Invoke-Section 'GOG Galaxy' 'gog' { Find-GogGames }
Invoke-Section 'Ubisoft Connect' 'ubisoft' { Find-UbisoftGames }
Invoke-Section 'EA app / Origin' 'ea' { Find-EaGames }
Invoke-Section 'Battle.net' 'battlenet' { Find-BattlenetGames }
Invoke-Section 'Xbox / Game Pass' 'xbox' { Find-XboxGames }
Invoke-Section 'Rockstar' 'rockstar' { Find-RockstarGames }
Invoke-Section 'Riot' 'riot' { Find-RiotGames }
Invoke-Section 'Amazon Games, itch' 'amazon' { Find-AmazonGames; $script:sectionClient = 'itch'; Find-ItchGames }
Invoke-Section 'Windows uninstall entries' $null { Find-UninstallEntryGames }
Add-UninstallDetails
Complete-Roots
Find-LauncherExes
Write-Line 'Leftovers'
Find-Leftovers
#endregion

#region Writing the report
$report = New-ScanReport
$written = $report.locations
$gameCount = 0
$totalBytes = [long]0
foreach ($loc in $written) {
    foreach ($g in $loc.games) { $gameCount++; $totalBytes += $g.bytes }
}
$json = ConvertTo-Json -InputObject $report -Depth 6
# Errors are silenced for the whole scan, so a report that could not be written (a missing
# folder, no permission, a full disk) must be caught here: otherwise the scan would announce a
# file that does not exist and end as if it had succeeded.
try {
    [IO.File]::WriteAllText((Fs-Path $outPath), $json, (New-Object System.Text.UTF8Encoding $false))
} catch {
    $why = $_.Exception.Message
    if ($_.Exception.InnerException) { $why = $_.Exception.InnerException.Message }
    [Console]::Error.WriteLine(('Could not save the report to {0}: {1}' -f $outPath, $why))
    exit 1
}

if (-not $NoClipboard) {
    try { Set-Clipboard -Value $json } catch { }
}

Write-Line ''
if ($FindOnly) {
    Write-Line ('Done: {0} locations, {1} games, {2} declared install roots.' -f $written.Count, $gameCount, $roots.Count)
} else {
    Write-Line ('Done: {0} locations, {1} games, {2:N1} GB, {3} declared install roots.' -f $written.Count, $gameCount, ($totalBytes / 1GB), $roots.Count)
}
$clipNote = ''
if (-not $NoClipboard) { $clipNote = ' (also copied to the clipboard)' }
Write-Line ('Saved to {0}{1}. Import it in Stowly.' -f $outPath, $clipNote)
#endregion
