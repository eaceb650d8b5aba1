<#
Finds constructs that Windows PowerShell 5.1 (the powershell.exe that ships with Windows) cannot
run, by walking the syntax tree that PowerShell 7's parser builds. Returns one text per finding,
"line N: what"; nothing when the script is 5.1-clean. Parse errors are findings too.
#>

# Cmdlets that exist only in PowerShell 6 and later.
$script:NewCmdlets = @(
    'Test-Json', 'Get-Error', 'Join-String', 'ConvertFrom-Markdown', 'Show-Markdown', 'Get-MarkdownOption',
    'Set-MarkdownOption', 'Get-Uptime', 'Remove-Alias', 'Remove-Service', 'Clear-RecycleBin',
    'Get-ExperimentalFeature', 'Enable-ExperimentalFeature', 'Disable-ExperimentalFeature',
    'ConvertTo-CliXml', 'ConvertFrom-CliXml', 'Get-PSSubsystem', 'Get-SecureRandom'
)

# Parameters added after 5.1, by cmdlet (aliases of the cmdlet listed as well).
$script:NewParameters = @{
    'ForEach-Object'   = @('Parallel', 'ThrottleLimit', 'TimeoutSeconds', 'AsJob', 'UseNewRunspace')
    'ConvertFrom-Json' = @('AsHashtable', 'Depth', 'NoEnumerate', 'DateKind')
    'ConvertTo-Json'   = @('AsArray', 'EnumsAsStrings', 'EscapeHandling')
    'Join-Path'        = @('AdditionalChildPath', 'Extension')
    'Get-Content'      = @('AsByteStream')
    'Set-Content'      = @('AsByteStream')
    'Add-Content'      = @('AsByteStream')
    'Split-Path'       = @('LeafBase', 'Extension')
    'Get-ChildItem'    = @('FollowSymlink')
    'Sort-Object'      = @('Top', 'Bottom', 'Stable')
    'Get-Random'       = @('Shuffle')
    'Select-String'    = @('Raw', 'NoEmphasis', 'Culture')
    'Get-Date'         = @('AsUTC', 'UnixTimeSeconds')
    'Select-Object'    = @('SkipIndex')
    'Start-Process'    = @('Environment')
}
$script:Aliases = @{ '%' = 'ForEach-Object'; 'foreach' = 'ForEach-Object'; '?' = 'Where-Object'; 'where' = 'Where-Object'
    'gc' = 'Get-Content'; 'cat' = 'Get-Content'; 'type' = 'Get-Content'; 'sc' = 'Set-Content'; 'ac' = 'Add-Content'
    'gci' = 'Get-ChildItem'; 'ls' = 'Get-ChildItem'; 'dir' = 'Get-ChildItem'; 'sort' = 'Sort-Object'; 'sls' = 'Select-String'
    'select' = 'Select-Object'; 'saps' = 'Start-Process'; 'start' = 'Start-Process' }

# Encoding names that only PowerShell 6+ accepts (5.1 knows UTF8, Unicode, ASCII, Byte ...).
$script:NewEncodings = @('utf8NoBOM', 'utf8BOM', 'ansi')
$script:NewVariables = @('IsWindows', 'IsLinux', 'IsMacOS', 'IsCoreCLR', 'PSStyle')

# .NET members that exist only in .NET Core, by type (as written, with or without "System.").
$script:CoreOnlyStatics = @{ 'Math' = @('Clamp'); 'Path' = @('GetRelativePath', 'Join'); 'IO.Path' = @('GetRelativePath', 'Join')
    'Array' = @('Empty') }
# Instance methods that exist only in .NET Core whatever the object (Dictionary.TryAdd).
$script:CoreOnlyMethods = @('TryAdd')
# Cmdlets that write files: their default and "utf8" encodings differ between 5.1 and 6+.
$script:FileWriters = @('Out-File', 'Set-Content', 'Add-Content', 'Export-Csv', 'Tee-Object')

function Find-NonPs51Construct {
    [CmdletBinding(DefaultParameterSetName = 'Path')]
    param(
        [Parameter(Mandatory, ParameterSetName = 'Path')] [string]$Path,
        [Parameter(Mandatory, ParameterSetName = 'Text')] [string]$Text
    )
    $tokens = $null; $errors = $null
    if ($Path) {
        $ast = [System.Management.Automation.Language.Parser]::ParseFile($Path, [ref]$tokens, [ref]$errors)
    } else {
        $ast = [System.Management.Automation.Language.Parser]::ParseInput($Text, [ref]$tokens, [ref]$errors)
    }
    foreach ($e in $errors) { "line $($e.Extent.StartLineNumber): parse error: $($e.Message)" }

    if ($ast.ScriptRequirements) {
        $v = $ast.ScriptRequirements.RequiredPSVersion
        if ($v -and $v.Major -ge 6) { "line 1: #requires -Version $v" }
        if (@($ast.ScriptRequirements.RequiredPSEditions) -contains 'Core') { "line 1: #requires -PSEdition Core" }
    }
    foreach ($t in $tokens) {
        if ($t.Kind -eq 'Number' -and $t.Text -match '(?i)^0b[01]+|^(0x[0-9a-f]+|[0-9.]+(e[+-]?\d+)?)(u|us|ul|uy|y|s|n)(kb|mb|gb|tb|pb)?$') {
            "line $($t.Extent.StartLineNumber): 6+ number literal $($t.Text)"
        }
    }

    $nodes = $ast.FindAll({ $true }, $true)
    foreach ($n in $nodes) {
        $line = "line $($n.Extent.StartLineNumber)"
        $type = $n.GetType().Name
        switch ($type) {
            'TernaryExpressionAst' { "${line}: ternary operator ?:" }
            'PipelineAst' { if ($n.Background) { "${line}: background operator &" } }
            'FileRedirectionAst' {
                if (-not ($n.Location -is [System.Management.Automation.Language.VariableExpressionAst] -and $n.Location.VariablePath.UserPath -eq 'null')) {
                    "${line}: redirection to a file (no way to name its encoding)"
                }
            }
            'InvokeMemberExpressionAst' {
                $member = $n.Member.Extent.Text
                if ($n.Static -and $n.Expression -is [System.Management.Automation.Language.TypeExpressionAst]) {
                    $typeName = $n.Expression.TypeName.FullName -replace '^System\.', ''
                    if (@($script:CoreOnlyStatics[$typeName]) -contains $member) { "${line}: .NET Core-only [$typeName]::$member" }
                } elseif (-not $n.Static) {
                    if ($script:CoreOnlyMethods -contains $member) { "${line}: .NET Core-only method $member" }
                    # 5.1 has no Split(string): a text argument becomes a list of separator characters.
                    if ($member -eq 'Split' -and @($n.Arguments).Count -ge 1 -and $n.Arguments[0] -is [System.Management.Automation.Language.StringConstantExpressionAst] -and
                        $n.Arguments[0].Value.Length -gt 1) { "${line}: String.Split with a text separator" }
                }
                if ($n.NullConditional) { "${line}: null-conditional call ?." }
            }
            'PipelineChainAst' { "${line}: pipeline chain && / ||" }
            'BinaryExpressionAst' {
                if ($n.Operator -eq 'QuestionQuestion') { "${line}: null-coalescing ??" }
                if (($n.Operator -eq 'Ireplace' -or $n.Operator -eq 'Creplace' -or $n.Operator -eq 'Replace') -and
                    $n.Right -is [System.Management.Automation.Language.ArrayLiteralAst] -and
                    @($n.Right.Elements | Where-Object { $_ -is [System.Management.Automation.Language.ScriptBlockExpressionAst] }).Count) {
                    "${line}: -replace with a script block"
                }
            }
            'AssignmentStatementAst' { if ($n.Operator -eq 'QuestionQuestionEquals') { "${line}: null-coalescing assignment ??=" } }
            'MemberExpressionAst' { if ($n.NullConditional) { "${line}: null-conditional member access ?." } }
            'IndexExpressionAst' { if ($n.NullConditional) { "${line}: null-conditional index ?[]" } }
            'VariableExpressionAst' {
                if ($script:NewVariables -contains $n.VariablePath.UserPath) { "${line}: 6+ variable `$$($n.VariablePath.UserPath)" }
            }
            'StringConstantExpressionAst' {
                if ($n.StringConstantType -in 'DoubleQuoted', 'DoubleQuotedHereString') {
                    if ($n.Extent.Text -match '(^|[^`])(``)*`u\{') { "${line}: unicode escape" }
                    if ($n.Extent.Text -match '(^|[^`])(``)*`e') { "${line}: escape character ``e" }
                }
            }
            'ExpandableStringExpressionAst' {
                if ($n.Extent.Text -match '(^|[^`])(``)*`u\{') { "${line}: unicode escape" }
                if ($n.Extent.Text -match '(^|[^`])(``)*`e') { "${line}: escape character ``e" }
            }
            'ScriptBlockAst' { if ($n.CleanBlock) { "${line}: clean block" } }
            'CommandAst' {
                $name = $n.GetCommandName()
                if (-not $name) { break }
                if ($script:Aliases.ContainsKey($name)) { $name = $script:Aliases[$name] }
                if ($script:NewCmdlets -contains $name) { "${line}: 6+ cmdlet $name" }
                $params = @($n.CommandElements | Where-Object { $_ -is [System.Management.Automation.Language.CommandParameterAst] })
                $known = $script:NewParameters[$name]
                foreach ($p in $params) {
                    foreach ($k in @($known)) {
                        # Parameter names may be abbreviated to any unambiguous prefix.
                        if ($k -and $p.ParameterName.Length -ge 2 -and $k.StartsWith($p.ParameterName, 'OrdinalIgnoreCase') -and
                            -not ($name -eq 'Get-Date' -and $p.ParameterName -ieq 'UFormat')) {
                            "${line}: 6+ parameter $name -$k"
                        }
                    }
                    if ($p.ParameterName -ieq 'Encoding') {
                        $i = [array]::IndexOf($n.CommandElements, $p)
                        $v = if ($p.Argument) { $p.Argument } elseif ($i + 1 -lt $n.CommandElements.Count) { $n.CommandElements[$i + 1] }
                        if ($v -and ($script:NewEncodings -contains $v.Extent.Text.Trim("'", '"') -or $v.Extent.Text -match '^\d+$')) {
                            "${line}: 6+ encoding $($v.Extent.Text)"
                        }
                    }
                }
                if ($script:FileWriters -contains $name) {
                    $enc = @($params | Where-Object { 'Encoding'.StartsWith($_.ParameterName, 'OrdinalIgnoreCase') -and $_.ParameterName.Length -ge 2 })
                    if ($enc.Count -eq 0 -and $name -eq 'Out-File') { "${line}: Out-File without an explicit encoding" }
                    foreach ($p in $enc) {
                        $i = [array]::IndexOf($n.CommandElements, $p)
                        $v = if ($p.Argument) { $p.Argument } elseif ($i + 1 -lt $n.CommandElements.Count) { $n.CommandElements[$i + 1] }
                        if ($v -and $v.Extent.Text.Trim("'", '"') -ieq 'utf8') { "${line}: $name -Encoding utf8 (a byte-order mark in 5.1 only)" }
                    }
                }
                if ($name -eq 'Join-Path') {
                    # Count what binds to Path and ChildPath: named, colon-bound or positional;
                    # anything beyond those two is an additional child, which 5.1 lacks.
                    $values = 0
                    $els = @($n.CommandElements | Select-Object -Skip 1)
                    for ($i = 0; $i -lt $els.Count; $i++) {
                        $e = $els[$i]
                        if ($e -is [System.Management.Automation.Language.CommandParameterAst]) {
                            $pn = $e.ParameterName
                            if (@('Resolve', 'UseTransaction', 'Verbose', 'Debug') | Where-Object { $_.StartsWith($pn, 'OrdinalIgnoreCase') }) { continue }
                            if (@('Path', 'ChildPath', 'AdditionalChildPath') | Where-Object { $_.StartsWith($pn, 'OrdinalIgnoreCase') }) { $values++ }
                            if (-not $e.Argument) { $i++ }
                        } else {
                            $values++
                        }
                    }
                    if ($values -gt 2) { "${line}: Join-Path with more than one child path" }
                }
            }
        }
    }
}

Export-ModuleMember -Function Find-NonPs51Construct
