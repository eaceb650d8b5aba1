BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force

    function script:Manifest([string]$AppId, [string]$Name, [string]$Dir) {
        "`"AppState`"`n{`n`t`"appid`"`t`t`"$AppId`"`n`t`"name`"`t`t`"$Name`"`n`t`"installdir`"`t`t`"$Dir`"`n`t`"StateFlags`"`t`t`"4`"`n}"
    }
}

Describe 'Leftovers' {
    BeforeAll {
        $lib = 'D:\SteamLibrary\steamapps'
        $steam = 'C:\Program Files (x86)\Steam'
        $vdf = "`"libraryfolders`"`n{`n`t`"0`"`n`t{`n`t`t`"path`"`t`t`"C:\\Program Files (x86)\\Steam`"`n`t}`n" +
            "`t`"1`"`n`t{`n`t`t`"path`"`t`t`"D:\\SteamLibrary`"`n`t}`n}"
        $itch = 'C:\Users\Player\AppData\Roaming\itch'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E')
            Registry = @{
                'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Program Files (x86)/Steam' }
                'HKLM:\SOFTWARE\WOW6432Node\GOG.com\Games\1' = @{ path = "$lib\common\Bought Twice"; gameName = 'Bought Twice' }
            }
            Files    = @{
                "$steam\steam.exe" = 'x'
                "$steam\steamapps\libraryfolders.vdf" = $vdf
                # Installed games: their folders, caches and workshop items stay.
                "$lib\appmanifest_10.acf" = (Manifest 10 'Kept' 'Kept')
                "$lib\common\Kept\game.exe" = 'x'
                "$lib\shadercache\10\cache.bin" = 'x'
                "$lib\workshop\content\10\555\item.pak" = 'x'
                # Named by a manifest that no rule records as a game: still Steam's folder.
                "$lib\appmanifest_228980.acf" = (Manifest 228980 'Steamworks Common Redistributables' 'Redist Tools')
                "$lib\common\Redist Tools\vc.exe" = 'x'
                "$lib\common\Steamworks Shared\x.exe" = 'x'
                # Recorded as a game by another launcher.
                "$lib\common\Bought Twice\game.exe" = 'x'
                # A root declared by another launcher inside Steam's games folder.
                "$lib\common\Blizzard\readme.txt" = 'x'
                'C:\Users\Player\AppData\Roaming\Battle.net\Battle.net.config' =
                    '{"Client":{"Install":{"DefaultInstallPath":"D:\\SteamLibrary\\steamapps\\common\\Blizzard"}}}'
                # What an uninstall left behind.
                "$lib\common\Uninstalled Game\mods\big.pak" = @{ Size = 3GB }
                "$lib\common\Uninstalled Game\saves\slot1.sav" = 'save'
                "$lib\downloading\20\chunk_1" = @{ Size = 700MB }
                "$lib\temp\21\staged.bin" = 'abcd'
                "$lib\shadercache\30\fozpipelinesv6\steamapp_pipeline_cache.foz" = @{ Size = 90MB }
                "$lib\workshop\content\40\777\map.bsp" = 'map'
                "$lib\workshop\content\40\778\map.bsp" = 'map2'
                "$itch\downloads\cool-game-17\archive.zip" = @{ Size = 250MB }
                'E:\Elsewhere\game\data.pak' = @{ Size = 1GB }
            }
            Dirs     = @("$lib\common\Cancelled Install")
            Links    = @{ "$lib\common\Linked" = 'E:\Elsewhere'; "$lib\shadercache\50" = 'E:\Elsewhere' }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Paths = @($script:Scan.Report.leftovers | ForEach-Object { $_.path })
    }

    It 'lists each unused folder once, with its kind, size and the folder kind that found it' {
        @($script:Scan.Report.leftovers | ForEach-Object { "$($_.client) | $($_.kind) | $($_.path) | $($_.bytes) | $($_.files) | $($_.from)" }) | Should -Be @(
            "steam | orphan | D:\SteamLibrary\steamapps\common\Cancelled Install | 0 | 0 | steamapps\common"
            "steam | orphan | D:\SteamLibrary\steamapps\common\Uninstalled Game | $(3GB + 4) | 2 | steamapps\common"
            "steam | download | D:\SteamLibrary\steamapps\downloading\20 | $(700MB) | 1 | steamapps\downloading"
            "steam | download | D:\SteamLibrary\steamapps\temp\21 | 4 | 1 | steamapps\temp"
            "steam | cache | D:\SteamLibrary\steamapps\shadercache\30 | $(90MB) | 1 | steamapps\shadercache"
            "steam | cache | D:\SteamLibrary\steamapps\workshop\content\40 | 7 | 2 | steamapps\workshop\content"
            "itch | download | C:\Users\Player\AppData\Roaming\itch\downloads\cool-game-17 | $(250MB) | 1 | itch downloads"
        )
    }

    It 'never offers <what>' -TestCases @(
        @{ what = 'an installed game''s folder'; path = 'D:\SteamLibrary\steamapps\common\Kept' }
        @{ what = 'the cache of an installed game'; path = 'D:\SteamLibrary\steamapps\shadercache\10' }
        @{ what = 'the workshop items of an installed game'; path = 'D:\SteamLibrary\steamapps\workshop\content\10' }
        @{ what = 'a folder a manifest names, even one no rule records'; path = 'D:\SteamLibrary\steamapps\common\Redist Tools' }
        @{ what = 'a launcher''s own folder'; path = 'D:\SteamLibrary\steamapps\common\Steamworks Shared' }
        @{ what = 'a game another launcher recorded'; path = 'D:\SteamLibrary\steamapps\common\Bought Twice' }
        @{ what = 'a declared root'; path = 'D:\SteamLibrary\steamapps\common\Blizzard' }
        @{ what = 'a link to a folder elsewhere'; path = 'D:\SteamLibrary\steamapps\common\Linked' }
        @{ what = 'a linked cache folder'; path = 'D:\SteamLibrary\steamapps\shadercache\50' }
    ) {
        param($what, $path)
        $script:Paths.Count | Should -BeGreaterThan 0
        $script:Paths | Should -Not -Contain $path
    }

    It 'prints a line per leftover under its own heading' {
        $at = [array]::IndexOf([string[]]$script:Scan.Lines, 'Leftovers')
        $at | Should -BeGreaterThan 0
        ($script:Scan.Lines[($at + 1)..($script:Scan.Lines.Count - 1)] -match 'Uninstalled Game   \[orphan, steamapps\\common\]$').Count | Should -Be 1
    }
}
