<#
The sample PC: a realistic gaming PC for the fixture harness, with games of every launcher over
three drives (a few hundred GB, as sparse files), so that Stowly can be seen working on a
machine without any of these launchers. Everything is generated; nothing here is a real game.

    Import-Module scanner/sample-pc/SamplePC.psm1
    New-SamplePC -Path <folder>        # builds it (machine.json + drives/), returns the folder
    Get-SamplePC                       # the description and what a scan must find in it
#>

Import-Module (Join-Path $PSScriptRoot '../tests/harness/FixturePC.psm1')
Import-Module (Join-Path $PSScriptRoot '../tests/harness/UbisoftCache.psm1')

$script:Steam = 'C:\Program Files (x86)\Steam'
$script:Local = 'C:\Users\Player\AppData\Local'
$script:Roaming = 'C:\Users\Player\AppData\Roaming'
$script:Wow = 'HKLM:\SOFTWARE\WOW6432Node'
$script:Uninstall = 'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
$script:Bnet = 'C:\Program Files (x86)\Battle.net\Battle.net Launcher.exe'
$script:RiotClient = 'C:\Riot Games\Riot Client\RiotClientServices.exe'

# Play times are days before the sample is built, so that it always shows both recent and
# long-untouched games.
$script:Now = [DateTimeOffset]::UtcNow.ToUnixTimeSeconds()

# One row per game a scan must find: launcher, name in the report, install folder, the record
# that finds it, size in GB, and what the launcher's records say about it: the size it
# declares (declared, GB), days since it was last played (played; user = from Steam's
# per-user records rather than the manifest) and an unfinished install (state).
$script:Games = @(
    @{ client = 'steam'; name = 'Cyberpunk 2077'; path = 'D:\SteamLibrary\steamapps\common\Cyberpunk 2077'; from = 'steamapps\appmanifest'; gb = 16.3; id = '1091500'; art = 'both'; declared = 16.3; played = 3 }
    # Mods and left-over patch data: far past the size Steam declares.
    @{ client = 'steam'; name = 'ELDEN RING'; path = 'D:\SteamLibrary\steamapps\common\ELDEN RING'; from = 'steamapps\appmanifest'; gb = 12.0; id = '1245620'; art = 'header'; declared = 8.4; played = 420; user = $true }
    @{ client = 'steam'; name = 'Dota 2'; path = "$script:Steam\steamapps\common\dota 2 beta"; from = 'steamapps\appmanifest'; gb = 9.6; id = '570'; art = 'both'; declared = 9.5; played = 1; user = $true }
    @{ client = 'steam'; name = 'Stardew Valley'; path = "$script:Steam\steamapps\common\Stardew Valley"; from = 'steamapps\appmanifest'; gb = 0.6; id = '413150'; art = $null; declared = 0.6; played = 800 }
    @{ client = 'steam'; name = 'Hades'; path = 'E:\SteamLibrary\steamapps\common\Hades'; from = 'steamapps\appmanifest'; gb = 3.8; id = '1145360'; art = 'cover' }
    @{ client = 'steam'; name = 'Counter-Strike 2'; path = 'E:\SteamLibrary\steamapps\common\Counter-Strike Global Offensive'; from = 'steamapps\appmanifest'; gb = 6.1; id = '730'; art = $null; state = 'incomplete' }
    # Also installed through Epic Games (below): bought twice, installed twice.
    @{ client = 'steam'; name = 'Hollow Knight'; path = 'D:\SteamLibrary\steamapps\common\Hollow Knight'; from = 'steamapps\appmanifest'; gb = 2.4; id = '367520'; art = $null; declared = 2.4; played = 30 }
    @{ client = 'epic'; name = 'Fortnite'; path = 'D:\Epic Games\Fortnite'; from = 'Epic manifest'; gb = 8.9; id = 'Fortnite'; exe = 'FortniteGame\Binaries\Win64\FortniteClient-Win64-Shipping.exe'; declared = 8.9 }
    @{ client = 'epic'; name = 'Alan Wake 2'; path = 'D:\Epic Games\AlanWake2'; from = 'Epic manifest'; gb = 22.6; id = 'Dodo'; exe = $null; declared = 21.9 }
    @{ client = 'epic'; name = 'Hollow Knight'; path = 'E:\Epic\Hollow Knight'; from = 'LauncherInstalled.dat'; gb = 2.3; id = 'Hollow' }
    @{ client = 'gog'; name = 'The Witcher 3: Wild Hunt'; path = 'D:\GOG Games\The Witcher 3 Wild Hunt'; from = 'registry: GOG.com\Games'; gb = 12.6; id = '1495134320' }
    @{ client = 'gog'; name = 'Disco Elysium'; path = 'E:\GOG Games\Disco Elysium'; from = 'registry: GOG.com\Games'; gb = 5.2; id = '1771589310' }
    # A title with letters outside ASCII (written by code so this file stays ASCII): the live
    # view must show it however the scanner's PowerShell encodes its output.
    @{ client = 'gog'; name = "Caf$([char]0xE9) D$([char]0xE9)tective$([char]0xAE)"; path = 'E:\GOG Games\Cafe Detective'; from = 'registry: GOG.com\Games'; gb = 1.1; id = '1207664663' }
    @{ client = 'gog'; name = "Baldur's Gate 3"; path = 'E:\GOG Games\Baldurs Gate 3'; from = 'default folder'; gb = 30.5; uninstall = "Baldur's Gate 3 (64-bit)" }
    @{ client = 'ubisoft'; name = "Assassin's Creed Valhalla"; path = 'D:\Ubisoft\ACValhalla'; from = 'registry: Ubisoft\Launcher\Installs'; gb = 25.1; id = '13504' }
    @{ client = 'ubisoft'; name = 'Anno 1800'; path = 'E:\Ubisoft Games\Anno 1800'; from = 'Ubisoft settings.yml'; gb = 15.0 }
    @{ client = 'ea'; name = 'Battlefield 2042'; path = 'D:\EA Games\Battlefield 2042'; from = 'registry: EA Games'; gb = 25.1 }
    @{ client = 'ea'; name = 'Dead Space'; path = 'E:\Origin Games\Dead Space'; from = 'Origin LocalContent .mfst'; gb = 10.0; id = 'Origin.OFR.50.0004696' }
    @{ client = 'battlenet'; name = 'Overwatch'; path = 'D:\Battle.net Games\Overwatch'; from = 'Agent product.db'; gb = 12.2; id = 'pro' }
    @{ client = 'battlenet'; name = 'Diablo IV'; path = 'D:\Battle.net Games\Diablo IV'; from = 'Agent product.db'; gb = 22.0; id = 'fen' }
    @{ client = 'xbox'; name = 'Forza Horizon 5'; path = 'D:\XboxGames\Forza Horizon 5'; from = 'Get-AppxPackage'; gb = 27.6; id = 'Microsoft.624F8B84B80' }
    @{ client = 'xbox'; name = 'Starfield'; path = 'E:\XboxGames\Starfield'; from = 'XboxGames folder'; gb = 31.4; id = 'BethesdaSoftworks.ProjectGold' }
    @{ client = 'rockstar'; name = 'Grand Theft Auto V'; path = 'D:\Rockstar Games\Grand Theft Auto V'; from = 'registry: Rockstar Games'; gb = 23.8 }
    @{ client = 'rockstar'; name = 'Red Dead Redemption 2'; path = 'D:\Rockstar Games\Red Dead Redemption 2'; from = 'default folder'; gb = 29.9 }
    @{ client = 'riot'; name = 'League of Legends'; path = 'C:\Riot Games\League of Legends'; from = 'Riot product_settings.yaml'; gb = 5.1; id = 'league_of_legends' }
    @{ client = 'riot'; name = 'VALORANT'; path = 'C:\Riot Games\VALORANT\live'; from = 'RiotClientInstalls.json'; gb = 8.8 }
    @{ client = 'amazon'; name = 'Tchia'; path = 'E:\Amazon Games\Library\Tchia'; from = 'Amazon GameInstallInfo.sqlite'; gb = 2.5 }
    @{ client = 'amazon'; name = 'Lost Ark'; path = "$script:Local\Amazon Games\Library\Lost Ark"; from = 'default folder'; gb = 17.6 }
    @{ client = 'itch'; name = 'Baba Is You'; path = 'D:\itch\apps\Baba Is You'; from = 'itch preferences.json'; gb = 0.2 }
    @{ client = 'itch'; name = 'Celeste'; path = "$script:Roaming\itch\apps\Celeste"; from = 'itch preferences.json'; gb = 0.3 }
    @{ client = 'battlenet'; name = 'StarCraft II'; path = 'E:\Games\StarCraft II'; from = 'uninstall entry: Blizzard Entertainment'; gb = 7.6; id = 's2' }
    @{ client = 'ea'; name = 'Crysis Remastered'; path = 'E:\Games\Crysis Remastered'; from = 'uninstall entry: Electronic Arts'; gb = 5.2 }
)

# Roots a scan must report, in order, and the launcher executables.
$script:Roots = @(
    ,@('steam', $script:Steam, 'registry: HKCU\Software\Valve\Steam', $true)
    ,@('steam', 'D:\SteamLibrary', 'steamapps\libraryfolders.vdf', $true)
    ,@('steam', 'F:\SteamLibrary', 'steamapps\libraryfolders.vdf', $false)
    ,@('epic', 'D:\Epic Games', 'GameUserSettings.ini', $true)
    ,@('epic', 'C:\Program Files (x86)\Epic Games', 'default folder', $true)
    ,@('gog', 'D:\GOG Games', 'default folder', $true)
    ,@('gog', 'E:\GOG Games', 'default folder', $true)
    ,@('ubisoft', 'E:\Ubisoft Games', 'Ubisoft settings.yml', $true)
    ,@('ea', 'D:\EA Games', 'default folder', $true)
    ,@('ea', 'E:\Origin Games', 'default folder', $true)
    ,@('battlenet', 'E:\Blizzard', 'Battle.net.config', $false)
    ,@('xbox', 'D:\XboxGames', 'default folder', $true)
    ,@('xbox', 'E:\XboxGames', 'default folder', $true)
    ,@('rockstar', 'D:\Rockstar Games', 'default folder', $true)
    ,@('rockstar', 'C:\Program Files\Rockstar Games', 'default folder', $true)
    ,@('riot', 'C:\Riot Games', 'default folder', $true)
    ,@('amazon', "$script:Local\Amazon Games\Library", 'default folder', $true)
    ,@('amazon', 'E:\Amazon Games\Library', 'default folder', $true)
    ,@('itch', "$script:Roaming\itch\apps", 'itch preferences.json', $true)
    ,@('itch', 'D:\itch\apps', 'itch preferences.json', $true)
    ,@('steam', 'E:\SteamLibrary\steamapps\common', 'installed games found there', $true)
    ,@('epic', 'E:\Epic', 'installed games found there', $true)
    ,@('ubisoft', 'D:\Ubisoft', 'installed games found there', $true)
    ,@('battlenet', 'D:\Battle.net Games', 'installed games found there', $true)
    ,@('battlenet', 'E:\Games', 'installed games found there', $true)
    ,@('ea', 'E:\Games', 'installed games found there', $true)
)
# What uninstalls and cancelled downloads left behind: launcher, kind, folder, the folder kind
# that finds it, its main file and size in GB, and the small files beside it.
$script:Leftovers = @(
    @{ client = 'steam'; kind = 'orphan'; path = 'D:\SteamLibrary\steamapps\common\Half-Life 2'; from = 'steamapps\common'; main = 'hl2\custom\hd-textures.vpk'; gb = 2.7
        extra = @{ 'hl2\save\quick.sav' = 'sample save'; 'hl2\cfg\config.cfg' = 'bind w +forward' } }
    @{ client = 'steam'; kind = 'download'; path = 'D:\SteamLibrary\steamapps\downloading\1086940'; from = 'steamapps\downloading'; main = 'Data\Models.pak'; gb = 9.4 }
    @{ client = 'steam'; kind = 'cache'; path = 'D:\SteamLibrary\steamapps\shadercache\292030'; from = 'steamapps\shadercache'; main = 'fozpipelinesv6\steamapp_pipeline_cache.foz'; gb = 0.35 }
    @{ client = 'steam'; kind = 'cache'; path = 'D:\SteamLibrary\steamapps\workshop\content\255710'; from = 'steamapps\workshop\content'; main = '2287791153\assets.crp'; gb = 1.6
        extra = @{ '2287791153\preview.png' = 'PNG sample' } }
    @{ client = 'steam'; kind = 'download'; path = "$script:Steam\steamapps\temp\294100"; from = 'steamapps\temp'; main = 'staged.bin'; gb = 0.8 }
    @{ client = 'itch'; kind = 'download'; path = 'D:\itch\downloads\night-in-the-woods-3'; from = 'itch downloads'; main = 'archive.zip'; gb = 0.45
        extra = @{ 'operate-context.json' = '{"download":{"reason":"install"}}' } }
)

$script:Launchers = [ordered]@{
    steam     = "$script:Steam\steam.exe"
    battlenet = $script:Bnet
    ea        = 'C:\Program Files\Electronic Arts\EA Desktop\EA Desktop\EADesktop.exe'
    xbox      = 'C:\Program Files\WindowsApps\Microsoft.GamingApp_2410.1001.6.0_x64__8wekyb3d8bbwe\XboxPcApp.exe'
    epic      = 'C:\Program Files (x86)\Epic Games\Launcher\Portal\Binaries\Win32\EpicGamesLauncher.exe'
    ubisoft   = 'C:\Program Files (x86)\Ubisoft\Ubisoft Game Launcher\upc.exe'
    itch      = "$script:Local\itch\app-26.1.9\itch.exe"
    riot      = $script:RiotClient
    gog       = 'C:\Program Files (x86)\GOG Galaxy\GalaxyClient.exe'
    rockstar  = 'C:\Program Files\Rockstar Games\Launcher\Launcher.exe'
    amazon    = "$script:Local\Amazon Games\App\Amazon Games.exe"
}

function Get-SampleGame([string]$Name) { $script:Games | Where-Object { $_.name -eq $Name } | Select-Object -First 1 }

function Get-SamplePC {
    $files = [ordered]@{}
    $registry = [ordered]@{}
    $dirs = [System.Collections.Generic.List[string]]::new()
    $time = [datetime]'2025-11-02T18:30:00Z'

    # Game folders: a few real small files and one sparse file that carries the size.
    $n = 0
    foreach ($g in $script:Games) {
        $n++
        $files["$($g.path)\game.exe"] = @{ Text = 'MZ sample executable'; Time = $time.AddDays(-$n) }
        $files["$($g.path)\data\content.pak"] = @{ Size = [long]([math]::Round($g.gb * 1GB)); Time = $time.AddDays(-$n).AddHours(1) }
    }
    foreach ($exe in $script:Launchers.Values) { $files[$exe] = 'MZ sample launcher' }

    # Steam: the user key, library folders (one on a drive that is gone) and app manifests.
    $registry['HKCU:\Software\Valve\Steam'] = @{ SteamPath = 'C:/Program Files (x86)/Steam'; Language = 'english' }
    $files["$script:Steam\steamapps\libraryfolders.vdf"] = @"
"libraryfolders"
{
	"0"	{ "path"	"C:\\Program Files (x86)\\Steam" "label" "" }
	"1"	{ "path"	"D:\\SteamLibrary" "label" "" }
	"2"	{ "path"	"F:\\SteamLibrary" "label" "" }
}
"@
    foreach ($g in ($script:Games | Where-Object { $_.client -eq 'steam' })) {
        $lib = $g.path.Substring(0, $g.path.IndexOf('\steamapps\'))
        $dir = $g.path.Substring($g.path.LastIndexOf('\') + 1)
        # A first download not yet finished: Steam declares no size for it yet.
        $flags = if ($g.state -eq 'incomplete') { '1026' } else { '4' }
        $size = if ($g.declared) { [long][math]::Round($g.declared * 1GB) } else { 0 }
        $played = if ($g.played -and -not $g.user) { $script:Now - $g.played * 86400 } else { 0 }
        $files["$lib\steamapps\appmanifest_$($g.id).acf"] = "`"AppState`"`n{`n`t`"appid`"`t`t`"$($g.id)`"`n`t`"name`"`t`t`"$($g.name)`"`n" +
            "`t`"StateFlags`"`t`t`"$flags`"`n`t`"installdir`"`t`t`"$dir`"`n`t`"LastUpdated`"`t`t`"1730000000`"`n`t`"LastPlayed`"`t`t`"$played`"`n" +
            "`t`"SizeOnDisk`"`t`t`"$size`"`n`t`"buildid`"`t`t`"1$($g.id)`"`n}`n"
        $cache = "$script:Steam\appcache\librarycache\$($g.id)"
        if ($g.art -in 'both', 'cover') { $files["$cache\library_600x900.jpg"] = @{ Art = $g.name; Width = 600; Height = 900 } }
        if ($g.art -eq 'both') { $files["$cache\header.jpg"] = @{ Art = $g.name; Width = 460; Height = 215 } }
        if ($g.art -eq 'header') { $files["$cache\library_header.jpg"] = @{ Art = $g.name; Width = 920; Height = 430 } }
    }
    $userApps = ''
    foreach ($g in ($script:Games | Where-Object { $_.client -eq 'steam' -and $_.user })) {
        $userApps += "`t`t`t`t`t`"$($g.id)`"`n`t`t`t`t`t{`n`t`t`t`t`t`t`"LastPlayed`"`t`t`"$($script:Now - $g.played * 86400)`"`n" +
            "`t`t`t`t`t`t`"Playtime`"`t`t`"$(17 * $g.played % 5000 + 60)`"`n`t`t`t`t`t}`n"
    }
    $files["$script:Steam\userdata\48151623\config\localconfig.vdf"] = "`"UserLocalConfigStore`"`n{`n`t`"Software`"`n`t{`n`t`t`"Valve`"`n`t`t{`n" +
        "`t`t`t`"Steam`"`n`t`t`t{`n`t`t`t`t`"apps`"`n`t`t`t`t{`n$userApps`t`t`t`t}`n`t`t`t}`n`t`t}`n`t}`n}`n"
    # An installed game's shader cache stays with it.
    $files["$script:Steam\steamapps\shadercache\570\fozpipelinesv6\steamapp_pipeline_cache.foz"] = @{ Size = 180MB }
    $files["$script:Steam\steamapps\appmanifest_228980.acf"] = "`"AppState`" { `"appid`" `"228980`" `"name`" `"Steamworks Common Redistributables`" `"StateFlags`" `"4`" `"installdir`" `"Steamworks Shared`" }"
    $files["$script:Steam\steamapps\common\Steamworks Shared\_CommonRedist\vcredist.exe"] = 'MZ'

    # Epic Games: default folder, manifests (one engine install) and the install list.
    $files["$script:Local\EpicGamesLauncher\Saved\Config\Windows\GameUserSettings.ini"] = "[Launcher]`r`nDefaultAppInstallLocation=D:\Epic Games`r`n"
    $manifests = 'C:\ProgramData\Epic\EpicGamesLauncher\Data\Manifests'
    foreach ($g in ($script:Games | Where-Object { $_.from -eq 'Epic manifest' })) {
        $item = [ordered]@{ FormatVersion = 0; AppName = $g.id; DisplayName = $g.name; InstallLocation = $g.path
            CatalogNamespace = $g.id.ToLower() + 'ns'; CatalogItemId = 'a1b2c3' + $g.id.Length; MainGameAppName = $g.id }
        if ($g.exe) { $item.LaunchExecutable = $g.exe }
        if ($g.declared) { $item.InstallSize = [long][math]::Round($g.declared * 1GB) }
        $files["$manifests\$($g.id).item"] = $item | ConvertTo-Json
    }
    $files["$manifests\UE53.item"] = @{ AppName = 'UE_5.3'; DisplayName = 'Unreal Engine 5.3'; InstallLocation = 'D:\Epic Games\UE_5.3' } | ConvertTo-Json
    $files['D:\Epic Games\UE_5.3\Engine\Binaries\Win64\UnrealEditor.exe'] = 'MZ'
    $files['C:\ProgramData\Epic\UnrealEngineLauncher\LauncherInstalled.dat'] = @{ InstallationList = @(
            @{ InstallLocation = 'D:\Epic Games\Fortnite'; AppName = 'Fortnite' }
            @{ InstallLocation = 'E:\Epic\Hollow Knight'; AppName = 'Hollow' }
            @{ InstallLocation = 'D:\Epic Games\UE_5.3'; AppName = 'UE_5.3' }) } | ConvertTo-Json -Depth 4

    # GOG Galaxy: registry entries (one add-on), uninstall entry of a folder-only game.
    foreach ($g in ($script:Games | Where-Object { $_.from -eq 'registry: GOG.com\Games' })) {
        $registry["$script:Wow\GOG.com\Games\$($g.id)"] = @{ gameName = $g.name; path = $g.path; productID = [long]$g.id
            exe = "$($g.path)\game.exe"; launchParam = ''; workingDir = '' }
    }
    $registry["$script:Wow\GOG.com\Games\1640424747"] = @{ gameName = 'The Witcher 3 - Hearts of Stone'; path = 'D:\GOG Games\The Witcher 3 Wild Hunt'; dependsOn = '1495134320' }
    $bg3 = Get-SampleGame "Baldur's Gate 3"
    $registry["$script:Uninstall\1456460669_is1"] = @{ DisplayName = $bg3.uninstall; InstallLocation = "$($bg3.path)\"; Publisher = 'GOG.com'
        UninstallString = "`"$($bg3.path)\unins000.exe`""; QuietUninstallString = "`"$($bg3.path)\unins000.exe`" /VERYSILENT" }
    $registry["$script:Uninstall\GOG GALAXY_is1"] = @{ DisplayName = 'GOG GALAXY'; DisplayIcon = "$($script:Launchers.gog),0"; UninstallString = 'x' }

    # Ubisoft Connect: the configuration cache with titles, the registry and settings.yml.
    $ac = Get-SampleGame "Assassin's Creed Valhalla"
    $files["$script:Local\Ubisoft Game Launcher\cache\configuration\configurations"] = @{ Bytes = (New-UbisoftCache @(@{ Id = [int]$ac.id; Yaml = (
                    "version: 2.0`nroot:`n  name: NAME`n  start_game:`n    online:`n      executables:`n      - shortcut_name: EXE_SHORTCUT_NAME_1`n" +
                    "        working_directory:`n          register: HKEY_LOCAL_MACHINE\SOFTWARE\Ubisoft\Launcher\Installs\$($ac.id)\InstallDir`n" +
                    "localizations:`n  default:`n    NAME: ACV`n    EXE_SHORTCUT_NAME_1: `"$($ac.name)`"`n") })) }
    $registry["$script:Wow\Ubisoft\Launcher\Installs\$($ac.id)"] = @{ InstallDir = ($ac.path.Replace('\', '/') + '/') }
    $files["$script:Local\Ubisoft Game Launcher\settings.yml"] = "misc:`n  game_installation_path: `"E:/Ubisoft Games`"`n"
    $registry['HKLM:\SOFTWARE\Classes\uplay\shell\open\command'] = @{ '(default)' = "`"$($script:Launchers.ubisoft)`" `"%1`"" }

    # EA app and Origin.
    $bf = Get-SampleGame 'Battlefield 2042'
    $registry["$script:Wow\EA Games\Battlefield 2042"] = @{ 'Install Dir' = "$($bf.path)\"; DisplayName = $bf.name
        'Uninstall Program' = "`"$($bf.path)\__Installer\Cleanup.exe`""; 'Uninstall Arguments' = 'uninstall_game -autologging' }
    $registry["$script:Wow\Electronic Arts\EA Desktop"] = @{ InstallLocation = 'C:\Program Files\Electronic Arts\EA Desktop'
        ClientPath = $script:Launchers.ea }
    $ds = Get-SampleGame 'Dead Space'
    $files["C:\ProgramData\Origin\LocalContent\Dead Space\$($ds.id).mfst"] =
        '?currentstate=kReadyToStart&dipinstallpath=' + [uri]::EscapeDataString($ds.path) + '&id=' + $ds.id + '&previousstate=kInstalling'
    $files["$($ds.path)\__Installer\installerdata.xml"] = "<DiPManifest version=`"4.0`"><gameTitles><gameTitle locale=`"en_US`">$($ds.name)</gameTitle></gameTitles></DiPManifest>"

    # Battle.net: configuration, the agent database, uninstall entries and the launcher's own.
    $files["$script:Roaming\Battle.net\Battle.net.config"] = '{ "Client": { "Install": { "DefaultInstallPath": "E:\\Blizzard" } } }'
    $db = [System.Collections.Generic.List[object]]::new()
    $db.Add([byte[]](0x0A, 0x2A, 0x0A, 0x03))
    foreach ($g in ($script:Games | Where-Object { $_.from -eq 'Agent product.db' })) {
        $db.Add($g.id); $db.Add([byte[]](0x12, 0x0A)); $db.Add($g.id + '_sample'); $db.Add([byte[]](0x1A, [byte]$g.path.Length))
        $db.Add($g.path); $db.Add([byte[]](0x22, 0x04)); $db.Add('enUS'); $db.Add([byte[]](0x2A, 0x00, 0x32, 0x02))
        $files["$($g.path)\.product.db"] = @{ Bytes = [byte[]](0x0A, 0x05) }
    }
    $db.Add([byte[]](0x3A, 0x20)); $db.Add('C:\ProgramData\Battle.net\Agent\data\cache'); $db.Add([byte[]](0x00))
    $files['C:\ProgramData\Battle.net\Agent\data\cache\.product.db'] = 'x'
    $files['C:\ProgramData\Battle.net\Agent\product.db'] = @{ Bytes = (New-Blob $db.ToArray()) }
    $registry["$script:Uninstall\Battle.net"] = @{ DisplayName = 'Battle.net'; DisplayIcon = $script:Bnet; Publisher = 'Blizzard Entertainment'
        UninstallString = "`"$script:Bnet`" --uninstall" }
    foreach ($g in ($script:Games | Where-Object { $_.client -eq 'battlenet' })) {
        $registry["$script:Uninstall\$($g.name)"] = @{ DisplayName = $g.name; InstallLocation = $g.path; Publisher = 'Blizzard Entertainment'
            UninstallString = "`"C:\ProgramData\Battle.net\Agent\Blizzard Uninstaller.exe`" --lang=enUS --uid=$($g.id) --displayname=`"$($g.name)`"" }
    }

    # Xbox: packages and game configurations; one package installed elsewhere, one tracker.
    $apps = 'C:\Program Files\WindowsApps'
    $packages = [System.Collections.Generic.List[object]]::new()
    $packages.Add(@{ Name = 'Microsoft.GamingApp'; PackageFamilyName = 'Microsoft.GamingApp_8wekyb3d8bbwe'
            PackageFullName = 'Microsoft.GamingApp_2410.1001.6.0_x64__8wekyb3d8bbwe'; InstallLocation = "$apps\Microsoft.GamingApp_2410.1001.6.0_x64__8wekyb3d8bbwe" })
    foreach ($g in ($script:Games | Where-Object { $_.client -eq 'xbox' })) {
        $family = "$($g.id)_8wekyb3d8bbwe"
        $location = if ($g.from -eq 'Get-AppxPackage') { "$($g.path)\Content" } else { "$apps\$($g.id)_1.0.0.0_x64__8wekyb3d8bbwe" }
        $packages.Add(@{ Name = $g.id; PackageFamilyName = $family; PackageFullName = "$($g.id)_1.0.0.0_x64__8wekyb3d8bbwe"; InstallLocation = $location })
        $files["$($g.path)\Content\MicrosoftGame.config"] = "<?xml version=`"1.0`" encoding=`"utf-8`"?>`n<Game configVersion=`"1`">`n" +
            "  <Identity Name=`"$($g.id)`" Publisher=`"CN=Sample`" Version=`"1.0.0.0`" />`n  <ExecutableList>`n" +
            "    <Executable Name=`"game.exe`" Id=`"Game`" />`n  </ExecutableList>`n  <ShellVisuals DefaultDisplayName=`"$($g.name)`" />`n</Game>`n"
    }
    $files['E:\XboxGames\GameSave\Content\MicrosoftGame.config'] = '<Game configVersion="1"><Identity Name="Microsoft.GameSave" /></Game>'

    # Rockstar: a game key beside the launcher's own keys.
    $gta = Get-SampleGame 'Grand Theft Auto V'
    $registry["$script:Wow\Rockstar Games\Grand Theft Auto V"] = @{ InstallFolder = $gta.path }
    $registry["$script:Wow\Rockstar Games\Launcher"] = @{ InstallFolder = 'C:\Program Files\Rockstar Games\Launcher' }
    $registry["$script:Uninstall\Rockstar Games Launcher"] = @{ DisplayName = 'Rockstar Games Launcher'; DisplayIcon = $script:Launchers.rockstar; UninstallString = 'x' }
    $registry["$script:Uninstall\Grand Theft Auto V"] = @{ DisplayName = 'Grand Theft Auto V'; InstallLocation = $gta.path; Publisher = 'Rockstar Games'
        UninstallString = "`"C:\Program Files\Rockstar Games\Launcher\uninstall.exe`" -uninstall=gtav" }

    # Riot: client install list and product settings.
    $files['C:\ProgramData\Riot Games\RiotClientInstalls.json'] = [ordered]@{
        associated_client = [ordered]@{ 'C:/Riot Games/League of Legends/' = 'C:/Riot Games/Riot Client/RiotClientServices.exe'
            'C:/Riot Games/VALORANT/live/' = 'C:/Riot Games/Riot Client/RiotClientServices.exe' }
        rc_default = 'C:/Riot Games/Riot Client/RiotClientServices.exe'; rc_live = 'C:/Riot Games/Riot Client/RiotClientServices.exe' } | ConvertTo-Json
    $files['C:\ProgramData\Riot Games\Metadata\league_of_legends.live\league_of_legends.live.product_settings.yaml'] =
        "product_install_full_path: `"C:/Riot Games/League of Legends`"`nproduct_install_root: `"C:/Riot Games`"`nshould_repair: false`n"
    $registry['HKLM:\SOFTWARE\Classes\riotclient\shell\open\command'] = @{ '(default)' = "`"$script:RiotClient`" `"%1`"" }

    # Amazon Games: an SQLite-framed install database; itch: preferences with a second location.
    $files["$script:Local\Amazon Games\Data\Games\Sql\GameInstallInfo.sqlite"] = @{ Bytes = (New-Blob @(
                "SQLite format 3`0", [byte[]](0x10, 0x00, 0x01, 0x01, 0x00, 0x40, 0x20, 0x20), ([byte[]]::new(88)),
                [byte[]](0x0D, 0x00, 0x00, 0x00, 0x02, 0x0F, 0x80), 'amzn1.adg.product.sample-tchia', [byte[]](0x00, 0x17),
                'E:\Amazon Games\Library\Tchia', [byte[]](0x00, 0x05), 'Tchia', [byte[]](0x01, 0x00),
                'E:\Amazon Games\Library', [byte[]](0x00, 0x00))) }
    $files["$script:Roaming\itch\preferences.json"] = @{ installLocations = [ordered]@{
            appdata = "$script:Roaming\itch"; second = @{ id = 'second'; path = 'D:\itch' } } } | ConvertTo-Json -Depth 4
    $registry['HKCU:\Software\Classes\itch\shell\open\command'] = @{ '(default)' = "`"$($script:Launchers.itch)`" `"%1`"" }
    $registry["$script:Uninstall\AmazonGames"] = @{ DisplayName = 'Amazon Games'; DisplayIcon = $script:Launchers.amazon; UninstallString = 'x' }

    # Launcher schemes and the last Windows uninstall entry.
    $registry['HKLM:\SOFTWARE\Classes\steam\shell\open\command'] = @{ '(default)' = "`"$script:Steam\steam.exe`" -- `"%1`"" }
    $registry['HKLM:\SOFTWARE\Classes\com.epicgames.launcher\shell\open\command'] = @{ '(default)' = "`"$($script:Launchers.epic)`" %1" }
    $crysis = Get-SampleGame 'Crysis Remastered'
    $registry["$script:Uninstall\{5A0A3C7E-1F0C-4D2B-9D4E-CRYSISREMAST}"] = @{ DisplayName = $crysis.name; InstallLocation = $crysis.path
        Publisher = 'Electronic Arts'; UninstallString = "`"$($crysis.path)\uninstall.exe`"" }

    $n = 0
    foreach ($l in $script:Leftovers) {
        $n++
        $files["$($l.path)\$($l.main)"] = @{ Size = [long]([math]::Round($l.gb * 1GB)); Time = $time.AddDays(-40 * $n) }
        if ($l.extra) { foreach ($k in $l.extra.Keys) { $files["$($l.path)\$k"] = $l.extra[$k] } }
    }

    # The sparse file takes what the folder's other files leave of its size.
    $utf8 = [Text.Encoding]::UTF8
    $sized = @($script:Games | ForEach-Object { , @($_.path, "$($_.path)\data\content.pak") }) +
        @($script:Leftovers | ForEach-Object { , @($_.path, "$($_.path)\$($_.main)") })
    foreach ($s in $sized) {
        $prefix = $s[0] + '\'
        $others = 0
        foreach ($k in $files.Keys) {
            if (-not $k.StartsWith($prefix) -or $k -eq $s[1]) { continue }
            $v = $files[$k]
            $others += if ($v -is [string]) { $utf8.GetByteCount($v) } elseif ($v.Contains('Bytes')) { $v.Bytes.Length } else { $utf8.GetByteCount([string]$v.Text) }
        }
        $files[$s[1]].Size -= $others
    }

    @{
        Machine   = @{
            Drives   = @(@{ Letter = 'C'; Label = 'Windows'; Total = 1TB; Free = 212GB }
                @{ Letter = 'D'; Label = 'Games'; Total = 2TB; Free = 640GB }
                @{ Letter = 'E'; Label = 'Library'; Total = 4TB; Free = 1900GB })
            Computer = 'SAMPLE-PC'
            Registry = $registry
            Files    = $files
            Dirs     = @('E:\XboxGames\GameSave')
            # butler's database: the one download it knows of ended (with an error), so its staging
            # folder is what that download left.
            Sqlite   = @{ "$script:Roaming\itch\db\butler.db" = "CREATE TABLE downloads (id TEXT PRIMARY KEY, reason TEXT, finished INTEGER, err TEXT);`n" +
                "INSERT INTO downloads VALUES ('5f0c2d9e-9a41-4c57-8f3b-2b7d6f1e0a11', 'install', 1, 'connection reset by peer');" }
            Packages = $packages.ToArray()
        }
        Games     = $script:Games
        Leftovers = $script:Leftovers
        Now       = $script:Now
        Roots     = $script:Roots
        Launchers = $script:Launchers
    }
}

function New-Blob([object[]]$Parts) {
    $latin1 = [Text.Encoding]::GetEncoding(28591)
    $bytes = [System.Collections.Generic.List[byte]]::new()
    foreach ($p in $Parts) {
        if ($p -is [string]) { $bytes.AddRange($latin1.GetBytes($p)) } else { $bytes.AddRange([byte[]]$p) }
    }
    , $bytes.ToArray()
}

function New-SamplePC {
    <# Builds the sample PC in Path (replacing what is there) and returns the folder. #>
    param([Parameter(Mandatory)] [string]$Path)
    $def = Get-SamplePC
    if (Test-Path -LiteralPath $Path) { Remove-Item -LiteralPath $Path -Recurse -Force }
    # Cover art is drawn with ImageMagick when it is there; otherwise the files hold a stand-in.
    $art = [ordered]@{}
    $files = [ordered]@{}
    foreach ($k in $def.Machine.Files.Keys) {
        $v = $def.Machine.Files[$k]
        if ($v -is [System.Collections.IDictionary] -and $v.Contains('Art')) { $art[$k] = $v; $files[$k] = 'JFIF' } else { $files[$k] = $v }
    }
    $def.Machine.Files = $files
    $root = New-FixturePC -Path $Path -Machine $def.Machine
    $convert = Get-Command convert -CommandType Application -ErrorAction SilentlyContinue | Select-Object -First 1
    if ($convert) {
        $i = 0
        foreach ($k in $art.Keys) {
            $a = $art[$k]
            $hue = ($i++ * 47) % 360
            $target = ConvertTo-FixturePath $root $k
            & $convert.Source -size "$($a.Width)x$($a.Height)" "gradient:hsl($hue,60%,35%)-hsl($(($hue + 40) % 360),70%,12%)" `
                -fill white -gravity center -pointsize ([int]($a.Width / 14)) -annotate 0 $a.Art "jpg:$target" 2>$null
        }
    }
    $root
}

Export-ModuleMember -Function Get-SamplePC, New-SamplePC
