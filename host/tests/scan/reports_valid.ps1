# Runs the launcher sections' fixture tests with each report they make written to a temporary
# folder, then checks every report against the report schema. Fails when a test fails, when
# no report was written, or when one does not match.
# usage: pwsh -NoProfile -File reports_valid.ps1 <test program> <schema file>
param([Parameter(Mandatory)][string]$Tests, [Parameter(Mandatory)][string]$Schema)
$ErrorActionPreference = 'Stop'
$work = Join-Path ([IO.Path]::GetTempPath()) ('stowly-reports-' + [Guid]::NewGuid().ToString('N'))
$null = New-Item -ItemType Directory -Path $work
try {
    $env:STOWLY_SCAN_REPORTS = $work
    $output = & $Tests '--gtest_filter=*Scan.*' '--gtest_brief=1' 2>&1
    if ($LASTEXITCODE -ne 0) { $output | Write-Host; Write-Host 'the scan tests failed'; exit 1 }
    $files = @(Get-ChildItem -LiteralPath $work -Filter '*.json')
    if ($files.Count -eq 0) { Write-Host 'no report was written'; exit 1 }
    $schemaText = [IO.File]::ReadAllText($Schema)
    $bad = 0
    foreach ($file in $files) {
        $errors = $null
        $text = [IO.File]::ReadAllText($file.FullName)
        if (-not (Test-Json -Json $text -Schema $schemaText -ErrorAction SilentlyContinue -ErrorVariable errors)) {
            Write-Host "$($file.Name) does not match the schema: $errors"
            $bad++
        }
    }
    Write-Host "$($files.Count) reports checked, $bad not matching"
    exit ([int]($bad -gt 0))
} finally {
    Remove-Item -LiteralPath $work -Recurse -Force -ErrorAction SilentlyContinue
}
