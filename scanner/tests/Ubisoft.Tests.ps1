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
        # A record's fields without the enclosing field read the same; fields of the file other
        # than records (a varint, a fixed 32-bit value) are passed over.
        $cache = New-UbisoftCache @(
            @{ Id = 1803; Yaml = $fc5; Loose = $true }, [byte[]](0x28, 0x96, 0x01, 0x35, 0x00, 0xFF, 0xFE, 0x12), @{ Id = 4311; Yaml = $aco })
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

Describe 'Ubisoft Connect titles from caches of real PCs' {
    BeforeAll {
        # A record as the launcher writes it: the title keys resolve under localizations, after
        # whatever the record holds in between ($Between).
        function Yaml([int]$Register, [string]$Name, [string]$Shortcut, [string[]]$Default, [string]$Between = '') {
            "version: 2.0`nroot:`n  name: $Name`n  start_game:`n    offline:`n      executables:`n" +
            "      - shortcut_name: $Shortcut`n        working_directory:`n" +
            "          register: HKEY_LOCAL_MACHINE\SOFTWARE\Ubisoft\Launcher\Installs\$Register\InstallDir`n" +
            "        path:`n          relative: game.exe`n" + $Between +
            "localizations:`n  default:`n" + (@($Default | ForEach-Object { "    $_`n" }) -join '') + "  de-DE:`n    GAMENAME: Falsch`n"
        }
        $utf8 = [Text.Encoding]::UTF8
        # Inside a record: a product's own version, indented under digital_distribution.
        $dd = "  digital_distribution:`n    version: 2`n"
        # A long description makes the record's length end in a byte that is a letter ('a').
        $unity = Yaml 720 'NAME' 'EXE_SHORTCUT_NAME_1' @('NAME: Unity', 'EXE_SHORTCUT_NAME_1: "Assassin''s Creed® Unity"') "  description: |`n"
        $line = "    name: a description line, never a key`n"
        $lines = [Text.StringBuilder]::new()
        while ($utf8.GetByteCount($unity) + $lines.Length + $line.Length -le 0x61 * 128) { [void]$lines.Append($line) }
        $unity = $unity.Replace("  description: |`n", "  description: |`n" + $lines.ToString() + '    ' + ('x' * (0x61 * 128 + 5 - $utf8.GetByteCount($unity) - $lines.Length - 5)) + "`n")
        $cache = New-UbisoftCache @(
            # An add-on whose executable runs in its game's folder, listed before the game.
            @{ Id = 3539; Yaml = (Yaml 635 'GAMENAME' 'EXE_SHORTCUT_NAME_1' @('GAMENAME: Rainbow Six Siege - Ultra HD Texture Pack', 'EXE_SHORTCUT_NAME_1: "Rainbow Six Siege - Ultra HD Texture Pack"')) }
            @{ Id = 720; Yaml = $unity }
            @{ Id = 635; Yaml = (Yaml 635 'GAMENAME' 'EXE_SHORTCUT_NAME_1' @('GAMENAME: "Tom Clancy''s Rainbow Six® Siege"')) }
            @{ Id = 420; Yaml = (Yaml 420 'GAMENAME' 'EXE_SHORTCUT_NAME_1' @('GAMENAME: "Far Cry® 4"') $dd) }
            @{ Id = 1651; Yaml = (Yaml 1651 'GAMENAME' "'GAMENAME'" @('"GAMENAME": Watch_Dogs® 2') $dd) }
            @{ Id = 2036; Yaml = (Yaml 2036 'GAME_NAME' 'EXE_SHORTCUT_NAME_1' @("GAME_NAME: 'Tom Clancy''s The Division® 2'") $dd) }
            @{ Id = 5555; Yaml = (Yaml 5555 'GAMENAME' 'EXE_SHORTCUT_NAME_1' @() $dd) }
            # A cache cut off in the middle of a record, its length running past the end.
            , [byte[]](0x0A, 0xFF, 0x01, 0x08, 0x58, 0x10, 0x58, 0x1A, 0x50)
            , $utf8.GetBytes("version: 2.0`nroot:`n  name: Broken Title`n  register: HKEY_LOCAL_MACHINE\SOFTWARE\Ubisoft\Launcher\Installs\88\InstallDir`n"))
        $at = [Text.Encoding]::GetEncoding(28591).GetString($cache).IndexOf("version: 2.0`nroot:`n  name: NAME`n  start_game")
        if ($cache[$at - 1] -ne [byte][char]'a') { throw 'the fixture must put a letter right before a record''s text' }

        $key = 'HKLM:\SOFTWARE\WOW6432Node\Ubisoft\Launcher\Installs'
        $registry = [ordered]@{}
        $files = @{ 'C:\Users\Player\AppData\Local\Ubisoft Game Launcher\cache\configuration\configurations' = $cache }
        foreach ($i in @(@(720, 'ACU'), @(635, 'R6'), @(420, 'FC4'), @(1651, 'WD2'), @(2036, 'TD2'), @(5555, 'Syndicate'), @(88, 'Broken'))) {
            $registry["$key\$($i[0])"] = @{ InstallDir = "D:\Ubisoft\$($i[1])" }
            $files["D:\Ubisoft\$($i[1])\game.exe"] = 'x'
        }
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{ Drives = @('C', 'D'); Registry = $registry; Files = $files }
        $script:Games = @(Get-ReportGames (Invoke-FixtureScan -Fixture $pc -NoClipboard).Report)
    }

    It 'gives <path> its own record''s title: <case>' -TestCases @(
        @{ case = 'a record whose length ends in a letter, after an add-on''s'; path = 'D:\Ubisoft\ACU'; name = 'Assassin''s Creed® Unity' }
        @{ case = 'its own record over an add-on''s that runs in its folder'; path = 'D:\Ubisoft\R6'; name = 'Tom Clancy''s Rainbow Six® Siege' }
        @{ case = 'a key without an underscore, a quoted text, past an inner version line'; path = 'D:\Ubisoft\FC4'; name = 'Far Cry® 4' }
        @{ case = 'a quoted key and a plain text'; path = 'D:\Ubisoft\WD2'; name = 'Watch_Dogs® 2' }
        @{ case = 'a key with an underscore, a single-quoted text'; path = 'D:\Ubisoft\TD2'; name = 'Tom Clancy''s The Division® 2' }
        @{ case = 'a key without a text falls back to the folder'; path = 'D:\Ubisoft\Syndicate'; name = 'Syndicate' }
        @{ case = 'a record cut off by the end of the file falls back to the folder'; path = 'D:\Ubisoft\Broken'; name = 'Broken' }
    ) {
        param($case, $path, $name)
        $g = @($script:Games | Where-Object { $_.path -eq $path })
        $g.Count | Should -Be 1
        $g[0].name | Should -BeExactly $name
    }
}

Describe 'Reading a configuration record''s YAML' {
    BeforeAll { . ([scriptblock]::Create((Get-ScannerFunction Read-UbisoftYaml, Yaml-Value))) }

    It 'gives each value its path: <case>' -TestCases @(
        @{ case = 'a list at its key''s indent and below it'; yaml = "a:`n- x: 1`n  y: 2`n- x: 3`nb:`n  - x: 4`n  -`n    x: 5`n"
            values = @('a/0/x=1', 'a/0/y=2', 'a/1/x=3', 'b/0/x=4', 'b/1/x=5') }
        @{ case = 'a block text, whose lines are no keys, then the next key'; yaml = "root:`n  d: |`n    name: no`n`n    - no`n  name: yes`n"
            values = @('root/name=yes') }
        @{ case = 'quoted keys, Windows line ends, comments, plain list values'; yaml = "m:`r`n  `"K: 1`": a`r`n  'it''s': b`r`n# c: no`r`n  l:`r`n  - C:\x`r`n"
            values = @('m/K: 1=a', 'm/it''s=b', 'm/l/0=C:\x') }
        @{ case = 'a deeper key closed by a shallower one'; yaml = "r:`n  s:`n    t:`n      u: 1`n  v: 2`nw: 3`n"
            values = @('r/s/t/u=1', 'r/v=2', 'w=3') }
    ) {
        param($case, $yaml, $values)
        $read = Read-UbisoftYaml $yaml
        @($read | ForEach-Object { $_[0] + '=' + $_[1] }) | Should -Be $values
    }
}
