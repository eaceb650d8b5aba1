BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
    Import-Module (Join-Path $PSScriptRoot '../sample-pc/SamplePC.psm1') -Force
    $script:Def = Get-SamplePC
    $script:Pc = New-SamplePC -Path (Join-Path $TestDrive 'sample')
}

Describe 'The sample PC' {
    BeforeAll {
        $script:Scan = Invoke-FixtureScan -Fixture $script:Pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
    }

    It 'yields every game it defines, with its launcher, name, folder, record and size' {
        $expected = $script:Def.Games | ForEach-Object { '{0} | {1} | {2} | {3} | {4}' -f $_.client, $_.name, $_.path, $_.from, [long][math]::Round($_.gb * 1GB) }
        $actual = $script:Games | ForEach-Object { '{0} | {1} | {2} | {3} | {4}' -f $_.client, $_.name, $_.path, $_.from, $_.bytes }
        @($actual | Sort-Object) | Should -Be @($expected | Sort-Object)
    }

    It 'gives each game the size and last play time its launcher records, and its unfinished state' {
        $expected = $script:Def.Games | ForEach-Object {
            $bytes = if ($_.declared) { [long][math]::Round($_.declared * 1GB) } else { '-' }
            $played = if ($_.played) { $script:Def.Now - $_.played * 86400 } else { '-' }
            '{0} | {1} | {2} | {3}' -f $_.path, $bytes, $played, $(if ($_.state) { $_.state } else { '-' })
        }
        $actual = $script:Games | ForEach-Object {
            $names = @($_.PSObject.Properties.Name)
            $bytes = if ($names -contains 'declaredBytes') { $_.declaredBytes } else { '-' }
            $played = if ($names -contains 'lastPlayed') { [DateTimeOffset]::Parse($_.lastPlayed).ToUnixTimeSeconds() } else { '-' }
            '{0} | {1} | {2} | {3}' -f $_.path, $bytes, $played, $(if ($names -contains 'state') { $_.state } else { '-' })
        }
        @($actual | Sort-Object) | Should -Be @($expected | Sort-Object)
    }

    It 'lists every leftover it defines once, with its launcher, kind, size and folder kind' {
        $expected = $script:Def.Leftovers | ForEach-Object { '{0} | {1} | {2} | {3} | {4}' -f $_.client, $_.kind, $_.path, $_.from, [long][math]::Round($_.gb * 1GB) }
        $actual = $script:Scan.Report.leftovers | ForEach-Object { '{0} | {1} | {2} | {3} | {4}' -f $_.client, $_.kind, $_.path, $_.from, $_.bytes }
        @($actual | Sort-Object) | Should -Be @($expected | Sort-Object)
    }

    It 'groups them into one location per launcher and parent folder' {
        $expected = $script:Def.Games | ForEach-Object { "$($_.client) | $($_.path.Substring(0, $_.path.LastIndexOf('\')))" } | Sort-Object -Unique
        @($script:Scan.Report.locations | ForEach-Object { "$($_.client) | $($_.path)" } | Sort-Object) | Should -Be @($expected)
    }

    It 'reports its roots in order, declared ones that are missing with exists false' {
        $expected = $script:Def.Roots | ForEach-Object { "$($_[0]) | $($_[1]) | $($_[2]) | $($_[3])" }
        @($script:Scan.Report.roots | ForEach-Object { "$($_.client) | $($_.path) | $($_.from) | $($_.exists)" }) | Should -Be @($expected)
    }

    It 'finds every launcher executable' {
        $actual = [ordered]@{}
        foreach ($p in $script:Scan.Report.launchers.PSObject.Properties) { $actual[$p.Name] = $p.Value }
        @($actual.Keys | Sort-Object) | Should -Be @($script:Def.Launchers.Keys | Sort-Object)
        foreach ($k in $script:Def.Launchers.Keys) { $actual[$k] | Should -BeExactly $script:Def.Launchers[$k] -Because $k }
    }

    It 'gives a launch record to the games whose records tell how to start them, and Steam games their cached art' {
        $launching = 'steamapps\appmanifest', 'Epic manifest', 'registry: GOG.com\Games', 'registry: Ubisoft\Launcher\Installs',
            'Origin LocalContent .mfst', 'Get-AppxPackage', 'XboxGames folder', 'Riot product_settings.yaml'
        foreach ($g in $script:Games) {
            $expected = $g.from -in $launching -or $g.client -eq 'battlenet'
            ($g.PSObject.Properties.Name -contains 'launch') | Should -Be $expected -Because "$($g.name) [$($g.from)]"
        }
        foreach ($row in $script:Def.Games | Where-Object { $_.client -eq 'steam' }) {
            $g = $script:Games | Where-Object { $_.path -eq $row.path }
            if ($row.art) { $g.art | Should -Not -BeNullOrEmpty -Because $row.name }
            else { $g.PSObject.Properties.Name | Should -Not -Contain 'art' -Because $row.name }
        }
    }
}

Describe 'The stand-in powershell.exe' {
    It 'runs the host''s command text on the sample PC and writes the report where it is told' {
        $standIn = Join-Path $PSScriptRoot '../sample-pc/bin/powershell.exe'
        $report = Join-Path $TestDrive "it's here/scan-1.json"
        New-Item -ItemType Directory -Force -Path (Split-Path -Parent $report) | Out-Null
        $script = Get-ScannerScriptPath
        $command = "[Console]::OutputEncoding = [Text.Encoding]::UTF8; & '$($script.Replace("'", "''"))' -OutFile '$($report.Replace("'", "''"))' -NoClipboard"
        $env:STOWLY_SAMPLE_PC = $script:Pc
        try {
            $lines = @(& $standIn -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command $command)
            $LASTEXITCODE | Should -Be 0
        } finally { Remove-Item Env:STOWLY_SAMPLE_PC }
        $lines[0] | Should -BeExactly 'Steam'
        $lines | Should -Contain 'Windows uninstall entries'
        $lines[-1] | Should -BeExactly "Saved to $report. Import it in Stowly."
        $parsed = Get-Content -LiteralPath $report -Raw | ConvertFrom-Json -DateKind String
        @(Get-ReportGames $parsed).Count | Should -Be $script:Def.Games.Count
    }
}
