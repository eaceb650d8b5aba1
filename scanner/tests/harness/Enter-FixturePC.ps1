<#
Turns the current PowerShell session into a fixture PC: dot-source it, then run the real
scanner in the same session.

    . ./Enter-FixturePC.ps1 -Machine <folder>/machine.json
    & ./stowly-scan.ps1 -OutFile 'C:\Users\Player\report.json' -NoClipboard

machine.json (written by New-FixturePC) describes drives mapped to folders, registry keys and
values, installed packages, environment values and where the clipboard text goes. The scanner
reaches the machine only through provider cmdlets and a few commands; this file maps the drive
letters to folders and stands in for those commands:
  Get-PSDrive      the fixture drives with their letters, labels and sizes
  New-Object System.IO.DriveInfo   the sizes of a fixture drive (not ready when its size is 0)
  Get-ItemProperty / Get-ChildItem on HKLM:\ and HKCU:\   the fixture registry
                   (Get-ChildItem on folders lists in name order, as NTFS does, and
                   gives listed folders the Windows attributes the fixture names)
  Get-AppxPackage  the fixture packages
  Set-Clipboard    writes the text to the fixture's clipboard file
  subst.exe        lists the fixture's substituted drives as Windows' subst does
Everything else (files, folders, links) is real.
#>
param([Parameter(Mandatory)] [string]$Machine)

$fixtureMachinePath = (Resolve-Path -LiteralPath $Machine).ProviderPath
$fixtureBase = Split-Path -Parent $fixtureMachinePath
$fixtureMachine = Get-Content -LiteralPath $fixtureMachinePath -Raw | ConvertFrom-Json -AsHashtable -DateKind String

function script:Resolve-FixtureFile([string]$Rel) {
    if ([IO.Path]::IsPathRooted($Rel)) { return $Rel }
    return [IO.Path]::GetFullPath((Join-Path $fixtureBase $Rel))
}

foreach ($d in $fixtureMachine.drives) {
    $null = New-PSDrive -Name $d.letter -PSProvider FileSystem -Root (Resolve-FixtureFile $d.folder) -Scope Global
}
foreach ($name in $fixtureMachine.env.Keys) {
    $value = $fixtureMachine.env[$name]
    if ($null -eq $value) { Remove-Item -LiteralPath "Env:$name" -ErrorAction SilentlyContinue }
    else { Set-Item -LiteralPath "Env:$name" -Value $value }
}
# The scanner formats sizes in the user's culture; a fixture PC has one of its own, so that
# printed lines do not depend on the machine the tests run on.
$fixtureCulture = if ($fixtureMachine.culture) { $fixtureMachine.culture } else { 'en-US' }
[Globalization.CultureInfo]::CurrentCulture = [Globalization.CultureInfo]::GetCultureInfo($fixtureCulture)
if ($fixtureMachine.home) {
    # The Desktop special folder is looked up below HOME on this platform.
    $env:HOME = Resolve-FixtureFile $fixtureMachine.home
}

# Registry: keys by lower-cased path; every ancestor of a listed key exists too.
$global:FixtureRegistry = [ordered]@{}
foreach ($path in $fixtureMachine.registry.Keys) {
    $p = $path.TrimEnd('\')
    $parts = $p.Split('\')
    for ($i = 1; $i -le $parts.Count; $i++) {
        $k = ($parts[0..($i - 1)] -join '\')
        if (-not $global:FixtureRegistry.Contains($k.ToLowerInvariant())) {
            $global:FixtureRegistry[$k.ToLowerInvariant()] = @{ Path = $k; Values = $null }
        }
    }
    $global:FixtureRegistry[$p.ToLowerInvariant()].Values = $fixtureMachine.registry[$path]
}
$global:FixtureDeniedKeys = @{}
foreach ($k in @($fixtureMachine.deniedKeys)) { if ($k) { $global:FixtureDeniedKeys[$k.TrimEnd('\').ToLowerInvariant()] = $true } }
$global:FixtureSubst = $fixtureMachine.subst
$global:FixturePackages = @($fixtureMachine.packages)
$global:FixturePackagesFail = [string]$fixtureMachine.packagesFail
$global:FixtureDrives = @($fixtureMachine.drives)
# Windows attributes (Hidden, System) that this platform's file systems cannot carry, by the
# real path of the folder or file.
$global:FixtureAttributes = @{}
if ($fixtureMachine.attributes) {
    foreach ($k in $fixtureMachine.attributes.Keys) { $global:FixtureAttributes[(Resolve-FixtureFile $k)] = $fixtureMachine.attributes[$k] }
}
# Each stand-in call is noted, so tests can see how often a scan asks for a slow answer.
$global:FixtureCallsFile = Join-Path $fixtureBase 'calls.txt'
function global:Add-FixtureCall([string]$Text) {
    [IO.File]::AppendAllText($global:FixtureCallsFile, $Text + "`n")
}
$global:FixtureClipboard = if ($fixtureMachine.clipboard) { Resolve-FixtureFile $fixtureMachine.clipboard } else { $null }

function global:Find-FixtureRegistryPath([object[]]$Arguments) {
    foreach ($a in $Arguments) {
        if ($a -is [string] -and $a -match '^(HKLM|HKCU):') { return $a.TrimEnd('\') }
    }
    return $null
}

# Windows keeps registry subkeys and NTFS folder entries sorted by their upper-cased names.
function global:Sort-FixtureByName([object[]]$Items, [scriptblock]$Name) {
    if ($Items.Count -lt 2) { return $Items }
    [string[]]$keys = foreach ($i in $Items) { ([string](& $Name $i)).ToUpperInvariant() }
    [int[]]$order = 0..($Items.Count - 1)
    [Array]::Sort($keys, $order, [StringComparer]::Ordinal)
    foreach ($i in $order) { $Items[$i] }
}

# A key the user may not read fails as Windows fails it, whatever the error preference.
function global:Assert-FixtureKeyReadable([string]$Path) {
    if ($global:FixtureDeniedKeys.ContainsKey($Path.ToLowerInvariant())) {
        throw [System.Security.SecurityException]::new('Requested registry access is not allowed.')
    }
}

function global:Get-ItemProperty {
    $path = Find-FixtureRegistryPath $args
    if (-not $path) { return Microsoft.PowerShell.Management\Get-ItemProperty @args }
    Assert-FixtureKeyReadable $path
    $key = $global:FixtureRegistry[$path.ToLowerInvariant()]
    if (-not $key) {
        Write-Error -Message "Cannot find path '$path' because it does not exist." -Category ObjectNotFound
        return
    }
    if (-not $key.Values) { return }
    $o = [ordered]@{}
    foreach ($n in $key.Values.Keys) { $o[$n] = $key.Values[$n] }
    $o['PSPath'] = 'Microsoft.PowerShell.Core\Registry::' + $key.Path
    $o['PSChildName'] = $key.Path.Substring($key.Path.LastIndexOf('\') + 1)
    [pscustomobject]$o
}

function global:Get-ChildItem {
    $path = Find-FixtureRegistryPath $args
    if (-not $path) {
        # NTFS lists folder entries in name order; this platform's file systems do not.
        $items = Sort-FixtureByName @(Microsoft.PowerShell.Management\Get-ChildItem @args) { $args[0].FullName }
        if ($global:FixtureAttributes.Count -eq 0) { return $items }
        foreach ($i in $items) {
            $a = $global:FixtureAttributes[[string]$i.FullName]
            if ($a) {
                $i | Add-Member -NotePropertyName Attributes -NotePropertyValue ([IO.FileAttributes]($i.Attributes.ToString() + ', ' + $a)) -Force
            }
            $i
        }
        return
    }
    Add-FixtureCall "Get-ChildItem $path"
    Assert-FixtureKeyReadable $path
    $lower = $path.ToLowerInvariant()
    if (-not $global:FixtureRegistry.Contains($lower)) {
        Write-Error -Message "Cannot find path '$path' because it does not exist." -Category ObjectNotFound
        return
    }
    $prefix = $lower + '\'
    # The registry lists subkeys in alphabetical order.
    $children = foreach ($k in $global:FixtureRegistry.Keys) {
        if ($k.StartsWith($prefix) -and $k.IndexOf('\', $prefix.Length) -lt 0) { $global:FixtureRegistry[$k].Path }
    }
    foreach ($c in (Sort-FixtureByName @($children) { $args[0] })) {
        $leaf = $c.Substring($c.LastIndexOf('\') + 1)
        [pscustomobject]@{ PSChildName = $leaf; Name = $c; PSPath = 'Microsoft.PowerShell.Core\Registry::' + $c }
    }
}

function global:Get-PSDrive {
    foreach ($d in $global:FixtureDrives) {
        $total = [long]$d.total
        $free = [long]$d.free
        [pscustomobject]@{
            Name = $d.letter; Root = $d.letter + ':\'; Description = [string]$d.label; Provider = 'FileSystem'
            Used = $(if ($total -gt 0) { $total - $free } else { $null })
            Free = $(if ($total -gt 0) { $free } else { $null })
        }
    }
}

function global:New-Object {
    # Anything but a drive goes to the real cmdlet, whose output (an array too) passes unrolled.
    if ($args.Count -lt 2 -or [string]$args[0] -notmatch '^(System\.)?IO\.DriveInfo$') {
        Microsoft.PowerShell.Utility\New-Object @args
        return
    }
    $root = [string]$args[1]
    $d = $global:FixtureDrives | Where-Object { $root -match ('^' + $_.letter + ':') } | Select-Object -First 1
    if (-not $d) { throw "no fixture drive $root" }
    $total = [long]$d.total
    [pscustomobject]@{
        Name = $d.letter + ':\'; IsReady = ($total -gt 0); VolumeLabel = [string]$d.label
        TotalSize = $total; TotalFreeSpace = [long]$d.free; AvailableFreeSpace = [long]$d.free
    }
}

function global:Get-AppxPackage {
    param([string]$ErrorAction)
    Add-FixtureCall 'Get-AppxPackage'
    if ($global:FixturePackagesFail) { Write-Error $global:FixturePackagesFail -ErrorAction $(if ($ErrorAction) { $ErrorAction } else { 'Continue' }) }
    foreach ($p in $global:FixturePackages) { if ($p) { [pscustomobject]$p } }
}

function global:subst.exe {
    if (-not $global:FixtureSubst) { return }
    foreach ($l in $global:FixtureSubst.Keys) { '{0}:\: => {1}' -f $l, $global:FixtureSubst[$l] }
}

function global:Set-Clipboard {
    param([Parameter(ValueFromPipeline)] [object]$Value)
    if ($global:FixtureClipboard) { [IO.File]::WriteAllText($global:FixtureClipboard, [string]$Value) }
}
