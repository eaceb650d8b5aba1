# Runs the Windows lane with the project's Pester: every *.Wine.ps1 file of this folder (the
# scanner's cases and the Windows host's commands). Exits non-zero when a case failed or none ran.
# usage: pwsh -NoProfile -File tests/windows-lane/run.ps1 [full-name patterns]
$ErrorActionPreference = 'Stop'
. (Join-Path $PSScriptRoot '../../scanner/tests/harness/Invoke-ProjectPester.ps1')
exit (Invoke-ProjectPester -Path $PSScriptRoot -TestExtension '.Wine.ps1' -Verbosity 'Detailed' -FullName $args)
