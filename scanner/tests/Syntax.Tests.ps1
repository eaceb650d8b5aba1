BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/Ps51Syntax.psm1') -Force
    $script:Scanner = [IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../stowly-scan.ps1'))
}

Describe 'Windows PowerShell 5.1 syntax' {
    It 'the scanner uses no construct that Windows PowerShell 5.1 lacks' {
        Find-NonPs51Construct -Path $script:Scanner | Should -BeNullOrEmpty
    }

    It 'flags <what>' -TestCases @(
        @{ what = 'the ternary operator'; code = '$a = $b ? 1 : 2' }
        @{ what = 'null coalescing'; code = '$a = $b ?? 3' }
        @{ what = 'null-coalescing assignment'; code = '$a ??= 3' }
        @{ what = 'null-conditional member access'; code = '${b}?.Name' }
        @{ what = 'null-conditional index'; code = '${b}?[0]' }
        @{ what = 'a && chain'; code = 'Get-Item x && Get-Item y' }
        @{ what = 'a || chain'; code = 'Get-Item x || Get-Item y' }
        @{ what = 'Get-Content -AsByteStream'; code = 'Get-Content -LiteralPath x -AsByteStream' }
        @{ what = 'an abbreviated -AsByteStream'; code = 'gc x -AsByte' }
        @{ what = 'ForEach-Object -Parallel'; code = '1..3 | ForEach-Object -Parallel { $_ }' }
        @{ what = '% -Parallel'; code = '1..3 | % -Parallel { $_ }' }
        @{ what = 'ConvertFrom-Json -AsHashtable'; code = '$t | ConvertFrom-Json -AsHashtable' }
        @{ what = 'ConvertFrom-Json -Depth'; code = '$t | ConvertFrom-Json -Depth 5' }
        @{ what = 'Join-Path -AdditionalChildPath'; code = 'Join-Path a b -AdditionalChildPath c' }
        @{ what = 'Join-Path with three parts'; code = 'Join-Path a b c' }
        @{ what = 'a 6+ encoding name'; code = 'Set-Content x -Value y -Encoding utf8NoBOM' }
        @{ what = 'a code-page number as encoding'; code = 'Get-Content x -Encoding 28591' }
        @{ what = 'a 6+ cmdlet'; code = 'Test-Json -Json $t' }
        @{ what = 'a 6+ automatic variable'; code = 'if ($IsWindows) { 1 }' }
        @{ what = 'the `u{} escape'; code = '$s = "`u{2014}"' }
        @{ what = '-replace with a script block'; code = '$s -replace "a", { $_.Value.ToUpper() }' }
        @{ what = 'Split-Path -LeafBase'; code = 'Split-Path x -LeafBase' }
        @{ what = 'Sort-Object -Top'; code = '$x | Sort-Object -Top 3' }
        @{ what = 'a parse error'; code = 'function f( {' }
    ) {
        param($what, $code)
        Find-NonPs51Construct -Text $code | Should -Not -BeNullOrEmpty
    }

    It 'accepts 5.1 code: <what>' -TestCases @(
        @{ what = 'if/else and -replace with text'; code = 'if ($a) { $b -replace "x", "y" } else { 2 }' }
        @{ what = 'Join-Path with one child'; code = 'Join-Path $a "b"' }
        @{ what = 'Get-Content -Encoding UTF8'; code = 'Get-Content -LiteralPath x -Encoding UTF8 -Raw' }
        @{ what = 'ConvertFrom-Json from the pipeline'; code = '$t | ConvertFrom-Json' }
        @{ what = 'ForEach-Object with a block'; code = '1..3 | ForEach-Object { $_ }' }
        @{ what = 'static calls and ordered tables'; code = '$o = [ordered]@{ a = [IO.Path]::GetFileName($p) }' }
    ) {
        param($what, $code)
        Find-NonPs51Construct -Text $code | Should -BeNullOrEmpty
    }
}

Describe 'Read-only promise' {
    BeforeAll {
        $tokens = $null; $errors = $null
        $script:Ast = [System.Management.Automation.Language.Parser]::ParseFile($script:Scanner, [ref]$tokens, [ref]$errors)
    }

    It 'calls no cmdlet that writes, moves or deletes' {
        $writers = 'Set-ItemProperty', 'New-ItemProperty', 'Remove-ItemProperty', 'New-Item', 'Remove-Item', 'Set-Item',
            'Copy-Item', 'Move-Item', 'Rename-Item', 'Clear-Item', 'Set-Content', 'Add-Content', 'Clear-Content', 'Out-File',
            'Export-Csv', 'Export-Clixml', 'Start-Process', 'Invoke-Expression', 'Add-Type'
        $used = $script:Ast.FindAll({ $args[0] -is [System.Management.Automation.Language.CommandAst] }, $true) |
            ForEach-Object { $_.GetCommandName() } | Where-Object { $writers -contains $_ }
        $used | Should -BeNullOrEmpty
    }

    It 'writes through .NET exactly once: the report' {
        $calls = $script:Ast.FindAll({ $args[0] -is [System.Management.Automation.Language.InvokeMemberExpressionAst] }, $true) |
            Where-Object { $_.Member.Extent.Text -match '^(Write\w*|Append\w*|Create\w*|Delete|Move\w*|Copy\w*|Open\w*|SetLength|Set(LastWrite|Creation|LastAccess)\w*|SetAttributes|Encrypt|Decrypt)$' -or
                ($_.Member.Extent.Text -eq 'Replace' -and $_.Expression -is [System.Management.Automation.Language.TypeExpressionAst]) }
        @($calls | ForEach-Object { $_.Extent.Text -replace '\(.*', '' }) | Should -Be @('[IO.File]::WriteAllText')
    }

    It 'opens with the promise, the output and the parameters in its header' {
        $help = $script:Ast.Extent.Text.Substring(0, $script:Ast.Extent.Text.IndexOf('#>'))
        $lines = $help -split "`r?`n"
        $lines[1] | Should -BeExactly 'Stowly full-drive scanner'
        $lines[2] | Should -BeExactly 'READ-ONLY: this script only reads registry values and files. It never writes to the registry'
        $lines[3] | Should -BeExactly '(no Set-ItemProperty / New-Item / Remove-Item anywhere) and writes exactly one file: the JSON report.'
        $lines | Should -Contain 'Output: stowly-scan.json on the Desktop (also copied to the clipboard). Import it in Stowly.'
        $lines | Should -Contain 'Parameters (optional): -OutFile <path> writes the report there instead; -NoClipboard skips the clipboard copy.'
    }
}

Describe 'Contact with the machine' {
    BeforeAll {
        $tokens = $null; $errors = $null
        $script:Ast = [System.Management.Automation.Language.Parser]::ParseFile($script:Scanner, [ref]$tokens, [ref]$errors)
        function script:Callers([string]$Command) {
            $script:Ast.FindAll({ $args[0] -is [System.Management.Automation.Language.CommandAst] -and $args[0].GetCommandName() -eq $Command }, $true) |
                ForEach-Object {
                    $p = $_.Parent
                    while ($p -and $p -isnot [System.Management.Automation.Language.FunctionDefinitionAst]) { $p = $p.Parent }
                    if ($p) { $p.Name } else { '(script)' }
                }
        }
    }

    It 'takes only -OutFile and -NoClipboard' {
        @($script:Ast.ParamBlock.Parameters.Name.VariablePath.UserPath) | Should -Be @('OutFile', 'NoClipboard')
    }

    It 'reads registry values only in Get-Reg' {
        @(Callers 'Get-ItemProperty' | Sort-Object -Unique) | Should -Be @('Get-Reg')
    }

    It 'names registry paths only through Get-Reg and Get-RegChildren' {
        $hives = $script:Ast.FindAll({ $args[0] -is [System.Management.Automation.Language.CommandAst] -and
                $args[0].GetCommandName() -in 'Get-ChildItem', 'Get-Item', 'Test-Path', 'Get-ItemPropertyValue' }, $true) |
            Where-Object { $_.Extent.Text -match 'HK(LM|CU):' }
        $hives | Should -BeNullOrEmpty
    }

    It 'asks for drives, packages and the clipboard through their commands' {
        @(Callers 'Get-PSDrive') | Should -Not -BeNullOrEmpty
        @(Callers 'Get-AppxPackage') | Should -Not -BeNullOrEmpty
        @(Callers 'Set-Clipboard') | Should -HaveCount 1
        $script:Ast.Extent.Text | Should -Not -Match '(?i)\[Microsoft\.Win32\.Registry|Windows\.Forms\.Clipboard|DriveInfo\]::GetDrives'
    }
}
