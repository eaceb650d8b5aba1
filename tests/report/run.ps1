# Runs the checks of the scan report's schema with the project's Pester; exits non-zero when a
# check failed or none ran. usage: pwsh -NoProfile -File tests/report/run.ps1 [full-name patterns]
$ErrorActionPreference = 'Stop'
. (Join-Path $PSScriptRoot '../../scanner/tests/harness/Invoke-ProjectPester.ps1')
exit (Invoke-ProjectPester -Path $PSScriptRoot -FullName $args)
