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

    $nodes = $ast.FindAll({ $true }, $true)
    foreach ($n in $nodes) {
        $line = "line $($n.Extent.StartLineNumber)"
        $type = $n.GetType().Name
        switch ($type) {
            'TernaryExpressionAst' { "${line}: ternary operator ?:" }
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
            'InvokeMemberExpressionAst' { if ($n.NullConditional) { "${line}: null-conditional call ?." } }
            'IndexExpressionAst' { if ($n.NullConditional) { "${line}: null-conditional index ?[]" } }
            'VariableExpressionAst' {
                if ($script:NewVariables -contains $n.VariablePath.UserPath) { "${line}: 6+ variable `$$($n.VariablePath.UserPath)" }
            }
            'StringConstantExpressionAst' {
                if ($n.Extent.Text -match '`u\{') { "${line}: unicode escape" }
            }
            'ExpandableStringExpressionAst' {
                if ($n.Extent.Text -match '`u\{') { "${line}: unicode escape" }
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
                if ($name -eq 'Join-Path') {
                    $positional = @($n.CommandElements | Select-Object -Skip 1 | Where-Object { $_ -isnot [System.Management.Automation.Language.CommandParameterAst] })
                    $named = @($params | Where-Object { -not $_.Argument }).Count
                    if ($positional.Count - $named -gt 2) { "${line}: Join-Path with more than one child path" }
                }
            }
        }
    }
}

Export-ModuleMember -Function Find-NonPs51Construct
