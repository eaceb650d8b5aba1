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
$result = Invoke-Pester -Configuration $config
"$($result.PassedCount) passed, $($result.FailedCount) failed"
if ($result.Result -ne 'Passed' -or $result.FailedCount -gt 0 -or $result.PassedCount -eq 0) { exit 1 }
exit 0
