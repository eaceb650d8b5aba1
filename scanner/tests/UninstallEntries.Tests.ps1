BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
}

Describe 'Windows uninstall entries' {
    BeforeAll {
        $un = 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
        $cu = 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'E')
            Registry = [ordered]@{
                "$un\Diablo" = @{ DisplayName = 'Diablo II: Resurrected'; Publisher = 'Blizzard Entertainment'; InstallLocation = 'E:\Blizz\D2R'
                    UninstallString = '"C:\ProgramData\Battle.net\Agent\Blizzard Uninstaller.exe" --uid=osi --lang=enUS' }
                "$un\Crysis" = @{ DisplayName = 'Crysis'; Publisher = ''; InstallLocation = 'E:\EA\Crysis'
                    UninstallString = '"C:\Program Files (x86)\Origin\OriginUninstall.exe" /uninstall' }
                "$un\HalfLife" = @{ DisplayName = 'Half-Life'; Publisher = 'Valve'; InstallLocation = 'E:\Other\HalfLife'; UninstallString = 'steam://uninstall/70' }
                "$un\Bully" = @{ DisplayName = 'Bully'; Publisher = 'Rockstar Games'; InstallLocation = ''; UninstallString = 'x.exe' }
                "$un\RiotClient" = @{ DisplayName = 'Riot Client'; Publisher = 'Riot Games, Inc'; InstallLocation = 'E:\Riot Games\Riot Client'; UninstallString = 'x.exe' }
                "$un\Overlap" = @{ DisplayName = 'Both'; Publisher = 'Blizzard Entertainment'; InstallLocation = 'E:\Blizz\Both'; UninstallString = 'C:\Origin\x.exe' }
                "$un\NoCommand" = @{ DisplayName = 'Silent Blizzard'; Publisher = 'Blizzard Entertainment'; InstallLocation = 'E:\Blizz\Silent' }
                "$un\Amazon" = @{ DisplayName = ''; Publisher = 'Amazon Games'; InstallLocation = 'E:\Amazon\Tchia'; UninstallString = 'x.exe' }
                "$un\Ubi" = @{ DisplayName = 'Anno 1800'; Publisher = 'Ubisoft'; InstallLocation = 'E:\Ubi\Anno'; UninstallString = 'uplay://uninstall/4553' }
                "$cu\Gog" = @{ DisplayName = 'Heroes III'; Publisher = 'Someone'; InstallLocation = 'E:\Old\Heroes3'; UninstallString = 'E:\GOG Games\unins000.exe' }
                "$un\0WholeDrive" = @{ DisplayName = 'Whole Drive'; Publisher = 'Blizzard Entertainment'; InstallLocation = 'E:\'; UninstallString = 'x.exe' }
                "$cu\Riot" = @{ DisplayName = 'Legends'; Publisher = 'Riot Games, Inc'; InstallLocation = 'E:\Lol\Legends'; UninstallString = 'x.exe' }
            }
            Files    = @{
                'E:\Blizz\D2R\D2R.exe' = 'x'
                'E:\EA\Crysis\crysis.exe' = 'x'
                'E:\Other\HalfLife\hl.exe' = 'x'
                'E:\Riot Games\Riot Client\rc.exe' = 'x'
                'E:\Blizz\Both\b.exe' = 'x'
                'E:\Blizz\Silent\s.exe' = 'x'
                'E:\Amazon\Tchia\t.exe' = 'x'
                'E:\Ubi\Anno\anno.exe' = 'x'
                'E:\Old\Heroes3\h3.exe' = 'x'
                'E:\Lol\Legends\l.exe' = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
        $script:ByPath = @{}
        foreach ($g in $script:Games) { $script:ByPath[$g.path] = $g }
    }

    It 'gives entries of supported launchers to <client>: <path>' -TestCases @(
        @{ path = 'E:\Blizz\D2R'; client = 'battlenet'; name = 'Diablo II: Resurrected'; from = 'uninstall entry: Blizzard Entertainment' }
        @{ path = 'E:\Blizz\Both'; client = 'battlenet'; name = 'Both'; from = 'uninstall entry: Blizzard Entertainment' }
        @{ path = 'E:\Blizz\Silent'; client = 'battlenet'; name = 'Silent Blizzard'; from = 'uninstall entry: Blizzard Entertainment' }
        @{ path = 'E:\EA\Crysis'; client = 'ea'; name = 'Crysis'; from = 'uninstall entry: ' }
        @{ path = 'E:\Amazon\Tchia'; client = 'amazon'; name = 'Tchia'; from = 'uninstall entry: Amazon Games' }
        @{ path = 'E:\Ubi\Anno'; client = 'ubisoft'; name = 'Anno 1800'; from = 'uninstall entry: Ubisoft' }
        @{ path = 'E:\Old\Heroes3'; client = 'gog'; name = 'Heroes III'; from = 'uninstall entry: Someone' }
        @{ path = 'E:\Lol\Legends'; client = 'riot'; name = 'Legends'; from = 'uninstall entry: Riot Games, Inc' }
    ) {
        param($path, $client, $name, $from)
        $g = $script:ByPath[$path]
        $g | Should -Not -BeNullOrEmpty
        $g.client | Should -Be $client
        $g.name | Should -BeExactly $name
        $g.from | Should -BeExactly $from
    }

    It 'ignores other publishers, entries without install location, launcher folders and whole drives' {
        $script:Games | Should -HaveCount 8
        $script:ByPath.Keys | Should -Not -Contain 'E:\'
        $script:ByPath.Keys | Should -Not -Contain 'E:\Other\HalfLife'
        $script:ByPath.Keys | Should -Not -Contain 'E:\Riot Games\Riot Client'
    }

    It 'launches a Battle.net game through battlenet:// when the Battle.net executable is unknown' {
        $g = $script:ByPath['E:\Blizz\D2R']
        $g.appId | Should -BeExactly 'OSI'
        $g.launch.kind | Should -Be 'uri'
        $g.launch.target | Should -BeExactly 'battlenet://OSI'
        $g.uninstall.kind | Should -Be 'cmd'
        $g.uninstall.target | Should -BeExactly '"C:\ProgramData\Battle.net\Agent\Blizzard Uninstaller.exe" --uid=osi --lang=enUS'
    }

    It 'gives no Battle.net launch record without a product code' {
        $script:ByPath['E:\Blizz\Both'].PSObject.Properties.Name | Should -Not -Contain 'launch'
    }
}
