# The Windows host's whole scan under the Windows lane: stowly.exe --invoke scan_pc under Wine,
# starting the prefix's PowerShell 7 on a generated PC of Steam games and measuring the game
# folders with Windows semantics, against `du -sb` of the same folders in the same run. Prints
# the figure; no goal (Wine is not a real PC). Not a test: run it by hand after the Windows
# cross-build (scripts/build-windows.sh) and the lane's prefix (scripts/setup.sh):
#   STOWLY_WINDOWS_BUILD=build/windows pwsh -NoProfile -File bench/host-scan-wine.ps1 [-Games 300] [-Files 2000] [-Runs 3]
param([int]$Games = 300, [int]$Files = 2000, [int]$Runs = 3, [string]$Work = (Join-Path ([IO.Path]::GetTempPath()) 'stowly-host-scan-wine'))
$ErrorActionPreference = 'Stop'
$root = [IO.Path]::GetFullPath((Join-Path $PSScriptRoot '..'))
Import-Module (Join-Path $root 'tests/windows-lane/WinePC.psm1') -Force
Import-Module (Join-Path $root 'scanner/tests/harness/FixturePC.psm1') -Force
$build = $env:STOWLY_WINDOWS_BUILD
$zip = if ($build) { @(Get-ChildItem -LiteralPath $build -Filter 'stowly-*-windows-x64.zip')[0] }
if (-not $zip) { throw 'set STOWLY_WINDOWS_BUILD to the Windows cross-build (scripts/build-windows.sh makes it)' }

$steam = 'C:\Program Files (x86)\Steam'
$nl = [char]10
$manifests = [ordered]@{
    "$steam\steamapps\libraryfolders.vdf" = ('"libraryfolders"' + $nl + '{' + $nl + '  "0" { "path" "C:\\Program Files (x86)\\Steam" }' +
        $nl + '  "1" { "path" "D:\\SteamLibrary" }' + $nl + '}')
}
$gameDirs = @(foreach ($i in 1..$Games) {
        $lib = if ($i % 2) { $steam } else { 'D:\SteamLibrary' }
        $id = 100000 + $i
        $manifests["$lib\steamapps\appmanifest_$id.acf"] = ('"AppState"' + $nl + '{' + $nl + "  `"appid`" `"$id`"" + $nl +
            "  `"name`" `"Game $i`"" + $nl + "  `"installdir`" `"Game$i`"" + $nl + '  "StateFlags" "4"' + $nl + '}')
        "$lib\steamapps\common\Game$i"
    })
if (Test-Path -LiteralPath $Work) { Remove-Item -LiteralPath $Work -Recurse -Force }
$pc = New-WinePC -Path $Work -Machine @{
    Drives = 'C', 'D'
    Registry = @{ 'HKCU:\Software\Valve\Steam' = @{ SteamPath = 'C:/Program Files (x86)/Steam' } }
    Files = $manifests
    Dirs = $gameDirs
}
$real = @($gameDirs | ForEach-Object { ConvertTo-FixturePath $pc $_ })
$perFolder = [int]($Files / 20)
$list = Join-Path $Work 'games.txt'
[IO.File]::WriteAllLines($list, [string[]]$real)
& bash -c @'
set -e
list=$1 per=$2
while IFS= read -r g; do mkdir -p "$g"/d{00..19}; done < "$list"
for f in $(seq 0 $((per - 1))); do
  while IFS= read -r g; do for d in $(seq -w 0 19); do printf '%s\0' "$g/d$d/f$f.bin"; done; done < "$list" |
    xargs -0 truncate -s $(( (f % 10) * 997 + 13 ))
done
'@ bench $list $perFolder

$app = 'C:\Program Files\Stowly'
$appReal = ConvertTo-FixturePath $pc $app
New-Item -ItemType Directory -Force -Path $appReal | Out-Null
& unzip -q -o $zip.FullName -d $appReal
# The host runs PowerShell from the system folder only: the prefix's PowerShell 7 is seen there.
$systemPs = ConvertTo-FixturePath $pc 'C:\windows\system32\WindowsPowerShell\v1.0'
if (Test-Path -LiteralPath $systemPs) { Remove-Item -LiteralPath $systemPs -Recurse -Force }
New-Item -ItemType SymbolicLink -Path $systemPs -Target (ConvertTo-FixturePath $pc 'C:\Program Files\PowerShell\7') | Out-Null

# The desktop first, as on Windows: one Wine starts for the scanner would keep its pipes open.
$desktop = Start-WineDesktop $pc

function Measure-Best([scriptblock]$Run) {
    $best = [long]::MaxValue
    foreach ($i in 1..$Runs) {
        $watch = [Diagnostics.Stopwatch]::StartNew()
        & $Run | Out-Null
        $best = [Math]::Min($best, $watch.ElapsedMilliseconds)
    }
    $best
}
$du = { & du -sb @real }
$null = & $du  # warm the caches
$scan = { Invoke-WineProgram -Fixture $pc -Program "$app\stowly.exe" -Arguments @('--invoke', 'scan_pc') -Name 'scan' -NoTerminal }
$first = & $scan
if ($first.ExitCode -ne 0) { throw "scan_pc failed: $($first.Err)" }
$report = ($first.Out | ConvertFrom-Json) | ConvertFrom-Json
$counted = (@(Get-ReportGames $report) | Measure-Object -Property files -Sum).Sum
if ($counted -ne $Games * $Files) { throw "scan_pc counted $counted files of $($Games * $Files)" }
$duMs = Measure-Best $du
$scanMs = Measure-Best $scan
Stop-WinePC $pc
Remove-Job $desktop -Force
'{0:N0} files in {1} games under Wine: host scan {2} ms, du -sb {3} ms, ratio {4:N2} (Wine start and PowerShell 7 included; no goal)' -f ($Games * $Files), $Games, $scanMs, $duMs, ($scanMs / [Math]::Max(1, $duMs))
