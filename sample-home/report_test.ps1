# The sample Linux home as the native scan reads it: `stowly --invoke scan_pc` on each variant of
# the sample (the card in, the card taken out), built in a temporary folder, writes a report the
# schema accepts, whose every path lies inside the sample, with the games of each launcher.
# usage: pwsh -NoProfile -File report_test.ps1 <stowly executable> <node> <repository root>
param([Parameter(Mandatory)][string]$Stowly, [Parameter(Mandatory)][string]$Node, [Parameter(Mandatory)][string]$Root)
$ErrorActionPreference = 'Stop'
$failures = 0
function Check([string]$What, [bool]$Ok) {
    if (-not $Ok) { Write-Host "FAIL $What"; $script:failures++ }
}

$schema = Join-Path $Root 'report/scan-report.schema.json'
$work = Join-Path ([IO.Path]::GetTempPath()) ('stowly-sample-home-' + [guid]::NewGuid())
$cases = @(
    @{ flags = @(); unreadable = @() }
    @{ flags = @('--card-missing'); unreadable = @('on a card that is not inserted') }
)
try {
    foreach ($case in $cases) {
        $sample = Join-Path $work 'deck'
        & $Node (Join-Path $Root 'sample-home/make-sample-home.mjs') $sample @($case.flags)
        if ($LASTEXITCODE -ne 0) { throw "the sample was not built ($($case.flags))" }
        $env:STOWLY_SCAN_ROOT = $sample
        Remove-Item Env:STOWLY_SCAN, Env:STOWLY_SCAN_HOME -ErrorAction SilentlyContinue
        $out = & $Stowly --invoke scan_pc 2>$null
        $what = "sample home $($case.flags)"
        Check "$what`: scan_pc ends well (exit $LASTEXITCODE)" ($LASTEXITCODE -eq 0)
        # The command answers the report's text as a JSON string.
        $text = ($out -join "`n") | ConvertFrom-Json
        Check "$what`: the schema accepts the report" (Test-Json -Json $text -SchemaFile $schema -ErrorAction SilentlyContinue)
        $report = $text | ConvertFrom-Json
        $paths = @($report.locations.path) + @($report.locations.games.path) + @($report.locations.games.footprint.path) +
            @($report.leftovers.path) + @($report.roots.path) + @($report.drives.drive)
        $outside = @($paths | Where-Object { $_ -ne $sample -and -not $_.StartsWith("$sample/") })
        Check "$what`: every path lies inside the sample ($($outside -join ', '))" ($outside.Count -eq 0)
        $clients = @($report.locations.client | Sort-Object -Unique)
        foreach ($client in 'steam', 'heroic', 'lutris', 'itch', 'gog', 'flatpak') {
            Check "$what`: $client games are found ($($clients -join ', '))" ($clients -contains $client)
        }
        $reasons = @($report.unreadable | ForEach-Object { $_.reason })
        Check "$what`: unreadable says $($case.unreadable -join ', ') (got $($reasons -join ', '))" (
            ($reasons -join '|') -eq ($case.unreadable -join '|'))
    }
} finally {
    Remove-Item -Recurse -Force $work -ErrorAction SilentlyContinue
}
if ($failures) { Write-Host "$failures check(s) failed"; exit 1 }
Write-Host 'the sample home reports pass'
