BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
}

Describe 'Epic Games' {
    BeforeAll {
        $manifests = 'C:\ProgramData\Epic\EpicGamesLauncher\Data\Manifests'
        function Item([hashtable]$Fields) {
            $m = [ordered]@{ FormatVersion = 0; CatalogNamespace = 'ns'; CatalogItemId = 'item' }
            foreach ($k in $Fields.Keys) { $m[$k] = $Fields[$k] }
            $m | ConvertTo-Json
        }
        $installed = @{ InstallationList = @(
                @{ InstallLocation = 'D:\Epic Games\QuailQuest'; AppName = 'Quail' }
                @{ InstallLocation = 'D:\Engines\UE_5.3'; AppName = 'UE_5.3' }
                @{ InstallLocation = 'E:\Other\Heron'; AppName = 'Heron' }
            ) } | ConvertTo-Json -Depth 4
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives = @('C', 'D', 'E')
            Files  = @{
                'C:\Users\Player\AppData\Local\EpicGamesLauncher\Saved\Config\Windows\GameUserSettings.ini' =
                    "[Launcher]`r`nDefaultAppInstallLocation=D:\Epic Games  `r`n[Update]`r`nDefaultAppInstallLocation=X:\Ignored`r`n"
                "$manifests\A1.item" = (Item @{ AppName = 'Quail'; DisplayName = 'Quail Quest'; InstallLocation = 'D:\Epic Games\QuailQuest'
                        LaunchExecutable = 'Bin/Quail.exe'; CatalogNamespace = 'ns1'; CatalogItemId = 'item 1'; MainGameAppName = 'quail'; InstallSize = 53687091200 })
                "$manifests\B2.item" = (Item @{ AppName = 'Owl'; DisplayName = 'Owl Night'; InstallLocation = 'D:\Epic Games\Owl'; bIsIncompleteInstall = $true; InstallSize = 0 })
                "$manifests\C3.item" = (Item @{ AppName = 'UE_5.3'; DisplayName = 'Engine'; InstallLocation = 'D:\Engines\UE_5.3' })
                "$manifests\C4.item" = (Item @{ AppName = 'ue_4.27'; DisplayName = 'Old engine'; InstallLocation = 'D:\Engines\Four' })
                "$manifests\D5.item" = (Item @{ AppName = 'QuailDLC'; MainGameAppName = 'Quail'; DisplayName = 'Quail Quest DLC'; InstallLocation = 'D:\Addons\QuailDLC' })
                "$manifests\E6.item" = (Item @{ AppName = 'Bridge'; DisplayName = 'Quixel Bridge'; InstallLocation = 'D:\Tools\Bridge' })
                "$manifests\E7.item" = (Item @{ AppName = 'Market'; DisplayName = 'unreal engine Marketplace'; InstallLocation = 'D:\Tools\Market' })
                "$manifests\E8.item" = (Item @{ AppName = 'Twin'; DisplayName = 'Twinmotion 2023'; InstallLocation = 'D:\Tools\Twin' })
                "$manifests\F9.item" = (Item @{ AppName = 'Nowhere'; DisplayName = 'No location' })
                "$manifests\G0.item" = '{ "AppName": "Broken", "InstallLocation": "D:\\Tools\\Broken", '
                "$manifests\notes.txt" = (Item @{ AppName = 'Txt'; DisplayName = 'Not an item'; InstallLocation = 'D:\Tools\Txt' })
                'C:\ProgramData\Epic\UnrealEngineLauncher\LauncherInstalled.dat' = $installed
                'D:\Epic Games\QuailQuest\Bin\Quail.exe' = 'x'
                'D:\Epic Games\Owl\owl.exe' = 'x'
                'D:\Epic Games\Sparrow\sparrow.exe' = 'x'
                'D:\Epic Games\Launcher\Portal\launcher.exe' = 'x'
                'D:\Epic Games\UnrealEngine\ue.exe' = 'x'
                'D:\Engines\UE_5.3\ue.exe' = 'x'
                'D:\Engines\Four\ue.exe' = 'x'
                'D:\Addons\QuailDLC\dlc.pak' = 'x'
                'D:\Tools\Bridge\b.exe' = 'x'
                'D:\Tools\Market\m.exe' = 'x'
                'D:\Tools\Twin\t.exe' = 'x'
                'D:\Tools\Broken\b.exe' = 'x'
                'D:\Tools\Txt\t.exe' = 'x'
                'E:\Other\Heron\heron.exe' = 'x'
                'C:\Program Files\Epic Games\Wren\wren.exe' = 'x'
                'C:\Program Files (x86)\Epic Games\Launcher\launcher.exe' = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
        $script:ByName = @{}
        foreach ($g in $script:Games) { $script:ByName[$g.name] = $g }
    }

    It 'records manifests, the install list and the default folders, each game once, grouped by location' {
        @($script:Games | ForEach-Object { "$($_.name) $($_.path) [$($_.from)]" }) | Should -Be @(
            'Quail Quest D:\Epic Games\QuailQuest [Epic manifest]'
            'Owl Night D:\Epic Games\Owl [Epic manifest]'
            'Sparrow D:\Epic Games\Sparrow [default folder]'
            'Heron E:\Other\Heron [LauncherInstalled.dat]'
            'Wren C:\Program Files\Epic Games\Wren [default folder]'
        )
    }

    It 'builds the launch record from the manifest' {
        $g = $script:ByName['Quail Quest']
        $g.appId | Should -Be 'Quail'
        $g.launch.kind | Should -Be 'uri'
        $g.launch.target | Should -BeExactly 'com.epicgames.launcher://apps/ns1%3Aitem%201%3AQuail?action=launch&silent=true'
        $g.launch.exe | Should -BeExactly 'D:\Epic Games\QuailQuest\Bin/Quail.exe'
        $g.launch.cwd | Should -BeExactly 'D:\Epic Games\QuailQuest'
        $g.uninstall.kind | Should -Be 'hint'
        $g.uninstall.target | Should -BeExactly 'Epic Games Launcher has no uninstall command. In the launcher open Library, click the three dots on the game and choose Uninstall.'
    }

    It 'writes exe as null when the manifest names no executable' {
        $launch = $script:ByName['Owl Night'].launch
        $launch.PSObject.Properties.Name | Should -Contain 'exe'
        $launch.exe | Should -BeNullOrEmpty
        $launch.target | Should -BeExactly 'com.epicgames.launcher://apps/ns%3Aitem%3AOwl?action=launch&silent=true'
    }

    It 'marks an install the launcher has not finished as incomplete, and no other' {
        $script:ByName['Owl Night'].state | Should -BeExactly 'incomplete'
        $script:ByName['Quail Quest'].PSObject.Properties.Name | Should -Not -Contain 'state'
    }

    It 'gives games of the install list and the default folders no records' {
        foreach ($n in 'Heron', 'Sparrow') {
            $script:ByName[$n].PSObject.Properties.Name | Should -Not -Contain 'launch'
            $script:ByName[$n].PSObject.Properties.Name | Should -Not -Contain 'appId'
        }
    }

    It 'records the default install folder and the program-files default folders as roots' {
        @($script:Scan.Report.roots | ForEach-Object { "$($_.path) [$($_.from)]" }) | Should -Be @(
            'D:\Epic Games [GameUserSettings.ini]'
            'C:\Program Files\Epic Games [default folder]'
            'C:\Program Files (x86)\Epic Games [default folder]'
            'E:\Other [installed games found there]'
        )
        $script:Scan.StdErr | Should -BeNullOrEmpty
    }

    It 'gives a game the install size its manifest records, and none when the manifest records 0 or nothing' {
        $script:ByName['Quail Quest'].declaredBytes | Should -Be 53687091200
        foreach ($name in 'Owl Night', 'Heron') { $script:ByName[$name].PSObject.Properties.Name | Should -Not -Contain 'declaredBytes' -Because $name }
    }
}
