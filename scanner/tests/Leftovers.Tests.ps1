BeforeDiscovery {
    # The cases' manifests are written when the cases are listed.
    function script:Manifest([string]$AppId, [string]$Name, [string]$Dir, [string]$Flags = '4', [string]$DirKey = 'installdir') {
        "`"AppState`"`n{`n`t`"appid`"`t`t`"$AppId`"`n`t`"name`"`t`t`"$Name`"`n`t`"$DirKey`"`t`t`"$Dir`"`n`t`"StateFlags`"`t`t`"$Flags`"`n}"
    }
}

BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force

    function script:Manifest([string]$AppId, [string]$Name, [string]$Dir, [string]$Flags = '4', [string]$DirKey = 'installdir') {
        "`"AppState`"`n{`n`t`"appid`"`t`t`"$AppId`"`n`t`"name`"`t`t`"$Name`"`n`t`"$DirKey`"`t`t`"$Dir`"`n`t`"StateFlags`"`t`t`"$Flags`"`n}"
    }
    # butler's database with its download rows (finished 0 or 1, an error text).
    function script:ButlerSql([object[]]$Downloads) {
        $sql = "CREATE TABLE downloads (id TEXT PRIMARY KEY, reason TEXT, finished INTEGER, err TEXT);`n"
        $n = 0
        foreach ($d in $Downloads) { $n++; $sql += "INSERT INTO downloads VALUES ('d$n', 'install', $($d.finished), '$($d.err)');`n" }
        $sql
    }
}

Describe 'Leftovers' {
    BeforeAll {
        $lib = 'D:\SteamLibrary\steamapps'
        $steam = 'C:\Program Files (x86)\Steam'
        $vdf = "`"libraryfolders`"`n{`n`t`"0`"`n`t{`n`t`t`"path`"`t`t`"C:\\Program Files (x86)\\Steam`"`n`t}`n" +
            "`t`"1`"`n`t{`n`t`t`"path`"`t`t`"D:\\SteamLibrary`"`n`t}`n}"
        $itch = 'C:\Users\Player\AppData\Roaming\itch'
        $itchPrefs = '{"installLocations":{"games":{"id":"games","path":"E:\\itch"}}}'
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
                # butler's staging folder of a download that failed, and one without butler's files.
                "$itch\preferences.json" = $itchPrefs
                'E:\itch\downloads\cool-game-17\archive.zip' = @{ Size = 250MB }
                'E:\itch\downloads\cool-game-17\operate-context.json' = '{}'
                'E:\itch\downloads\my-notes\todo.txt' = 'mine'
                'E:\Elsewhere\game\data.pak' = @{ Size = 1GB }
            }
            Dirs     = @("$lib\common\Cancelled Install")
            Links    = @{ "$lib\common\Linked" = 'E:\Elsewhere'; "$lib\shadercache\50" = 'E:\Elsewhere' }
            Sqlite   = @{ "$itch\db\butler.db" = (ButlerSql @(@{ finished = 1; err = 'network error' })) }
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
            "itch | download | E:\itch\downloads\cool-game-17 | $(250MB + 2) | 2 | itch downloads"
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
        @{ what = 'a folder in itch''s downloads that butler did not stage'; path = 'E:\itch\downloads\my-notes' }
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

# Each case is a small PC of its own: what must stay unoffered, what a clean neighbour still
# offers (so that a scan offering nothing at all cannot pass), and what the scan names as
# unreadable.
Describe 'Leftovers only on proof' {
    BeforeAll {
        $script:Steam = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Program Files (x86)/Steam' } }
        $script:Vdf = 'C:\Program Files (x86)\Steam\steamapps\libraryfolders.vdf'
        # Two libraries: D holds what each case is about, E is the clean control beside it.
        $script:Libs = "`"libraryfolders`"`n{`n`t`"1`"`n`t{`n`t`t`"path`"`t`t`"D:\\Lib`"`n`t}`n`t`"2`"`n`t{`n`t`t`"path`"`t`t`"E:\\Lib`"`n`t}`n}"
        $script:Control = @{
            'E:\Lib\steamapps\appmanifest_90.acf' = (Manifest 90 'Control' 'Control')
            'E:\Lib\steamapps\common\Control\game.exe' = 'x'
            'E:\Lib\steamapps\common\Gone Game\saves\slot.sav' = 'save'
        }
        $script:Base = @{
            'D:\Lib\steamapps\appmanifest_10.acf' = (Manifest 10 'Alpha' 'Alpha')
            'D:\Lib\steamapps\common\Alpha\game.exe' = 'x'
            'D:\Lib\steamapps\appmanifest_11.acf' = (Manifest 11 'Beta' 'Beta')
            'D:\Lib\steamapps\common\Beta\saves\slot.sav' = 'the player''s saves'
            'D:\Lib\steamapps\common\Old Mod\mod.pak' = 'mod'
        }
    }

    It '<what>' -TestCases @(
        @{ what = 'a manifest held without read sharing: no orphan in its library, its game named as unreadable'
            machine = @{ HeldShut = @('D:\Lib\steamapps\appmanifest_11.acf') }
            never = @('D:\Lib\steamapps\common\Beta', 'D:\Lib\steamapps\common\Old Mod')
            unreadable = @('steam | D:\Lib') }
        @{ what = 'a manifest the user may not read: the same'
            machine = @{ Denied = @('D:\Lib\steamapps\appmanifest_11.acf') }
            never = @('D:\Lib\steamapps\common\Beta', 'D:\Lib\steamapps\common\Old Mod')
            unreadable = @('steam | D:\Lib') }
        @{ what = 'a manifest cut short by an update: the same'
            files = @{ 'D:\Lib\steamapps\appmanifest_11.acf' = "`"AppState`"`n{`n`t`"appid`"`t`t`"11`"`n`t`"name`"`t`t`"Beta`"`n`t`"instal" }
            never = @('D:\Lib\steamapps\common\Beta', 'D:\Lib\steamapps\common\Old Mod')
            unreadable = @('steam | D:\Lib') }
        @{ what = 'a library whose steamapps cannot be listed: nothing of it offered'
            machine = @{ Locked = @('D:\Lib\steamapps') }
            never = @('D:\Lib\steamapps\common\Beta', 'D:\Lib\steamapps\common\Old Mod')
            unreadable = @('steam | D:\Lib') }
        @{ what = 'a manifest being updated: no orphan in its library, nothing unreadable'
            files = @{ 'D:\Lib\steamapps\appmanifest_10.acf' = (Manifest 10 'Alpha' 'Alpha' '1026') }
            never = @('D:\Lib\steamapps\common\Old Mod')
            unreadable = @() }
        @{ what = 'a manifest whose keys are spelled in another case still claims its folder'
            files = @{ 'D:\Lib\steamapps\appmanifest_11.acf' = (Manifest 11 'Beta' 'Beta' '4' 'InstallDir') }
            never = @('D:\Lib\steamapps\common\Beta')
            offered = @('D:\Lib\steamapps\common\Old Mod')
            unreadable = @() }
        @{ what = 'downloading\<id> and temp\<id> of an installed app are its update, not leftovers'
            files = @{ 'D:\Lib\steamapps\downloading\10\chunk' = 'c'; 'E:\Lib\steamapps\temp\11\staged' = 's'; 'D:\Lib\steamapps\downloading\12\chunk' = 'c' }
            never = @('D:\Lib\steamapps\downloading\10', 'E:\Lib\steamapps\temp\11')
            offered = @('D:\Lib\steamapps\downloading\12')
            unreadable = @() }
        @{ what = 'a shader cache whose id only an unplugged library lists in libraryfolders.vdf'
            vdf = "`"libraryfolders`"`n{`n`t`"1`"`n`t{`n`t`t`"path`"`t`t`"D:\\Lib`"`n`t`t`"apps`"`n`t`t{`n`t`t`t`"10`"`t`t`"1`"`n`t`t`t`"11`"`t`t`"1`"`n`t`t}`n`t}`n" +
                "`t`"2`"`n`t{`n`t`t`"path`"`t`t`"E:\\Lib`"`n`t`t`"apps`"`n`t`t{`n`t`t`t`"90`"`t`t`"1`"`n`t`t}`n`t}`n" +
                "`t`"3`"`n`t{`n`t`t`"path`"`t`t`"F:\\Lib`"`n`t`t`"apps`"`n`t`t{`n`t`t`t`"3000`"`t`t`"5`"`n`t`t}`n`t}`n}"
            files = @{ 'D:\Lib\steamapps\shadercache\3000\cache.foz' = 'c'; 'D:\Lib\steamapps\workshop\content\3000\1\item.pak' = 'w'
                'D:\Lib\steamapps\shadercache\4000\cache.foz' = 'c' }
            never = @('D:\Lib\steamapps\shadercache\3000', 'D:\Lib\steamapps\workshop\content\3000')
            offered = @('D:\Lib\steamapps\shadercache\4000')
            unreadable = @() }
        @{ what = 'a shader cache while an older libraryfolders.vdf lists a library without its apps'
            vdf = "`"LibraryFolders`"`n{`n`t`"1`"`t`t`"D:\\Lib`"`n`t`"2`"`t`t`"E:\\Lib`"`n`t`"3`"`t`t`"F:\\Lib`"`n}"
            files = @{ 'D:\Lib\steamapps\shadercache\4000\cache.foz' = 'c' }
            never = @('D:\Lib\steamapps\shadercache\4000')
            unreadable = @() }
        @{ what = 'an itch install location at a drive root beside the user''s own Downloads'
            itch = @{ 'D:\' = $null }
            machine = @{ Registry = @{ 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' = @{ '{374DE290-123F-4565-9164-39C4925E467B}' = 'D:\downloads' } } }
            files = @{ 'D:\downloads\holiday photos\operate-context.json' = '{}'; 'D:\downloads\holiday photos\beach.jpg' = 'jpg' }
            never = @('D:\downloads\holiday photos')
            offered = @('E:\itch\downloads\lost-game-1')
            unreadable = @() }
        @{ what = 'an itch install location at the user''s profile, whose downloads folder is the user''s'
            itch = @{ 'C:\Users\Player' = $null }
            files = @{ 'C:\Users\Player\downloads\setup files\operate-context.json' = '{}' }
            never = @('C:\Users\Player\downloads\setup files')
            offered = @('E:\itch\downloads\lost-game-1')
            unreadable = @() }
        @{ what = 'an itch install location in another user''s profile'
            itch = @{ 'C:\Users\Guest' = $null }
            files = @{ 'C:\Users\Guest\downloads\tax return\operate-context.json' = '{}' }
            never = @('C:\Users\Guest\downloads\tax return')
            offered = @('E:\itch\downloads\lost-game-1')
            unreadable = @() }
        @{ what = 'an itch download still under way keeps every staging folder'
            butler = @(@{ finished = 1; err = 'network error' }, @{ finished = 0; err = '' })
            never = @('E:\itch\downloads\lost-game-1')
            unreadable = @() }
        @{ what = 'itch downloads while butler''s database cannot be read'
            machine = @{ HeldShut = @('C:\Users\Player\AppData\Roaming\itch\db\butler.db') }
            never = @('E:\itch\downloads\lost-game-1')
            unreadable = @('itch | C:\Users\Player\AppData\Roaming\itch\db\butler.db') }
    ) {
        param($what, $machine, $files, $vdf, $itch, $butler, $never, $offered, $unreadable)
        $all = @{}
        foreach ($k in $script:Base.Keys) { $all[$k] = $script:Base[$k] }
        foreach ($k in $script:Control.Keys) { $all[$k] = $script:Control[$k] }
        $all[$script:Vdf] = $(if ($vdf) { $vdf } else { $script:Libs })
        $all['C:\Program Files (x86)\Steam\steam.exe'] = 'x'
        # itch: a clean location on E with a staging folder butler left, plus the case's own.
        $locations = [ordered]@{ games = 'E:\itch' }
        if ($itch) { $n = 0; foreach ($k in $itch.Keys) { $locations["case$n"] = $k; $n++ } }
        $all['C:\Users\Player\AppData\Roaming\itch\preferences.json'] = (@{ installLocations = $locations } | ConvertTo-Json)
        $all['E:\itch\downloads\lost-game-1\operate-context.json'] = '{}'
        $all['E:\itch\downloads\lost-game-1\archive.zip'] = 'zip'
        if ($files) { foreach ($k in $files.Keys) { $all[$k] = $files[$k] } }
        $registry = @{}
        foreach ($k in $script:Steam.Keys) { $registry[$k] = $script:Steam[$k] }
        $m = @{ Drives = @('C', 'D', 'E'); Files = $all; Registry = $registry
            Sqlite = @{ 'C:\Users\Player\AppData\Roaming\itch\db\butler.db' = (ButlerSql $(if ($butler) { $butler } else { @{ finished = 1; err = 'network error' } })) } }
        if ($machine) {
            foreach ($k in $machine.Keys) {
                if ($k -eq 'Registry') { foreach ($r in $machine.Registry.Keys) { $registry[$r] = $machine.Registry[$r] } } else { $m[$k] = $machine[$k] }
            }
        }
        $pc = New-FixturePC -Path (Join-Path $TestDrive ('pc-' + [guid]::NewGuid().ToString('n'))) -Machine $m
        $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $paths = @($scan.Report.leftovers | ForEach-Object { $_.path })
        # The clean library beside it still offers its orphan.
        $paths | Should -Contain 'E:\Lib\steamapps\common\Gone Game'
        foreach ($p in @($offered)) { if ($p) { $paths | Should -Contain $p } }
        foreach ($p in $never) { $paths | Should -Not -Contain $p }
        @($scan.Report.unreadable | ForEach-Object { "$($_.client) | $($_.path)" }) | Should -Be @($unreadable)
        foreach ($u in @($scan.Report.unreadable)) { $u.reason | Should -Not -BeNullOrEmpty }
    }
}
