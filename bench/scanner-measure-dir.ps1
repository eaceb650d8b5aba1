# Work of bench/scanner-measure-dir.sh: builds the tree once (kept for later runs), warms it,
# then times `du -sb` and Measure-Dir, best of three each.
param(
    [Parameter(Mandatory)] [string]$Scanner,
    [Parameter(Mandatory)] [string]$Tree,
    [int]$Files = 200000,
    [int]$Folders = 20000
)
$ErrorActionPreference = 'Stop'

$stamp = "$Tree.complete-$Files-$Folders"
if (-not (Test-Path -LiteralPath $stamp)) {
    Write-Host "building $Files files in $Folders folders under $Tree ..."
    if (Test-Path -LiteralPath $Tree) { Remove-Item -LiteralPath $Tree -Recurse -Force }
    $perFolder = [Math]::Ceiling($Files / $Folders)
    $made = 0
    $payload = [byte[]]::new(4096)
    for ($d = 0; $d -lt $Folders; $d++) {
        # Two levels, like a game: 100 top folders holding the rest.
        $dir = Join-Path $Tree ('{0:D3}/{1:D5}' -f ($d % 100), $d)
        [void][IO.Directory]::CreateDirectory($dir)
        for ($f = 0; $f -lt $perFolder -and $made -lt $Files; $f++) {
            $fs = [IO.File]::Create((Join-Path $dir "f$f.dat"))
            $fs.Write($payload, 0, ($made * 37) % 4096)
            $fs.Dispose()
            $made++
        }
    }
    [IO.File]::WriteAllText($stamp, '')
}

$tokens = $null; $errors = $null
$ast = [System.Management.Automation.Language.Parser]::ParseFile($Scanner, [ref]$tokens, [ref]$errors)
$defs = $ast.FindAll({ $args[0] -is [System.Management.Automation.Language.FunctionDefinitionAst] }, $false) |
    Where-Object { $_.Name -in 'Measure-Dir', 'Test-Dir', 'Fs-Path', 'Get-WalkPath', 'Test-ExtendedPaths', 'Ext-Path', 'Get-WalkProblem' }
. ([scriptblock]::Create(($defs | ForEach-Object { $_.Extent.Text }) -join "`n"))

$null = & du -sb $Tree   # warm the cache
$duBest = [double]::MaxValue
$duBytes = 0
for ($i = 0; $i -lt 3; $i++) {
    $sw = [Diagnostics.Stopwatch]::StartNew()
    $out = & du -sb $Tree
    $sw.Stop()
    $duBest = [Math]::Min($duBest, $sw.Elapsed.TotalSeconds)
    $duBytes = [long](($out -split '\s+')[0])
}
$mdBest = [double]::MaxValue
$m = $null
for ($i = 0; $i -lt 3; $i++) {
    $sw = [Diagnostics.Stopwatch]::StartNew()
    $m = Measure-Dir $Tree
    $sw.Stop()
    $mdBest = [Math]::Min($mdBest, $sw.Elapsed.TotalSeconds)
}
$count = $m.files
'Measure-Dir: {0:N0} files, {1:N0} bytes in {2:N3} s = {3:N0} files/s' -f $count, $m.bytes, $mdBest, ($count / $mdBest)
'du -sb:      {0:N0} bytes (folders included) in {1:N3} s = {2:N0} files/s' -f $duBytes, $duBest, ($count / $duBest)
'ratio Measure-Dir / du: {0:N2}x' -f ($mdBest / $duBest)
