BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
}

Describe 'Amazon Games and itch' {
    BeforeAll {
        $local = 'C:\Users\Player\AppData\Local'
        $roaming = 'C:\Users\Player\AppData\Roaming'
        $latin1 = [Text.Encoding]::GetEncoding(28591)
        $db = [Collections.Generic.List[byte]]::new()
        foreach ($part in @("SQLite format 3`0", [byte[]](0x10, 0x00, 0x01, 0x01),
                'E:\Amazon Games\Library\Tchia', [byte[]](0x00, 0x81),
                "$local\Amazon Games\Library", [byte[]](0x00),
                'E:\Amazon Games\Data', [byte[]](0x01),
                'E:\Tools\Amazon Games', [byte[]](0x00),
                'E:\Missing Game', [byte[]](0x00),
                'E:\Games\Kena', [byte[]](0x02, 0x03))) {
            if ($part -is [string]) { $db.AddRange($latin1.GetBytes($part)) } else { $db.AddRange([byte[]]$part) }
        }
        $prefs = @{ installLocations = [ordered]@{ appdata = "$roaming\itch"; second = @{ path = 'D:\itch'; id = 'second' }; broken = @{ id = 'x' } } } |
            ConvertTo-Json -Depth 4
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives = @('C', 'D', 'E')
            Files  = @{
                "$local\Amazon Games\Data\Games\Sql\GameInstallInfo.sqlite" = @{ Bytes = $db.ToArray() }
                'E:\Amazon Games\Library\Tchia\tchia.exe' = 'x'
                'E:\Amazon Games\Library\Later\later.exe' = 'x'
                'E:\Amazon Games\Data\d.bin' = 'x'
                'E:\Tools\Amazon Games\a.exe' = 'x'
                'E:\Games\Kena\kena.exe' = 'x'
                "$local\Amazon Games\Library\Other\o.exe" = 'x'
                "$roaming\itch\preferences.json" = $prefs
                "$roaming\itch\apps\Celeste\c.exe" = 'x'
                'D:\itch\apps\Baba\b.exe' = 'x'
                "$local\itch\apps\Hollow\h.exe" = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    }

    It 'records database folders that exist and are no launcher folders, then the library and itch folders' {
        @(Get-ReportGames $script:Scan.Report | ForEach-Object { "$($_.client) | $($_.name) | $($_.path) | $($_.from)" }) | Should -Be @(
            'amazon | Tchia | E:\Amazon Games\Library\Tchia | Amazon GameInstallInfo.sqlite'
            'amazon | Later | E:\Amazon Games\Library\Later | default folder'
            'amazon | Kena | E:\Games\Kena | Amazon GameInstallInfo.sqlite'
            'amazon | Other | C:\Users\Player\AppData\Local\Amazon Games\Library\Other | default folder'
            'itch | Celeste | C:\Users\Player\AppData\Roaming\itch\apps\Celeste | itch preferences.json'
            'itch | Baba | D:\itch\apps\Baba | itch preferences.json'
            'itch | Hollow | C:\Users\Player\AppData\Local\itch\apps\Hollow | default folder'
        )
    }

    It 'records the library and itch apps folders as roots' {
        @($script:Scan.Report.roots | ForEach-Object { "$($_.client) $($_.path) [$($_.from)]" }) | Should -Be @(
            'amazon C:\Users\Player\AppData\Local\Amazon Games\Library [default folder]'
            'amazon E:\Amazon Games\Library [default folder]'
            'itch C:\Users\Player\AppData\Roaming\itch\apps [itch preferences.json]'
            'itch D:\itch\apps [itch preferences.json]'
            'itch C:\Users\Player\AppData\Local\itch\apps [default folder]'
            'amazon E:\Games [installed games found there]'
        )
    }
}
