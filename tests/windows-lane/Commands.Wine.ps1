# The Windows host's PowerShell-backed commands run for real: stowly.exe --invoke under Wine
# starts the prefix's powershell.exe (Windows PowerShell 7) itself, on the sample PC.
# STOWLY_WINDOWS_BUILD names the Windows cross-build (stowly-*-windows-x64.zip and
# tests/host_windows_child.exe, the small test program of the host's Windows tests).
BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'WinePC.psm1') -Force
    Import-Module (Join-Path $PSScriptRoot '../../scanner/tests/harness/FixturePC.psm1') -Force
    Import-Module (Join-Path $PSScriptRoot '../../scanner/sample-pc/SamplePC.psm1') -Force

    $build = $env:STOWLY_WINDOWS_BUILD
    if (-not $build) { throw 'STOWLY_WINDOWS_BUILD is not set: run the lane with tests/windows-lane/lane.sh' }
    $script:Zip = $zip = @(Get-ChildItem -LiteralPath $build -Filter 'stowly-*-windows-x64.zip')[0]
    $child = Join-Path $build 'tests/host_windows_child.exe'
    if (-not $zip -or -not (Test-Path -LiteralPath $child)) { throw "no Windows build in $build" }

    # The sample PC without installed packages (this PowerShell has no Get-AppxPackage), so
    # that the Linux lane's scan of the same description is the expected report.
    $def = Get-SamplePC
    $machine = @{}
    foreach ($k in $def.Machine.Keys) { if ($k -ne 'Packages') { $machine[$k] = $def.Machine[$k] } }
    $files = [ordered]@{}
    foreach ($k in $def.Machine.Files.Keys) {
        $v = $def.Machine.Files[$k]
        $files[$k] = if ($v -is [System.Collections.IDictionary] -and $v.Contains('Art')) { 'JFIF' } else { $v }
    }
    $machine.Files = $files
    $script:Game = "C:\Test Programs\Bob's Game [GOTY]"
    $machine.Dirs = @($machine.Dirs) + @($script:Game, 'C:\Tools')
    $script:Pc = New-WinePC -Path (Join-Path $TestDrive 'host-pc') -Machine $machine
    $linuxPc = New-FixturePC -Path (Join-Path $TestDrive 'linux-pc') -Machine $machine
    $script:LinuxScan = Invoke-FixtureScan -Fixture $linuxPc -NoClipboard
    $script:LinuxFinds = Invoke-FixtureScan -Fixture $linuxPc -NoClipboard -FindOnly

    $script:App = 'C:\Program Files\Stowly'
    $appReal = ConvertTo-FixturePath $script:Pc $script:App
    New-Item -ItemType Directory -Force -Path $appReal | Out-Null
    & unzip -q -o $zip.FullName -d $appReal
    foreach ($copy in "$script:Game\LaneGame.exe", "$script:Game\unins000.exe", 'C:\Tools\LaneIdle.exe') {
        Copy-Item -LiteralPath $child -Destination (ConvertTo-FixturePath $script:Pc $copy)
    }

    # The host runs PowerShell from the system folder only, where Windows keeps it: the
    # prefix's PowerShell 7 is seen there too, through a link to its folder.
    $systemPs = ConvertTo-FixturePath $script:Pc 'C:\windows\system32\WindowsPowerShell\v1.0'
    if (Test-Path -LiteralPath $systemPs) { Remove-Item -LiteralPath $systemPs -Recurse -Force }
    New-Item -ItemType SymbolicLink -Path $systemPs -Target (ConvertTo-FixturePath $script:Pc 'C:\Program Files\PowerShell\7') | Out-Null

    $script:Desktop = Start-WineDesktop $script:Pc

    function script:Invoke-Stowly([string]$Command, [string]$ArgsJson, [string]$App = $script:App) {
        $a = @('--invoke', $Command)
        if ($ArgsJson) { $a += $ArgsJson }
        # The host starts PowerShell the way it does on Windows (no window, its own pipes), so
        # no terminal is needed here.
        $r = Invoke-WineProgram -Fixture $script:Pc -Program "$App\stowly.exe" -Arguments $a -Name "invoke-$Command" -NoTerminal
        [pscustomobject]@{ Out = $r.Out.TrimEnd("`r", "`n"); Err = $r.Err; ExitCode = $r.ExitCode }
    }
    function script:Wait-File([string]$WindowsPath) {
        $real = ConvertTo-FixturePath $script:Pc $WindowsPath
        foreach ($i in 1..60) {
            if (Test-Path -LiteralPath $real) { return $true }
            Start-Sleep -Milliseconds 500
        }
        $false
    }
    function script:JsonArg([hashtable]$Value) { $Value | ConvertTo-Json -Compress -Depth 5 }
}
AfterAll {
    Stop-WinePC $script:Pc
    foreach ($job in $script:IdleJob, $script:Desktop) { if ($job) { Remove-Job $job -Force } }
}

Describe 'stowly.exe --invoke with the prefix''s Windows PowerShell' {
    It 'can reach no powershell.exe but the Windows PowerShell 7 of the prefix' {
        $c = ConvertTo-FixturePath $script:Pc 'C:\'
        $found = @(& find -L $c -iname 'powershell.exe' -not -path '*/Stowly/*' 2>$null | ForEach-Object { $_.Substring($c.TrimEnd('/').Length) } | Sort-Object)
        $found | Should -Be @('/Program Files/PowerShell/7/powershell.exe', '/windows/system32/WindowsPowerShell/v1.0/powershell.exe')
    }

    Context 'scan_pc on the sample PC' {
        BeforeAll { $script:Scan = Invoke-Stowly scan_pc }

        It 'answers with the Linux lane''s report, game for game' {
            $script:Scan.ExitCode | Should -Be 0 -Because $script:Scan.Err
            $report = ($script:Scan.Out | ConvertFrom-Json) | ConvertFrom-Json -DateKind String
            $row = { '{0} | {1} | {2} | {3} | {4} | {5}' -f $_.client, $_.name, $_.path, $_.from, $_.bytes, $_.files }
            $expected = @(Get-ReportGames $script:LinuxScan.Report | ForEach-Object $row | Sort-Object)
            $expected.Count | Should -BeGreaterThan 20
            @(Get-ReportGames $report | ForEach-Object $row | Sort-Object) | Should -Be $expected
        }

        It 'sends each line the scanner prints as it finds, then a line per game as the host measures it' {
            $events = @($script:Scan.Err -split "`r?`n" | Where-Object { $_ -like 'scan-line *' } |
                    ForEach-Object { $_.Substring(10) | ConvertFrom-Json })
            $lines = @($script:LinuxFinds.Lines)
            $saved = [array]::FindIndex([string[]]$events, [Predicate[string]] { param($e) $e -like 'Saved to *' })
            $saved | Should -Be ($lines.Count - 1)
            $events[$saved] | Should -Match '^Saved to C:\\Users\\Player\\AppData\\Local\\com\.tarnwick\.stowly\\scan-[\d-]+\.json\. Import it in Stowly\.$'
            $events[0..($saved - 1)] | Should -Be $lines[0..($lines.Count - 2)]
            # After the scanner: the shape of its own measured line per game, in the report's
            # order, under the titles of its sections.
            $report = ($script:Scan.Out | ConvertFrom-Json) | ConvertFrom-Json -DateKind String
            $measured = @(foreach ($g in @(Get-ReportGames $report)) {
                    ('  {0,10}  {1}   [{2}]' -f ('{0:N1} GB' -f ($g.bytes / 1GB)), $g.name, $g.from)
                })
            $after = @($events[($saved + 1)..($events.Count - 1)])
            @($after | Where-Object { $_.StartsWith('  ') } | Select-Object -First $measured.Count) | Should -Be $measured
            $titles = @($script:LinuxScan.Lines | Where-Object { $_ -and -not $_.StartsWith(' ') })
            foreach ($title in @($after | Where-Object { -not $_.StartsWith('  ') })) { $titles | Should -Contain $title }
        }
    }

    It 'scan_pc runs the scanner of an app unpacked in a folder whose name holds brackets' {
        # To Windows PowerShell the path after & is a wildcard pattern, in which "[1.0]" is a
        # set of characters: the scanner must be started by its literal path.
        $app = 'C:\Games\Stowly [1.0]'
        $real = ConvertTo-FixturePath $script:Pc $app
        [IO.Directory]::CreateDirectory($real) | Out-Null
        & unzip -q -o $script:Zip.FullName -d $real
        $scan = Invoke-Stowly scan_pc -App $app
        $scan.ExitCode | Should -Be 0 -Because $scan.Err
        $report = ($scan.Out | ConvertFrom-Json) | ConvertFrom-Json -DateKind String
        $row = { '{0} | {1} | {2}' -f $_.client, $_.name, $_.path }
        @(Get-ReportGames $report | ForEach-Object $row | Sort-Object) |
            Should -Be @(Get-ReportGames $script:LinuxScan.Report | ForEach-Object $row | Sort-Object)
    }

    Context 'process_running' {
        BeforeAll {
            # A program that runs until its input ends, started in the prefix beside the host.
            $module = Join-Path $PSScriptRoot 'WinePC.psm1'
            $script:IdleJob = Start-ThreadJob -ArgumentList $script:Pc, $module -ScriptBlock {
                param($pc, $module)
                Import-Module $module
                Invoke-WineProgram -Fixture $pc -Program 'C:\Tools\LaneIdle.exe' -Arguments @('stdin') -Name 'idle' `
                    -Feeder 'sleep 240' -TimeoutSeconds 240 -NoTerminal
            }
        }

        It 'is true for a running program and false for one that is not running' {
            $running = $null
            foreach ($i in 1..10) {
                $running = Invoke-Stowly process_running (JsonArg @{ names = @('LaneIdle') })
                if ($running.Out -eq 'true') { break }
                Start-Sleep -Seconds 2
            }
            "$($running.ExitCode) $($running.Out)" | Should -BeExactly '0 true' -Because $running.Err
            $missing = Invoke-Stowly process_running (JsonArg @{ names = @('NoSuchGame', 'Other Game') })
            "$($missing.ExitCode) $($missing.Out)" | Should -BeExactly '0 false' -Because $missing.Err
        }
    }

    It 'launch_game starts an exe whose path holds blanks, brackets and an apostrophe, with its arguments' {
        $exe = "$script:Game\LaneGame.exe"
        $marker = "$script:Game\started marker.txt"
        $r = Invoke-Stowly launch_game (JsonArg @{ spec = @{ kind = 'exe'; target = $exe; args = "touch `"$marker`""; cwd = $null } })
        $r.ExitCode | Should -Be 0 -Because $r.Err
        $r.Out | ConvertFrom-Json | Should -BeExactly "Started $exe"
        Wait-File $marker | Should -BeTrue
    }

    It 'uninstall_game of kind cmd starts a quoted uninstaller with its arguments' {
        $uninstaller = "$script:Game\unins000.exe"
        $marker = "$script:Game\un installed.txt"
        $r = Invoke-Stowly uninstall_game (JsonArg @{ spec = @{ kind = 'cmd'; target = "`"$uninstaller`" touch `"$marker`""; args = $null; cwd = $null } })
        $r.ExitCode | Should -Be 0 -Because $r.Err
        $r.Out | ConvertFrom-Json | Should -BeExactly "Started $uninstaller"
        Wait-File $marker | Should -BeTrue
    }

    It 'launch_game and uninstall_game refuse a Flatpak app, which Windows has not' {
        foreach ($command in 'launch_game', 'uninstall_game') {
            $r = Invoke-Stowly $command (JsonArg @{ spec = @{ kind = 'flatpak'; target = 'org.example.Game'; args = $null; cwd = $null } })
            $text = @($r.Err -split "`r?`n" | Where-Object { $_ -match '^Flatpak' })
            "$($r.ExitCode) $text" | Should -BeExactly '1 Flatpak applications are started and removed on Linux only'
        }
    }

    It 'recycle_path refuses the system''s own folders, as the shell names them, and all but a leftover''s shape, before moving anything' {
        $notLeftover = 'Refusing to move a folder that is not one level below a Steam library''s steamapps\common, steamapps\downloading, steamapps\temp, steamapps\shadercache or steamapps\workshop\content, or an itch install location''s downloads: '
        $cases = @(
            ,@('C:\', 'Refusing to move a drive root: C:\')
            ,@('c:\WINDOWS\', 'Refusing to move the Windows folder: c:\WINDOWS\')
            ,@('C:\Program Files', 'Refusing to move the Program Files folder: C:\Program Files')
            ,@('C:\Program Files (x86)', 'Refusing to move the Program Files (x86) folder: C:\Program Files (x86)')
            ,@('C:\USERS', 'Refusing to move the folder of the users'' profiles: C:\USERS')
            ,@('C:\Tools\..\Windows', 'Refusing to move a path with a ".." part: C:\Tools\..\Windows')
            ,@('Tools', 'Refusing to move a relative path: Tools')
            ,@('C:\Tools', ($notLeftover + 'C:\Tools'))
            ,@('C:\Users\Player\Documents', ($notLeftover + 'C:\Users\Player\Documents'))
            ,@('C:\Lane Library\steamapps\common\No Such Folder', 'Not an existing folder: C:\Lane Library\steamapps\common\No Such Folder')
        )
        foreach ($c in $cases) {
            $r = Invoke-Stowly recycle_path (JsonArg @{ path = $c[0]; bytes = 0; files = 0 })
            # Wine may add notes of its own on standard error; the host's text is one line.
            $text = @($r.Err -split "`r?`n" | Where-Object { $_ -match '^(Refusing|Not an existing)' })
            "$($r.ExitCode) $text" | Should -BeExactly "1 $($c[1])"
        }
        Test-Path -LiteralPath (ConvertTo-FixturePath $script:Pc 'C:\Tools\LaneIdle.exe') | Should -BeTrue
    }

    It 'recycle_path moves nothing of a leftover that changed since the check, or without its size' {
        $leftover = 'C:\Lane Library\steamapps\common\Grown Game'
        $real = ConvertTo-FixturePath $script:Pc $leftover
        New-Item -ItemType Directory -Force -Path (Join-Path $real 'save') | Out-Null
        [IO.File]::WriteAllText((Join-Path $real 'save/slot1.sav'), 'progress')
        $grown = Invoke-Stowly recycle_path (JsonArg @{ path = $leftover; bytes = 5; files = 1 })
        $text = @($grown.Err -split "`r?`n" | Where-Object { $_ -like "$leftover *" })
        "$($grown.ExitCode) $text" | Should -BeExactly "1 $leftover changed since the check: now 8 B in 1 file, then 5 B in 1 file; nothing was moved"
        $unsized = Invoke-Stowly recycle_path (JsonArg @{ path = $leftover })
        $text = @($unsized.Err -split "`r?`n" | Where-Object { $_ -match '^Refusing' })
        "$($unsized.ExitCode) $text" | Should -BeExactly "1 Refusing to move $leftover without the size the check measured (bytes and files), as nothing shows it is still the folder the check saw; nothing was moved"
        [IO.File]::ReadAllText((Join-Path $real 'save/slot1.sav')) | Should -BeExactly 'progress'
    }

    It 'exe_icon draws the packaged stowly.exe''s own icon (group 32512) as a PNG of the size asked' {
        $r = Invoke-Stowly exe_icon (JsonArg @{ path = "$script:App\stowly.exe"; size = 32 })
        $r.ExitCode | Should -Be 0 -Because $r.Err
        $url = $r.Out | ConvertFrom-Json
        $url | Should -Match '^data:image/png;base64,'
        $png = [Convert]::FromBase64String($url.Substring(22))
        $file = Join-Path $TestDrive 'icon-32.png'
        [IO.File]::WriteAllBytes($file, $png)
        & identify -format '%m %wx%h' $file | Should -BeExactly 'PNG 32x32'
        # Against the icon's own 32-pixel drawing: Wine's stock program icon is far from it.
        $reference = Join-Path $PSScriptRoot '../../host/icons/32x32.png'
        $metric = (& compare -metric RMSE $file $reference null: 2>&1 | Out-String).Trim()
        $metric | Should -Match '\(([\d.e-]+)\)$'
        [double]($metric -replace '^.*\(([\d.e-]+)\)$', '$1') | Should -BeLessThan 0.1 -Because $metric
    }
}
