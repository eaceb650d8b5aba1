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

Describe 'Amazon Games and itch databases read as databases' {
    BeforeAll {
        $local = 'C:\Users\Player\AppData\Local'
        $roaming = 'C:\Users\Player\AppData\Roaming'
        $amazonDb = "$local\Amazon Games\Data\Games\Sql\GameInstallInfo.sqlite"
        # Small pages, many rows and one long title: the table spans interior and overflow pages.
        $amazon = "PRAGMA page_size = 512;`nCREATE TABLE DbSet (Id TEXT PRIMARY KEY, InstallDirectory TEXT, ProductTitle TEXT, Installed INTEGER, ProductAsin TEXT);`n" +
            "INSERT INTO DbSet VALUES ('a1', 'E:\Games\Kena', 'Kena: Bridge of Spirits', 1, 'B01');`n" +
            "INSERT INTO DbSet VALUES ('a2', 'E:\Games\Café Racer', 'Café Racer " + ('Deluxe ' * 120).Trim() + "', 1, 'B02');`n" +
            "INSERT INTO DbSet VALUES ('a3', 'E:\Games\Removed', 'Removed Game', 0, 'B03');`n"
        foreach ($i in 1..40) { $amazon += "INSERT INTO DbSet VALUES ('f$i', 'E:\Old\Game $i', 'Old Game $i', 0, 'F$i');`n" }
        $amazon += "INSERT INTO DbSet VALUES ('a4', 'E:\Games\Last', 'Last Row', 1, 'B04');`n"
        $butler = "CREATE TABLE install_locations (id TEXT PRIMARY KEY, path TEXT);`n" +
            "CREATE TABLE games (id INTEGER PRIMARY KEY, title TEXT);`n" +
            "CREATE TABLE caves (id TEXT PRIMARY KEY, game_id INTEGER, install_location_id TEXT, install_folder_name TEXT, custom_install_folder TEXT, installed_size INTEGER);`n" +
            "INSERT INTO install_locations VALUES ('loc-1', 'D:\itch games');`n" +
            "INSERT INTO games VALUES (101, 'Baba Is You'), (102, 'Celeste');`n" +
            "INSERT INTO caves VALUES ('cave-1', 101, 'loc-1', 'baba-is-you', NULL, 6442450944), ('cave-2', 102, 'loc-1', 'celeste', 'E:\Custom\Celeste', NULL);`n"
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E')
            Sqlite   = @{ $amazonDb = $amazon; "$roaming\itch\db\butler.db" = $butler }
            # The running Amazon Games app keeps its database open while the scan reads it.
            HeldOpen = @($amazonDb)
            Files    = @{
                'E:\Games\Kena\kena.exe' = 'x'
                'E:\Games\Café Racer\racer.exe' = 'x'
                'E:\Games\Removed\left.txt' = 'x'
                'E:\Games\Last\last.exe' = 'x'
                'D:\itch games\baba-is-you\baba.exe' = 'x'
                'E:\Custom\Celeste\celeste.exe' = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    }

    It 'records installed rows at their exact folders under their titles, and itch caves under their game titles' {
        @(Get-ReportGames $script:Scan.Report | ForEach-Object { "$($_.client) | $($_.name) | $($_.path) | $($_.from)" }) | Should -Be @(
            'amazon | Kena: Bridge of Spirits | E:\Games\Kena | Amazon GameInstallInfo.sqlite'
            ('amazon | Café Racer ' + ('Deluxe ' * 120).Trim() + ' | E:\Games\Café Racer | Amazon GameInstallInfo.sqlite')
            'amazon | Last Row | E:\Games\Last | Amazon GameInstallInfo.sqlite'
            'itch | Baba Is You | D:\itch games\baba-is-you | itch butler.db'
            'itch | Celeste | E:\Custom\Celeste | itch butler.db'
        )
    }

    It 'gives an itch install the size butler recorded, and none where it recorded nothing' {
        $byName = @{}
        foreach ($g in @(Get-ReportGames $script:Scan.Report)) { $byName[$g.name] = $g }
        $byName['Baba Is You'].declaredBytes | Should -Be 6442450944
        $byName['Celeste'].PSObject.Properties.Name | Should -Not -Contain 'declaredBytes'
        $byName['Kena: Bridge of Spirits'].PSObject.Properties.Name | Should -Not -Contain 'declaredBytes'
    }
}
