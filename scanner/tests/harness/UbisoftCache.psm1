<#
Ubisoft Connect configuration caches as bytes: a protocol buffer whose field 1 is repeated, one
record per product, each holding the product's ids (fields 1 and 2, varints) and its
configuration as YAML text (field 3).

    Import-Module scanner/tests/harness/UbisoftCache.psm1
    $bytes = New-UbisoftCache @(@{ Id = 720; Yaml = "version: 2.0`nroot:`n  name: NAME`n" }, [byte[]](0x10, 0x01))

Each item is a record @{ Id; LaunchId (default Id); Yaml }, or a byte[] put in as it is (other
fields, a broken tail). Loose = $true writes a record's fields without the enclosing field 1.
#>

function ConvertTo-Varint([long]$Value) {
    $out = [Collections.Generic.List[byte]]::new()
    do {
        $b = [byte]($Value -band 0x7F)
        $Value = $Value -shr 7
        if ($Value) { $b = $b -bor 0x80 }
        $out.Add($b)
    } while ($Value)
    , $out.ToArray()
}

function New-UbisoftRecordBytes {
    <# One record's fields: ids, then the YAML text (UTF-8) with its length. #>
    param([Parameter(Mandatory)] [hashtable]$Record)
    $launch = if ($Record.ContainsKey('LaunchId')) { $Record.LaunchId } else { $Record.Id }
    $text = [Text.Encoding]::UTF8.GetBytes($Record.Yaml)
    $out = [Collections.Generic.List[byte]]::new()
    $out.Add(0x08); $out.AddRange((ConvertTo-Varint $Record.Id))
    $out.Add(0x10); $out.AddRange((ConvertTo-Varint $launch))
    $out.Add(0x1A); $out.AddRange((ConvertTo-Varint $text.Length)); $out.AddRange($text)
    , $out.ToArray()
}

function New-UbisoftCache {
    param([Parameter(Mandatory)] [object[]]$Items)
    $out = [Collections.Generic.List[byte]]::new()
    foreach ($item in $Items) {
        if ($item -is [byte[]]) { $out.AddRange($item); continue }
        $fields = New-UbisoftRecordBytes $item
        if (-not $item.Loose) { $out.Add(0x0A); $out.AddRange((ConvertTo-Varint $fields.Length)) }
        $out.AddRange($fields)
    }
    , $out.ToArray()
}

Export-ModuleMember -Function New-UbisoftCache, ConvertTo-Varint
