# Rewrites the golden reports by running the real scanner, so they are what a scan writes, not
# what someone remembers it writing. Run it after a change to the scanner or the sample PC and
# review the diff: pwsh -NoProfile -File report/golden/regenerate.ps1
# The moment of the scan is the one volatile member and is set to a fixed time. The sample PC's
# play and file times are placed relative to the day it was built, so those move too.
$ErrorActionPreference = 'Stop'
$here = $PSScriptRoot
$scanner = [IO.Path]::GetFullPath((Join-Path $here '../../scanner'))
Import-Module (Join-Path $scanner 'tests/harness/FixturePC.psm1') -Force
$fixedTime = '2027-01-04T12:00:00.0000000+00:00'

function Save-Golden([string]$Name, [string]$Text) {
    $text = $Text -replace '"generatedAt":\s*"[^"]*"', ('"generatedAt": "' + $fixedTime + '"')
    Assert-ScanReport $text
    [IO.File]::WriteAllText((Join-Path $here $Name), $text.TrimEnd() + "`n", (New-Object System.Text.UTF8Encoding $false))
    Write-Host "wrote $Name"
}

$work = Join-Path ([IO.Path]::GetTempPath()) ("stowly-golden-" + [guid]::NewGuid())
New-Item -ItemType Directory -Path $work | Out-Null
try {
    # The sample PC, through the stand-in powershell.exe the app's own scans use on Linux.
    $out = Join-Path $work 'sample-pc.json'
    $command = "& '$(Join-Path $scanner 'stowly-scan.ps1')' -OutFile '$out' -NoClipboard"
    & (Join-Path $scanner 'sample-pc/bin/powershell.exe') -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command $command | Out-Null
    if ($LASTEXITCODE -ne 0) { throw "the sample PC's scan failed ($LASTEXITCODE)" }
    $sampleText = [IO.File]::ReadAllText($out)
    Save-Golden 'sample-pc.json' $sampleText

    # The same PC as a scanner before the optional members wrote it: no leftovers or unreadable
    # lists, no launcher-recorded sizes, play times or install states. Readers must still take it.
    $older = $sampleText | ConvertFrom-Json -AsHashtable -DateKind String
    $older.Remove('leftovers'); $older.Remove('unreadable')
    foreach ($loc in $older.locations) {
        foreach ($g in $loc.games) { foreach ($m in 'declaredBytes', 'lastPlayed', 'state') { $g.Remove($m) } }
    }
    Save-Golden 'older-scanner.json' (ConvertTo-Json -InputObject $older -Depth 6)

    # A PC without games: one drive with no medium, no computer name, and a Steam whose
    # registry names a folder that is gone (a root with exists false and no location).
    $pc = New-FixturePC -Path (Join-Path $work 'no-games') -Machine @{
        Drives   = @(@{ Letter = 'C'; Label = 'System'; Total = 512GB; Free = 100GB }, @{ Letter = 'E'; Label = ''; Total = 0; Free = 0 })
        Computer = $null
        Registry = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Program Files (x86)/Steam' } }
    }
    $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    if ($scan.ExitCode -ne 0) { throw "the scan of the PC without games failed: $($scan.StdErr)" }
    Save-Golden 'no-games.json' $scan.ReportText

    # Four games the page's tests know by name and size: Steam's two on the games drive D:, one
    # each of Epic Games and Riot on C:. A game's folder is one sparse file of its size and empty
    # files up to its file count, all written at the game's time. The scan runs in a fixed time
    # zone so that the times it writes do not depend on the machine that regenerates them.
    $fourGames = [ordered]@{
        'D:\SteamLibrary\steamapps\common\Orbit Racer 2'  = @{ Bytes = 50GB; Files = 1200; Time = '2025-05-20T08:00:00Z' }
        'D:\SteamLibrary\steamapps\common\Orbit Racer 10' = @{ Bytes = 20GB; Files = 800; Time = '2023-09-15T12:00:00Z' }
        'C:\Program Files\Epic Games\LanternKeep'         = @{ Bytes = 1GB; Files = 90; Time = '2024-11-02T07:30:00Z' }
        'C:\Riot Games\Arena Tactics'                     = @{ Bytes = 8GB; Files = 300; Time = '2025-03-31T22:00:00Z' }
    }
    $steamLib = 'D:\SteamLibrary\steamapps'
    $files = @{
        'C:\Program Files (x86)\Steam\steam.exe' = 'x'
        'C:\Program Files (x86)\Epic Games\Launcher\EpicGamesLauncher.exe' = 'x'
        'C:\Program Files (x86)\Steam\steamapps\libraryfolders.vdf' =
            "`"libraryfolders`"`n{`n`t`"0`"`n`t{`n`t`t`"path`"`t`t`"C:\\Program Files (x86)\\Steam`"`n`t}`n" +
            "`t`"1`"`n`t{`n`t`t`"path`"`t`t`"D:\\SteamLibrary`"`n`t}`n}"
        "$steamLib\appmanifest_1002.acf" = "`"AppState`"`n{`n`t`"appid`"`t`t`"1002`"`n`t`"name`"`t`t`"Orbit Racer 2`"`n`t`"installdir`"`t`t`"Orbit Racer 2`"`n}"
        "$steamLib\appmanifest_1010.acf" = "`"AppState`"`n{`n`t`"appid`"`t`t`"1010`"`n`t`"name`"`t`t`"Orbit Racer 10`"`n`t`"installdir`"`t`t`"Orbit Racer 10`"`n}"
        'C:\ProgramData\Epic\EpicGamesLauncher\Data\Manifests\LK01.item' = ([ordered]@{
                FormatVersion = 0; AppName = 'Lantern'; DisplayName = 'Lantern Keep'; CatalogNamespace = 'lantern'; CatalogItemId = 'keep'
                InstallLocation = 'C:\Program Files\Epic Games\LanternKeep'; LaunchExecutable = 'Keep.exe'
            } | ConvertTo-Json)
    }
    foreach ($dir in $fourGames.Keys) {
        $g = $fourGames[$dir]
        $files["$dir\data.pak"] = @{ Size = $g.Bytes; Time = $g.Time }
        for ($i = 1; $i -lt $g.Files; $i++) { $files["$dir\parts\$i.bin"] = @{ Size = 0; Time = $g.Time } }
    }
    $pc = New-FixturePC -Path (Join-Path $work 'four-games') -Machine @{
        Drives   = @(@{ Letter = 'C'; Label = 'System'; Total = 512000000000; Free = 100000000000 },
            @{ Letter = 'D'; Label = 'Games'; Total = 2000000000000; Free = 900000000000 })
        Computer = 'DESKTOP'
        Registry = @{
            'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Program Files (x86)/Steam' }
            'HKLM:\SOFTWARE\Classes\com.epicgames.launcher\shell\open\command' = @{
                '(default)' = '"C:\Program Files (x86)\Epic Games\Launcher\EpicGamesLauncher.exe" %1'
            }
        }
        Files    = $files
    }
    $savedTz = $env:TZ
    $env:TZ = 'Europe/Berlin'
    try { $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard } finally { $env:TZ = $savedTz }
    if ($scan.ExitCode -ne 0) { throw "the scan of the four games failed: $($scan.StdErr)" }
    Save-Golden 'four-games.json' $scan.ReportText
} finally {
    Remove-Item -LiteralPath $work -Recurse -Force -ErrorAction SilentlyContinue
}
