BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force

    function script:Manifest([string]$Name, [string]$Dir) {
        $m = "`"AppState`"`n{`n`t`"appid`"`t`t`"1`"`n`t`"name`"`t`t`"$Name`"`n"
        if ($Dir) { $m += "`t`"installdir`"`t`t`"$Dir`"`n" }
        $m + '}'
    }
    $script:Cache = 'C:\Program Files (x86)\Steam\appcache\librarycache'
}

Describe 'Steam' {
    BeforeAll {
        $lib = 'D:\SteamLibrary\steamapps'
        $vdf = "`"libraryfolders`"`n{`n`t`"0`"`n`t{`n`t`t`"path`"`t`t`"C:\\Program Files (x86)\\Steam`"`n`t}`n" +
            "`t`"1`"`n`t{`n`t`t`"path`"`t`t`"D:\\SteamLibrary`"`n`t}`n`t`"2`"`n`t{`n`t`t`"path`"`t`t`"F:\\Old Library`"`n`t}`n}"
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E')
            Registry = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Program Files (x86)/Steam' } }
            Files    = @{
                'C:\Program Files (x86)\Steam\steam.exe' = 'x'
                'C:\Program Files (x86)\Steam\steamapps\libraryfolders.vdf' = $vdf
                "$lib\appmanifest_10.acf" = (Manifest 'Counter-Strike' 'Counter-Strike')
                "$lib\common\Counter-Strike\hl.exe" = 'x'
                "$lib\appmanifest_20.acf" = (Manifest 'Half-Life' 'Half-Life')
                "$lib\common\Half-Life\hl.exe" = 'x'
                "$lib\appmanifest_30.acf" = (Manifest 'Portal' 'Portal')
                "$lib\common\Portal\portal.exe" = 'x'
                "$lib\appmanifest_228980.acf" = (Manifest 'Steamworks Common Redistributables' 'Steamworks Shared')
                "$lib\common\Steamworks Shared\_CommonRedist\vc.exe" = 'x'
                "$lib\appmanifest_40.acf" = (Manifest 'No Folder Name' $null)
                "$lib\common\No Folder Name\x.exe" = 'x'
                "$lib\appmanifest_50.acf" = (Manifest 'Steamworks Shared' 'SharedTools')
                "$lib\common\SharedTools\x.exe" = 'x'
                "$lib\appmanifest_60.acf" = (Manifest 'Uninstalled' 'Uninstalled')
                "$lib\appmanifest.txt" = (Manifest 'Not A Manifest' 'Portal 2')
                "$lib\common\Portal 2\p2.exe" = 'x'
                'E:\Games\Steam\steamapps\appmanifest_70.acf' = (Manifest 'Probed Game' 'Probed')
                'E:\Games\Steam\steamapps\common\Probed\p.exe' = 'x'
                "$script:Cache\10\library_600x900.jpg" = 'jpg'
                "$script:Cache\10\header.jpg" = 'jpg'
                "$script:Cache\10\library_header.jpg" = 'jpg'
                "$script:Cache\20\library_header.jpg" = 'jpg'
                "$script:Cache\70\library_600x900.jpg" = 'jpg'
            }
            Dirs     = @("$script:Cache\30")
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
        $script:ById = @{}
        foreach ($g in $script:Games) { $script:ById[$g.appId] = $g }
    }

    It 'records Steam''s folder and every library of libraryfolders.vdf as roots, undoing the doubled backslashes' {
        @($script:Scan.Report.roots | ForEach-Object { "$($_.path) [$($_.from)] $($_.exists)" }) | Should -Be @(
            'C:\Program Files (x86)\Steam [registry: HKCU\Software\Valve\Steam] True'
            'D:\SteamLibrary [steamapps\libraryfolders.vdf] True'
            'F:\Old Library [steamapps\libraryfolders.vdf] False'
            'E:\Games\Steam\steamapps\common [installed games found there] True'
        )
    }

    It 'records the games of declared and probed libraries once each' {
        @($script:Games | ForEach-Object { "$($_.appId) $($_.name) $($_.path)" }) | Should -Be @(
            '10 Counter-Strike D:\SteamLibrary\steamapps\common\Counter-Strike'
            '20 Half-Life D:\SteamLibrary\steamapps\common\Half-Life'
            '30 Portal D:\SteamLibrary\steamapps\common\Portal'
            '70 Probed Game E:\Games\Steam\steamapps\common\Probed'
        )
        $script:Games | ForEach-Object { $_.from | Should -Be 'steamapps\appmanifest' }
    }

    It 'gives each game its run and uninstall URIs' {
        $g = $script:ById['10']
        $g.launch.kind | Should -Be 'uri'
        $g.launch.target | Should -Be 'steam://rungameid/10'
        $g.uninstall.kind | Should -Be 'uri'
        $g.uninstall.target | Should -Be 'steam://uninstall/10'
    }

    It 'takes cover art from Steam''s own cache: <case>' -TestCases @(
        @{ case = 'cover and header.jpg'; id = '10'; cover = 'library_600x900.jpg'; header = 'header.jpg' }
        @{ case = 'library_header.jpg when header.jpg is missing'; id = '20'; cover = $null; header = 'library_header.jpg' }
        @{ case = 'a game of another library'; id = '70'; cover = 'library_600x900.jpg'; header = $null }
    ) {
        param($case, $id, $cover, $header)
        $art = $script:ById[$id].art
        $names = @($art.PSObject.Properties.Name)
        if ($cover) { $art.cover | Should -BeExactly "$script:Cache\$id\$cover" } else { $names | Should -Not -Contain 'cover' }
        if ($header) { $art.header | Should -BeExactly "$script:Cache\$id\$header" } else { $names | Should -Not -Contain 'header' }
    }

    It 'leaves out art when the cache folder is empty' {
        $script:ById['30'].PSObject.Properties.Name | Should -Not -Contain 'art'
    }

    It 'records the launcher executable' {
        $script:Scan.Report.launchers.steam | Should -BeExactly 'C:\Program Files (x86)\Steam\steam.exe'
    }
}

Describe 'Steam without its user key' {
    It 'falls back to the machine key (<case>)' -TestCases @(
        @{ case = 'user key missing'; registry = @{ 'HKLM:\SOFTWARE\WOW6432Node\Valve\Steam' = @{ InstallPath = 'C:\Steam' } } }
        @{ case = 'user key without SteamPath'; registry = @{
                'HKCU:\Software\Valve\Steam' = @{ Language = 'english' }
                'HKLM:\SOFTWARE\WOW6432Node\Valve\Steam' = @{ InstallPath = 'C:\Steam' } } }
        @{ case = 'no registry at all'; registry = @{} }
    ) {
        param($case, $registry)
        $pc = New-FixturePC -Path (Join-Path $TestDrive ($case -replace ' ', '-')) -Machine @{
            Drives = @('C', 'D'); Registry = $registry
            Files  = @{
                'D:\SteamLibrary\steamapps\appmanifest_10.acf' = (Manifest 'Counter-Strike' 'Counter-Strike')
                'D:\SteamLibrary\steamapps\common\Counter-Strike\hl.exe' = 'x'
                'C:\Steam\appcache\librarycache\10\header.jpg' = 'jpg'
            }
        }
        $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $game = @(Get-ReportGames $scan.Report)
        $game.Count | Should -Be 1
        $roots = @($scan.Report.roots | ForEach-Object { "$($_.path) [$($_.from)]" })
        if ($registry.Count) {
            $roots[0] | Should -Be 'C:\Steam [registry: HKCU\Software\Valve\Steam]'
            $game[0].art.header | Should -Be 'C:\Steam\appcache\librarycache\10\header.jpg'
        } else {
            $roots | Should -Be @('D:\SteamLibrary\steamapps\common [installed games found there]')
            $game[0].PSObject.Properties.Name | Should -Not -Contain 'art'
        }
    }
}

Describe 'Steam library lists of older clients and unfinished installs' {
    BeforeAll {
        function StateManifest([string]$Name, $Flags) {
            $m = "`"AppState`"`n{`n`t`"appid`"`t`t`"1`"`n`t`"name`"`t`t`"$Name`"`n`t`"installdir`"`t`t`"$Name`"`n"
            if ($null -ne $Flags) { $m += "`t`"StateFlags`"`t`t`"$Flags`"`n" }
            $m + '}'
        }
        # The layout written until 2021: numbered keys whose value is the path, beside counters.
        $vdf = "`"LibraryFolders`"`n{`n`t`"TimeNextStatsReport`"`t`t`"1612345678`"`n`t`"ContentStatsID`"`t`t`"-4242424242`"`n" +
            "`t`"1`"`t`t`"D:\\SteamLibrary`"`n`t`"2`"`t`t`"E:\\Games\\Steam Lib`"`n}`n"
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E')
            Registry = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Steam' } }
            Files    = @{
                'C:\Steam\steamapps\libraryfolders.vdf' = $vdf
                'D:\SteamLibrary\steamapps\appmanifest_1.acf' = (StateManifest 'Ready' 4)
                'D:\SteamLibrary\steamapps\common\Ready\r.exe' = 'x'
                'D:\SteamLibrary\steamapps\appmanifest_2.acf' = (StateManifest 'Updating' 6)
                'D:\SteamLibrary\steamapps\common\Updating\u.exe' = 'x'
                'E:\Games\Steam Lib\steamapps\appmanifest_3.acf' = (StateManifest 'Downloading' 1026)
                'E:\Games\Steam Lib\steamapps\common\Downloading\part.pak' = @{ Size = 2GB }
                'E:\Games\Steam Lib\steamapps\appmanifest_4.acf' = (StateManifest 'Unflagged' $null)
                'E:\Games\Steam Lib\steamapps\common\Unflagged\n.exe' = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:ByName = @{}
        foreach ($g in @(Get-ReportGames $script:Scan.Report)) { $script:ByName[$g.name] = $g }
    }

    It 'takes the numbered library paths as roots and finds their games' {
        @($script:Scan.Report.roots | ForEach-Object { "$($_.path) [$($_.from)]" }) | Should -Be @(
            'C:\Steam [registry: HKCU\Software\Valve\Steam]'
            'D:\SteamLibrary [steamapps\libraryfolders.vdf]'
            'E:\Games\Steam Lib [steamapps\libraryfolders.vdf]'
        )
        @($script:ByName.Keys | Sort-Object) | Should -Be @('Downloading', 'Ready', 'Unflagged', 'Updating')
    }

    It 'marks <name> (StateFlags <flags>) as <state>' -TestCases @(
        @{ name = 'Ready'; flags = '4'; state = $null }
        @{ name = 'Updating'; flags = '6'; state = $null }
        @{ name = 'Downloading'; flags = '1026'; state = 'incomplete' }
        @{ name = 'Unflagged'; flags = 'none'; state = $null }
    ) {
        param($name, $flags, $state)
        $g = $script:ByName[$name]
        if ($state) { $g.state | Should -BeExactly $state } else { $g.PSObject.Properties.Name | Should -Not -Contain 'state' }
    }

    It 'keeps an unfinished install in the report with the disk space it takes' {
        $script:ByName['Downloading'].bytes | Should -Be 2GB
    }
}

Describe 'Steam sizes and play times' {
    BeforeAll {
        function FieldsManifest([string]$AppId, [string]$Name, [hashtable]$Fields) {
            $m = "`"AppState`"`n{`n`t`"appid`"`t`t`"$AppId`"`n`t`"name`"`t`t`"$Name`"`n`t`"installdir`"`t`t`"$Name`"`n"
            foreach ($k in $Fields.Keys) { $m += "`t`"$k`"`t`t`"$($Fields[$k])`"`n" }
            $m + '}'
        }
        function LocalConfig([string]$Valve, [string]$Apps, [hashtable]$Played) {
            $body = ''
            foreach ($id in $Played.Keys) { $body += "`t`t`t`t`t`"$id`"`n`t`t`t`t`t{`n`t`t`t`t`t`t`"LastPlayed`"`t`t`"$($Played[$id])`"`n`t`t`t`t`t`t`"Playtime`"`t`t`"42`"`n`t`t`t`t`t}`n" }
            # A friend's name with an escaped quote and another block holding app ids come first.
            "`"UserLocalConfigStore`"`n{`n`t`"friends`"`n`t{`n`t`t`"7`"`n`t`t{`n`t`t`t`"name`"`t`t`"Mr \`"Q\`"`"`n`t`t}`n`t}`n" +
            "`t`"apps`"`n`t{`n`t`t`"20`"`n`t`t{`n`t`t`t`"LastPlayed`"`t`t`"1990000000`"`n`t`t}`n`t}`n" +
            "`t`"Software`"`n`t{`n`t`t`"$Valve`"`n`t`t{`n`t`t`t`"Steam`"`n`t`t`t{`n`t`t`t`t`"$Apps`"`n`t`t`t`t{`n$body`t`t`t`t}`n`t`t`t}`n`t`t}`n`t}`n}`n"
        }
        $apps = 'C:\Steam\steamapps'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C')
            Registry = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Steam' } }
            Files    = @{
                "$apps\appmanifest_10.acf" = (FieldsManifest 10 'Manifest Only' @{ SizeOnDisk = '5000000000'; LastPlayed = '1700000000' })
                "$apps\appmanifest_20.acf" = (FieldsManifest 20 'Users Only' @{ SizeOnDisk = '0'; LastPlayed = '0' })
                "$apps\appmanifest_30.acf" = (FieldsManifest 30 'Old Manifest' @{})
                "$apps\appmanifest_40.acf" = (FieldsManifest 40 'Manifest Later' @{ sizeondisk = '123'; lastplayed = '1730000000' })
                'C:\Steam\userdata\1001\config\localconfig.vdf' = (LocalConfig 'Valve' 'apps' @{ '20' = '1710000000'; '40' = '1600000000' })
                'C:\Steam\userdata\1002\config\localconfig.vdf' = (LocalConfig 'valve' 'Apps' @{ '20' = '1720000000'; '30' = '0' })
            }
            Dirs     = @("$apps\common\Manifest Only", "$apps\common\Users Only", "$apps\common\Old Manifest", "$apps\common\Manifest Later")
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:ByName = @{}
        foreach ($g in @(Get-ReportGames $script:Scan.Report)) { $script:ByName[$g.name] = $g }
    }

    It '<name>: declared size <bytes>, last played <seconds>' -TestCases @(
        @{ name = 'Manifest Only'; bytes = 5000000000; seconds = 1700000000 }
        @{ name = 'Users Only'; bytes = $null; seconds = 1720000000 }
        @{ name = 'Old Manifest'; bytes = $null; seconds = $null }
        @{ name = 'Manifest Later'; bytes = 123; seconds = 1730000000 }
    ) {
        param($name, $bytes, $seconds)
        $g = $script:ByName[$name]
        $members = @($g.PSObject.Properties.Name)
        if ($null -eq $bytes) { $members | Should -Not -Contain 'declaredBytes' } else { $g.declaredBytes | Should -Be $bytes }
        if ($null -eq $seconds) { $members | Should -Not -Contain 'lastPlayed'; return }
        $g.lastPlayed | Should -Match '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{7}[+-]\d\d:\d\d$'
        [DateTimeOffset]::Parse($g.lastPlayed).ToUnixTimeSeconds() | Should -Be $seconds
    }
}
