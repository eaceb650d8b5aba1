# Runs Pester from the project's own copy (scripts/setup.sh installs it) and returns the exit
# code for the run scripts: non-zero when a test failed or none ran, so that a filter that
# matches nothing never passes as green. Dot-source it.
function Invoke-ProjectPester {
    param(
        [Parameter(Mandatory)] [string[]]$Path,
        [string]$TestExtension = '.Tests.ps1',
        [string]$Verbosity = 'Normal',
        [string[]]$FullName
    )
    $repo = [IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../../..'))
    $pester = Join-Path $repo '.deps/nuget/pester/5.7.1/tools/Pester.psd1'
    if (-not (Test-Path -LiteralPath $pester)) {
        Write-Error "Pester not found at $pester; run scripts/setup.sh first." -ErrorAction Continue
        return 2
    }
    Import-Module $pester -Force

    $config = New-PesterConfiguration
    $config.Run.Path = $Path
    $config.Run.TestExtension = $TestExtension
    $config.Run.PassThru = $true
    $config.Output.Verbosity = $Verbosity
    if ($FullName.Count -gt 0) { $config.Filter.FullName = $FullName }
    $result = Invoke-Pester -Configuration $config
    Write-Host "$($result.PassedCount) passed, $($result.FailedCount) failed"
    if ($result.Result -ne 'Passed' -or $result.FailedCount -gt 0 -or $result.PassedCount -eq 0) { return 1 }
    return 0
}
