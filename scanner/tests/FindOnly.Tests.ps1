# With -FindOnly the desktop host measures the folders itself: the scanner must find exactly what
# a full scan finds, so that the report is the full one once the host has filled in the sizes.

BeforeDiscovery {
    $script:Machines = @(@{ machine = 'the sample PC' }, @{ machine = 'a Steam PC with leftovers and unfinished installs' })
}

BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
    Import-Module (Join-Path $PSScriptRoot '../sample-pc/SamplePC.psm1') -Force

    function script:Manifest([string]$AppId, [string]$Name, [string]$Dir, [string]$Flags = '4') {
        "`"AppState`"`n{`n`t`"appid`"`t`t`"$AppId`"`n`t`"name`"`t`t`"$Name`"`n`t`"installdir`"`t`t`"$Dir`"`n" +
            "`t`"StateFlags`"`t`t`"$Flags`"`n`t`"SizeOnDisk`"`t`t`"3221225472`"`n`t`"LastPlayed`"`t`t`"1767225600`"`n}"
    }

    # A report split in two: what only walking the folders gives (Records: one "game <path>" or
    # "leftover <path>" per record in report order, Sizes: its bytes, files and, for a game,
    # lastModified; Measured: the top level's measured) and the JSON of everything else (Rest).
    # The moment of the scan differs between any two runs and is left out.
    function script:Split-Measured([string]$Text) {
        $r = $Text | ConvertFrom-Json -AsHashtable -DateKind String
        $r.Remove('generatedAt')
        $records = New-Object System.Collections.Generic.List[string]
        $sizes = New-Object System.Collections.Generic.List[string]
        $flag = 'absent'
        if ($r.Contains('measured')) { $flag = $r.measured; $r.Remove('measured') }
        $take = {
            param($record, [string[]]$keys)
            $fields = foreach ($k in $keys) {
                if (-not $record.Contains($k)) { "$k missing"; continue }
                if ($null -eq $record[$k]) { "$k=null" } else { "$k=$($record[$k])" }
                $record.Remove($k)
            }
            $fields -join ' '
        }
        foreach ($loc in $r.locations) {
            foreach ($g in $loc.games) { $records.Add("game $($g.path)"); $sizes.Add((& $take $g 'bytes', 'files', 'lastModified')) }
        }
        foreach ($l in @($r.leftovers)) { $records.Add("leftover $($l.path)"); $sizes.Add((& $take $l 'bytes', 'files')) }
        [pscustomobject]@{
            Rest = (ConvertTo-Json -InputObject $r -Depth 12); Records = $records.ToArray(); Sizes = $sizes.ToArray(); Measured = $flag
        }
    }

    # A full scan's printed line as it reads without the size column.
    function script:ConvertTo-UnsizedLine([string]$Line) {
        if ($Line -match '^ +\S+ GB  (.+?)   \[(.*)\]$') { return '  ' + $Matches[1] + '   [' + $Matches[2] + ']' }
        return $Line -replace '^(Done: \d+ locations?, \d+ games?), [\d.,]+ GB,', '$1,'
    }

    $lib = 'D:\SteamLibrary\steamapps'
    $other = 'E:\Games\Steam Lib\steamapps'
    $vdf = "`"libraryfolders`"`n{`n" +
        "`t`"0`"`n`t{`n`t`t`"path`"`t`t`"C:\\Program Files (x86)\\Steam`"`n`t`t`"apps`"`n`t`t{`n`t`t}`n`t}`n" +
        "`t`"1`"`n`t{`n`t`t`"path`"`t`t`"D:\\SteamLibrary`"`n`t`t`"apps`"`n`t`t{`n`t`t`t`"10`"`t`t`"0`"`n`t`t`t`"20`"`t`t`"0`"`n`t`t}`n`t}`n" +
        "`t`"2`"`n`t{`n`t`t`"path`"`t`t`"E:\\Games\\Steam Lib`"`n`t`t`"apps`"`n`t`t{`n`t`t`t`"30`"`t`t`"0`"`n`t`t}`n`t}`n}"
    $steamPc = New-FixturePC -Path (Join-Path $TestDrive 'steam') -Machine @{
        Drives   = @('C', 'D', 'E')
        Registry = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Program Files (x86)/Steam' } }
        Files    = @{
            'C:\Program Files (x86)\Steam\steam.exe' = 'x'
            'C:\Program Files (x86)\Steam\steamapps\libraryfolders.vdf' = $vdf
            # A settled library: two games (one empty) and a leftover of every Steam kind.
            "$lib\appmanifest_10.acf" = (Manifest 10 'Sized Game' 'Sized Game')
            "$lib\common\Sized Game\data\big.pak" = @{ Size = 3GB; Time = [datetime]'2026-11-02T08:30:00Z' }
            "$lib\common\Sized Game\game.exe" = 'small'
            'E:\Elsewhere\linked.pak' = @{ Size = 1GB }
            "$lib\appmanifest_20.acf" = (Manifest 20 'Empty Game' 'Empty Game')
            "$lib\common\Orphan\mods\mod.pak" = @{ Size = 2GB }
            "$lib\downloading\40\chunk_1" = @{ Size = 500MB }
            "$lib\shadercache\50\pipeline.foz" = @{ Size = 90MB }
            "$lib\workshop\content\60\1\map.bsp" = 'map'
            # A library with a download under way and a manifest cut short: its games are found,
            # one marked unfinished, and it offers no leftovers.
            "$other\appmanifest_30.acf" = (Manifest 30 'Downloading' 'Downloading' '1026')
            "$other\common\Downloading\part.pak" = @{ Size = 2GB }
            "$other\appmanifest_31.acf" = "`"AppState`"`n{`n`t`"appid`"`t`t`"31`""
            "$other\common\Stray\x.bin" = 'stray'
        }
        Dirs     = @("$lib\common\Empty Game")
        Links    = @{ "$lib\common\Sized Game\linked" = 'E:\Elsewhere' }
    }
    $samplePc = New-SamplePC -Path (Join-Path $TestDrive 'sample')

    $script:Scans = @{}
    foreach ($case in @(@('the sample PC', $samplePc), @('a Steam PC with leftovers and unfinished installs', $steamPc))) {
        $script:Scans[$case[0]] = @{
            Full = Invoke-FixtureScan -Fixture $case[1] -NoClipboard
            Found = Invoke-FixtureScan -Fixture $case[1] -NoClipboard -FindOnly
        }
    }
}

Describe 'Finding without measuring: <machine>' -ForEach $script:Machines {
    BeforeAll {
        $script:Full = $script:Scans[$machine].Full
        $script:Found = $script:Scans[$machine].Found
        $script:FullParts = Split-Measured $script:Full.ReportText
        $script:FoundParts = Split-Measured $script:Found.ReportText
    }

    It 'finds what a full scan finds: every member the same, in the same order, but the measured ones' {
        $script:Full.ExitCode | Should -Be 0
        $script:Found.ExitCode | Should -Be 0
        $script:FoundParts.Rest | Should -BeExactly $script:FullParts.Rest
        $script:FoundParts.Records | Should -Be $script:FullParts.Records
    }

    It 'leaves every size 0 and every time null, and says the report is not measured' {
        $script:FoundParts.Measured | Should -BeExactly $false
        $script:FoundParts.Records.Count | Should -BeGreaterThan 2
        @($script:FoundParts.Records | Where-Object { $_ -like 'leftover *' }).Count | Should -BeGreaterThan 1
        $expected = foreach ($r in $script:FoundParts.Records) { if ($r -like 'game *') { 'bytes=0 files=0 lastModified=null' } else { 'bytes=0 files=0' } }
        $script:FoundParts.Sizes | Should -Be @($expected)
    }

    It 'measures everything without the switch, and says nothing of measuring' {
        $script:FullParts.Measured | Should -Be 'absent'
        @($script:FullParts.Sizes | Where-Object { $_ -match '^bytes=[1-9]\d* files=[1-9]\d* lastModified=\d' }).Count | Should -BeGreaterThan 0
        @($script:FullParts.Sizes | Where-Object { $_ -match '^bytes=[1-9]\d* files=[1-9]\d*$' }).Count | Should -BeGreaterThan 0
    }

    It 'prints the lines of a full scan without their sizes' {
        @($script:Found.Lines -match '\bGB\b') | Should -BeNullOrEmpty
        @($script:Found.Lines) | Should -Be @($script:Full.Lines | ForEach-Object { ConvertTo-UnsizedLine $_ })
        @($script:Found.Lines -like '  *   `[*]').Count | Should -Be $script:FoundParts.Records.Count
    }
}
