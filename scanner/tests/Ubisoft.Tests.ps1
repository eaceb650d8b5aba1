BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
    Import-Module (Join-Path $PSScriptRoot 'harness/UbisoftCache.psm1') -Force
}

Describe 'Ubisoft Connect' {
    BeforeAll {
        $register = 'HKEY_LOCAL_MACHINE\SOFTWARE\Ubisoft\Launcher\Installs\{0}\InstallDir'
        # The first executable's title wins; a title in an executable that registers nothing
        # names no install, even one registered by the next executable.
        $fc5 = "version: 2.0`nroot:`n  name: FC5`n  start_game:`n    online:`n      executables:`n" +
            "      - shortcut_name: Far Cry® 5  `r`n        working_directory:`n          register: $($register -f 1803)`n" +
            "      - shortcut_name: Far Cry 5 Again`n        working_directory:`n          register: $($register -f 1803)`n"
        $aco = "version: 2.0`nroot:`n  name: NAME`n  start_game:`n    online:`n      executables:`n" +
            "      - shortcut_name: Too Far Away`n        working_directory:`n          append: x`n" +
            "      - working_directory:`n          register: $($register -f 4311)`n"
        # Fields of the file other than records (a varint, a fixed 32-bit value) are passed over.
        $cache = New-UbisoftCache @(
            @{ Id = 1803; Yaml = $fc5 }, [byte[]](0x28, 0x96, 0x01, 0x35, 0x00, 0xFF, 0xFE, 0x12), @{ Id = 4311; Yaml = $aco; Loose = $true })
        $key = 'HKLM:\SOFTWARE\WOW6432Node\Ubisoft\Launcher\Installs'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E')
            Registry = [ordered]@{
                "$key\1803" = @{ InstallDir = 'D:/Ubisoft/FC5/' }
                "$key\4311" = @{ InstallDir = 'D:\Ubisoft\ACO' }
                "$key\5000" = @{ InstallDir = '' }
            }
            Files    = @{
                'C:\Users\Player\AppData\Local\Ubisoft Game Launcher\cache\configuration\configurations' = $cache
                'C:\Users\Player\AppData\Local\Ubisoft Game Launcher\settings.yml' = "misc:`n  game_installation_path: `"E:/Ubi Games`"  `n"
                'D:\Ubisoft\FC5\fc5.exe' = 'x'
                'D:\Ubisoft\ACO\aco.exe' = 'x'
                'E:\Ubi Games\Anno\anno.exe' = 'x'
                'D:\Ubisoft Game Launcher\games\Rayman\r.exe' = 'x'
                'C:\Program Files (x86)\Ubisoft\Ubisoft Game Launcher\games\Trials\t.exe' = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
    }

    It 'names registry games by their cached title, else by folder, then scans the install and default folders' {
        @($script:Games | ForEach-Object { "$($_.name) $($_.path) [$($_.from)]" }) | Should -Be @(
            'Far Cry® 5 D:\Ubisoft\FC5 [registry: Ubisoft\Launcher\Installs]'
            'ACO D:\Ubisoft\ACO [registry: Ubisoft\Launcher\Installs]'
            'Anno E:\Ubi Games\Anno [Ubisoft settings.yml]'
            'Rayman D:\Ubisoft Game Launcher\games\Rayman [default folder]'
            'Trials C:\Program Files (x86)\Ubisoft\Ubisoft Game Launcher\games\Trials [default folder]'
        )
    }

    It 'gives registry games their install id and launcher URIs' {
        $g = $script:Games[0]
        $g.appId | Should -BeExactly '1803'
        $g.launch.kind | Should -Be 'uri'
        $g.launch.target | Should -BeExactly 'uplay://launch/1803/0'
        $g.uninstall.kind | Should -Be 'uri'
        $g.uninstall.target | Should -BeExactly 'uplay://uninstall/1803'
    }

    It 'records the install folder of settings.yml as a root' {
        $script:Scan.Report.roots[0].path | Should -BeExactly 'E:\Ubi Games'
        $script:Scan.Report.roots[0].from | Should -BeExactly 'Ubisoft settings.yml'
    }
}

Describe 'Ubisoft Connect titles in a real configuration cache' {
    BeforeAll {
        # One cache record, YAML whose titles may be localization keys.
        function Record([int]$Id, [string]$Shortcut, [string]$Name, [string]$Identifier, [hashtable]$Texts) {
            $yaml = "version: 2.0`nroot:`n  name: $Name`n  thumb_image: THUMBIMAGE`n  start_game:`n    online:`n      executables:`n" +
                "      - shortcut_name: $Shortcut`n        working_directory:`n" +
                "          register: HKEY_LOCAL_MACHINE\SOFTWARE\Ubisoft\Launcher\Installs\$Id\InstallDir`n"
            if ($Identifier) { $yaml += "  installer:`n    game_identifier: $Identifier`n" }
            $yaml += "localizations:`n  default:`n"
            foreach ($k in $Texts.Keys) { $yaml += "    ${k}: $($Texts[$k])`n" }
            $yaml += "  fr-FR:`n    NAME: Titre`n"
            @{ Id = $Id; LaunchId = 0; Yaml = $yaml }
        }
        $cache = New-UbisoftCache @(
            (Record 100 'EXE_SHORTCUT_NAME_1' 'NAME' 'far_cry_6' @{ NAME = 'Far Cry® 6'; EXE_SHORTCUT_NAME_1 = '"Far Cry® 6"' })
            (Record 200 'EXE_SHORTCUT_NAME_1' 'The Crew 2' '' @{ OTHER = 'x' })
            (Record 300 'EXE_SHORTCUT_NAME_1' 'NAME' 'Rayman Legends' @{})
            (Record 400 'EXE_SHORTCUT_NAME_2' 'NAME' 'GAME_ID_400' @{})
            (Record 500 'EXE_SHORTCUT_NAME_1' 'NAME' '' @{}))
        $launcher = 'C:\Program Files (x86)\Ubisoft\Ubisoft Game Launcher'
        $key = 'HKLM:\SOFTWARE\WOW6432Node\Ubisoft\Launcher'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E')
            Registry = [ordered]@{
                $key = @{ InstallDir = "$launcher\" }
                "$key\Installs\100" = @{ InstallDir = 'D:\Ubisoft\FC6' }
                "$key\Installs\200" = @{ InstallDir = 'D:\Ubisoft\Crew2' }
                "$key\Installs\300" = @{ InstallDir = 'D:\Ubisoft\RL' }
                "$key\Installs\400" = @{ InstallDir = 'D:\Ubisoft\TM' }
                "$key\Installs\500" = @{ InstallDir = 'D:\Ubisoft\Unnamed' }
                'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Uplay Install 400' = @{
                    DisplayName = 'Trackmania'; UninstallString = '"C:\Program Files (x86)\Ubisoft\Ubisoft Game Launcher\upc.exe" uplay://uninstall/400' }
            }
            Files    = @{
                "$launcher\cache\configuration\configurations" = $cache
                'C:\Users\Player\AppData\Local\Ubisoft Game Launcher\settings.yaml' = "misc:`n  game_installation_path: E:\Ubisoft Games`n"
                'D:\Ubisoft\FC6\fc6.exe' = 'x'
                'D:\Ubisoft\Crew2\crew.exe' = 'x'
                'D:\Ubisoft\RL\rl.exe' = 'x'
                'D:\Ubisoft\TM\tm.exe' = 'x'
                'D:\Ubisoft\Unnamed\u.exe' = 'x'
                'E:\Ubisoft Games\Anno 1800\anno.exe' = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    }

    It 'resolves placeholder titles through localizations, else takes the next title source, never a key' {
        @(Get-ReportGames $script:Scan.Report | ForEach-Object { "$($_.name) | $($_.path) | $($_.from)" }) | Should -Be @(
            'Far Cry® 6 | D:\Ubisoft\FC6 | registry: Ubisoft\Launcher\Installs'
            'The Crew 2 | D:\Ubisoft\Crew2 | registry: Ubisoft\Launcher\Installs'
            'Rayman Legends | D:\Ubisoft\RL | registry: Ubisoft\Launcher\Installs'
            'Trackmania | D:\Ubisoft\TM | registry: Ubisoft\Launcher\Installs'
            'Unnamed | D:\Ubisoft\Unnamed | registry: Ubisoft\Launcher\Installs'
            'Anno 1800 | E:\Ubisoft Games\Anno 1800 | Ubisoft settings.yml'
        )
    }
}
