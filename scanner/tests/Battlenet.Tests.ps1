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

    It 'takes name, product code, launch and uninstall from the game''s uninstall entry' {
        $g = $script:ByPath['E:\Games\Hearth']
        $g.name | Should -BeExactly 'Hearthstone'
        $g.appId | Should -BeExactly 'HS_BETA'
        $g.launch.kind | Should -Be 'exe'
        $g.launch.target | Should -BeExactly $script:Bnet
        $g.launch.args | Should -BeExactly '--exec="launch HS_BETA"'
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
