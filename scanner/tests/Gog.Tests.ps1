BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
}

Describe 'GOG Galaxy' {
    BeforeAll {
        $wow = 'HKLM:\SOFTWARE\WOW6432Node\GOG.com\Games'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E')
            Registry = [ordered]@{
                "$wow\1207658924" = @{ gameName = 'The Witcher: Enhanced Edition'; path = 'D:\GOG Games\The Witcher'; productID = 1207658924
                    exe = 'D:\GOG Games\The Witcher\System\witcher.exe'; launchParam = '-fast'; workingDir = '' }
                "$wow\1207658925" = @{ gameName = 'Witcher Bonus'; path = 'D:\Addons\WitcherBonus'; productID = 1207658925; dependsOn = '1207658924'
                    exe = 'D:\Addons\WitcherBonus\bonus.exe' }
                "$wow\1400" = @{ gameName = 'Classic'; path = 'E:\Classic\NoExe'; productID = 1400 }
                'HKLM:\SOFTWARE\GOG.com\Games\1500' = @{ gameName = 'Native'; path = 'E:\Classic\Native'; productID = '1500'
                    exe = 'E:\Classic\Native\bin\native.exe'; workingDir = 'E:\Classic\Native\bin' }
            }
            Files    = @{
                'D:\GOG Games\The Witcher\System\witcher.exe' = 'x'
                'D:\Addons\WitcherBonus\bonus.exe' = 'x'
                'E:\Classic\NoExe\game.exe' = 'x'
                'E:\Classic\Native\bin\native.exe' = 'x'
                'C:\ProgramData\GOG.com\Galaxy\config.json' = '{ "libraryPath": "E:\\GalaxyLib", "installationPath": "C:\\GOG Galaxy" }'
                'E:\GalaxyLib\Alpha\a.exe' = 'x'
                'D:\GOG Games\Beta\b.exe' = 'x'
                'D:\GOG Galaxy\Games\Gamma\g.exe' = 'x'
                'C:\Program Files (x86)\GOG Galaxy\Games\Delta\d.exe' = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
        $script:ByName = @{}
        foreach ($g in $script:Games) { $script:ByName[$g.name] = $g }
    }

    It 'records registry games without add-ons, the library folder and the default folders, grouped by location' {
        @($script:Games | ForEach-Object { "$($_.name) $($_.path) [$($_.from)]" }) | Should -Be @(
            'The Witcher: Enhanced Edition D:\GOG Games\The Witcher [registry: GOG.com\Games]'
            'Beta D:\GOG Games\Beta [default folder]'
            'Classic E:\Classic\NoExe [registry: GOG.com\Games]'
            'Native E:\Classic\Native [registry: GOG.com\Games]'
            'Alpha E:\GalaxyLib\Alpha [Galaxy config.json]'
            'Gamma D:\GOG Galaxy\Games\Gamma [default folder]'
            'Delta C:\Program Files (x86)\GOG Galaxy\Games\Delta [default folder]'
        )
    }

    It 'launches <name> with <target> <arguments> in <cwd>' -TestCases @(
        @{ name = 'The Witcher: Enhanced Edition'; target = 'D:\GOG Games\The Witcher\System\witcher.exe'; arguments = '-fast'; cwd = 'D:\GOG Games\The Witcher'; id = '1207658924' }
        @{ name = 'Native'; target = 'E:\Classic\Native\bin\native.exe'; arguments = ''; cwd = 'E:\Classic\Native\bin'; id = '1500' }
    ) {
        param($name, $target, $arguments, $cwd, $id)
        $g = $script:ByName[$name]
        $g.appId | Should -BeExactly $id
        $g.launch.kind | Should -Be 'exe'
        $g.launch.target | Should -BeExactly $target
        $g.launch.args | Should -BeExactly $arguments
        $g.launch.cwd | Should -BeExactly $cwd
    }

    It 'records an entry without exe without a launch record' {
        $g = $script:ByName['Classic']
        $g.appId | Should -Be '1400'
        $g.PSObject.Properties.Name | Should -Not -Contain 'launch'
    }

    It 'records the library and default folders as roots' {
        @($script:Scan.Report.roots | ForEach-Object { "$($_.path) [$($_.from)]" }) | Should -Be @(
            'E:\GalaxyLib [Galaxy config.json]'
            'D:\GOG Galaxy\Games [default folder]'
            'D:\GOG Games [default folder]'
            'C:\Program Files (x86)\GOG Galaxy\Games [default folder]'
            'E:\Classic [installed games found there]'
        )
    }
}

Describe 'A GOG library that is a whole drive' {
    BeforeAll {
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives     = @('C', 'E')
            Files      = @{
                'C:\ProgramData\GOG.com\Galaxy\config.json' = '{ "libraryPath": "E:\\" }'
                'E:\$RECYCLE.BIN\S-1-5-21\$R1.exe' = 'x'
                'E:\System Volume Information\tracking.log' = 'x'
                'E:\Recovery\WindowsRE\winre.wim' = 'x'
                'E:\Hidden Only\game.exe' = 'x'
                'E:\Gwent\gwent.exe' = 'x'
            }
            # The two Windows folders are refused by name; any other by being hidden and system.
            Attributes = @{ 'E:\Recovery' = 'Hidden, System'; 'E:\Hidden Only' = 'Hidden' }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    }

    It 'never records the drive''s system folders as games' {
        @(Get-ReportGames $script:Scan.Report | ForEach-Object { "$($_.name) | $($_.path)" }) | Should -Be @(
            'Gwent | E:\Gwent'
            'Hidden Only | E:\Hidden Only'
        )
    }
}
