# The real scanner under the Windows build of PowerShell 7 on Wine: Windows file and registry
# semantics underneath (case-insensitive paths, share modes, long paths, reparse points,
# registry value types and views), which the Linux fixture PCs only model.
BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'WinePC.psm1') -Force
    Import-Module (Join-Path $PSScriptRoot '../../scanner/tests/harness/FixturePC.psm1') -Force
    Import-Module (Join-Path $PSScriptRoot '../../scanner/sample-pc/SamplePC.psm1') -Force

    function script:Manifest([string]$Id, [string]$Name, [string]$Dir) {
        "`"AppState`"`n{`n`t`"appid`"`t`t`"$Id`"`n`t`"name`"`t`t`"$Name`"`n`t`"installdir`"`t`t`"$Dir`"`n}`n"
    }
    function script:GameRow($g) { '{0} | {1} | {2} | {3} | {4} | {5}' -f $g.client, $g.name, $g.path, $g.from, $g.bytes, $g.files }
}

Describe 'A PC whose files and registry only Windows reads right' {
    BeforeAll {
        $portal = 'D:\SteamLibrary\steamapps\common\PORTAL'
        # Deeper than the 260 characters of the old path limit.
        $deep = $portal + ('\maps_' + ('x' * 60)) * 4 + '\deep.bin'
        $sqlite = [Text.Encoding]::GetEncoding(28591).GetBytes("SQLite format 3`0" + ("`0" * 84) +
            "`u{0D}`0`0`0`u{02}amzn1.adg.product.tchia`0`u{17}D:\Amazon Titles\Tchia`0`u{05}Tchia`0")
        $script:Deep = $deep
        $script:Pc = New-WinePC -Path (Join-Path $TestDrive 'windows-pc') -Machine @{
            Drives   = @('C', @{ Letter = 'D'; Label = 'Games' }, 'E')
            Registry = @{
                # The launcher writes its own folder in lower case; the folder on disk is not.
                'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'c:/program files (x86)/steam'; Language = 'english' }
                # An installer's entry in the 64-bit view, its folder as an expandable string.
                'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\{8F1E2C1A-CRYSIS}' = @{
                    DisplayName     = 'Crysis'; Publisher = 'Electronic Arts'
                    InstallLocation = @{ Type = 'ExpandString'; Value = '%SystemDrive%\EA Titles\Crysis' }
                    UninstallString = @{ Type = 'ExpandString'; Value = '"%SystemDrive%\EA Titles\Crysis\unins000.exe"' }
                    EstimatedSize   = @{ Type = 'DWord'; Value = 2097152 }; NoModify = 1
                }
                # A record naming the system drive's root, Windows folders and all.
                'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Root Tool' = @{
                    DisplayName = 'Root Tool'; Publisher = 'Electronic Arts'; InstallLocation = 'C:\'; UninstallString = 'C:\tool.exe'
                }
            }
            Files    = @{
                'C:\Program Files (x86)\Steam\steam.exe' = 'MZ'
                'C:\Program Files (x86)\Steam\steamapps\libraryfolders.vdf' =
                "`"libraryfolders`"`n{`n`t`"1`"`n`t{`n`t`t`"path`"`t`t`"D:\\SteamLibrary`"`n`t}`n}`n"
                'D:\SteamLibrary\steamapps\appmanifest_400.acf' = (Manifest '400' 'Portal' 'portal')
                "$portal\portal.exe" = 'MZ'
                "$portal\data\big.pak" = @{ Size = 5GB }
                $deep = ('d' * 1000)
                'E:\Shared Textures\t.bin' = @{ Size = 3GB }
                'C:\Users\Player\AppData\Local\Amazon Games\Data\Games\Sql\GameInstallInfo.sqlite' = $sqlite
                'D:\Amazon Titles\Tchia\tchia.exe' = @{ Size = 1GB }
                'C:\EA Titles\Crysis\crysis.exe' = @{ Size = 2GB }
                'E:\GOG Titles\Unreal Gold\unreal.exe' = @{ Size = 700MB }
            }
            Links    = @{ "$portal\shared" = 'E:\Shared Textures' }
            Locked   = @('E:\System Volume Information')
        } -Registry32 @{
            # Written through the 32-bit view, as a 32-bit launcher does: it lands in WOW6432Node.
            'HKLM:\SOFTWARE\GOG.com\Games\1207658924' = @{ gameName = 'Unreal Gold'; path = 'E:\GOG Titles\Unreal Gold'
                productID = '1207658924'; exe = 'E:\GOG Titles\Unreal Gold\unreal.exe' }
        }
        $amazonDb = 'C:\Users\Player\AppData\Local\Amazon Games\Data\Games\Sql\GameInstallInfo.sqlite'
        $script:Free, $script:Held, $script:NoFolder = Invoke-WineScan -Fixture $script:Pc -Runs @(
            @{}
            @{ OutFile = 'C:\Users\Player\held.json'; Hold = @($amazonDb) }
            @{ OutFile = 'C:\No Such Folder\report.json' })
        $script:Games = @(Get-ReportGames $script:Free.Report)
        $script:ByName = @{}
        foreach ($g in $script:Games) { $script:ByName[$g.name] = $g }
    }
    AfterAll { Stop-WinePC $script:Pc }

    It 'writes its report and ends with exit 0' {
        $script:Free.ExitCode | Should -Be 0
        $script:Free.Lines[-1] | Should -BeExactly 'Saved to C:\Users\Player\scan-report.json. Import it in Stowly.'
        $script:Free.Report | Should -Not -BeNullOrEmpty
    }

    It 'finds <name> through <from>, measured on disk' -TestCases @(
        @{ name = 'Portal'; path = 'D:\SteamLibrary\steamapps\common\portal'; from = 'steamapps\appmanifest'; bytes = 5GB + 2 + 1000; files = 3 }
        @{ name = 'Tchia'; path = 'D:\Amazon Titles\Tchia'; from = 'Amazon GameInstallInfo.sqlite'; bytes = 1GB; files = 1 }
        @{ name = 'Crysis'; path = 'C:\EA Titles\Crysis'; from = 'uninstall entry: Electronic Arts'; bytes = 2GB; files = 1 }
        @{ name = 'Unreal Gold'; path = 'E:\GOG Titles\Unreal Gold'; from = 'registry: GOG.com\Games'; bytes = 700MB; files = 1 }
    ) {
        param($name, $path, $from, $bytes, $files)
        $g = $script:ByName[$name]
        $g | Should -Not -BeNullOrEmpty -Because "games found: $(@($script:Games.name) -join ', ')"
        "$($g.path) [$($g.from)] $($g.bytes) bytes in $($g.files) files" | Should -BeExactly "$path [$from] $bytes bytes in $files files"
    }

    It 'matches the lower-case Steam folder of the registry against the folder on disk' {
        $root = @($script:Free.Report.roots | Where-Object { $_.from -eq 'registry: HKCU\Software\Valve\Steam' })
        "$($root.path) $($root.exists)" | Should -BeExactly 'c:\program files (x86)\steam True'
        $script:Free.Report.launchers.steam | Should -Not -BeNullOrEmpty
    }

    It 'counts a file beyond 260 characters and does not follow a link out of the game folder' {
        $script:Deep.Length | Should -BeGreaterThan 260
        $script:ByName['Portal'].bytes | Should -BeLessThan 6GB
        $script:ByName['Portal'].files | Should -Be 3
    }

    It 'takes no record that names a drive root for a game, and skips folders it may not read' {
        @($script:Games | Where-Object { $_.path -match '^[A-Za-z]:\\?$' -or $_.path -like 'C:\windows*' }) | Should -BeNullOrEmpty
        @($script:Games.name | Sort-Object) | Should -Be @('Crysis', 'Portal', 'Tchia', 'Unreal Gold')
    }

    It 'still reads a launcher database its launcher holds open' {
        $script:Held.ExitCode | Should -Be 0
        $tchia = @(Get-ReportGames $script:Held.Report) | Where-Object { $_.name -eq 'Tchia' }
        "$($tchia.path) [$($tchia.from)]" | Should -BeExactly 'D:\Amazon Titles\Tchia [Amazon GameInstallInfo.sqlite]'
    }

    It 'says so and fails when the report cannot be written' {
        $script:NoFolder.ReportText | Should -BeNullOrEmpty
        $script:NoFolder.Lines | Should -Not -Contain 'Saved to C:\No Such Folder\report.json. Import it in Stowly.'
        $script:NoFolder.ExitCode | Should -Not -Be 0
    }
}

Describe 'What the scan cannot read, on Windows' {
    BeforeAll {
        $settled = { param($id, $name, $dir) "`"AppState`"`n{`n`t`"appid`"`t`t`"$id`"`n`t`"name`"`t`t`"$name`"`n`t`"installdir`"`t`t`"$dir`"`n`t`"StateFlags`"`t`t`"4`"`n}`n" }
        $script:HeldManifest = 'D:\SteamLibrary\steamapps\appmanifest_11.acf'
        $script:Pc2 = New-WinePC -Path (Join-Path $TestDrive 'windows-unread') -Machine @{
            Drives   = @('C', 'D', 'E')
            Registry = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Program Files (x86)/Steam' } }
            Files    = @{
                'C:\Program Files (x86)\Steam\steam.exe' = 'MZ'
                # D is named in the launcher's file under a link's name; it is also found directly.
                'C:\Program Files (x86)\Steam\steamapps\libraryfolders.vdf' =
                "`"libraryfolders`"`n{`n`t`"1`"`n`t{`n`t`t`"path`"`t`t`"E:\\Linked Library`"`n`t}`n`t`"2`"`n`t{`n`t`t`"path`"`t`t`"D:\\SteamLibrary`"`n`t}`n}`n"
                'D:\SteamLibrary\steamapps\appmanifest_10.acf' = (& $settled '10' 'Alpha' 'Alpha')
                'D:\SteamLibrary\steamapps\common\Alpha\alpha.exe' = 'MZ'
                $script:HeldManifest = (& $settled '11' 'Beta' 'Beta')
                'D:\SteamLibrary\steamapps\common\Beta\saves\slot.sav' = 'the player''s saves'
            }
            Links    = @{ 'E:\Linked Library' = 'D:\SteamLibrary' }
        }
        $script:Open, $script:Shut = Invoke-WineScan -Fixture $script:Pc2 -Runs @(
            @{}
            @{ OutFile = 'C:\Users\Player\shut.json'; HoldShut = @($script:HeldManifest) })
    }
    AfterAll { Stop-WinePC $script:Pc2 }

    It 'scans a library reached through a link and directly once, under the launcher''s own spelling' {
        $script:Open.ExitCode | Should -Be 0
        @(Get-ReportGames $script:Open.Report | ForEach-Object { "$($_.name) | $($_.path)" } | Sort-Object) |
            Should -Be @('Alpha | E:\Linked Library\steamapps\common\Alpha', 'Beta | E:\Linked Library\steamapps\common\Beta')
        $script:Open.Report.unreadable | Should -BeNullOrEmpty
    }

    It 'names a manifest held without read sharing as unreadable and offers no orphan of its library' {
        $script:Shut.ExitCode | Should -Be 0
        @($script:Shut.Report.unreadable | ForEach-Object { "$($_.client) | $($_.path)" }) | Should -Be @('steam | E:\Linked Library')
        $script:Shut.Report.unreadable[0].reason | Should -Match 'appmanifest_11\.acf'
        @(Get-ReportGames $script:Shut.Report | ForEach-Object { $_.name }) | Should -Be @('Alpha')
        @($script:Shut.Report.leftovers | Where-Object { $_.kind -eq 'orphan' }) | Should -BeNullOrEmpty
        $script:Shut.Lines | Should -Contain 'Steam: 1 game, 1 manifest could not be read'
    }
}

Describe 'The sample PC on Windows' {
    BeforeAll {
        # Installed packages need Get-AppxPackage, which this PowerShell lacks under Wine: both
        # lanes scan the sample without them, so a package-only game is missing from both.
        $def = Get-SamplePC
        $files = [ordered]@{}
        foreach ($k in $def.Machine.Files.Keys) {
            $v = $def.Machine.Files[$k]
            $files[$k] = if ($v -is [System.Collections.IDictionary] -and $v.Contains('Art')) { 'JFIF' } else { $v }
        }
        $machine = @{}
        foreach ($k in $def.Machine.Keys) { if ($k -ne 'Packages') { $machine[$k] = $def.Machine[$k] } }
        $machine.Files = $files
        $script:SamplePc = New-WinePC -Path (Join-Path $TestDrive 'sample-wine') -Machine $machine
        $script:WineScan = Invoke-WineScan -Fixture $script:SamplePc
        $linuxPc = New-FixturePC -Path (Join-Path $TestDrive 'sample-linux') -Machine $machine
        $script:LinuxScan = Invoke-FixtureScan -Fixture $linuxPc -NoClipboard
    }
    AfterAll { Stop-WinePC $script:SamplePc }

    It 'yields the same games as the Linux lane: launcher, name, folder, record, size and file count' {
        $script:WineScan.ExitCode | Should -Be 0
        $linux = @(Get-ReportGames $script:LinuxScan.Report | ForEach-Object { GameRow $_ } | Sort-Object)
        $wine = @(Get-ReportGames $script:WineScan.Report | ForEach-Object { GameRow $_ } | Sort-Object)
        $linux.Count | Should -BeGreaterThan 20
        $wine | Should -Be $linux
    }

    It 'gives every game the same launch and uninstall records and art as the Linux lane' {
        $records = {
            param($report)
            Get-ReportGames $report | ForEach-Object {
                "$($_.path) | $($_.launch | ConvertTo-Json -Compress) | $($_.uninstall | ConvertTo-Json -Compress) | $($_.art | ConvertTo-Json -Compress)"
            } | Sort-Object
        }
        @(& $records $script:WineScan.Report) | Should -Be @(& $records $script:LinuxScan.Report)
    }

    It 'reports the same roots and launchers as the Linux lane' {
        $roots = { param($report) @($report.roots | ForEach-Object { "$($_.client) | $($_.path) | $($_.from) | $($_.exists)" }) }
        & $roots $script:WineScan.Report | Should -Be (& $roots $script:LinuxScan.Report)
        ($script:WineScan.Report.launchers | ConvertTo-Json -Compress) | Should -BeExactly ($script:LinuxScan.Report.launchers | ConvertTo-Json -Compress)
    }
}

Describe 'One launcher''s part of the sample PC on Windows' {
    BeforeAll {
        # What of the sample PC belongs to a launcher: its games' folders, and the files and
        # registry keys whose path or values name it.
        $parts = [ordered]@{
            steam = 'Steam|Valve'; epic = 'Epic'; gog = 'GOG'; ubisoft = 'Ubisoft|uplay'
            ea = 'EA Games|EA Desktop|Electronic Arts|Origin'; battlenet = 'Battle\.net|Blizzard'
            xbox = 'Xbox|WindowsApps'; rockstar = 'Rockstar'; riot = 'Riot'; amazon = 'Amazon'; itch = '\bitch\b'
        }
        $def = Get-SamplePC
        $machines = [ordered]@{}
        foreach ($client in $parts.Keys) {
            $pattern = $parts[$client]
            $gamePaths = @($def.Games | Where-Object { $_.client -eq $client } | ForEach-Object { $_.path + '\' })
            $mine = { param($key, $values) $key -match $pattern -or ($values -and (($values | ConvertTo-Json -Compress -Depth 5) -match $pattern)) -or
                @($gamePaths | Where-Object { $key.StartsWith($_, [StringComparison]::OrdinalIgnoreCase) }).Count }
            $files = [ordered]@{}
            foreach ($k in $def.Machine.Files.Keys) {
                $v = $def.Machine.Files[$k]
                if (-not (& $mine $k $null)) { continue }
                $files[$k] = if ($v -is [System.Collections.IDictionary] -and $v.Contains('Art')) { 'JFIF' } else { $v }
            }
            $registry = [ordered]@{}
            foreach ($k in $def.Machine.Registry.Keys) { if (& $mine $k $def.Machine.Registry[$k]) { $registry[$k] = $def.Machine.Registry[$k] } }
            $machines[$client] = @{ Drives = $def.Machine.Drives; Files = $files; Registry = $registry; Dirs = $def.Machine.Dirs }
        }
        # Each part is a PC and a PowerShell of its own; two at a time, as the machine has two cores.
        $wineModule = Join-Path $PSScriptRoot 'WinePC.psm1'
        $jobs = foreach ($client in $machines.Keys) {
            Start-ThreadJob -ThrottleLimit 2 -ArgumentList $client, $machines[$client], $TestDrive, $wineModule -ScriptBlock {
                param($client, $machine, $dir, $module)
                Import-Module $module
                $pc = New-WinePC -Path (Join-Path $dir "wine-$client") -Machine $machine
                try { Invoke-WineScan -Fixture $pc } finally { Stop-WinePC $pc }
            }
        }
        $script:PartScans = [ordered]@{}
        $i = 0
        foreach ($client in $machines.Keys) {
            $wine = Receive-Job -Job $jobs[$i++] -Wait -AutoRemoveJob -ErrorAction Stop
            $linux = Invoke-FixtureScan -Fixture (New-FixturePC -Path (Join-Path $TestDrive "linux-$client") -Machine $machines[$client]) -NoClipboard
            $script:PartScans[$client] = @{ Wine = $wine; Linux = $linux }
        }
    }

    It 'finds for <_> the games the Linux lane finds, game for game, and only that launcher''s' -ForEach @(
        'steam', 'epic', 'gog', 'ubisoft', 'ea', 'battlenet', 'xbox', 'rockstar', 'riot', 'amazon', 'itch'
    ) {
        $client = $_
        $scan = $script:PartScans[$client]
        $scan.Wine.ExitCode | Should -Be 0
        $linux = @(Get-ReportGames $scan.Linux.Report | ForEach-Object { GameRow $_ } | Sort-Object)
        $linux.Count | Should -BeGreaterThan 0
        @(Get-ReportGames $scan.Wine.Report | ForEach-Object { GameRow $_ } | Sort-Object) | Should -Be $linux
        @(Get-ReportGames $scan.Wine.Report | ForEach-Object client | Sort-Object -Unique) | Should -Be @($client)
    }
}
