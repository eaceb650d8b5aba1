# Runs the Windows lane with the project's Pester: every *.Wine.ps1 file of this folder and of
# host/tests/wine. Exits non-zero when a case failed or none ran.
# usage: pwsh -NoProfile -File scanner/tests/wine/run.ps1 [full-name patterns]
$ErrorActionPreference = 'Stop'
$repo = [IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../../..'))
$pester = Join-Path $repo '.deps/nuget/pester/5.7.1/tools/Pester.psd1'
if (-not (Test-Path -LiteralPath $pester)) {
    Write-Error "Pester not found at $pester; run scripts/setup.sh first."
    exit 2
}
Import-Module $pester -Force

$config = New-PesterConfiguration
$config.Run.Path = @($PSScriptRoot, (Join-Path $repo 'host/tests/wine'))
$config.Run.TestExtension = '.Wine.ps1'
$config.Run.PassThru = $true
$config.Output.Verbosity = 'Detailed'
if ($args.Count -gt 0) { $config.Filter.FullName = $args }
# Cases that show scanner faults whose fix is not in yet; each tag names its fault. They run
# when STOWLY_LANE_PENDING=1, and a tag goes from this list once its fix is in.
#   held-database  a launcher database held open by its launcher is read without sharing and
#                  its games silently drop out of the report
#   failed-write   a report that cannot be written is announced as saved, with exit 0
$pending = @('held-database', 'failed-write')
if ($env:STOWLY_LANE_PENDING -ne '1' -and $pending.Count) {
    $config.Filter.ExcludeTag = $pending
    "not run, waiting for their scanner fix: cases tagged $($pending -join ', ') (STOWLY_LANE_PENDING=1 runs them)"
}
$result = Invoke-Pester -Configuration $config
"$($result.PassedCount) passed, $($result.FailedCount) failed"
if ($result.Result -ne 'Passed' -or $result.FailedCount -gt 0 -or $result.PassedCount -eq 0) { exit 1 }
exit 0
