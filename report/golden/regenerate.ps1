# Rewrites the golden reports by running the real scanner, so they are what a scan writes, not
# what someone remembers it writing. Run it after a change to the scanner or the sample PC and
# review the diff: pwsh -NoProfile -File report/golden/regenerate.ps1
# The moment of the scan is the one volatile member and is set to a fixed time. The sample PC's
# play and file times are placed relative to the day it was built, so those move too.
$ErrorActionPreference = 'Stop'
$here = $PSScriptRoot
$scanner = [IO.Path]::GetFullPath((Join-Path $here '../../scanner'))
Import-Module (Join-Path $scanner 'tests/harness/FixturePC.psm1') -Force
$fixedTime = '2027-01-04T12:00:00.0000000+00:00'

function Save-Golden([string]$Name, [string]$Text) {
    $text = $Text -replace '"generatedAt":\s*"[^"]*"', ('"generatedAt": "' + $fixedTime + '"')
    Assert-ScanReport $text
    [IO.File]::WriteAllText((Join-Path $here $Name), $text.TrimEnd() + "`n", (New-Object System.Text.UTF8Encoding $false))
    Write-Host "wrote $Name"
}

$work = Join-Path ([IO.Path]::GetTempPath()) ("stowly-golden-" + [guid]::NewGuid())
New-Item -ItemType Directory -Path $work | Out-Null
try {
    # The sample PC, through the stand-in powershell.exe the app's own scans use on Linux.
    $out = Join-Path $work 'sample-pc.json'
    $command = "& '$(Join-Path $scanner 'stowly-scan.ps1')' -OutFile '$out' -NoClipboard"
    & (Join-Path $scanner 'sample-pc/bin/powershell.exe') -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command $command | Out-Null
    if ($LASTEXITCODE -ne 0) { throw "the sample PC's scan failed ($LASTEXITCODE)" }
    $sampleText = [IO.File]::ReadAllText($out)
    Save-Golden 'sample-pc.json' $sampleText

    # The same PC as a scanner before the optional members wrote it: no leftovers or unreadable
    # lists, no launcher-recorded sizes, play times or install states. Readers must still take it.
    $older = $sampleText | ConvertFrom-Json -AsHashtable -DateKind String
    $older.Remove('leftovers'); $older.Remove('unreadable')
    foreach ($loc in $older.locations) {
        foreach ($g in $loc.games) { foreach ($m in 'declaredBytes', 'lastPlayed', 'state') { $g.Remove($m) } }
    }
    Save-Golden 'older-scanner.json' (ConvertTo-Json -InputObject $older -Depth 6)

    # A PC without games: one drive with no medium, no computer name, and a Steam whose
    # registry names a folder that is gone (a root with exists false and no location).
    $pc = New-FixturePC -Path (Join-Path $work 'no-games') -Machine @{
        Drives   = @(@{ Letter = 'C'; Label = 'System'; Total = 512GB; Free = 100GB }, @{ Letter = 'E'; Label = ''; Total = 0; Free = 0 })
        Computer = $null
        Registry = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Program Files (x86)/Steam' } }
    }
    $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    if ($scan.ExitCode -ne 0) { throw "the scan of the PC without games failed: $($scan.StdErr)" }
    Save-Golden 'no-games.json' $scan.ReportText
} finally {
    Remove-Item -LiteralPath $work -Recurse -Force -ErrorAction SilentlyContinue
}
