BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
}

Describe 'Measuring game folders' {
    BeforeAll {
        $g = 'D:\GOG Games'
        $newest = [datetime]'2025-06-01T12:00:00Z'
        $script:Pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives = @('C', 'D')
            Files  = @{
                "$g\Linked\game.bin"            = @{ Bytes = [byte[]]::new(100); Time = [datetime]'2024-01-01T00:00:00Z' }
                "$g\Linked\.hidden"             = @{ Bytes = [byte[]]::new(10); Time = $newest }
                "$g\Linked\data\level.pak"      = @{ Bytes = [byte[]]::new(1000); Time = [datetime]'2024-02-01T00:00:00Z' }
                "$g\Linked\locked\secret.bin"   = @{ Bytes = [byte[]]::new(7); Time = [datetime]'2026-01-01T00:00:00Z' }
                'D:\Shared\shared.pak'          = @{ Bytes = [byte[]]::new(5000); Time = [datetime]'2026-01-01T00:00:00Z' }
                "$g\Huge\a.pak"                 = @{ Size = 3GB }
                "$g\Huge\b.pak"                 = @{ Size = 3GB + 5 }
            }
            Dirs   = @("$g\Empty\sub")
            Links  = @{
                "$g\Linked\shared" = 'D:\Shared'
                "$g\Linked\data\loop" = "$g\Linked"
            }
            Locked = @("$g\Linked\locked", "$g\Sealed")
        }
        $script:Scan = Invoke-FixtureScan -Fixture $script:Pc -NoClipboard
        $script:ByName = @{}
        foreach ($x in @(Get-ReportGames $script:Scan.Report)) { $script:ByName[$x.name] = $x }
        $script:Newest = $newest
    }

    AfterAll {
        # Unlock the fixture so that the test folder can be removed by any user.
        & chmod -R u+rwx (Join-Path $script:Pc 'drives')
    }

    It 'counts hidden files, never follows links and skips what it cannot read' {
        $game = $script:ByName['Linked']
        $game.bytes | Should -Be 1110
        $game.files | Should -Be 3
        ([DateTimeOffset]::Parse($game.lastModified)).UtcDateTime | Should -Be $script:Newest.ToUniversalTime()
    }

    It 'sums sizes beyond 32 bits exactly' {
        $script:ByName['Huge'].bytes | Should -Be (6GB + 5)
        $script:ByName['Huge'].files | Should -Be 2
    }

    It 'gives a folder without files 0 bytes, 0 files and no time' {
        $game = $script:ByName['Empty']
        $game.bytes | Should -Be 0
        $game.files | Should -Be 0
        $game.lastModified | Should -BeNullOrEmpty
        $script:Scan.ReportText | Should -Match '"lastModified":\s*null'
    }

    It 'records an unreadable game folder as empty and prints no error' {
        $script:ByName['Sealed'].files | Should -Be 0
        $script:Scan.StdErr | Should -BeNullOrEmpty
    }

    It 'leaves the machine as it found it' {
        $before = Get-ChildItem -LiteralPath (Join-Path $script:Pc 'drives') -Recurse -Force -ErrorAction SilentlyContinue |
            ForEach-Object { "$($_.FullName) $($_.LastWriteTimeUtc.Ticks)" }
        $scan = Invoke-FixtureScan -Fixture $script:Pc -NoClipboard -OutFile (Join-Path $script:Pc 'report.json')
        $scan.Report.locations | Should -Not -BeNullOrEmpty
        $after = Get-ChildItem -LiteralPath (Join-Path $script:Pc 'drives') -Recurse -Force -ErrorAction SilentlyContinue |
            ForEach-Object { "$($_.FullName) $($_.LastWriteTimeUtc.Ticks)" }
        @(Compare-Object @($before) @($after)) | Should -BeNullOrEmpty
    }
}

Describe 'Measuring below the 260-character limit of older Windows calls' {
    It 'counts files in folders whose paths exceed 260 characters together with their neighbours' {
        $deep = 'D:\GOG Games\Deep\' + ((1..12 | ForEach-Object { 'nested folder level {0:00}' -f $_ }) -join '\')
        $deep.Length | Should -BeGreaterThan 260
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives = @('C', 'D')
            Files  = @{
                'D:\GOG Games\Deep\top.bin' = @{ Bytes = [byte[]]::new(10) }
                "$deep\bottom.bin" = @{ Bytes = [byte[]]::new(20) }
                "$deep\..\beside.bin" = @{ Bytes = [byte[]]::new(40) }
            }
        }
        $game = @(Get-ReportGames (Invoke-FixtureScan -Fixture $pc -NoClipboard).Report)[0]
        $game.files | Should -Be 3
        $game.bytes | Should -Be 70
    }
}
