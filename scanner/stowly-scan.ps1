<#
Stowly full-drive scanner
READ-ONLY: this script only reads registry values and files. It never writes to the registry
(no Set-ItemProperty / New-Item / Remove-Item anywhere) and writes exactly one file: the JSON report.

Where install locations come from:
  Steam: registry SteamPath / InstallPath, steamapps\libraryfolders.vdf, appmanifest_*.acf, SteamLibrary folders on every drive
  Epic Games: GameUserSettings.ini, Manifests\*.item, LauncherInstalled.dat, "Epic Games" folders
  GOG Galaxy: registry GOG.com\Games, Galaxy config.json, "GOG Galaxy\Games" and "GOG Games" folders
  Ubisoft Connect: registry Ubisoft\Launcher\Installs, titles from the configuration cache, settings.yml, "games" folders
  EA app / Origin: registry EA Games / Electronic Arts / Origin Games, LocalContent *.mfst, "EA Games" and "Origin Games" folders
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
#>
param(
    [string]$OutFile,
    [switch]$NoClipboard
)

$ErrorActionPreference = 'SilentlyContinue'

$outPath = $OutFile
if (-not $outPath) {
    $outPath = Join-Path ([Environment]::GetFolderPath('Desktop')) 'stowly-scan.json'
}

$locations = New-Object System.Collections.Generic.List[object]
$roots = New-Object System.Collections.Generic.List[object]
$seen = @{}
$gamePaths = New-Object System.Collections.Generic.List[string]
$drives = New-Object System.Collections.Generic.List[string]
$driveInfo = New-Object System.Collections.Generic.List[object]
$pf = New-Object System.Collections.Generic.List[string]
$unins = New-Object System.Collections.Generic.List[object]
$launchers = [ordered]@{}
$xboxPackages = @{}
$steamPath = $null
$bnetExe = $null

$launcherNames = '^(Launcher|Battle\.net|Agent|Steamworks Common Redistributables|Steamworks Shared|EA app|EA Desktop|Origin|Riot Client|Riot Vanguard|Amazon Games|Social Club|Rockstar Games Social Club|Rockstar Games Launcher|Ubisoft Game Launcher|GOG Galaxy|Epic Games Launcher|Epic Online Services|Steam|GamingServices|EasyAntiCheat|UnrealEngine|UE_[\d.]+)$'

# A Windows path inside a database file read as ISO-8859-1 text: drive letter, colon, separator,
# then characters that may appear in a path. Greedy, so it can run past the path into
# neighbouring printable bytes; every rule tests its candidates on disk.
$drivePath = '[A-Za-z]:[\\/][^\x00-\x1F\x7F"*?<>|]{2,220}'

$uninstallKeys = @(
    'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall',
    'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall',
    'HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall'
)

# ---------------------------------------------------------------------------------------------
# Shared functions
# ---------------------------------------------------------------------------------------------

function Norm([string]$Path) {
    if ([string]::IsNullOrEmpty($Path)) { return $null }
    $p = $Path.Replace('/', '\')
    # A UNC path keeps its leading pair; any other run of backslashes collapses to one.
    $lead = ''
    if ($p.StartsWith('\')) {
        $m = [regex]::Match($p, '^\\+')
        $lead = '\' * [Math]::Min(2, $m.Length)
        $p = $p.Substring($m.Length)
    }
    $p = ($lead + ($p -replace '\\{2,}', '\')).Trim().TrimEnd('\')
    if ($p -match '^[A-Za-z]:$') { $p += '\' }
    if ($p -eq '') { return $null }
    return $p
}

# Appends one backslash unless the path already ends in one ("D:\"), so that prefix tests
# between folders never compare against a doubled separator.
function With-Slash([string]$Path) {
    if ($Path.EndsWith('\')) { return $Path }
    return $Path + '\'
}

function Join-Win([string]$Parent, [string]$Child) {
    return (With-Slash $Parent) + $Child
}

function Leaf-Name([string]$Path) {
    return $Path.Substring($Path.LastIndexOf('\') + 1)
}

function Parent-Path([string]$Path) {
    $i = $Path.LastIndexOf('\')
    if ($i -lt 0) { return $null }
    $parent = $Path.Substring(0, $i)
    if ($parent -match '^[A-Za-z]:$') { $parent += '\' }
    return $parent
}

# .NET calls need the provider's own path for a drive-qualified path (PowerShell drives,
# mapped folders); the reported paths always stay in the form the records gave.
function Fs-Path([string]$Path) {
    return $ExecutionContext.SessionState.Path.GetUnresolvedProviderPathFromPSPath($Path)
}

function Test-Dir([string]$Path) {
    if (-not $Path) { return $false }
    return [bool](Test-Path -LiteralPath $Path -PathType Container)
}

function Test-File([string]$Path) {
    if (-not $Path) { return $false }
    return [bool](Test-Path -LiteralPath $Path -PathType Leaf)
}

function Read-Text([string]$Path) {
    if (-not (Test-File $Path)) { return $null }
    try { return [IO.File]::ReadAllText((Fs-Path $Path), [Text.Encoding]::UTF8) } catch { return $null }
}

# Database files are read byte for byte as ISO-8859-1 so that every byte becomes one
# character and stored paths can be found by a text expression without a database driver.
function Read-Latin1([string]$Path) {
    if (-not (Test-File $Path)) { return $null }
    try {
        $bytes = [IO.File]::ReadAllBytes((Fs-Path $Path))
        return [Text.Encoding]::GetEncoding(28591).GetString($bytes)
    } catch { return $null }
}

function Get-SubDirs([string]$Path) {
    $names = New-Object System.Collections.Generic.List[string]
    if (-not (Test-Dir $Path)) { return , $names }
    foreach ($d in @(Get-ChildItem -LiteralPath $Path -Directory -Force -ErrorAction SilentlyContinue)) {
        $names.Add([string]$d.Name)
    }
    return , $names
}

function Is-Nested([string]$Path) {
    $p = With-Slash $Path.ToLowerInvariant()
    foreach ($g in $gamePaths) {
        if ($g.StartsWith($p) -or $p.StartsWith($g)) { return $true }
    }
    return $false
}

function Get-Reg([string]$Path) {
    try { return Get-ItemProperty -LiteralPath $Path -ErrorAction SilentlyContinue } catch { return $null }
}

function Get-RegChildren([string]$Path) {
    try { return @(Get-ChildItem -LiteralPath $Path -ErrorAction SilentlyContinue) } catch { return @() }
}

# Walks the tree itself instead of Get-ChildItem -Recurse, which in Windows PowerShell follows
# junctions and directory symbolic links: a game folder holding one would be counted twice or
# loop forever. Linked directories are skipped, unreadable ones contribute nothing.
function Measure-Dir([string]$Path) {
    $bytes = [long]0
    $files = [long]0
    $newest = [long]-1
    if (Test-Dir $Path) {
        $stack = New-Object System.Collections.Generic.Stack[System.IO.DirectoryInfo]
        $stack.Push((New-Object System.IO.DirectoryInfo (Fs-Path $Path)))
        while ($stack.Count -gt 0) {
            $dir = $stack.Pop()
            try { $entries = $dir.GetFileSystemInfos() } catch { continue }
            foreach ($e in $entries) {
                $a = [int]$e.Attributes
                if ($a -band 16) {
                    if (-not ($a -band 1024)) { $stack.Push($e) }
                } else {
                    $files++
                    $bytes += $e.Length
                    $t = $e.LastWriteTimeUtc.Ticks
                    if ($t -gt $newest) { $newest = $t }
                }
            }
        }
    }
    $last = $null
    if ($files -gt 0) {
        $last = (New-Object DateTime ($newest, [DateTimeKind]::Utc)).ToLocalTime().ToString('o')
    }
    return [ordered]@{ bytes = $bytes; files = $files; lastModified = $last }
}

function Add-Root([string]$Client, [string]$Path, [string]$From) {
    $p = Norm $Path
    if (-not $p) { return }
    $key = ('root|' + $Client + '|' + $p).ToLowerInvariant()
    if ($seen.ContainsKey($key)) { return }
    $seen[$key] = $true
    $roots.Add([ordered]@{ client = $Client; path = $p; from = $From; exists = (Test-Dir $p) })
}

function Add-Game([string]$Client, [string]$Name, [string]$Path, [string]$From, $Extra) {
    $p = Norm $Path
    if (-not $p) { return }
    if (-not (Test-Dir $p)) { return }
    $key = ('game|' + $p).ToLowerInvariant()
    if ($seen.ContainsKey($key)) { return }
    # Taken before the next two tests: a folder refused once stays refused for later rules.
    $seen[$key] = $true
    $leaf = Leaf-Name $p
    if ($leaf -match $launcherNames) { return }
    # A record naming a whole drive (an installer that wrote "C:\" as its location) is no game
    # folder: measuring it would walk the drive, and every later game on it would count as nested.
    if ($p -match '^[A-Za-z]:\\$') { return }
    if (Is-Nested $p) { return }
    $gamePaths.Add((With-Slash $p.ToLowerInvariant()))
    if (-not $Name) { $Name = $leaf }
    $parent = Parent-Path $p
    if (-not $parent) { $parent = $p }
    $loc = $null
    foreach ($l in $locations) {
        if ($l.client -eq $Client -and $l.path -eq $parent) { $loc = $l; break }
    }
    if (-not $loc) {
        $loc = [ordered]@{ client = $Client; path = $parent; games = (New-Object System.Collections.Generic.List[object]) }
        $locations.Add($loc)
    }
    $m = Measure-Dir $p
    Write-Host ('  {0,10}  {1}   [{2}]' -f ('{0:N1} GB' -f ($m.bytes / 1GB)), $Name, $From)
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

function Scan-Children([string]$Client, [string]$Folder, [string[]]$Exclude, [string]$From) {
    $f = Norm $Folder
    if (-not $f) { return }
    if (-not (Test-Dir $f)) { return }
    Add-Root $Client $f $From
    foreach ($name in (Get-SubDirs $f)) {
        $skip = $false
        foreach ($x in @($Exclude)) { if ($x -and $name -ieq $x) { $skip = $true } }
        if (-not $skip) { Add-Game $Client $name (Join-Win $f $name) $From $null }
    }
}

function Read-Json([string]$Path) {
    $text = Read-Text $Path
    if ($null -eq $text) { return $null }
    try { return ($text | ConvertFrom-Json -ErrorAction Stop) } catch { return $null }
}

function Find-Uninstall([string]$Path) {
    $p = Norm $Path
    if (-not $p) { return $null }
    $p = $p.ToLowerInvariant()
    foreach ($u in $unins) {
        if ($u.loc -and $u.loc.ToLowerInvariant() -eq $p) { return $u }
    }
    return $null
}

function Add-Launcher([string]$Client, [string]$Exe) {
    if (-not $Exe) { return }
    if ($launchers.Contains($Client)) { return }
    $t = ($Exe -replace ',\s*-?\d+\s*$', '').Trim().Trim('"')
    if ($t -notmatch '\.exe$') { return }
    if (-not (Test-File $t)) { return }
    $launchers[$Client] = Norm $t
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

function Uri-Spec([string]$Target) {
    return [ordered]@{ kind = 'uri'; target = $Target }
}

function Steam-Art([string]$SteamDir, [string]$AppId) {
    if (-not $SteamDir) { return $null }
    $dir = Join-Win $SteamDir ('appcache\librarycache\' + $AppId)
    if (-not (Test-Dir $dir)) { return $null }
    $art = [ordered]@{}
    $cover = Join-Win $dir 'library_600x900.jpg'
    if (Test-File $cover) { $art['cover'] = $cover }
    $header = Join-Win $dir 'header.jpg'
    if (-not (Test-File $header)) { $header = Join-Win $dir 'library_header.jpg' }
    if (Test-File $header) { $art['header'] = $header }
    if ($art.Count -eq 0) { return $null }
    return $art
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

function Contains-Any([string]$Text, [string[]]$Needles) {
    foreach ($n in $Needles) {
        if ($n -and $Text.IndexOf($n, [StringComparison]::OrdinalIgnoreCase) -ge 0) { return $true }
    }
    return $false
}

# ---------------------------------------------------------------------------------------------
# Drives, program-files folders and the Windows uninstall index
# ---------------------------------------------------------------------------------------------

foreach ($d in @(Get-PSDrive -PSProvider FileSystem)) {
    if ([string]$d.Root -cmatch '^[A-Za-z]:\\$') {
        $drives.Add([string]$d.Root)
        $used = [long]0
        $free = [long]0
        if ($d.Used) { $used = [long]$d.Used }
        if ($d.Free) { $free = [long]$d.Free }
        $driveInfo.Add([ordered]@{ drive = [string]$d.Name + ':'; label = [string]$d.Description; total = $used + $free; free = $free })
    }
}

# The 32-bit folder is asked of the shell first; the environment value covers hosts where the
# special folder is not known.
$pfSet = @{}
foreach ($p in @($env:ProgramFiles, [Environment]::GetFolderPath('ProgramFilesX86'), ${env:ProgramFiles(x86)} | Sort-Object)) {
    if ($p -and -not $pfSet.ContainsKey($p.ToLowerInvariant())) {
        $pfSet[$p.ToLowerInvariant()] = $true
        $pf.Add($p)
    }
}

foreach ($uk in $uninstallKeys) {
    foreach ($sub in (Get-RegChildren $uk)) {
        $v = Get-Reg ($uk + '\' + $sub.PSChildName)
        if (-not $v -or -not [string]$v.UninstallString) { continue }
        $unins.Add([ordered]@{
            key = [string]$sub.PSChildName
            name = [string]$v.DisplayName
            loc = (Norm ([string]$v.InstallLocation))
            cmd = [string]$v.UninstallString
            quiet = [string]$v.QuietUninstallString
            publisher = [string]$v.Publisher
        })
    }
}

# ---------------------------------------------------------------------------------------------
# Steam
# ---------------------------------------------------------------------------------------------
Write-Host 'Steam'

$libraries = New-Object System.Collections.Generic.List[string]
$sp = $null
$reg = Get-Reg 'HKCU:\Software\Valve\Steam'
if ($reg) { $sp = [string]$reg.SteamPath }
if (-not $sp) {
    # A Steam installed for all users but never started by this user only has the machine key.
    $reg = Get-Reg 'HKLM:\SOFTWARE\WOW6432Node\Valve\Steam'
    if ($reg) { $sp = [string]$reg.InstallPath }
}
if ($sp) { $steamPath = Norm $sp }
if ($steamPath) {
    Add-Root 'steam' $steamPath 'registry: HKCU\Software\Valve\Steam'
    $libraries.Add($steamPath)
    $vdf = Read-Text (Join-Win $steamPath 'steamapps\libraryfolders.vdf')
    if ($vdf) {
        foreach ($m in [regex]::Matches($vdf, '"path"\s+"([^"]+)"')) {
            # The file escapes backslashes by doubling them.
            $lib = Norm ($m.Groups[1].Value.Replace('\\', '\'))
            if ($lib) {
                Add-Root 'steam' $lib 'steamapps\libraryfolders.vdf'
                $libraries.Add($lib)
            }
        }
    }
}
foreach ($drive in $drives) {
    foreach ($rel in @('SteamLibrary', 'Steam', 'Games\Steam', 'Games\SteamLibrary')) {
        $lib = Join-Win $drive $rel
        if (Test-Dir (Join-Win $lib 'steamapps')) { $libraries.Add((Norm $lib)) }
    }
}
$libSeen = @{}
foreach ($lib in @($libraries | Sort-Object)) {
    if ($libSeen.ContainsKey($lib.ToLowerInvariant())) { continue }
    $libSeen[$lib.ToLowerInvariant()] = $true
    $apps = Join-Win $lib 'steamapps'
    if (-not (Test-Dir $apps)) { continue }
    foreach ($f in @(Get-ChildItem -LiteralPath $apps -Filter 'appmanifest_*.acf' -File -Force)) {
        if ($f.Name -notlike 'appmanifest_*.acf') { continue }
        $text = Read-Text (Join-Win $apps $f.Name)
        $name = First-Match $text '"name"\s+"([^"]+)"'
        $dirName = First-Match $text '"installdir"\s+"([^"]+)"'
        $appId = [regex]::Match($f.Name, '\d+').Value
        if ($name -match '^Steamworks (Common Redistributables|Shared)$') { continue }
        if (-not $name -or -not $dirName) { continue }
        Add-Game 'steam' $name (Join-Win $apps ('common\' + $dirName)) 'steamapps\appmanifest' ([ordered]@{
            appId = $appId
            launch = (Uri-Spec ('steam://rungameid/' + $appId))
            uninstall = (Uri-Spec ('steam://uninstall/' + $appId))
            art = (Steam-Art $steamPath $appId)
        })
    }
}

# ---------------------------------------------------------------------------------------------
# Epic Games
# ---------------------------------------------------------------------------------------------
Write-Host 'Epic Games'

$epicHint = 'Epic Games Launcher has no uninstall command. In the launcher open Library, click the three dots on the game and choose Uninstall.'
$ini = Read-Text (Join-Win $env:LOCALAPPDATA 'EpicGamesLauncher\Saved\Config\Windows\GameUserSettings.ini')
$defaultDir = First-Match $ini '(?m)^DefaultAppInstallLocation=(.+)$'
if ($defaultDir) { Add-Root 'epic' $defaultDir.Trim() 'GameUserSettings.ini' }

$manifestDir = Join-Win $env:ProgramData 'Epic\EpicGamesLauncher\Data\Manifests'
if (Test-Dir $manifestDir) {
    foreach ($f in @(Get-ChildItem -LiteralPath $manifestDir -Filter '*.item' -File -Force)) {
        if ($f.Name -notlike '*.item') { continue }
        $item = Read-Json (Join-Win $manifestDir $f.Name)
        if (-not $item -or -not $item.InstallLocation) { continue }
        $appName = [string]$item.AppName
        # Engine installs share the manifest format but are not games.
        if ($appName -like 'UE_*') { continue }
        # Add-on content names its main game and lives in the same folder.
        if ($item.MainGameAppName -and [string]$item.MainGameAppName -ne $appName) { continue }
        if ([string]$item.DisplayName -match 'Quixel Bridge|Unreal Engine|Twinmotion') { continue }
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
        })
    }
}

$installed = Read-Json (Join-Win $env:ProgramData 'Epic\UnrealEngineLauncher\LauncherInstalled.dat')
if ($installed) {
    foreach ($entry in @($installed.InstallationList)) {
        if (-not $entry -or -not $entry.InstallLocation) { continue }
        if ([string]$entry.AppName -like 'UE_*') { continue }
        Add-Game 'epic' $null ([string]$entry.InstallLocation) 'LauncherInstalled.dat' $null
    }
}

foreach ($base in @($drives) + @($pf)) {
    Scan-Children 'epic' (Join-Win $base 'Epic Games') @('Launcher', 'UnrealEngine') 'default folder'
}

# ---------------------------------------------------------------------------------------------
# GOG Galaxy
# ---------------------------------------------------------------------------------------------
Write-Host 'GOG Galaxy'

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

$galaxy = Read-Json (Join-Win $env:ProgramData 'GOG.com\Galaxy\config.json')
if ($galaxy -and $galaxy.libraryPath) {
    Scan-Children 'gog' ([string]$galaxy.libraryPath) @() 'Galaxy config.json'
}

foreach ($drive in $drives) {
    foreach ($rel in @('GOG Galaxy\Games', 'GOG Games')) {
        Scan-Children 'gog' (Join-Win $drive $rel) @() 'default folder'
    }
}
foreach ($base in $pf) {
    Scan-Children 'gog' (Join-Win $base 'GOG Galaxy\Games') @() 'default folder'
}

# ---------------------------------------------------------------------------------------------
# Ubisoft Connect
# ---------------------------------------------------------------------------------------------
Write-Host 'Ubisoft Connect'

# Install folders carry terse names; the launcher's binary configuration cache holds the real
# titles as shortcut_name entries shortly before the registry path of each install id.
$titles = @{}
$cache = Join-Win $env:LOCALAPPDATA 'Ubisoft Game Launcher\cache\configuration\configurations'
if (Test-File $cache) {
    $text = $null
    try { $text = [Text.Encoding]::UTF8.GetString([IO.File]::ReadAllBytes((Fs-Path $cache))) } catch { }
    if ($text) {
        foreach ($m in [regex]::Matches($text, 'shortcut_name:\s*([^\r\n]+)[\s\S]{0,500}?Installs\\(\d+)\\InstallDir')) {
            $id = $m.Groups[2].Value
            if (-not $titles.ContainsKey($id)) { $titles[$id] = $m.Groups[1].Value.Trim() }
        }
    }
}

$ubiKey = 'HKLM:\SOFTWARE\WOW6432Node\Ubisoft\Launcher\Installs'
foreach ($sub in (Get-RegChildren $ubiKey)) {
    $id = [string]$sub.PSChildName
    $v = Get-Reg ($ubiKey + '\' + $id)
    if (-not $v -or -not $v.InstallDir) { continue }
    Add-Game 'ubisoft' $titles[$id] ([string]$v.InstallDir) 'registry: Ubisoft\Launcher\Installs' ([ordered]@{
        appId = $id
        launch = (Uri-Spec ('uplay://launch/' + $id + '/0'))
        uninstall = (Uri-Spec ('uplay://uninstall/' + $id))
    })
}

$settings = Read-Text (Join-Win $env:LOCALAPPDATA 'Ubisoft Game Launcher\settings.yml')
$ubiDir = First-Match $settings '(?m)^\s*game_installation_path:\s*(.+)$'
if ($ubiDir) {
    Scan-Children 'ubisoft' ($ubiDir.Trim().Trim('"')) @() 'Ubisoft settings.yml'
}

foreach ($drive in $drives) {
    Scan-Children 'ubisoft' (Join-Win $drive 'Ubisoft Game Launcher\games') @() 'default folder'
}
foreach ($base in $pf) {
    Scan-Children 'ubisoft' (Join-Win $base 'Ubisoft\Ubisoft Game Launcher\games') @() 'default folder'
}

# ---------------------------------------------------------------------------------------------
# EA app / Origin
# ---------------------------------------------------------------------------------------------
Write-Host 'EA app / Origin'

$eaKeys = @(
    'HKLM:\SOFTWARE\WOW6432Node\EA Games',
    'HKLM:\SOFTWARE\WOW6432Node\Electronic Arts',
    'HKLM:\SOFTWARE\WOW6432Node\Origin Games',
    'HKLM:\SOFTWARE\EA Games',
    'HKLM:\SOFTWARE\Electronic Arts'
)
foreach ($key in $eaKeys) {
    foreach ($sub in (Get-RegChildren $key)) {
        $subPath = $key + '\' + $sub.PSChildName
        $v = Get-Reg $subPath
        $dir = $null
        if ($v) {
            foreach ($valueName in @('Install Dir', 'InstallDir', 'InstallLocation')) {
                if ($v.$valueName) { $dir = [string]$v.$valueName; break }
            }
        }
        if (-not $dir) {
            # Some titles keep their folder one level down, under a per-locale or per-edition key.
            foreach ($inner in (Get-RegChildren $subPath)) {
                $iv = Get-Reg ($subPath + '\' + $inner.PSChildName)
                if ($iv -and $iv.'Install Dir') { $dir = [string]$iv.'Install Dir'; break }
            }
        }
        $uninstall = $null
        if ($v -and $v.'Uninstall Program') {
            $target = ('"' + ([string]$v.'Uninstall Program').Trim('"') + '" ' + [string]$v.'Uninstall Arguments').Trim()
            $uninstall = [ordered]@{ kind = 'cmd'; target = $target }
        }
        $nd = Norm $dir
        # The EA app, EA Desktop and Origin keep their own folders under the same keys.
        if (-not $nd -or (Leaf-Name $nd) -match $launcherNames) { continue }
        $displayName = $null
        if ($v) { $displayName = [string]$v.DisplayName }
        Add-Game 'ea' $displayName $dir ('registry: ' + (Leaf-Name $key)) ([ordered]@{ uninstall = $uninstall })
    }
}

$originContent = Join-Win $env:ProgramData 'Origin\LocalContent'
if (Test-Dir $originContent) {
    foreach ($f in @(Get-ChildItem -LiteralPath $originContent -Filter '*.mfst' -Recurse -File -Force)) {
        if ($f.Name -notlike '*.mfst') { continue }
        $text = Read-Text $f.FullName
        $dir = First-Match $text 'dipinstallpath=([^&]+)'
        if (-not $dir) { continue }
        $offer = First-Match $text '(?:^|&)id=([^&]+)'
        if (-not $offer) { $offer = '' }
        $launch = $null
        if ($offer) {
            $launch = Uri-Spec ('origin2://game/launch?offerIds=' + [uri]::EscapeDataString($offer) + '&autoDownload=1')
        }
        Add-Game 'ea' $null ([uri]::UnescapeDataString($dir)) 'Origin LocalContent .mfst' ([ordered]@{ appId = $offer; launch = $launch })
    }
}

foreach ($base in @($drives) + @($pf)) {
    foreach ($rel in @('EA Games', 'Origin Games')) {
        Scan-Children 'ea' (Join-Win $base $rel) @() 'default folder'
    }
}

# ---------------------------------------------------------------------------------------------
# Battle.net
# ---------------------------------------------------------------------------------------------
Write-Host 'Battle.net'

$bnetConfig = Read-Json (Join-Win $env:APPDATA 'Battle.net\Battle.net.config')
if ($bnetConfig -and $bnetConfig.Client -and $bnetConfig.Client.Install -and $bnetConfig.Client.Install.DefaultInstallPath) {
    Add-Root 'battlenet' ([string]$bnetConfig.Client.Install.DefaultInstallPath) 'Battle.net.config'
}
# The agent's product.db is a protobuf file; the install folders sit in it as plain text.
$productDb = Read-Latin1 (Join-Win $env:ProgramData 'Battle.net\Agent\product.db')
if ($productDb) {
    foreach ($m in [regex]::Matches($productDb, $drivePath)) {
        $p = Norm $m.Value
        if (-not $p) { continue }
        if ($p -match '\\ProgramData\\Battle\.net') { continue }
        # Every Battle.net game folder holds one of these markers; a candidate that ran past the
        # real path into other bytes does not.
        if ((Test-Path -LiteralPath (Join-Win $p '.product.db')) -or (Test-Path -LiteralPath (Join-Win $p '.battle.net'))) {
            Add-Game 'battlenet' $null $p 'Agent product.db' $null
        }
    }
}

# ---------------------------------------------------------------------------------------------
# Xbox / Game Pass
# ---------------------------------------------------------------------------------------------
Write-Host 'Xbox / Game Pass'

# Packaged games report a protected install location, not their XboxGames folder, so they are
# matched by the package name inside each folder's MicrosoftGame.config.
foreach ($pkg in @(Get-AppxPackage)) {
    if ($pkg -and $pkg.Name) { $xboxPackages[([string]$pkg.Name).ToLowerInvariant()] = $pkg }
}
foreach ($pkg in @(Get-AppxPackage)) {
    if (-not $pkg) { continue }
    $install = [string]$pkg.InstallLocation
    if ($install.IndexOf('\XboxGames\', [StringComparison]::OrdinalIgnoreCase) -lt 0) { continue }
    $folder = Norm $install
    if ((Leaf-Name $folder) -eq 'Content') { $folder = Parent-Path $folder }
    $name = Get-XboxGameName $folder
    if ($name) { Add-Game 'xbox' $name $folder 'Get-AppxPackage' (Xbox-Extras $folder) }
}
foreach ($drive in $drives) {
    $xboxGames = Join-Win $drive 'XboxGames'
    if (-not (Test-Dir $xboxGames)) { continue }
    Add-Root 'xbox' $xboxGames 'default folder'
    foreach ($sub in (Get-SubDirs $xboxGames)) {
        $folder = Join-Win $xboxGames $sub
        $name = Get-XboxGameName $folder
        if ($name) { Add-Game 'xbox' $name $folder 'XboxGames folder' (Xbox-Extras $folder) }
    }
}

# ---------------------------------------------------------------------------------------------
# Rockstar
# ---------------------------------------------------------------------------------------------
Write-Host 'Rockstar'

$rockstarKey = 'HKLM:\SOFTWARE\WOW6432Node\Rockstar Games'
foreach ($sub in (Get-RegChildren $rockstarKey)) {
    # The launcher and Social Club keep their own keys beside the games.
    if ([string]$sub.PSChildName -match $launcherNames) { continue }
    $v = Get-Reg ($rockstarKey + '\' + $sub.PSChildName)
    if ($v -and $v.InstallFolder) { Add-Game 'rockstar' $null ([string]$v.InstallFolder) 'registry: Rockstar Games' $null }
}
foreach ($base in @($drives) + @($pf)) {
    Scan-Children 'rockstar' (Join-Win $base 'Rockstar Games') @('Launcher', 'Social Club', 'Rockstar Games Launcher') 'default folder'
}

# ---------------------------------------------------------------------------------------------
# Riot
# ---------------------------------------------------------------------------------------------
Write-Host 'Riot'

$riotInstalls = Read-Json (Join-Win $env:ProgramData 'Riot Games\RiotClientInstalls.json')
$riotExe = $null
if ($riotInstalls -and $riotInstalls.rc_default) { $riotExe = Norm ([string]$riotInstalls.rc_default) }
$riotMeta = Join-Win $env:ProgramData 'Riot Games\Metadata'
if (Test-Dir $riotMeta) {
    foreach ($f in @(Get-ChildItem -LiteralPath $riotMeta -Filter '*.product_settings.yaml' -Recurse -File -Force)) {
        if ($f.Name -notlike '*.product_settings.yaml') { continue }
        $text = Read-Text $f.FullName
        $dir = First-Match $text '(?m)^product_install_full_path:\s*"?([^"\r\n]+)"?'
        # Settings files are named <product>.<patchline>.product_settings.yaml.
        $split = [regex]::Match($f.Name, '^([^.]+)\.([^.]+)\.product_settings')
        $productId = ''
        $launch = $null
        if ($split.Success) {
            $productId = $split.Groups[1].Value
            if ($riotExe) {
                $launch = [ordered]@{
                    kind = 'exe'; target = $riotExe
                    args = '--launch-product=' + $productId + ' --launch-patchline=' + $split.Groups[2].Value
                }
            }
        }
        if ($dir) { Add-Game 'riot' $null $dir 'Riot product_settings.yaml' ([ordered]@{ appId = $productId; launch = $launch }) }
    }
}
if ($riotInstalls -and $riotInstalls.associated_client) {
    foreach ($prop in $riotInstalls.associated_client.PSObject.Properties) {
        Add-Game 'riot' $null ([string]$prop.Name) 'RiotClientInstalls.json' ([ordered]@{ riotClient = (Norm ([string]$prop.Value)) })
    }
}
foreach ($drive in $drives) {
    Scan-Children 'riot' (Join-Win $drive 'Riot Games') @('Riot Client', 'Metadata') 'default folder'
}

# ---------------------------------------------------------------------------------------------
# Amazon Games, itch
# ---------------------------------------------------------------------------------------------
Write-Host 'Amazon Games, itch'

# GameInstallInfo.sqlite is an SQLite database; its install paths are stored as plain text, so
# they are pulled out of the raw bytes without a database driver.
$amazonDb = Read-Latin1 (Join-Win $env:LOCALAPPDATA 'Amazon Games\Data\Games\Sql\GameInstallInfo.sqlite')
if ($amazonDb) {
    foreach ($m in [regex]::Matches($amazonDb, $drivePath)) {
        $p = Norm $m.Value
        if (-not $p -or -not (Test-Dir $p)) { continue }
        if ((Leaf-Name $p) -match $launcherNames) { continue }
        if ($p -match '\\Amazon Games\\(Data|Library)$') { continue }
        Add-Game 'amazon' $null $p 'Amazon GameInstallInfo.sqlite' $null
    }
}
Scan-Children 'amazon' (Join-Win $env:LOCALAPPDATA 'Amazon Games\Library') @() 'default folder'
foreach ($drive in $drives) {
    Scan-Children 'amazon' (Join-Win $drive 'Amazon Games\Library') @() 'default folder'
}

$itchPrefs = Read-Json (Join-Win $env:APPDATA 'itch\preferences.json')
if ($itchPrefs -and $itchPrefs.installLocations) {
    foreach ($prop in $itchPrefs.installLocations.PSObject.Properties) {
        # Older versions store the folder as text, newer ones an object with a path.
        $value = $prop.Value
        $dir = $null
        if ($value -is [string]) { $dir = $value } elseif ($value -and $value.path) { $dir = [string]$value.path }
        $dir = Norm $dir
        if ($dir) { Scan-Children 'itch' (Join-Win $dir 'apps') @() 'itch preferences.json' }
    }
}
Scan-Children 'itch' (Join-Win $env:APPDATA 'itch\apps') @() 'default folder'
Scan-Children 'itch' (Join-Win $env:LOCALAPPDATA 'itch\apps') @() 'default folder'

# ---------------------------------------------------------------------------------------------
# Windows uninstall entries
# ---------------------------------------------------------------------------------------------
Write-Host 'Windows uninstall entries'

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
foreach ($uk in $uninstallKeys) {
    foreach ($sub in (Get-RegChildren $uk)) {
        $v = Get-Reg ($uk + '\' + $sub.PSChildName)
        if (-not $v -or -not [string]$v.InstallLocation) { continue }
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

# ---------------------------------------------------------------------------------------------
# Uninstall details pass
# ---------------------------------------------------------------------------------------------
foreach ($key in @('HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Battle.net',
                   'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Battle.net')) {
    $v = Get-Reg $key
    if ($v -and $v.DisplayIcon -and (Test-Path -LiteralPath ([string]$v.DisplayIcon))) {
        $bnetExe = [string]$v.DisplayIcon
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
                $code = $m.Groups[1].Value.ToUpperInvariant()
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

# ---------------------------------------------------------------------------------------------
# Root completion: every folder that holds a launcher's games is one of its roots
# ---------------------------------------------------------------------------------------------
foreach ($loc in $locations) {
    if ($loc.games.Count -eq 0) { continue }
    $lp = With-Slash $loc.path.ToLowerInvariant()
    $covered = $false
    foreach ($r in $roots) {
        if ($r.client -eq $loc.client -and $lp.StartsWith((With-Slash $r.path.ToLowerInvariant()))) { $covered = $true; break }
    }
    if (-not $covered) { Add-Root $loc.client $loc.path 'installed games found there' }
}

# ---------------------------------------------------------------------------------------------
# Launcher executables
# ---------------------------------------------------------------------------------------------
if ($steamPath) { Add-Launcher 'steam' (Join-Win $steamPath 'steam.exe') }
Add-Launcher 'battlenet' $bnetExe
$eaDesktop = Get-Reg 'HKLM:\SOFTWARE\WOW6432Node\Electronic Arts\EA Desktop'
if ($eaDesktop) { Add-Launcher 'ea' ([string]$eaDesktop.ClientPath) }
foreach ($pkg in @(Get-AppxPackage)) {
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
foreach ($uk in $uninstallKeys) {
    foreach ($sub in (Get-RegChildren $uk)) {
        $v = Get-Reg ($uk + '\' + $sub.PSChildName)
        if (-not $v -or -not $v.DisplayName -or -not $v.DisplayIcon) { continue }
        foreach ($np in $namePatterns) {
            if ([string]$v.DisplayName -match $np[1]) { Add-Launcher $np[0] ([string]$v.DisplayIcon) }
        }
    }
}

# ---------------------------------------------------------------------------------------------
# Report
# ---------------------------------------------------------------------------------------------
$written = New-Object System.Collections.Generic.List[object]
$gameCount = 0
$totalBytes = [long]0
foreach ($loc in $locations) {
    if ($loc.games.Count -eq 0) { continue }
    $written.Add($loc)
    foreach ($g in $loc.games) { $gameCount++; $totalBytes += $g.bytes }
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
}
$json = ConvertTo-Json -InputObject $report -Depth 6
[IO.File]::WriteAllText((Fs-Path $outPath), $json, (New-Object System.Text.UTF8Encoding $false))

if (-not $NoClipboard) {
    try { Set-Clipboard -Value $json } catch { }
}

Write-Host ''
Write-Host ('Done: {0} locations, {1} games, {2:N1} GB, {3} declared install roots.' -f $written.Count, $gameCount, ($totalBytes / 1GB), $roots.Count)
$clipNote = ''
if (-not $NoClipboard) { $clipNote = ' (also copied to the clipboard)' }
Write-Host ('Saved to {0}{1}. Import it in Stowly.' -f $outPath, $clipNote)
