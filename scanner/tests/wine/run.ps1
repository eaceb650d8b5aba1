# Runs the Windows lane with the project's Pester: every *.Wine.ps1 file of this folder and of
# host/tests/wine. Exits non-zero when a case failed or none ran.
# usage: pwsh -NoProfile -File scanner/tests/wine/run.ps1 [full-name patterns]
$ErrorActionPreference = 'Stop'
. (Join-Path $PSScriptRoot '../harness/Invoke-ProjectPester.ps1')
$repo = [IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../../..'))
exit (Invoke-ProjectPester -Path @($PSScriptRoot, (Join-Path $repo 'host/tests/wine')) -TestExtension '.Wine.ps1' -Verbosity 'Detailed' -FullName $args)
