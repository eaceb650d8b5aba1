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

# Regex operators that ignore case. .NET Framework folds case by the user's culture, so in
# Turkish and Azerbaijani an upper-case I becomes a dotless i that no [A-Za-z] range holds.
$script:FoldingOperators = @('Imatch', 'Inotmatch', 'Ireplace', 'Isplit')

# Whether a regex pattern has a character class with a range over ASCII letters ([A-Z], [a-f0-9]).
function Test-LetterRange([string]$Pattern) {
    $plain = [regex]::Replace($Pattern, '\\.', '_')
    foreach ($c in [regex]::Matches($plain, '\[\^?\]?[^\]]*\]')) {
        if ($c.Value -cmatch '[A-Za-z]-[A-Za-z]') { return $true }
    }
    return $false
}

# Whether a regex pattern holds a letter I or i that a case-insensitive match folds by culture.
# .NET Framework lowers the pattern's letters and the text's by the user's culture: in Turkish and
# Azerbaijani I lowers to a dotless i, so 'Riot' misses "RIOT" and 'INTEGER' misses "integer". A
# class that lists both cases as single letters ([Ii]) holds both lowered forms and still matches
# either; escapes, group names and inline options are not letters to match.
function Test-FoldedI([string]$Pattern) {
    $plain = [regex]::Replace($Pattern, '\\[pPk]\{[^}]*\}|\\k<[^>]*>|\\.', '_')
    $plain = [regex]::Replace($plain, '\(\?[imnsx-]+[:)]|\(\?<(?![=!])[^>]*>|\(\?''[^'']*''', '(')
    foreach ($c in [regex]::Matches($plain, '\[\^?\]?[^\]]*\]')) {
        $inner = $c.Value.Substring(1, $c.Value.Length - 2)
        if ($inner -cmatch 'I' -and $inner -cmatch 'i') { continue }
        if ($inner -cmatch '[Ii]') { return $true }
    }
    return ([regex]::Replace($plain, '\[\^?\]?[^\]]*\]', '_') -cmatch '[Ii]')
}

# The text of a pattern operand: a constant, or a variable the script assigns one constant.
function Get-PatternText($Ast, $Constants) {
    if ($Ast -is [System.Management.Automation.Language.ArrayLiteralAst]) { $Ast = $Ast.Elements[0] }
    if ($Ast -is [System.Management.Automation.Language.StringConstantExpressionAst]) { return $Ast.Value }
    if ($Ast -is [System.Management.Automation.Language.ExpandableStringExpressionAst]) { return $Ast.Value }
    if ($Ast -is [System.Management.Automation.Language.VariableExpressionAst]) {
        $name = $Ast.VariablePath.UserPath
        if ($Constants.ContainsKey($name)) { return $Constants[$name] }
    }
    return $null
}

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

    if ($Path) {
        # Windows PowerShell 5.1 reads a script without a byte-order mark in the ANSI code page,
        # so any non-ASCII text in it must come with the UTF-8 mark.
        $bytes = [IO.File]::ReadAllBytes($Path)
        $bom = $bytes.Length -ge 3 -and $bytes[0] -eq 0xEF -and $bytes[1] -eq 0xBB -and $bytes[2] -eq 0xBF
        if (-not $bom) {
            $line = 1
            foreach ($b in $bytes) {
                if ($b -eq 10) { $line++ }
                elseif ($b -ge 0x80) { "line ${line}: non-ASCII text in a file without a UTF-8 byte-order mark (5.1 reads it in the ANSI code page)"; break }
            }
        }
    }

    # Variables the script assigns one constant text to, for patterns named by a variable, and
    # variables it assigns only @{} tables to, for lookups.
    $constants = New-Object 'System.Collections.Generic.Dictionary[string,string]' ([StringComparer]::OrdinalIgnoreCase)
    $hashVars = New-Object 'System.Collections.Generic.HashSet[string]' ([StringComparer]::OrdinalIgnoreCase)
    $otherVars = New-Object 'System.Collections.Generic.HashSet[string]' ([StringComparer]::OrdinalIgnoreCase)
    foreach ($a in $ast.FindAll({ $args[0] -is [System.Management.Automation.Language.AssignmentStatementAst] }, $true)) {
        if ($a.Left -isnot [System.Management.Automation.Language.VariableExpressionAst]) { continue }
        $name = $a.Left.VariablePath.UserPath
        $right = $a.Right
        if ($right -is [System.Management.Automation.Language.CommandExpressionAst]) { $right = $right.Expression }
        if ($right -is [System.Management.Automation.Language.ConvertExpressionAst]) { $right = $right.Child }
        if ($right -is [System.Management.Automation.Language.StringConstantExpressionAst]) { $constants[$name] = $right.Value }
        if ($right -is [System.Management.Automation.Language.HashtableAst]) { $null = $hashVars.Add($name) } else { $null = $otherVars.Add($name) }
    }
    $hashVars.ExceptWith($otherVars)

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
                if ($n.Expression -is [System.Management.Automation.Language.VariableExpressionAst] -and $hashVars.Contains($n.Expression.VariablePath.UserPath) -and
                    $member -in 'ContainsKey', 'Contains', 'Add' -and @($n.Arguments).Count -ge 1 -and $n.Arguments[0] -isnot [System.Management.Automation.Language.ConstantExpressionAst]) {
                    "${line}: @{} table `$$($n.Expression.VariablePath.UserPath) looked up with a computed key (compares by culture in 5.1)"
                }
                if ($n.Static -and $n.Expression -is [System.Management.Automation.Language.TypeExpressionAst] -and
                    $n.Expression.TypeName.FullName -match '^(System\.)?(Text\.RegularExpressions\.)?Regex$' -and $member -in 'Match', 'Matches', 'IsMatch', 'Replace', 'Split' -and
                    @($n.Arguments).Count -ge 2) {
                    $pattern = Get-PatternText $n.Arguments[1] $constants
                    $opts = @($n.Arguments | Select-Object -Skip 2 | ForEach-Object { $_.Extent.Text }) -join ' '
                    # CultureInvariant folds case by the invariant culture, the same on every PC.
                    $folds = $opts -notmatch 'CultureInvariant' -and ($opts -match 'IgnoreCase' -or ($null -ne $pattern -and $pattern -cmatch '\(\?[a-z]*i'))
                    if ($folds -and $null -eq $pattern) { "${line}: [regex]::$member ignoring case with a pattern the guard cannot read (a text, or a variable set once to one)" }
                    if ($folds -and $null -ne $pattern -and (Test-LetterRange $pattern)) { "${line}: [regex]::$member ignoring case over a letter range" }
                    if ($folds -and $null -ne $pattern -and (Test-FoldedI $pattern)) { "${line}: [regex]::$member ignoring case over a letter I or i (write [Ii])" }
                }
            }
            'PipelineChainAst' { "${line}: pipeline chain && / ||" }
            'BinaryExpressionAst' {
                if ($n.Operator -eq 'QuestionQuestion') { "${line}: null-coalescing ??" }
                if ($script:FoldingOperators -contains [string]$n.Operator) {
                    $pattern = Get-PatternText $n.Right $constants
                    $op = ([string]$n.Operator).Substring(1).ToLowerInvariant()
                    if ($null -eq $pattern -and $n.Right -isnot [System.Management.Automation.Language.ScriptBlockExpressionAst]) {
                        "${line}: case-insensitive -$op with a pattern the guard cannot read (a text, or a variable set once to one; or -c$op)"
                    }
                    if ($null -ne $pattern -and (Test-LetterRange $pattern)) {
                        "${line}: case-insensitive -$op over a letter range (use -c$op and list both cases)"
                    }
                    if ($null -ne $pattern -and (Test-FoldedI $pattern)) {
                        $operand = if ($n.Right -is [System.Management.Automation.Language.ArrayLiteralAst]) { $n.Right.Elements[0] } else { $n.Right }
                        $named = if ($operand -is [System.Management.Automation.Language.VariableExpressionAst]) { " (the pattern in `$$($operand.VariablePath.UserPath))" }
                        "${line}: case-insensitive -$op over a letter I or i$named (Turkish folds I to a dotless i: write [Ii], or -c$op)"
                    }
                }
                if ([string]$n.Operator -match '^C?(match|notmatch|replace|split)$' -or $script:FoldingOperators -contains [string]$n.Operator) {
                    $pattern = Get-PatternText $n.Right $constants
                    if ($null -ne $pattern -and $pattern -cmatch '\(\?[a-z]*i' -and (Test-LetterRange $pattern)) { "${line}: (?i) over a letter range" }
                    if ($null -ne $pattern -and $pattern -cmatch '\(\?[a-z]*i' -and $script:FoldingOperators -notcontains [string]$n.Operator -and (Test-FoldedI $pattern)) {
                        "${line}: (?i) over a letter I or i (write [Ii])"
                    }
                }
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
            'UnaryExpressionAst' {
                if ([string]$n.TokenKind -eq 'Isplit' -and (Test-LetterRange (Get-PatternText $n.Child $constants))) {
                    "${line}: case-insensitive -split over a letter range (use -csplit and list both cases)"
                }
                if ([string]$n.TokenKind -eq 'Isplit' -and (Test-FoldedI (Get-PatternText $n.Child $constants))) {
                    "${line}: case-insensitive -split over a letter I or i (write [Ii], or -csplit)"
                }
            }
            'SwitchStatementAst' {
                if (([string]$n.Flags -match 'Regex') -and ([string]$n.Flags -notmatch 'CaseSensitive')) {
                    foreach ($clause in $n.Clauses) {
                        $pattern = Get-PatternText $clause.Item1 $constants
                        if (Test-LetterRange $pattern) { "${line}: switch -regex over a letter range without -casesensitive" }
                        if (Test-FoldedI $pattern) { "${line}: switch -regex over a letter I or i without -casesensitive (write [Ii])" }
                    }
                }
            }
            'HashtableAst' {
                # An empty table is filled with computed keys, which 5.1's @{} compares by culture.
                if ($n.KeyValuePairs.Count -eq 0) { "${line}: empty @{} table (compares its keys by culture in 5.1; build it with [StringComparer]::OrdinalIgnoreCase)" }
            }
            'IndexExpressionAst' {
                $stored = $n.Parent -is [System.Management.Automation.Language.AssignmentStatementAst] -and [object]::ReferenceEquals($n.Parent.Left, $n)
                if (-not $stored -and $n.Target -is [System.Management.Automation.Language.VariableExpressionAst] -and $hashVars.Contains($n.Target.VariablePath.UserPath) -and
                    $n.Index -isnot [System.Management.Automation.Language.ConstantExpressionAst]) {
                    "${line}: @{} table `$$($n.Target.VariablePath.UserPath) looked up with a computed key (compares by culture in 5.1)"
                }
            }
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

$script:Allowed = Import-PowerShellDataFile -LiteralPath (Join-Path $PSScriptRoot 'Ps51Allowed.psd1')

# A type name as the allow-list writes it: no "System." anywhere, no quotes.
function ConvertTo-ListedTypeName([string]$Name) {
    return ([regex]::Replace($Name.Trim("'", '"'), '(?<![\w.])System\.', ''))
}

<#
Finds every use of Windows PowerShell or .NET in a script that the checked-in allow-list
(Ps51Allowed.psd1) does not name: a cmdlet or program, a parameter of a cmdlet, a .NET type, a
static member of a type, a method called on an object. Functions the script defines are its own.
Returns "line N: what" texts; nothing when every use is listed.
#>
function Find-UnlistedUse {
    [CmdletBinding(DefaultParameterSetName = 'Path')]
    param(
        [Parameter(Mandatory, ParameterSetName = 'Path')] [string]$Path,
        [Parameter(Mandatory, ParameterSetName = 'Text')] [string]$Text
    )
    $tokens = $null; $errors = $null
    if ($Path) { $ast = [System.Management.Automation.Language.Parser]::ParseFile($Path, [ref]$tokens, [ref]$errors) }
    else { $ast = [System.Management.Automation.Language.Parser]::ParseInput($Text, [ref]$tokens, [ref]$errors) }
    $A = $script:Allowed
    $own = @($ast.FindAll({ $args[0] -is [System.Management.Automation.Language.FunctionDefinitionAst] }, $true) | ForEach-Object { $_.Name })
    $types = New-Object 'System.Collections.Generic.HashSet[string]' ([StringComparer]::OrdinalIgnoreCase)
    foreach ($t in $A.Types) { $null = $types.Add($t) }

    foreach ($n in $ast.FindAll({ $true }, $true)) {
        $line = "line $($n.Extent.StartLineNumber)"
        if ($n -is [System.Management.Automation.Language.CommandAst]) {
            $name = $n.GetCommandName()
            if (-not $name -or $own -contains $name) { continue }
            if ($A.Programs -contains $name) { continue }
            if (-not $A.Cmdlets.ContainsKey($name)) { "${line}: cmdlet $name is not on the 5.1 allow-list"; continue }
            foreach ($e in $n.CommandElements) {
                if ($e -isnot [System.Management.Automation.Language.CommandParameterAst]) { continue }
                $pn = $e.ParameterName
                if (@($A.Cmdlets[$name]) -notcontains $pn -and $A.CommonParameters -notcontains $pn) { "${line}: parameter $name -$pn is not on the 5.1 allow-list" }
            }
            if ($name -eq 'New-Object' -and $n.CommandElements.Count -ge 2 -and $n.CommandElements[1] -is [System.Management.Automation.Language.StringConstantExpressionAst]) {
                $tn = ConvertTo-ListedTypeName $n.CommandElements[1].Value
                if (-not $types.Contains($tn)) { "${line}: type $tn is not on the 5.1 allow-list" }
            }
        } elseif ($n -is [System.Management.Automation.Language.TypeExpressionAst] -or $n -is [System.Management.Automation.Language.TypeConstraintAst]) {
            $tn = ConvertTo-ListedTypeName $(if ($n -is [System.Management.Automation.Language.TypeExpressionAst]) { $n.TypeName.FullName } else { $n.TypeName.FullName })
            if (-not $types.Contains($tn)) { "${line}: type $tn is not on the 5.1 allow-list" }
        } elseif ($n -is [System.Management.Automation.Language.MemberExpressionAst]) {
            $member = $n.Member.Extent.Text
            if ($n.Static) {
                if ($n.Expression -is [System.Management.Automation.Language.TypeExpressionAst]) {
                    $tn = ConvertTo-ListedTypeName $n.Expression.TypeName.FullName
                    $listed = $null
                    foreach ($k in $A.Statics.Keys) { if ([string]::Equals($k, $tn, [StringComparison]::OrdinalIgnoreCase)) { $listed = $A.Statics[$k] } }
                    if (@($listed) -notcontains $member) { "${line}: static member [$tn]::$member is not on the 5.1 allow-list" }
                } elseif ($A.DefinedStatics -notcontains $member) {
                    "${line}: static member ::$member of a defined type is not on the 5.1 allow-list"
                }
            } elseif ($n -is [System.Management.Automation.Language.InvokeMemberExpressionAst] -and $A.Methods -notcontains $member) {
                "${line}: method .$member() is not on the 5.1 allow-list"
            }
        }
    }
}

Export-ModuleMember -Function Find-NonPs51Construct, Find-UnlistedUse
