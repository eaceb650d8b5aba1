BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force

    # Agent database bytes: binary framing around the install paths, as the real file has.
    function script:ProductDb([object[]]$Parts) {
        $bytes = [Collections.Generic.List[byte]]::new()
        foreach ($p in $Parts) {
            if ($p -is [string]) { $bytes.AddRange([Text.Encoding]::GetEncoding(28591).GetBytes($p)) }
            else { $bytes.AddRange([byte[]]$p) }
        }
        , $bytes.ToArray()
    }

    # Protocol buffer encoding, for agent databases laid out as the real file is.
    function script:Varint([long]$Value) {
        $out = [Collections.Generic.List[byte]]::new()
        do {
            $b = [byte]($Value -band 0x7F)
            $Value = $Value -shr 7
            if ($Value) { $b = $b -bor 0x80 }
            $out.Add($b)
        } while ($Value)
        , $out.ToArray()
    }
    function script:Field([int]$Number, $Value) {
        if ($Value -is [string]) { $Value = [Text.Encoding]::UTF8.GetBytes($Value) }
        if ($Value -is [byte[]]) { return , [byte[]]((Varint ($Number * 8 + 2)) + (Varint $Value.Length) + $Value) }
        , [byte[]]((Varint ($Number * 8)) + (Varint $Value))
    }
    function script:Message([object[]]$Fields) {
        $out = [Collections.Generic.List[byte]]::new()
        foreach ($f in $Fields) { $out.AddRange([byte[]]$f) }
        , $out.ToArray()
    }
    # A ProductInstall: uid, product code, settings (install path, then a language field whose
    # tag is the printable "2"), and, when given, the cached installed state.
    function script:Install([string]$Uid, [string]$Path, $Installed) {
        $fields = @((Field 1 $Uid), (Field 2 $Uid), (Field 3 (Message @((Field 1 $Path), (Field 6 'enUS')))))
        if ($null -ne $Installed) {
            $fields += , (Field 4 (Message @(, (Field 1 (Message @((Field 1 ([long]$Installed)), (Field 2 1)))))))
        }
        Field 1 (Message $fields)
    }
}

Describe 'Battle.net' {
    BeforeAll {
        $un = 'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
        $bnet = 'C:\Program Files (x86)\Battle.net\Battle.net Launcher.exe'
        $db = ProductDb @(
            [byte[]](0x0A, 0x1F, 0x12), 'hs_beta', [byte[]](0x12, 0x13), 'E:\Games\Hearth', [byte[]](0x1A, 0x04), 'enUS',
            [byte[]](0x22, 0x10), 'E:\Games\StarCraft', 'Jq', [byte[]](0x00),
            [byte[]](0x22, 0x10), 'C:\ProgramData\Battle.net\Agent\data', [byte[]](0x00),
            [byte[]](0x22, 0x10), 'E:\Games\NoMarker', [byte[]](0x00),
            [byte[]](0x22, 0x10), 'E:/Games/World of Warcraft', [byte[]](0x00, 0xFF, 0x7F),
            [byte[]](0x22, 0x10), 'E:\Games\Gone', [byte[]](0x00)
        )
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'E')
            Registry = [ordered]@{
                "$un\Battle.net" = @{ DisplayName = 'Battle.net'; DisplayIcon = $bnet; UninstallString = "`"$bnet`" --uninstall" }
                "$un\Hearthstone" = @{ DisplayName = 'Hearthstone'; InstallLocation = 'E:\Games\Hearth'; Publisher = 'Blizzard Entertainment'
                    UninstallString = '"C:\ProgramData\Battle.net\Agent\Blizzard Uninstaller.exe" --lang=enUS --uid=hs_beta --displayname="Hearthstone"' }
            }
            Files    = @{
                'C:\Users\Player\AppData\Roaming\Battle.net\Battle.net.config' = '{ "Client": { "Install": { "DefaultInstallPath": "E:\\Games" } } }'
                'C:\ProgramData\Battle.net\Agent\product.db' = @{ Bytes = $db }
                $bnet = 'x'
                'E:\Games\Hearth\.product.db' = 'x'
                'E:\Games\Hearth\Hearthstone.exe' = 'x'
                'E:\Games\StarCraft\.product.db' = 'x'
                'C:\ProgramData\Battle.net\Agent\data\.product.db' = 'x'
                'E:\Games\NoMarker\game.exe' = 'x'
                'E:\Games\World of Warcraft\.battle.net\state' = 'x'
                'E:\Games\World of Warcraft\Wow.exe' = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
        $script:ByPath = @{}
        foreach ($g in $script:Games) { $script:ByPath[$g.path] = $g }
        $script:Bnet = $bnet
    }

    It 'records only candidates of the agent database that carry a marker and lie outside the agent''s folder' {
        @($script:Games | ForEach-Object { "$($_.client) $($_.path) [$($_.from)]" }) | Should -Be @(
            'battlenet E:\Games\Hearth [Agent product.db]'
            'battlenet E:\Games\World of Warcraft [Agent product.db]'
        )
    }

    It 'records the default install folder as a root' {
        $script:Scan.Report.roots[0].path | Should -BeExactly 'E:\Games'
        $script:Scan.Report.roots[0].from | Should -BeExactly 'Battle.net.config'
    }

    It 'takes name, launch code, launch and uninstall from the game''s uninstall entry' {
        $g = $script:ByPath['E:\Games\Hearth']
        $g.name | Should -BeExactly 'Hearthstone'
        $g.appId | Should -BeExactly 'WTCG'
        $g.launch.kind | Should -Be 'exe'
        $g.launch.target | Should -BeExactly $script:Bnet
        $g.launch.args | Should -BeExactly '--exec="launch WTCG"'
        $g.launch.cwd | Should -BeExactly 'C:\Program Files (x86)\Battle.net'
        $g.uninstall.target | Should -Match '--uid=hs_beta'
    }

    It 'leaves a game without uninstall entry without launch record' {
        $g = $script:ByPath['E:\Games\World of Warcraft']
        $g.name | Should -BeExactly 'World of Warcraft'
        $g.PSObject.Properties.Name | Should -Not -Contain 'launch'
        $g.PSObject.Properties.Name | Should -Not -Contain 'appId'
    }

    It 'records the Battle.net executable as the launcher' {
        $script:Scan.Report.launchers.battlenet | Should -BeExactly $script:Bnet
    }
}

Describe 'Battle.net launch codes and the installs of the agent database' {
    BeforeAll {
        $un = 'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
        $bnet = 'C:\Program Files (x86)\Battle.net\Battle.net Launcher.exe'
        $db = Message @(
            (Install 'prometheus' 'E:\Games\Overwatch' 1)
            (Install 'wow_enus' 'E:\Games\World of Warcraft' 1)
            (Install 'diablo3' 'E:\Games\Diablo III' 0)
            (Install 'newgame' 'E:\Games\Brand New' $null)
            (Field 2 (Message @(, (Field 1 'ignored'))))
        )
        $registry = [ordered]@{ "$un\Battle.net" = @{ DisplayName = 'Battle.net'; DisplayIcon = $bnet; UninstallString = "`"$bnet`" --uninstall" } }
        # The aggregate file keys products by the code product.db stores beside the uid; one
        # product is missing from it and one gives seconds as milliseconds.
        $aggregate = '{ "installed": [ { "name": "Overwatch", "product_id": "prometheus", "last_played_timestamp": 1700000000 },' +
            ' { "name": "World of Warcraft", "product_id": "wow_enus", "last_played_timestamp": 1600000000000 },' +
            ' { "name": "Removed", "product_id": "diablo3", "last_played_timestamp": 1500000000 } ] }'
        $files = @{ 'C:\ProgramData\Battle.net\Agent\product.db' = @{ Bytes = $db }; $bnet = 'x'
            'C:\ProgramData\Battle.net\Agent\aggregate.json' = $aggregate }
        $files['E:\Games\Diablo III\.product.db'] = 'x'
        foreach ($g in @(@('Overwatch', 'prometheus'), @('World of Warcraft', 'wow_enus'), @('Brand New', 'newgame'))) {
            $registry["$un\$($g[0])"] = @{ DisplayName = $g[0]; InstallLocation = "E:\Games\$($g[0])"; Publisher = 'Blizzard Entertainment'
                UninstallString = "`"C:\ProgramData\Battle.net\Agent\Blizzard Uninstaller.exe`" --lang=enUS --uid=$($g[1]) --displayname=`"$($g[0])`"" }
            $files["E:\Games\$($g[0])\.product.db"] = 'x'
        }
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{ Drives = @('C', 'E'); Registry = $registry; Files = $files }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:ByPath = @{}
        foreach ($g in @(Get-ReportGames $script:Scan.Report)) { $script:ByPath[$g.path] = $g }
    }

    It 'records the installed products of the database at their exact folders, never one no longer installed' {
        @(Get-ReportGames $script:Scan.Report | ForEach-Object { "$($_.client) | $($_.path) | $($_.from)" }) | Should -Be @(
            'battlenet | E:\Games\Overwatch | Agent product.db'
            'battlenet | E:\Games\World of Warcraft | Agent product.db'
            'battlenet | E:\Games\Brand New | Agent product.db'
        )
    }

    It 'launches uid <uid> with the code <code>' -TestCases @(
        @{ uid = 'prometheus'; path = 'E:\Games\Overwatch'; code = 'Pro' }
        @{ uid = 'wow_enus (a locale suffix)'; path = 'E:\Games\World of Warcraft'; code = 'WoW' }
        @{ uid = 'newgame (not in the table)'; path = 'E:\Games\Brand New'; code = 'NEWGAME' }
    ) {
        param($uid, $path, $code)
        $g = $script:ByPath[$path]
        $g.appId | Should -BeExactly $code
        $g.launch.args | Should -BeExactly "--exec=`"launch $code`""
    }

    It 'takes the last play time of <path> from the aggregate file' -TestCases @(
        @{ path = 'E:\Games\Overwatch'; seconds = 1700000000 }
        @{ path = 'E:\Games\World of Warcraft'; seconds = 1600000000 }
        @{ path = 'E:\Games\Brand New'; seconds = $null }
    ) {
        param($path, $seconds)
        $g = $script:ByPath[$path]
        if ($null -eq $seconds) { $g.PSObject.Properties.Name | Should -Not -Contain 'lastPlayed'; return }
        $g.lastPlayed | Should -Match '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{7}[+-]\d\d:\d\d$'
        [DateTimeOffset]::Parse($g.lastPlayed).ToUnixTimeSeconds() | Should -Be $seconds
    }
}
