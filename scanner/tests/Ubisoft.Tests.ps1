BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
}

Describe 'Ubisoft Connect' {
    BeforeAll {
        $utf8 = [Text.Encoding]::UTF8
        $junk = [byte[]](0x00, 0xFF, 0xFE, 0x12, 0x80)
        $cache = [Collections.Generic.List[byte]]::new()
        foreach ($part in @(
                "version: 2.0`nroot:`n  name: FC5`n  shortcut_name: Far Cry® 5  `r`n  thumb_image: x.jpg`n",
                $junk,
                "  register: HKEY_LOCAL_MACHINE\SOFTWARE\Ubisoft\Launcher\Installs\1803\InstallDir`n",
                "  shortcut_name: Far Cry 5 Again`n  register: HKEY_LOCAL_MACHINE\SOFTWARE\Ubisoft\Launcher\Installs\1803\InstallDir`n",
                "  shortcut_name: Too Far Away`n" + ('x' * 600) + "Installs\4311\InstallDir`n")) {
            if ($part -is [string]) { $cache.AddRange($utf8.GetBytes($part)) } else { $cache.AddRange([byte[]]$part) }
        }
        $key = 'HKLM:\SOFTWARE\WOW6432Node\Ubisoft\Launcher\Installs'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E')
            Registry = [ordered]@{
                "$key\1803" = @{ InstallDir = 'D:/Ubisoft/FC5/' }
                "$key\4311" = @{ InstallDir = 'D:\Ubisoft\ACO' }
                "$key\5000" = @{ InstallDir = '' }
            }
            Files    = @{
                'C:\Users\Player\AppData\Local\Ubisoft Game Launcher\cache\configuration\configurations' = $cache.ToArray()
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
