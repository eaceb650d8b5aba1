BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
    $script:OForm = '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{7}[+-]\d\d:\d\d$'
}

Describe 'Norm' {
    BeforeAll { . ([scriptblock]::Create((Get-ScannerFunction Norm, Resolve-Dots))) }

    It 'turns <in> into <out>' -TestCases @(
        @{ in = 'd:/games//foo/'; out = 'd:\games\foo' }
        @{ in = 'D:'; out = 'D:\' }
        @{ in = 'D:\\'; out = 'D:\' }
        @{ in = 'e:'; out = 'e:\' }
        @{ in = '\\nas\\share'; out = '\\nas\share' }
        @{ in = '\\\\nas\share\'; out = '\\nas\share' }
        @{ in = '//nas/share/games'; out = '\\nas\share\games' }
        @{ in = '  C:\Program Files\Steam\  '; out = 'C:\Program Files\Steam' }
        @{ in = 'C:\a\\\b'; out = 'C:\a\b' }
        @{ in = 'D:/Riot Games/VALORANT/live/../live/'; out = 'D:\Riot Games\VALORANT\live' }
        @{ in = 'D:\Games\.\Foo\.'; out = 'D:\Games\Foo' }
        @{ in = 'D:\Games\..\..\Foo'; out = 'D:\Foo' }
        @{ in = 'D:\Games\..'; out = 'D:\' }
        @{ in = '\\nas\share\..\games'; out = '\\nas\share\games' }
        @{ in = 'D:\Games\...\x..y'; out = 'D:\Games\...\x..y' }
    ) {
        param($in, $out)
        Norm $in | Should -BeExactly $out
    }

    It 'gives null for <what>' -TestCases @(
        @{ what = 'an empty text'; in = '' }
        @{ what = 'null'; in = $null }
    ) {
        param($what, $in)
        Norm $in | Should -BeNullOrEmpty
    }
}

Describe 'Report format' {
    BeforeAll {
        $manifest = '"AppState" { "appid" "620" "name" "Café Racer" "installdir" "CafeRacer" }'
        $script:Pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @(@{ Letter = 'C'; Label = 'System'; Total = 1TB; Free = 300GB })
            Computer = 'RIG-01'
            Registry = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Steam' } }
            Files    = @{
                'C:\Steam\steamapps\appmanifest_620.acf'           = $manifest
                'C:\Steam\steamapps\common\CafeRacer\data.pak'     = @{ Size = 5GB + 1; Time = [datetime]'2024-03-01T10:00:00Z' }
                'C:\Steam\steamapps\common\CafeRacer\bin\game.exe' = @{ Text = 'MZ'; Time = [datetime]'2023-01-01T00:00:00Z' }
            }
        }
        $script:Quiet = Invoke-FixtureScan -Fixture $script:Pc -NoClipboard
        $script:Json = [System.Text.Json.JsonDocument]::Parse($script:Quiet.ReportText).RootElement
        $script:ByHand = Invoke-FixtureScan -Fixture $script:Pc -NoOutFile
    }

    It 'keeps the members of the report, its records and the first six game members in order' {
        @($script:Json.EnumerateObject().Name) | Should -Be @('generatedAt', 'host', 'source', 'drives', 'roots', 'locations', 'launchers', 'leftovers', 'unreadable')
        @($script:Json.GetProperty('drives')[0].EnumerateObject().Name) | Should -Be @('drive', 'label', 'total', 'free')
        @($script:Json.GetProperty('roots')[0].EnumerateObject().Name) | Should -Be @('client', 'path', 'from', 'exists')
        $loc = $script:Json.GetProperty('locations')[0]
        @($loc.EnumerateObject().Name) | Should -Be @('client', 'path', 'games')
        @($loc.GetProperty('games')[0].EnumerateObject().Name | Select-Object -First 6) |
            Should -Be @('name', 'path', 'bytes', 'files', 'lastModified', 'from')
    }

    It 'writes every list as an array even with one element' {
        foreach ($list in 'drives', 'roots', 'locations') {
            $script:Json.GetProperty($list).ValueKind | Should -Be 'Array' -Because $list
            $script:Json.GetProperty($list).GetArrayLength() | Should -Be 1 -Because $list
        }
        $games = $script:Json.GetProperty('locations')[0].GetProperty('games')
        $games.ValueKind | Should -Be 'Array'
        $games.GetArrayLength() | Should -Be 1
    }

    It 'writes sizes above 4 GiB exactly' {
        $game = $script:Json.GetProperty('locations')[0].GetProperty('games')[0]
        $game.GetProperty('bytes').GetInt64() | Should -Be (5GB + 1 + 2)
        $game.GetProperty('files').GetInt64() | Should -Be 2
        $drive = $script:Json.GetProperty('drives')[0]
        $drive.GetProperty('total').GetInt64() | Should -Be 1TB
        $drive.GetProperty('free').GetInt64() | Should -Be 300GB
        $drive.GetProperty('label').GetString() | Should -Be 'System'
        $drive.GetProperty('drive').GetString() | Should -Be 'C:'
    }

    It 'writes times in the round-trip form, lastModified being the newest file' {
        $r = $script:Quiet.Report
        $r.generatedAt | Should -Match $script:OForm
        $game = $r.locations[0].games[0]
        $game.lastModified | Should -Match $script:OForm
        ([DateTimeOffset]::Parse($game.lastModified)).UtcDateTime | Should -Be ([datetime]'2024-03-01T10:00:00Z').ToUniversalTime()
    }

    It 'names the host and source, and writes launch and uninstall records as objects' {
        $r = $script:Quiet.Report
        $r.host | Should -Be 'RIG-01'
        $r.source | Should -Be 'powershell'
        $game = $r.locations[0].games[0]
        $game.name | Should -Be 'Café Racer'
        $game.launch.kind | Should -Be 'uri'
        $game.launch.target | Should -Be 'steam://rungameid/620'
        $game.uninstall.target | Should -Be 'steam://uninstall/620'
    }

    It 'writes UTF-8 without a byte-order mark' {
        $bytes = [IO.File]::ReadAllBytes($script:Quiet.OutFile)
        $bytes[0] | Should -Be ([byte][char]'{')
        $script:Quiet.ReportText | Should -Match 'Café Racer'
    }

    It 'prints the section titles, one line per game and the closing lines' {
        @($script:Quiet.Lines | Select-Object -First 15) | Should -Be @(
            'Steam', '      5.0 GB  Café Racer   [steamapps\appmanifest]', 'Steam: 1 game', 'Epic Games', 'GOG Galaxy', 'Ubisoft Connect',
            'EA app / Origin', 'Battle.net', 'Xbox / Game Pass', 'Rockstar', 'Riot', 'Amazon Games, itch', 'Windows uninstall entries',
            'Leftovers', '')
        $tail = $script:Quiet.Lines | Select-Object -Last 3
        $tail[0] | Should -BeExactly ''
        $tail[1] | Should -BeExactly 'Done: 1 locations, 1 games, 5.0 GB, 1 declared install roots.'
        $tail[2] | Should -BeExactly 'Saved to C:\Users\Player\scan-report.json. Import it in Stowly.'
        $script:Quiet.Clipboard | Should -BeNullOrEmpty
        $script:Quiet.StdErr | Should -BeNullOrEmpty
    }

    It 'run by hand writes to the Desktop and copies the same text to the clipboard' {
        $desktop = Join-Path $script:Pc 'home/Desktop/stowly-scan.json'
        Test-Path -LiteralPath $desktop | Should -BeTrue
        $script:ByHand.Clipboard | Should -BeExactly $script:ByHand.ReportText
        ($script:ByHand.Lines | Select-Object -Last 1) | Should -BeExactly "Saved to $desktop (also copied to the clipboard). Import it in Stowly."
    }
}

Describe 'A machine without games' {
    BeforeAll {
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', @{ Letter = 'D'; Label = 'DVD'; Total = 0; Free = 0 })
            Computer = $null
            Culture  = 'de-DE'
            Registry = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:\Games\Steam' } }
            Files    = @{
                'C:\Users\Player\AppData\Local\EpicGamesLauncher\Saved\Config\Windows\GameUserSettings.ini' = "[Launcher]`r`nDefaultAppInstallLocation=E:\Epic`r`n"
                'C:\ProgramData\GOG.com\Galaxy\config.json' = '{ "libraryPath": "D:\\GOG'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Json = [System.Text.Json.JsonDocument]::Parse($script:Scan.ReportText).RootElement
    }

    It 'names the configuration file it could not parse, and nothing else, as unreadable' {
        @($script:Scan.Report.unreadable | ForEach-Object { "$($_.client) | $($_.path)" }) |
            Should -Be @('gog | C:\ProgramData\GOG.com\Galaxy\config.json')
        $script:Scan.Report.unreadable[0].reason | Should -Match '^C:\\ProgramData\\GOG\.com\\Galaxy\\config\.json: not valid JSON'
        $script:Scan.Lines | Should -Contain 'GOG Galaxy: 0 games, 1 configuration file could not be read'
    }

    It 'writes empty locations and leftovers arrays and an empty launcher map' {
        foreach ($list in 'locations', 'leftovers') {
            $script:Json.GetProperty($list).ValueKind | Should -Be 'Array' -Because $list
            $script:Json.GetProperty($list).GetArrayLength() | Should -Be 0 -Because $list
        }
        $script:Json.GetProperty('launchers').ValueKind | Should -Be 'Object'
        @($script:Json.GetProperty('launchers').EnumerateObject()).Count | Should -Be 0
    }

    It 'still lists the drives, a drive without medium with zero sizes, and a null host' {
        $r = $script:Scan.Report
        @($r.drives.drive) | Should -Be @('C:', 'D:')
        $r.drives[1].total | Should -Be 0
        $r.drives[1].free | Should -Be 0
        $r.host | Should -BeNullOrEmpty
        $script:Json.GetProperty('host').ValueKind | Should -Be 'Null'
    }

    It 'records declared roots that are missing with exists false' {
        $roots = $script:Scan.Report.roots
        @($roots | ForEach-Object { "$($_.client) $($_.path) $($_.exists)" }) |
            Should -Be @('steam C:\Games\Steam False', 'epic E:\Epic False')
    }

    It 'prints the closing count of nothing in the user''s number format' {
        $script:Scan.Lines | Should -Contain 'Done: 0 locations, 0 games, 0,0 GB, 2 declared install roots.'
        $script:Scan.StdErr | Should -BeNullOrEmpty
    }
}

Describe 'Game registration' {
    BeforeAll {
        $gog = 'HKLM:\SOFTWARE\WOW6432Node\GOG.com\Games'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E')
            Registry = [ordered]@{
                "$gog\1" = @{ gameName = 'Inner'; path = 'E:\Foo\Bar' }
                "$gog\2" = @{ gameName = 'Outer'; path = 'E:\Foo' }
                "$gog\3" = @{ gameName = 'Foobar'; path = 'E:\Foobar' }
                "$gog\4" = @{ gameName = 'Foobar DLC folder'; path = 'E:\Foobar\DLC' }
                "$gog\5" = @{ gameName = 'Foobar again'; path = 'e:/Foobar//' }
                "$gog\6" = @{ gameName = 'Named like a launcher'; path = 'D:\Games\Steam' }
                "$gog\7" = @{ gameName = 'Gone'; path = 'D:\Missing' }
                "$gog\8" = @{ gameName = 'Slashes'; path = 'd:/play//foo/' }
                'HKLM:\SOFTWARE\WOW6432Node\EA Games\Later' = @{ 'Install Dir' = 'D:\Games\Steam'; DisplayName = 'Later rule' }
                'HKLM:\SOFTWARE\WOW6432Node\EA Games\Taken' = @{ 'Install Dir' = 'E:\Foobar'; DisplayName = 'Taken already' }
            }
            Files    = @{
                'E:\Foo\Bar\bar.exe'          = 'x'
                'E:\Foo\foo.txt'              = 'x'
                'E:\Foobar\foobar.exe'        = 'x'
                'E:\Foobar\DLC\dlc.pak'       = 'x'
                'D:\Games\Steam\steam.exe'    = 'x'
                'D:\play\foo\foo.exe'         = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
    }

    It 'records each game once, refusing folders inside or around a registered game' {
        @($script:Games | ForEach-Object { "$($_.client) $($_.name) $($_.path)" }) | Should -Be @(
            'gog Inner E:\Foo\Bar'
            'gog Foobar E:\Foobar'
            'gog Slashes d:\play\foo'
        )
    }

    It 'groups games by launcher and parent folder, a game at the top of a drive under the drive root' {
        @($script:Scan.Report.locations | ForEach-Object { "$($_.client) $($_.path)" }) |
            Should -Be @('gog E:\Foo', 'gog E:\', 'gog d:\play')
    }

    It 'prints one line per recorded game only' {
        @($script:Scan.Lines | Where-Object { $_ -match '\[' }) | Should -HaveCount 3
    }
}

Describe 'Uninstall details and root completion' {
    BeforeAll {
        $un = 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
        $unCu = 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall'
        $gog = 'HKLM:\SOFTWARE\WOW6432Node\GOG.com\Games'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E', 'F')
            Registry = [ordered]@{
                'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'D:\SteamLibrary' }
                "$gog\1" = @{ gameName = 'The Witcher'; path = 'D:\GOG Games\Witcher3' }
                "$gog\2" = @{ gameName = 'Deep'; path = 'E:\Deep\Inside' }
                "$un\FooGame_is1" = @{ DisplayName = 'Foo Game (64-bit)'; InstallLocation = 'D:\GOG Games\FooGame\'
                    UninstallString = '"D:\GOG Games\FooGame\unins000.exe"'; QuietUninstallString = '"D:\GOG Games\FooGame\unins000.exe" /SILENT' }
                "$un\Witcher_is1" = @{ DisplayName = 'Witcher 3 GOTY'; InstallLocation = 'D:\GOG Games\Witcher3'
                    UninstallString = 'D:\GOG Games\Witcher3\unins000.exe' }
                "$un\Thing" = @{ DisplayName = 'Steam'; InstallLocation = 'D:\GOG Games\Thing'; UninstallString = 'thing-uninstall.exe' }
                "$un\NoCommand" = @{ DisplayName = 'No Command'; InstallLocation = 'D:\GOG Games\Quiet' }
                "$un\SteamGame" = @{ DisplayName = 'Portal Deluxe (x64)'; InstallLocation = 'D:\SteamLibrary\steamapps\common\Portal'
                    UninstallString = 'portal-uninstall.exe' }
                "$unCu\Twice" = @{ DisplayName = 'Second Entry'; InstallLocation = 'D:\GOG Games\Twice'; UninstallString = 'second.exe' }
                "$un\Twice" = @{ DisplayName = 'First Entry'; InstallLocation = 'd:\gog games\twice'; UninstallString = 'first.exe' }
                'HKLM:\SOFTWARE\WOW6432Node\Ubisoft\Launcher\Installs\77' = @{ InstallDir = 'F:\Ubi\Game' }
            }
            Files    = @{
                'D:\GOG Games\FooGame\foo.exe'  = 'x'
                'D:\GOG Games\Witcher3\w.exe'   = 'x'
                'D:\GOG Games\Thing\t.exe'      = 'x'
                'D:\GOG Games\Quiet\q.exe'      = 'x'
                'D:\GOG Games\Twice\t.exe'      = 'x'
                'E:\Deep\Inside\d.exe'          = 'x'
                'F:\Ubi\Game\g.exe'             = 'x'
                'F:\Other\o.exe'                = 'x'
                'D:\SteamLibrary\steamapps\appmanifest_400.acf' = '"AppState" { "name" "Portal" "installdir" "Portal" }'
                'D:\SteamLibrary\steamapps\common\Portal\portal.exe' = 'x'
                'C:\Users\Player\AppData\Local\Ubisoft Game Launcher\settings.yml' = "game_installation_path: F:`n"
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
        $script:ByPath = @{}
        foreach ($g in $script:Games) { $script:ByPath[$g.path] = $g }
    }

    It 'uses the display name, without its parenthesised tail, when the game is known by its folder name' {
        $script:ByPath['D:\GOG Games\FooGame'].name | Should -BeExactly 'Foo Game'
        $script:ByPath['D:\SteamLibrary\steamapps\common\Portal'].name | Should -BeExactly 'Portal Deluxe'
    }

    It 'keeps <what>' -TestCases @(
        @{ what = 'a name the launcher gave'; path = 'D:\GOG Games\Witcher3'; name = 'The Witcher' }
        @{ what = 'the folder name when the display name is a launcher name'; path = 'D:\GOG Games\Thing'; name = 'Thing' }
    ) {
        param($what, $path, $name)
        $script:ByPath[$path].name | Should -BeExactly $name
    }

    It 'gives <path> the uninstall command <target>' -TestCases @(
        @{ path = 'D:\GOG Games\FooGame'; target = '"D:\GOG Games\FooGame\unins000.exe" /SILENT' }
        @{ path = 'D:\GOG Games\Witcher3'; target = 'D:\GOG Games\Witcher3\unins000.exe' }
        @{ path = 'D:\GOG Games\Twice'; target = 'first.exe' }
    ) {
        param($path, $target)
        $script:ByPath[$path].uninstall.kind | Should -Be 'cmd'
        $script:ByPath[$path].uninstall.target | Should -BeExactly $target
    }

    It 'leaves a launcher''s own uninstall record and skips entries without a command' {
        $script:ByPath['D:\SteamLibrary\steamapps\common\Portal'].uninstall.target | Should -Be 'steam://uninstall/400'
        $script:ByPath['D:\GOG Games\Quiet'].PSObject.Properties.Name | Should -Not -Contain 'uninstall'
        $script:ByPath['D:\GOG Games\Quiet'].name | Should -Be 'Quiet'
    }

    It 'adds a root for every location no root of its launcher covers' {
        @($script:Scan.Report.roots | ForEach-Object { "$($_.client) $($_.path) [$($_.from)]" }) | Should -Be @(
            'steam D:\SteamLibrary [registry: HKCU\Software\Valve\Steam]'
            'gog D:\GOG Games [default folder]'
            'ubisoft F:\ [Ubisoft settings.yml]'
            'gog E:\Deep [installed games found there]'
        )
    }
}

Describe 'Launcher executables' {
    BeforeAll {
        $un = 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
        $cls = 'HKLM:\SOFTWARE\Classes'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C')
            Registry = [ordered]@{
                'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'c:/steam' }
                'HKLM:\SOFTWARE\WOW6432Node\Electronic Arts\EA Desktop' = @{ ClientPath = ' "C:\EA\EADesktop.exe" ' }
                "$cls\com.epicgames.launcher\shell\open\command" = @{ '(default)' = '"C:\Epic\EpicGamesLauncher.exe" %1' }
                "$cls\uplay\shell\open\command" = @{ '(default)' = '"C:\Ubisoft\missing.exe" "%1"' }
                "$cls\amazon-games\shell\open\command" = @{ '(default)' = 'C:\Amazon Games\App\Amazon Games.exe %1' }
                'HKCU:\Software\Classes\itch\shell\open\command' = @{ '(default)' = '"C:\itch\itch.EXE" "%1"' }
                "$un\Galaxy" = @{ DisplayName = 'GOG GALAXY'; DisplayIcon = 'C:\GOG Galaxy\GalaxyClient.exe,0'; UninstallString = 'x' }
                "$un\Ubi" = @{ DisplayName = 'Ubisoft Connect'; DisplayIcon = '"C:\Ubisoft\UbisoftConnect.exe", -101'; UninstallString = 'x' }
                "$un\Riot" = @{ DisplayName = 'Riot Client Services'; DisplayIcon = 'C:\Riot\icon.ico'; UninstallString = 'x' }
                "$un\Rockstar" = @{ DisplayName = 'Rockstar Games Launcher'; DisplayIcon = 'C:\Rockstar\Launcher.exe'; UninstallString = 'x' }
            }
            Files    = @{
                'C:\steam\steam.exe' = 'x'
                'C:\EA\EADesktop.exe' = 'x'
                'C:\Epic\EpicGamesLauncher.exe' = 'x'
                'C:\Amazon Games\App\Amazon Games.exe' = 'x'
                'C:\itch\itch.EXE' = 'x'
                'C:\GOG Galaxy\GalaxyClient.exe' = 'x'
                'C:\Ubisoft\UbisoftConnect.exe' = 'x'
                'C:\Riot\icon.ico' = 'x'
            }
        }
        $script:Launchers = (Invoke-FixtureScan -Fixture $pc -NoClipboard).Report.launchers
    }

    It 'records <client> as <exe>' -TestCases @(
        @{ client = 'steam'; exe = 'c:\steam\steam.exe' }
        @{ client = 'ea'; exe = 'C:\EA\EADesktop.exe' }
        @{ client = 'epic'; exe = 'C:\Epic\EpicGamesLauncher.exe' }
        @{ client = 'amazon'; exe = 'C:\Amazon Games\App\Amazon Games.exe' }
        @{ client = 'itch'; exe = 'C:\itch\itch.EXE' }
        @{ client = 'gog'; exe = 'C:\GOG Galaxy\GalaxyClient.exe' }
        @{ client = 'ubisoft'; exe = 'C:\Ubisoft\UbisoftConnect.exe' }
    ) {
        param($client, $exe)
        $script:Launchers.$client | Should -BeExactly $exe
    }

    It 'refuses a missing executable and a file that is no executable' {
        $script:Launchers.PSObject.Properties.Name | Should -Not -Contain 'rockstar'
        $script:Launchers.PSObject.Properties.Name | Should -Not -Contain 'riot'
    }
}

Describe 'Paths compared as Windows compares them' {
    BeforeAll {
        $shy = [string][char]0xAD
        $script:Shy = "E:\GOG Games\Fo${shy}o"
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'E')
            Registry = @{
                'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Foo_is1' = @{ DisplayName = 'Foo Deluxe (x64)'; InstallLocation = 'E:\GOG Games\Foo'
                    UninstallString = 'E:\GOG Games\Foo\unins000.exe' }
            }
            Files    = @{ 'E:\GOG Games\Foo\foo.exe' = 'x'; "$script:Shy\foo.exe" = 'x' }
        }
        $script:Games = @(Get-ReportGames (Invoke-FixtureScan -Fixture $pc -NoClipboard).Report)
    }

    It 'keeps folders apart that differ only by a character a culture comparison ignores' {
        @($script:Games | ForEach-Object { "$($_.name) | $($_.path) | $($_.PSObject.Properties.Name -contains 'uninstall')" }) | Should -Be @(
            'Foo Deluxe | E:\GOG Games\Foo | True'
            "Fo$([char]0xAD)o | $script:Shy | False"
        )
    }
}

Describe 'A report that cannot be written' {
    It 'says why and fails instead of announcing the file' {
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{ Drives = @('C') }
        $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard -OutFile 'C:\No Such Folder\scan.json' -MissingOutFolder
        $scan.ExitCode | Should -Not -Be 0
        $scan.Report | Should -BeNullOrEmpty
        @($scan.Lines | Where-Object { $_ -like 'Saved to*' }) | Should -BeNullOrEmpty
        $scan.StdErr | Should -Match ([regex]::Escape('Could not save the report to C:\No Such Folder\scan.json: '))
    }
}

Describe 'The walk''s extended-length paths' {
    BeforeAll { . ([scriptblock]::Create((Get-ScannerFunction Ext-Path, Plain-Path))) }

    It 'turns <in> into <out> and back' -TestCases @(
        @{ in = 'C:\Games\Foo'; out = '\\?\C:\Games\Foo' }
        @{ in = 'D:\'; out = '\\?\D:\' }
        @{ in = '\\nas\share\Games'; out = '\\?\UNC\nas\share\Games' }
        @{ in = '\\?\C:\Games'; out = '\\?\C:\Games' }
    ) {
        param($in, $out)
        Ext-Path $in | Should -BeExactly $out
        Plain-Path $out | Should -BeExactly $in.Replace('\\?\', '')
    }
}
