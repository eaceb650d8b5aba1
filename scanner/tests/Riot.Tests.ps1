BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
    $script:Meta = 'C:\ProgramData\Riot Games\Metadata'
    $script:Client = 'D:\Riot Games\Riot Client\RiotClientServices.exe'
}

Describe 'Riot' {
    BeforeAll {
        $installs = [ordered]@{
            associated_client = [ordered]@{
                'D:/Riot Games/League of Legends/' = 'D:/Riot Games/Riot Client/RiotClientServices.exe'
                'D:/Riot Games/VALORANT/live/' = 'D:/Riot Games/Riot Client/RiotClientServices.exe'
            }
            rc_default = 'D:/Riot Games/Riot Client/RiotClientServices.exe'
            rc_live = 'D:/Riot Games/Riot Client/RiotClientServices.exe'
        } | ConvertTo-Json
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives = @('C', 'D')
            Files  = @{
                'C:\ProgramData\Riot Games\RiotClientInstalls.json' = $installs
                "$script:Meta\league_of_legends.live\league_of_legends.live.product_settings.yaml" =
                    "product_install_full_path: `"D:/Riot Games/League of Legends`"`nproduct_install_root: `"D:/Riot Games`"`n"
                "$script:Meta\foo.live\foo.live.product_settings.yaml" = "should_repair: false`nproduct_install_full_path: D:\Games\Foo`r`n"
                "$script:Meta\odd\oddname.product_settings.yaml" = "product_install_full_path: `"D:\Games\Odd`"`n"
                "$script:Meta\none\none.live.product_settings.yaml" = "  product_install_full_path: `"D:\Games\Indented`"`n"
                'D:\Riot Games\League of Legends\LeagueClient.exe' = 'x'
                'D:\Riot Games\VALORANT\live\VALORANT.exe' = 'x'
                'D:\Riot Games\Riot Client\RiotClientServices.exe' = 'x'
                'D:\Riot Games\Metadata\m.txt' = 'x'
                'D:\Riot Games\Tetris\t.exe' = 'x'
                'D:\Games\Foo\foo.exe' = 'x'
                'D:\Games\Odd\odd.exe' = 'x'
                'D:\Games\Indented\i.exe' = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
        $script:ByPath = @{}
        foreach ($g in $script:Games) { $script:ByPath[$g.path] = $g }
    }

    It 'records settings files, the client install list and the default folders' {
        @($script:Games | ForEach-Object { "$($_.name) | $($_.path) | $($_.from)" }) | Should -Be @(
            'Foo | D:\Games\Foo | Riot product_settings.yaml'
            'Odd | D:\Games\Odd | Riot product_settings.yaml'
            'League of Legends | D:\Riot Games\League of Legends | Riot product_settings.yaml'
            'Tetris | D:\Riot Games\Tetris | default folder'
            'VALORANT | D:\Riot Games\VALORANT\live | RiotClientInstalls.json'
        )
    }

    It 'launches <path> through the client with product <product> and patchline <patchline>' -TestCases @(
        @{ path = 'D:\Games\Foo'; product = 'foo'; patchline = 'live'; arguments = '--launch-product=foo --launch-patchline=live' }
        @{ path = 'D:\Riot Games\League of Legends'; product = 'league_of_legends'; patchline = 'live'; arguments = '--launch-product=league_of_legends --launch-patchline=live' }
    ) {
        param($path, $product, $patchline, $arguments)
        $g = $script:ByPath[$path]
        $g.appId | Should -BeExactly $product
        $g.launch.kind | Should -Be 'exe'
        $g.launch.target | Should -BeExactly $script:Client
        $g.launch.args | Should -BeExactly $arguments
        $g.launch.PSObject.Properties.Name | Should -Not -Contain 'cwd'
    }

    It 'gives a settings file whose name does not split an empty appId and no launch record' {
        $g = $script:ByPath['D:\Games\Odd']
        $g.appId | Should -BeExactly ''
        $g.PSObject.Properties.Name | Should -Not -Contain 'launch'
    }

    It 'adds riotClient only to games first found through the install list' {
        $script:ByPath['D:\Riot Games\VALORANT\live'].riotClient | Should -BeExactly $script:Client
        $script:ByPath['D:\Riot Games\League of Legends'].PSObject.Properties.Name | Should -Not -Contain 'riotClient'
    }
}

Describe 'Riot without a default client' {
    It 'records the game without a launch record' {
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives = @('C', 'D')
            Files  = @{
                'C:\ProgramData\Riot Games\RiotClientInstalls.json' = '{ "rc_live": "D:/Riot Games/Riot Client/RiotClientServices.exe" }'
                "$script:Meta\foo.live\foo.live.product_settings.yaml" = "product_install_full_path: `"D:\Games\Foo`"`n"
                'D:\Games\Foo\foo.exe' = 'x'
            }
        }
        $g = @(Get-ReportGames (Invoke-FixtureScan -Fixture $pc -NoClipboard).Report)
        $g.Count | Should -Be 1
        $g[0].appId | Should -BeExactly 'foo'
        $g[0].PSObject.Properties.Name | Should -Not -Contain 'launch'
    }
}

Describe 'Riot paths and names as the client writes them' {
    BeforeAll {
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D')
            Registry = @{
                'HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall\Riot Game valorant.live' = @{
                    DisplayName = 'VALORANT'; InstallLocation = 'D:\Riot Games\VAL\live'; Publisher = 'Riot Games, Inc'
                    UninstallString = "`"$script:Client`" --uninstall-product=valorant --uninstall-patchline=live" }
            }
            Files    = @{
                'C:\ProgramData\Riot Games\RiotClientInstalls.json' = (@{
                        associated_client = [ordered]@{
                            'D:/Riot Games/VAL/live/../live/' = 'D:/Riot Games/Riot Client/RiotClientServices.exe'
                            'D:/Riot Games/Runeterra/./pbe/' = 'D:/Riot Games/Riot Client/RiotClientServices.exe'
                        }
                        rc_default = 'D:/Riot Games/Riot Client/../Riot Client/RiotClientServices.exe' } | ConvertTo-Json)
                "$script:Meta\valorant.live\valorant.live.product_settings.yaml" = "product_install_full_path: `"D:/Riot Games/VAL/./live`"`n"
                'D:\Riot Games\VAL\live\VALORANT.exe' = 'x'
                'D:\Riot Games\Runeterra\pbe\LoR.exe' = 'x'
                'D:\Riot Games\Riot Client\RiotClientServices.exe' = 'x'
            }
            # A link back up inside the metadata folder must not keep the walk going forever.
            Links    = @{ "$script:Meta\valorant.live\again" = $script:Meta }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
    }

    It 'resolves dot segments, so one folder is one game, named by its entry or the folder around the patchline' {
        @($script:Games | ForEach-Object { "$($_.name) | $($_.path) | $($_.from)" }) | Should -Be @(
            'VALORANT | D:\Riot Games\VAL\live | Riot product_settings.yaml'
            'Runeterra | D:\Riot Games\Runeterra\pbe | RiotClientInstalls.json'
        )
        $script:Games[0].launch.target | Should -BeExactly $script:Client
        $script:Games[1].riotClient | Should -BeExactly $script:Client
    }
}
