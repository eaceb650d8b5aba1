# The native scan's reports checked against report/scan-report.schema.json: the one
# `stowly --invoke scan_pc` writes for a fixture machine made in a temporary folder
# (STOWLY_SCAN_ROOT), and every one the scan tests write for their fixture machines.
# usage: pwsh -NoProfile -File native_report_test.ps1 <stowly executable> <host_scan_tests> <repository root>
param([Parameter(Mandatory)][string]$Stowly, [Parameter(Mandatory)][string]$ScanTests, [Parameter(Mandatory)][string]$Root)
$ErrorActionPreference = 'Stop'
$failures = 0
function Check([string]$What, [bool]$Ok) {
    if (-not $Ok) { Write-Host "FAIL $What"; $script:failures++ }
}

$dir = Join-Path ([IO.Path]::GetTempPath()) ('stowly-native-report-' + [guid]::NewGuid())
function Put([string]$Path, [string]$Text = '') {
    $full = Join-Path $dir $Path.TrimStart('/')
    New-Item -ItemType Directory -Force -Path (Split-Path -Parent $full) | Out-Null
    [IO.File]::WriteAllText($full, $Text)
}
function Manifest([string]$Id, [string]$Name, [string]$Dir, [string]$Flags = '4') {
    "`"AppState`"`n{`n`t`"appid`"`t`"$Id`"`n`t`"name`"`t`"$Name`"`n`t`"StateFlags`"`t`"$Flags`"`n`t`"installdir`"`t`"$Dir`"`n`t`"SizeOnDisk`"`t`"4096`"`n`t`"LastPlayed`"`t`"1700000000`"`n}`n"
}
try {
    $steam = '/home/deck/.local/share/Steam'
    $card = '/run/media/deck/SDCARD'
    Put "$steam/steamapps/libraryfolders.vdf" ("`"libraryfolders`"`n{`n`t`"0`"`n`t{`n`t`t`"path`"`t`"$steam`"`n`t`t`"apps`" { `"10`" `"1`" }`n`t}`n" +
        "`t`"1`"`n`t{`n`t`t`"path`"`t`"$card`"`n`t`t`"apps`" { `"500`" `"1`" }`n`t}`n" +
        "`t`"2`"`n`t{`n`t`t`"path`"`t`"/run/media/deck/GONE`"`n`t`t`"apps`" { `"700`" `"1`" }`n`t}`n}`n")
    Put "$steam/steamapps/appmanifest_10.acf" (Manifest '10' 'Internal Game' 'Internal')
    Put "$steam/steamapps/common/Internal/game.dat" ('x' * 9000)
    Put "$card/steamapps/appmanifest_20.acf" (Manifest '20' 'Half Done' 'Half' '1026')
    Put "$card/steamapps/common/Half/part.dat" 'x'
    Put "$card/libraryfolder.vdf" "`"libraryfolder`"`n{`n}`n"
    Put "$card/steamapps/appmanifest_500.acf" (Manifest '500' 'Card Game' 'CardGame')
    Put "$card/steamapps/common/CardGame/game.dat" ('x' * 5000)
    Put "$steam/steamapps/compatdata/500/pfx/system.reg" 'reg'
    Put "$steam/steamapps/shadercache/500/fozpipelinesv6/a.foz" 'foz'
    Put "$steam/steamapps/compatdata/999/pfx/drive_c/users/steamuser/Documents/My Games/save.dat" 'save'
    Put "$steam/steamapps/shadercache/998/a.foz" 'foz'
    Put "$steam/appcache/librarycache/10/library_600x900.jpg" 'jpg'
    Put '/home/deck/GOG Games/Moonlighter/start.sh' '#!/bin/sh'
    $full = Join-Path $dir 'home/deck/.local/share/Steam/userdata/111/config/shortcuts.vdf'
    New-Item -ItemType Directory -Force -Path (Split-Path -Parent $full) | Out-Null
    $bytes = [Collections.Generic.List[byte]]::new()
    function Add-Text([string]$Text) { $bytes.AddRange([Text.Encoding]::UTF8.GetBytes($Text)); $bytes.Add(0) }
    $bytes.Add(0); Add-Text 'shortcuts'; $bytes.Add(0); Add-Text '0'
    $bytes.Add(2); Add-Text 'appid'; $bytes.AddRange([BitConverter]::GetBytes([int32]-166058501))
    $bytes.Add(1); Add-Text 'AppName'; Add-Text 'Moonlighter'
    $bytes.Add(1); Add-Text 'StartDir'; Add-Text '"/home/deck/GOG Games/Moonlighter/"'
    $bytes.Add(8); $bytes.Add(8); $bytes.Add(8)
    [IO.File]::WriteAllBytes($full, $bytes.ToArray())
    [IO.File]::WriteAllText((Join-Path $dir 'mounts.tsv'),
        "$dir`tINTERNAL`tint-uuid`tfixed`t64000000000`t32000000000`n$dir$card`t`t5555-6666`tremovable`t128000000000`t100000000000`n")

    $env:STOWLY_SCAN_ROOT = $dir
    $out = & $Stowly --invoke scan_pc 2>$null
    $status = $LASTEXITCODE
    Remove-Item Env:STOWLY_SCAN_ROOT
    Check "stowly --invoke scan_pc ended with $status" ($status -eq 0)
    $text = ($out | Select-Object -Last 1) | ConvertFrom-Json
    $errors = $null
    $valid = Test-Json -Json $text -SchemaFile (Join-Path $Root 'report/scan-report.schema.json') -ErrorAction SilentlyContinue -ErrorVariable errors
    Check "the report matches the schema: $errors" $valid
    $report = $text | ConvertFrom-Json
    $games = @($report.locations | ForEach-Object { $_.games })
    Check 'source is linux' ($report.source -eq 'linux')
    Check 'four games: internal, incomplete, card, shortcut' ($games.Count -eq 4)
    Check 'the card game has its footprint' (@(($games | Where-Object name -eq 'Card Game').footprint).Count -eq 2)
    Check 'the card is a removable drive named by its filesystem id' (@($report.drives | Where-Object { $_.removable -and $_.label -eq '5555-6666' }).Count -eq 1)
    Check 'a prefix leftover with its saves' (@($report.leftovers | Where-Object { $_.kind -eq 'prefix' -and $_.saves.Count -eq 1 }).Count -eq 1)
    Check 'the missing card is unreadable' (@($report.unreadable | Where-Object reason -eq 'on a card that is not inserted').Count -eq 1)

    $reports = Join-Path $dir 'reports'
    New-Item -ItemType Directory -Path $reports | Out-Null
    $env:STOWLY_TEST_REPORTS = $reports
    & $ScanTests --gtest_brief=1 | Out-Null
    $status = $LASTEXITCODE
    Remove-Item Env:STOWLY_TEST_REPORTS
    Check "the scan tests ended with $status" ($status -eq 0)
    $written = @(Get-ChildItem -LiteralPath $reports -Filter '*.json')
    Check 'the scan tests wrote their reports' ($written.Count -ge 5)
    foreach ($file in $written) {
        $errors = $null
        $ok = Test-Json -Json ([IO.File]::ReadAllText($file.FullName)) -SchemaFile (Join-Path $Root 'report/scan-report.schema.json') -ErrorAction SilentlyContinue -ErrorVariable errors
        Check "$($file.BaseName) matches the schema: $errors" $ok
    }
} finally {
    Remove-Item -Recurse -Force -LiteralPath $dir -ErrorAction SilentlyContinue
}
if ($failures) { exit 1 }
Write-Host 'native report: all checks passed'
