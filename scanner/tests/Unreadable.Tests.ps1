BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force

    function script:Manifest([string]$AppId, [string]$Name, [string]$Dir) {
        "`"AppState`"`n{`n`t`"appid`"`t`t`"$AppId`"`n`t`"name`"`t`t`"$Name`"`n`t`"installdir`"`t`t`"$Dir`"`n`t`"StateFlags`"`t`t`"4`"`n}"
    }
    function script:Vdf([string[]]$Paths) {
        $body = ''
        $n = 0
        foreach ($p in $Paths) { $n++; $body += "`t`"$n`"`n`t{`n`t`t`"path`"`t`t`"$($p.Replace('\', '\\'))`"`n`t}`n" }
        "`"libraryfolders`"`n{`n$body}"
    }
    function script:Rows($Report) { @($Report.unreadable | ForEach-Object { "$($_.client) | $($_.path)" }) }
    $script:SteamKey = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Program Files (x86)/Steam' } }
    $script:VdfPath = 'C:\Program Files (x86)\Steam\steamapps\libraryfolders.vdf'
}

Describe 'A PC with records the scan cannot read' {
    BeforeAll {
        $epic = 'C:\ProgramData\Epic\EpicGamesLauncher\Data\Manifests'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E', 'F', 'G', 'H')
            Registry = $script:SteamKey + @{
                'HKLM:\SOFTWARE\WOW6432Node\GOG.com\Games\1207658924' = @{ gameName = 'Unreal Gold'; path = 'D:\GOG\Unreal Gold' }
            }
            Files    = @{
                $script:VdfPath = (Vdf @('D:\SteamLibrary', 'E:\SteamLibrary', 'F:\SteamLibrary', 'G:\SteamLibrary', 'H:\SteamLibrary'))
                # D: one manifest read, one held by an update, one the user may not read.
                'D:\SteamLibrary\steamapps\appmanifest_10.acf' = (Manifest 10 'Readable' 'Readable')
                'D:\SteamLibrary\steamapps\common\Readable\game.exe' = 'x'
                'D:\SteamLibrary\steamapps\appmanifest_11.acf' = (Manifest 11 'Held' 'Held')
                'D:\SteamLibrary\steamapps\common\Held\game.exe' = 'x'
                'D:\SteamLibrary\steamapps\appmanifest_12.acf' = (Manifest 12 'Private' 'Private')
                'D:\SteamLibrary\steamapps\common\Private\game.exe' = 'x'
                # E: steamapps cannot be listed; F: the library folder itself cannot be looked into.
                'E:\SteamLibrary\steamapps\appmanifest_20.acf' = (Manifest 20 'Behind Lock' 'Behind Lock')
                'E:\SteamLibrary\steamapps\common\Behind Lock\game.exe' = 'x'
                'F:\SteamLibrary\steamapps\appmanifest_30.acf' = (Manifest 30 'Behind Door' 'Behind Door')
                # G: declared but the drive holds nothing: absent, not unreadable.
                # H: its manifest is read, but the games folder it names cannot be looked into.
                'H:\SteamLibrary\steamapps\appmanifest_40.acf' = (Manifest 40 'Behind Common' 'Behind Common')
                'H:\SteamLibrary\steamapps\common\Behind Common\game.exe' = 'x'
                # Epic: its manifest folder cannot be listed.
                "$epic\A1.item" = '{"AppName":"A1","DisplayName":"Epic One","InstallLocation":"D:\\Epic\\One"}'
                'D:\Epic\One\game.exe' = 'x'
                'D:\GOG\Unreal Gold\unreal.exe' = 'x'
                # GOG's default folder on D cannot be listed.
                'D:\GOG Games\Gwent\gwent.exe' = 'x'
            }
            HeldShut = @('D:\SteamLibrary\steamapps\appmanifest_11.acf')
            Denied   = @('D:\SteamLibrary\steamapps\appmanifest_12.acf', 'HKLM:\SOFTWARE\WOW6432Node\GOG.com\Games')
            Locked   = @('E:\SteamLibrary\steamapps', 'F:\SteamLibrary', 'H:\SteamLibrary\steamapps\common', $epic, 'D:\GOG Games')
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report | ForEach-Object { $_.name })
    }

    It 'names each record, library and folder it could not read, for the folder whose games may be missing' {
        Rows $script:Scan.Report | Should -Be @(
            'steam | D:\SteamLibrary'
            'steam | D:\SteamLibrary'
            'steam | E:\SteamLibrary'
            'steam | F:\SteamLibrary'
            'steam | H:\SteamLibrary'
            'epic | C:\ProgramData\Epic\EpicGamesLauncher\Data\Manifests'
            'gog | HKLM:\SOFTWARE\WOW6432Node\GOG.com\Games'
            'gog | D:\GOG Games'
        )
    }

    It 'gives the system''s reason: <why>' -TestCases @(
        @{ why = 'a file another process holds'; at = 0; reason = 'appmanifest_11\.acf.*being used by another process' }
        @{ why = 'a file the user may not read'; at = 1; reason = 'appmanifest_12\.acf.*denied' }
        @{ why = 'a folder that cannot be listed'; at = 2; reason = 'steamapps.*denied' }
        @{ why = 'a registry key that cannot be read'; at = 6; reason = '^HKLM:\\SOFTWARE\\WOW6432Node\\GOG\.com\\Games: Requested registry access is not allowed\.$' }
    ) {
        param($why, $at, $reason)
        $script:Scan.Report.unreadable[$at].reason | Should -Match $reason
    }

    It 'still reports every game it could read' {
        $script:Games | Should -Be @('Readable')
    }

    It 'says in each section''s closing line what it could not read' {
        $script:Scan.Lines | Should -Contain 'Steam: 1 game, 2 manifests, 3 libraries could not be read'
        $script:Scan.Lines | Should -Contain 'Epic Games: 0 games, 1 folder could not be read'
        $script:Scan.Lines | Should -Contain 'GOG Galaxy: 0 games, 1 registry key, 1 folder could not be read'
    }
}

Describe 'Launcher records held shut while the scan runs' {
    BeforeAll {
        $script:Held = [ordered]@{
            'C:\Users\Player\AppData\Local\EpicGamesLauncher\Saved\Config\Windows\GameUserSettings.ini' = @('epic', "[Launcher]`r`nDefaultAppInstallLocation=D:\Epic`r`n")
            'C:\ProgramData\Epic\UnrealEngineLauncher\LauncherInstalled.dat' = @('epic', '{"InstallationList":[]}')
            'C:\ProgramData\GOG.com\Galaxy\config.json' = @('gog', '{"libraryPath":"D:\\GOG"}')
            'C:\Users\Player\AppData\Local\Ubisoft Game Launcher\settings.yml' = @('ubisoft', "game_installation_path: D:/Ubisoft`n")
            'C:\ProgramData\Battle.net\Agent\product.db' = @('battlenet', 'D:\Battle.net Games\Hearthstone')
            'D:\.GamingRoot' = @('xbox', 'RGBX')
            'C:\ProgramData\Riot Games\RiotClientInstalls.json' = @('riot', '{}')
            'C:\ProgramData\Riot Games\Metadata\valorant.live\valorant.live.product_settings.yaml' = @('riot', 'product_install_full_path: "D:/Riot Games/VALORANT/live"')
            'C:\Users\Player\AppData\Local\Amazon Games\Data\Games\Sql\GameInstallInfo.sqlite' = @('amazon', 'SQLite format 3')
            'C:\Users\Player\AppData\Roaming\itch\db\butler.db' = @('itch', 'SQLite format 3')
            'C:\Users\Player\AppData\Roaming\itch\preferences.json' = @('itch', '{}')
            'C:\ProgramData\Origin\LocalContent\Lantern\OFB-EAST1.mfst' = @('ea', '?currentstate=kReadyToStart&dipinstallpath=D%3a%5cEA%5cLantern&id=OFB-EAST%3a1')
        }
        $files = @{}
        foreach ($k in $script:Held.Keys) { $files[$k] = $script:Held[$k][1] }
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{ Drives = @('C', 'D'); Files = $files; HeldShut = @($script:Held.Keys) }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    }

    It 'names <_> for its launcher, with the sharing violation as the reason' -ForEach @(
        'C:\Users\Player\AppData\Local\EpicGamesLauncher\Saved\Config\Windows\GameUserSettings.ini'
        'C:\ProgramData\Epic\UnrealEngineLauncher\LauncherInstalled.dat'
        'C:\ProgramData\GOG.com\Galaxy\config.json'
        'C:\Users\Player\AppData\Local\Ubisoft Game Launcher\settings.yml'
        'C:\ProgramData\Battle.net\Agent\product.db'
        'D:\.GamingRoot'
        'C:\ProgramData\Riot Games\RiotClientInstalls.json'
        'C:\ProgramData\Riot Games\Metadata\valorant.live\valorant.live.product_settings.yaml'
        'C:\Users\Player\AppData\Local\Amazon Games\Data\Games\Sql\GameInstallInfo.sqlite'
        'C:\Users\Player\AppData\Roaming\itch\db\butler.db'
        'C:\Users\Player\AppData\Roaming\itch\preferences.json'
        'C:\ProgramData\Origin\LocalContent\Lantern\OFB-EAST1.mfst'
    ) {
        $path = $_
        $entry = @($script:Scan.Report.unreadable | Where-Object { $_.path -eq $path })
        $entry.Count | Should -Be 1 -Because "entries: $(@($script:Scan.Report.unreadable.path) -join '; ')"
        $entry[0].client | Should -Be $script:Held[$path][0]
        $entry[0].reason | Should -Match 'being used by another process'
    }

    It 'names nothing else' {
        @($script:Scan.Report.unreadable).Count | Should -Be $script:Held.Count
    }
}

Describe 'A Steam whose list of libraries cannot be read' {
    BeforeAll {
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D')
            Registry = $script:SteamKey
            Files    = @{
                $script:VdfPath = (Vdf @('D:\SteamLibrary', 'F:\SteamLibrary'))
                # Found by probing: its own manifests are read, so its orphan is still proven.
                'D:\SteamLibrary\steamapps\appmanifest_10.acf' = (Manifest 10 'Alpha' 'Alpha')
                'D:\SteamLibrary\steamapps\common\Alpha\game.exe' = 'x'
                'D:\SteamLibrary\steamapps\common\Old Mod\mod.pak' = 'mod'
                # An app of a library the list would name: its cache is nobody's only if the list says so.
                'D:\SteamLibrary\steamapps\shadercache\3000\cache.foz' = 'c'
            }
            HeldShut = @($script:VdfPath)
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    }

    It 'names the list, still scans the library it finds, and offers no cache whose app it cannot rule out' {
        Rows $script:Scan.Report | Should -Be @("steam | $script:VdfPath")
        @(Get-ReportGames $script:Scan.Report | ForEach-Object { $_.name }) | Should -Be @('Alpha')
        @($script:Scan.Report.leftovers | ForEach-Object { $_.path }) | Should -Be @('D:\SteamLibrary\steamapps\common\Old Mod')
        $script:Scan.Lines | Should -Contain 'Steam: 1 game, 1 configuration file could not be read'
    }
}

Describe 'A clean PC' {
    BeforeAll {
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D')
            Registry = $script:SteamKey
            Files    = @{
                # A library on a drive that is gone and a launcher that is not installed add nothing.
                $script:VdfPath = (Vdf @('D:\SteamLibrary', 'F:\SteamLibrary'))
                'D:\SteamLibrary\steamapps\appmanifest_10.acf' = (Manifest 10 'Alpha' 'Alpha')
                'D:\SteamLibrary\steamapps\common\Alpha\game.exe' = 'x'
                'C:\ProgramData\Epic\EpicGamesLauncher\Data\Manifests\A1.item' = '{"AppName":"A1","DisplayName":"Epic One","InstallLocation":"D:\\Epic\\One"}'
                'D:\Epic\One\game.exe' = 'x'
            }
            # A launcher database held open the way a running launcher holds it is still read.
            HeldOpen = @('C:\ProgramData\Epic\EpicGamesLauncher\Data\Manifests\A1.item')
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    }

    It 'writes an empty unreadable list and no line about anything unread' {
        $json = [System.Text.Json.JsonDocument]::Parse($script:Scan.ReportText).RootElement
        $json.GetProperty('unreadable').ValueKind | Should -Be 'Array'
        $json.GetProperty('unreadable').GetArrayLength() | Should -Be 0
        @($script:Scan.Lines -match 'could not be read') | Should -BeNullOrEmpty
        @(Get-ReportGames $script:Scan.Report | ForEach-Object { $_.name } | Sort-Object) | Should -Be @('Alpha', 'Epic One')
        $script:Scan.Lines | Should -Contain 'Steam: 1 game'
    }
}

Describe 'A package query that fails' {
    It 'names the package list for Xbox, with the reason' {
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives = @('C', 'D')
            PackagesFail = 'The AppX Deployment Service is not running.'
            Files = @{ 'D:\.GamingRoot' = 'RGBX' }
        }
        $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $entry = @($scan.Report.unreadable | Where-Object { $_.client -eq 'xbox' })
        $entry.Count | Should -Be 1 -Because "entries: $(@($scan.Report.unreadable.path) -join '; ')"
        $entry[0].path | Should -BeExactly 'Get-AppxPackage'
        $entry[0].reason | Should -Match 'AppX Deployment Service is not running'
    }
}

Describe 'One library reached two ways' {
    It '<what> is scanned once, under the spelling of the launcher''s own record' -TestCases @(
        @{ what = 'a library named through a directory link and found directly'
            machine = @{ Drives = @('C', 'D', 'E'); Links = @{ 'D:\Linked Library' = 'E:\SteamLibrary' } }
            declared = 'D:\Linked Library'; direct = 'E:\SteamLibrary' }
        @{ what = 'a library named on a substituted drive and found on the drive it stands for'
            machine = @{ Drives = @('C', 'D', 'S'); Subst = @{ S = 'D:\Games' } }
            declared = 'S:\SteamLibrary'; direct = 'D:\Games\SteamLibrary' }
        @{ what = 'a library named through a link to a link and found where the second leads'
            machine = @{ Drives = @('C', 'D', 'E', 'F'); Links = @{ 'D:\Linked Library' = 'E:\Hop'; 'E:\Hop' = 'F:\SteamLibrary' } }
            declared = 'D:\Linked Library'; direct = 'F:\SteamLibrary' }
        @{ what = 'a library named on a substituted drive whose folder is a link, found where the link leads'
            machine = @{ Drives = @('C', 'D', 'E', 'S'); Subst = @{ S = 'D:\Games' }; Links = @{ 'D:\Games' = 'E:\Real' } }
            declared = 'S:\SteamLibrary'; direct = 'E:\Real\SteamLibrary' }
    ) {
        param($what, $machine, $declared, $direct)
        $files = @{
            $script:VdfPath = (Vdf @($declared))
            "$direct\steamapps\appmanifest_10.acf" = (Manifest 10 'Alpha' 'Alpha')
            "$direct\steamapps\common\Alpha\game.exe" = 'x'
            "$direct\steamapps\common\Old Mod\mod.pak" = 'mod'
        }
        # The same game named again through the other spelling by another launcher's record.
        $registry = $script:SteamKey + @{ 'HKLM:\SOFTWARE\WOW6432Node\GOG.com\Games\1' = @{ gameName = 'Alpha Again'; path = "$direct\steamapps\common\Alpha" } }
        $m = @{ Registry = $registry; Files = $files }
        foreach ($k in $machine.Keys) { $m[$k] = $machine[$k] }
        $pc = New-FixturePC -Path (Join-Path $TestDrive ('pc-' + [guid]::NewGuid().ToString('n'))) -Machine $m
        $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        @(Get-ReportGames $scan.Report | ForEach-Object { "$($_.client) | $($_.name) | $($_.path)" }) |
            Should -Be @("steam | Alpha | $declared\steamapps\common\Alpha")
        @($scan.Report.leftovers | ForEach-Object { $_.path }) | Should -Be @("$declared\steamapps\common\Old Mod")
        $scan.Report.unreadable | Should -BeNullOrEmpty
    }
}
