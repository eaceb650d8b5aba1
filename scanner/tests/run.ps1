# Runs every scanner test with the project's Pester and exits non-zero when a test failed or
# none ran. Works from any current folder: paths are taken from this file's location.
$ErrorActionPreference = 'Stop'
$repo = [IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../..'))
$pester = Join-Path $repo '.deps/nuget/pester/5.7.1/tools/Pester.psd1'
if (-not (Test-Path -LiteralPath $pester)) {
    Write-Error "Pester not found at $pester; run scripts/setup.sh first."
    exit 2
}
Import-Module $pester -Force

$config = New-PesterConfiguration
$config.Run.Path = $PSScriptRoot
$config.Run.PassThru = $true
$config.Output.Verbosity = 'Normal'
if ($args.Count -gt 0) { $config.Filter.FullName = $args }
$result = Invoke-Pester -Configuration $config
if ($result.Result -ne 'Passed' -or $result.FailedCount -gt 0 -or $result.PassedCount -eq 0) { exit 1 }
exit 0
