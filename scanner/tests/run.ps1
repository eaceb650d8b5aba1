# Runs every scanner test with the project's Pester and exits non-zero when a test failed or
# none ran. Works from any current folder: paths are taken from this file's location.
# usage: pwsh -NoProfile -File scanner/tests/run.ps1 [full-name patterns]
$ErrorActionPreference = 'Stop'
. (Join-Path $PSScriptRoot 'harness/Invoke-ProjectPester.ps1')
exit (Invoke-ProjectPester -Path $PSScriptRoot -FullName $args)
