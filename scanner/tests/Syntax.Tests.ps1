BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/Ps51Syntax.psm1') -Force
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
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
        @{ what = 'the background operator'; code = 'Start-Sleep 1 &' }
        @{ what = 'a binary literal'; code = '$a = 0b1010' }
        @{ what = 'an unsigned literal'; code = '$a = 5u' }
        @{ what = 'a byte literal with a hex value'; code = '$a = 0x1Fuy' }
        @{ what = 'a short literal'; code = '$a = 3s' }
        @{ what = 'a BigInteger literal'; code = '$a = 10n' }
        @{ what = '[Array]::Empty'; code = '$a = [Array]::Empty[int]()' }
        @{ what = '#requires -Version 7'; code = "#requires -Version 7.2`n1" }
        @{ what = '#requires -PSEdition Core'; code = "#requires -PSEdition Core`n1" }
        @{ what = 'the `e escape'; code = '$s = "`e[31m"' }
        @{ what = 'Math.Clamp'; code = '[Math]::Clamp($a, 1, 3)' }
        @{ what = 'Path.GetRelativePath'; code = '[System.IO.Path]::GetRelativePath($a, $b)' }
        @{ what = 'Path.Join'; code = '[IO.Path]::Join($a, $b)' }
        @{ what = 'Dictionary.TryAdd'; code = '$d.TryAdd("k", 1)' }
        @{ what = 'String.Split with a text separator'; code = '$s.Split(", ")' }
        @{ what = 'Out-File without an encoding'; code = 'Out-File -FilePath x -InputObject y' }
        @{ what = 'a > redirection'; code = '"x" > out.txt' }
        @{ what = 'a >> redirection'; code = '"x" >> out.txt' }
        @{ what = 'writing with -Encoding utf8'; code = 'Set-Content x -Value y -Encoding utf8' }
        @{ what = 'Out-File -Encoding UTF8'; code = 'Out-File x -Encoding UTF8 -InputObject y' }
        @{ what = 'Join-Path with named path and child and one more'; code = 'Join-Path -Path a -ChildPath b c' }
        @{ what = 'Join-Path with the child named and one more'; code = 'Join-Path a -ChildPath b c' }
        @{ what = 'Join-Path with a switch before three parts'; code = 'Join-Path -Resolve a b c' }
        @{ what = 'Join-Path with a colon-bound path'; code = 'Join-Path -Path:a b c' }
        @{ what = '-match over a letter range'; code = 'if ($p -match ''^[A-Za-z]:\\$'') { 1 }' }
        @{ what = '-notmatch over a range of a pattern variable'; code = '$drive = ''^[a-z]:''; $p -notmatch $drive' }
        @{ what = '-imatch over a letter range'; code = '$p -imatch ''[A-F0-9]+''' }
        @{ what = '-replace over a letter range'; code = '$p -replace ''^[A-Z]:'', ''''' }
        @{ what = '-split over a letter range'; code = '$p -split ''[a-z]''' }
        @{ what = 'unary -split over a letter range'; code = '-split ''[a-z]''' }
        @{ what = '(?i) over a letter range even with -cmatch'; code = '$p -cmatch ''(?i)^[a-z]:''' }
        @{ what = '[regex]::Match ignoring case over a letter range'; code = '[regex]::Match($p, ''^[a-z]:'', ''IgnoreCase'')' }
        @{ what = 'switch -regex over a letter range'; code = 'switch -regex ($p) { ''^[A-Za-z]:'' { 1 } }' }
        @{ what = 'an empty table'; code = '$seen = @{}' }
        @{ what = 'an empty ordered table'; code = '$seen = [ordered]@{}' }
        @{ what = 'a written-out table looked up with a computed key'; code = '$codes = @{ wow = ''WoW'' }; $codes[$uid]' }
        @{ what = 'a written-out table asked for a computed key'; code = '$codes = @{ wow = ''WoW'' }; $codes.ContainsKey($uid)' }
        @{ what = '-match with a capital I'; code = '$n -match ''^INTEGER\s+KEY''' }
        @{ what = '-notmatch with a small i'; code = '$n -notmatch ''^Riot Client$''' }
        @{ what = '-replace with an I in a pattern variable'; code = '$names = ''^(Origin|Steam)$''; $n -replace $names, ''''' }
        @{ what = '-split over an i'; code = '$p -split ''i''' }
        @{ what = 'unary -split over an i'; code = '-split ''i''' }
        @{ what = 'a class holding one case of I'; code = '$p -match ''^[HI]$''' }
        @{ what = '(?i) over an I even with -cmatch'; code = '$p -cmatch ''(?i)^Riot''' }
        @{ what = '[regex]::Match ignoring case over an i'; code = '[regex]::Match($p, ''^epic'', ''IgnoreCase'')' }
        @{ what = '[regex] ignoring case with a pattern the guard cannot read'; code = '[regex]::IsMatch($p, $list[1], ''IgnoreCase'')' }
        @{ what = 'switch -regex over an I'; code = 'switch -regex ($p) { ''^Origin$'' { 1 } }' }
        @{ what = 'a case-insensitive match with a pattern the guard cannot read'; code = '$n -match $patterns[1]' }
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
        @{ what = 'long, hex and multiplier literals'; code = '$a = 5l + 0x1F + 1kb + 1.5' }
        @{ what = 'a backtick-e in a single-quoted text or after an escaped backtick'; code = '$a = ''`e''; $b = "``e"; $c = "a`tb"' }
        @{ what = 'Split with one separator character'; code = '$s.Split(",")' }
        @{ what = 'a redirection of errors to $null'; code = 'Get-Item x 2>$null' }
        @{ what = 'Join-Path with common parameters'; code = 'Join-Path a b -ErrorAction SilentlyContinue' }
        @{ what = 'Join-Path with -Resolve'; code = 'Join-Path -Resolve -Path a -ChildPath b' }
        @{ what = '-cmatch over both cases'; code = '$p -cmatch ''^[A-Za-z]:\\$''' }
        @{ what = '-match without a letter range'; code = '$p -match ''^\d+$''; $p -match ''[\x00-\x1F]''; $p -match ''\[a-z\]''' }
        @{ what = '-creplace and -csplit over a letter range'; code = '$p -creplace ''[A-Z]'', ''x''; $p -csplit ''[a-z]''' }
        @{ what = 'switch -regex -casesensitive'; code = 'switch -regex -casesensitive ($p) { ''^[A-Za-z]:'' { 1 } }' }
        @{ what = 'a table looked up with a constant key and a record filled in'; code = '$r = [ordered]@{ a = 1 }; $r[''a'']; $r[$k] = 2' }
        @{ what = 'both cases of I in one class'; code = '$n -match ''^R[Ii]ot Cl[iI]ent$''; $n -replace ''[^Ii]'', ''''' }
        @{ what = 'an I matched case-sensitively'; code = '$n -cmatch ''^INTEGER''; $n -creplace ''i'', ''''; $n -csplit ''I''' }
        @{ what = 'escapes, group names and inline options'; code = '$p -match ''(?<id>\d+)\s*\b(?:x)\p{IsBasicLatin}''; $p -match ''(?i)^\d+$''' }
        @{ what = '[regex] ignoring case by the invariant culture'; code = '[regex]::IsMatch($p, $list[1], ''IgnoreCase, CultureInvariant''); [regex]::Match($p, ''^epic'', ''IgnoreCase, CultureInvariant'')' }
        @{ what = '[regex] matching case-sensitively over an i'; code = '[regex]::Match($p, ''^epic'')' }
    ) {
        param($what, $code)
        Find-NonPs51Construct -Text $code | Should -BeNullOrEmpty
    }
}

Describe 'Case-insensitive patterns on a Turkish PC' {
    # PowerShell 7's regex folds I by the culture as .NET Framework does (a dotless i in Turkish),
    # so what the guard lets through can be run here: it must match the same texts in tr-TR as
    # in the invariant culture, and what it flags must really differ there. A regex keeps the
    # culture it was made in and -match keeps the regexes it made, so each one is made afresh.
    BeforeAll {
        function script:Test-InCulture([string]$Culture, [string]$Pattern, [string]$Text) {
            $thread = [Threading.Thread]::CurrentThread
            $saved = $thread.CurrentCulture
            try {
                $thread.CurrentCulture = $Culture
                (New-Object regex ($Pattern, [Text.RegularExpressions.RegexOptions]::IgnoreCase)).IsMatch($Text)
            } finally { $thread.CurrentCulture = $saved }
        }
    }

    It 'flags <pattern> only when "<text>" matches it differently in tr-TR' -TestCases @(
        @{ pattern = '^Riot Client$'; text = 'RIOT CLIENT'; flagged = $true }
        @{ pattern = '^INTEGER\s+PRIMARY'; text = 'integer primary'; flagged = $true }
        @{ pattern = '^[HI]$'; text = 'i'; flagged = $true }
        @{ pattern = '^R[Ii]ot Cl[Ii]ent$'; text = 'RIOT CLIENT'; flagged = $false }
        @{ pattern = '^[Ii]NTEGER\s+PR[Ii]MARY'; text = 'integer primary'; flagged = $false }
        @{ pattern = '^(?<id>\d+)$'; text = '42'; flagged = $false }
    ) {
        param($pattern, $text, $flagged)
        $code = '$t -match ''' + $pattern.Replace("'", "''") + ''''
        [bool](Find-NonPs51Construct -Text $code) | Should -Be $flagged
        ((Test-InCulture 'tr-TR' $pattern $text) -ne (Test-InCulture '' $pattern $text)) | Should -Be $flagged
    }

    It 'the scanner''s own patterns match either case of I there' {
        # In a process of its own, so that no regex made in another culture is reused.
        $probe = (Get-ScannerFunction Sql-Columns) + @'

[Threading.Thread]::CurrentThread.CurrentCulture = 'tr-TR'
$names = $args[0]
foreach ($folder in 'RIOT CLIENT', 'riot client', 'ORIGIN', 'EPIC ONLINE SERVICES', 'gamingservices', 'EASYANTICHEAT') {
    "$folder=$($folder -match $names)"
}
foreach ($c in (Sql-Columns 'CREATE TABLE t (id integer primary key, name text, constraint c unique (name))')) { "$($c[0])=$($c[1])" }
'@
        $tokens = $null; $errors = $null
        $ast = [System.Management.Automation.Language.Parser]::ParseFile($script:Scanner, [ref]$tokens, [ref]$errors)
        $names = @($ast.FindAll({ $args[0] -is [System.Management.Automation.Language.AssignmentStatementAst] -and
                    $args[0].Left.Extent.Text -eq '$launcherNames' }, $true))[0].Right.Expression.Value
        $file = Join-Path $TestDrive 'turkish.ps1'
        [IO.File]::WriteAllText($file, $probe)
        $lines = & (Get-PwshPath) -NoProfile -NonInteractive -File $file $names
        $lines | Should -Be @('RIOT CLIENT=True', 'riot client=True', 'ORIGIN=True', 'EPIC ONLINE SERVICES=True', 'gamingservices=True',
            'EASYANTICHEAT=True', 'id=True', 'name=False')
    }
}

Describe 'The allow-list of what Windows PowerShell 5.1 and .NET Framework 4.8 offer' {
    It 'the scanner uses nothing the list does not name' {
        Find-UnlistedUse -Path $script:Scanner | Should -BeNullOrEmpty
    }

    It 'flags <what>' -TestCases @(
        @{ what = 'a cmdlet not listed'; code = 'Get-Content -LiteralPath x'; finding = 'line 1: cmdlet Get-Content is not on the 5.1 allow-list' }
        @{ what = 'a parameter not listed of a listed cmdlet'; code = 'Get-ChildItem -LiteralPath x -Recurse'; finding = 'line 1: parameter Get-ChildItem -Recurse is not on the 5.1 allow-list' }
        @{ what = 'an abbreviated parameter'; code = 'Test-Path -Lit x'; finding = 'line 1: parameter Test-Path -Lit is not on the 5.1 allow-list' }
        @{ what = 'a static member not listed of a listed type'; code = '[IO.Path]::GetRelativePath($a, $b)'; finding = 'line 1: static member [IO.Path]::GetRelativePath is not on the 5.1 allow-list' }
        @{ what = 'a static member spelled with System.'; code = '[System.Math]::Clamp(1, 2, 3)'; finding = 'line 1: static member [Math]::Clamp is not on the 5.1 allow-list' }
        @{ what = 'a method not listed'; code = '$d.TryAdd(1, 2)'; finding = 'line 1: method .TryAdd() is not on the 5.1 allow-list' }
        @{ what = 'a type not listed in a cast'; code = '[Net.IPAddress]$a'; finding = 'line 1: type Net.IPAddress is not on the 5.1 allow-list' }
        @{ what = 'a type not listed given to New-Object'; code = 'New-Object System.Net.WebClient'; finding = 'line 1: type Net.WebClient is not on the 5.1 allow-list' }
        @{ what = 'a function of a defined type not listed'; code = '$api::DeleteFileW($p)'; finding = 'line 1: static member ::DeleteFileW of a defined type is not on the 5.1 allow-list' }
    ) {
        param($what, $code, $finding)
        @(Find-UnlistedUse -Text $code) | Should -Be @($finding)
    }

    It 'accepts the script''s own functions, common parameters and listed uses' {
        Find-UnlistedUse -Text 'function Get-Thing($a) { $a.Trim() }; Get-Thing -a 1; Test-Path -LiteralPath x -ErrorAction Stop; [IO.File]::WriteAllText($p, $t); New-Object System.Text.StringBuilder' |
            Should -BeNullOrEmpty
    }
}

Describe 'The encoding Windows PowerShell 5.1 reads a script in' {
    It 'accepts <what>' -TestCases @(
        @{ what = 'an ASCII file'; bytes = [byte[]][char[]]"`$a = 'x'`n" }
        @{ what = 'UTF-8 with a byte-order mark'; bytes = [byte[]](@(0xEF, 0xBB, 0xBF) + [Text.Encoding]::UTF8.GetBytes("`$a = 'Pok$([char]0xE9)mon'`n")) }
    ) {
        param($what, $bytes)
        $f = Join-Path $TestDrive 'script.ps1'
        [IO.File]::WriteAllBytes($f, $bytes)
        Find-NonPs51Construct -Path $f | Should -BeNullOrEmpty
    }

    It 'flags non-ASCII text without a byte-order mark, naming its line' {
        $f = Join-Path $TestDrive 'script.ps1'
        [IO.File]::WriteAllBytes($f, [Text.Encoding]::UTF8.GetBytes("`$a = 1`n`$b = 'Pok$([char]0xE9)mon'`n"))
        @(Find-NonPs51Construct -Path $f) | Should -Be @('line 2: non-ASCII text in a file without a UTF-8 byte-order mark (5.1 reads it in the ANSI code page)')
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
                ($_.Member.Extent.Text -eq 'Replace' -and $_.Expression -is [System.Management.Automation.Language.TypeExpressionAst]) } |
            # Copies between byte arrays, the error line on standard error, the printed lines on
            # standard output, the in-memory type that binds two system calls, the handle that
            # asks where a folder leads (next case) and the 64-bit registry view opened for
            # reading (OpenSubKey with a name alone is read-only) touch no file.
            Where-Object { $_.Extent.Text -notmatch '^\[Array\]::Copy\(|^\[Console\]::Error\.|^\[Console\]::OpenStandardOutput\(\)$|^\$lineWriter\.WriteLine\(\$Text\)$|^\$type\.CreateType\(\)$|^\$api::CreateFileW\(|^\[Microsoft\.Win32\.RegistryKey\]::OpenBaseKey\(|^\$base\.OpenSubKey\(\$SubKey\)$' }
        @($calls | ForEach-Object { $_.Extent.Text -replace '\(.*', '' }) | Should -Be @('[IO.File]::WriteAllText')
    }

    It 'opens a handle only to ask where a folder leads: no access rights, never creating' {
        $opens = @($script:Ast.FindAll({ $args[0] -is [System.Management.Automation.Language.InvokeMemberExpressionAst] -and $args[0].Member.Extent.Text -eq 'CreateFileW' }, $true))
        $opens.Count | Should -BeGreaterThan 0
        foreach ($o in $opens) {
            # Desired access 0 and creation disposition OPEN_EXISTING (3).
            $o.Arguments[1].Extent.Text | Should -BeExactly '[uint32]0'
            $o.Arguments[4].Extent.Text | Should -BeExactly '[uint32]3'
        }
    }

    It 'opens with the promise, the output and the parameters in its header' {
        $help = $script:Ast.Extent.Text.Substring(0, $script:Ast.Extent.Text.IndexOf('#>'))
        $lines = $help -split "`r?`n"
        $lines[1] | Should -BeExactly 'Stowly full-drive scanner'
        $lines[2] | Should -BeExactly 'READ-ONLY: this script only reads registry values and files. It never writes to the registry'
        $lines[3] | Should -BeExactly '(no Set-ItemProperty / New-Item / Remove-Item anywhere) and writes exactly one file: the JSON report.'
        $lines | Should -Contain 'Output: stowly-scan.json on the Desktop (also copied to the clipboard). Import it in Stowly.'
        $lines | Should -Contain 'Parameters (optional): -OutFile <path> writes the report there instead; -NoClipboard skips the clipboard copy.'
        $lines | Should -Contain '  -FindOnly finds everything but walks no game or leftover folder, for Stowly''s desktop app, which measures them itself.'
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

    It 'takes only -OutFile, -NoClipboard and -FindOnly' {
        @($script:Ast.ParamBlock.Parameters.Name.VariablePath.UserPath) | Should -Be @('OutFile', 'NoClipboard', 'FindOnly')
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
        $script:Ast.Extent.Text | Should -Not -Match '(?i)Windows\.Forms\.Clipboard|DriveInfo\]::GetDrives'
    }

    It 'opens the registry itself only for the 64-bit view, which the provider of a 32-bit PowerShell cannot show' {
        $uses = @($script:Ast.FindAll({ $args[0] -is [System.Management.Automation.Language.TypeExpressionAst] -and $args[0].TypeName.FullName -match '^Microsoft\.Win32\.Registry' }, $true) |
            ForEach-Object {
                $p = $_.Parent
                while ($p -and $p -isnot [System.Management.Automation.Language.FunctionDefinitionAst]) { $p = $p.Parent }
                if ($p) { $p.Name } else { '(script)' }
            } | Sort-Object -Unique)
        $uses | Should -Be @('Open-Registry64Key')
        @(Callers 'Open-Registry64Key' | Sort-Object -Unique) | Should -Be @('Get-Reg64', 'Get-RegChildren')
    }

    It 'never reads a drive''s Used or Free, which ask WMI in Windows PowerShell' {
        $script:Ast.FindAll({ $args[0] -is [System.Management.Automation.Language.MemberExpressionAst] -and
                $args[0].Member.Extent.Text -in 'Used', 'Free' }, $true) | Should -BeNullOrEmpty
    }

    It 'never lists recursively, which follows junctions in Windows PowerShell' {
        $script:Ast.FindAll({ $args[0] -is [System.Management.Automation.Language.CommandParameterAst] -and
                'Recurse'.StartsWith($args[0].ParameterName, 'OrdinalIgnoreCase') -and $args[0].ParameterName.Length -ge 3 }, $true) | Should -BeNullOrEmpty
    }

    It 'reads files only through Read-Bytes' {
        $readers = $script:Ast.FindAll({ $args[0] -is [System.Management.Automation.Language.InvokeMemberExpressionAst] -and
                $args[0].Member.Extent.Text -match '^(ReadAll\w*|OpenRead|OpenText|Open|ReadLines)$' }, $true)
        $readers | Should -BeNullOrEmpty
        @(Callers 'Get-Content') | Should -BeNullOrEmpty
        $streams = $script:Ast.FindAll({ $args[0] -is [System.Management.Automation.Language.CommandAst] -and $args[0].GetCommandName() -eq 'New-Object' -and
                $args[0].Extent.Text -match 'FileStream|StreamReader' }, $true)
        @($streams | ForEach-Object { $p = $_.Parent; while ($p -isnot [System.Management.Automation.Language.FunctionDefinitionAst]) { $p = $p.Parent }; $p.Name }) |
            Should -Be @('Read-Bytes')
    }
}

Describe 'Reading a file a launcher holds open' {
    It 'asks only for read access and shares write and delete access with the file''s owner' {
        . ([scriptblock]::Create((Get-ScannerFunction Read-Bytes, Test-File, Fs-Path)))
        $file = Join-Path $TestDrive 'held.sqlite'
        [IO.File]::WriteAllBytes($file, [byte[]](1, 2, 3))
        $script:Opened = @()
        function New-Object {
            if ([string]$args[0] -match 'FileStream$') { $script:Opened += , @($args[1]) }
            Microsoft.PowerShell.Utility\New-Object @args
        }
        $holder = [IO.File]::Open($file, [IO.FileMode]::Open, [IO.FileAccess]::ReadWrite, [IO.FileShare]::ReadWrite)
        try { $bytes = Read-Bytes $file } finally { $holder.Dispose() }
        $bytes | Should -Be @(1, 2, 3)
        $script:Opened.Count | Should -Be 1
        $script:Opened[0][2] | Should -Be ([IO.FileAccess]::Read)
        $share = [IO.FileShare]$script:Opened[0][3]
        ($share -band [IO.FileShare]::ReadWrite) | Should -Be ([IO.FileShare]::ReadWrite)
        ($share -band [IO.FileShare]::Delete) | Should -Be ([IO.FileShare]::Delete)
    }
}

Describe 'Shape of the script' {
    BeforeAll {
        $tokens = $null; $errors = $null
        $script:Ast = [System.Management.Automation.Language.Parser]::ParseFile($script:Scanner, [ref]$tokens, [ref]$errors)
    }

    It 'names every function with an approved verb, apart from the helpers that keep their own names' {
        $kept = 'Norm', 'Same-Text', 'Starts-With', 'With-Slash', 'Leaf-Name', 'Parent-Path', 'Fs-Path', 'Ext-Path',
            'Plain-Path', 'Walk-Root', 'Latin1-Text', 'Is-Nested', 'Scan-Children', 'Proto-Exe', 'First-Match', 'Positive-Long',
            'Unix-Time', 'Is-Link', 'Uri-Spec', 'Steam-Art', 'Xbox-Extras', 'Contains-Any', 'Yaml-Value', 'Ubi-Localizations',
            'Ubi-Text', 'Ea-Dir', 'Query-Value', 'Pb-Varint', 'Pb-Read', 'Bnet-Installs', 'Gaming-Roots', 'Riot-Name', 'Sql-Int',
            'Sql-Varint', 'Sql-Open', 'Sql-Payload', 'Sql-Rows', 'Sql-Record', 'Sql-Columns', 'Sql-Table', 'Bnet-Code'
        $approved = @((Get-Verb).Verb)
        $names = @($script:Ast.FindAll({ $args[0] -is [System.Management.Automation.Language.FunctionDefinitionAst] }, $true).Name)
        $names | Should -Contain 'Find-SteamGames'
        @($names | Where-Object { $_ -notin $kept -and ($_ -notmatch '^([A-Za-z]+)-[A-Za-z]' -or $Matches[1] -notin $approved) }) |
            Should -BeNullOrEmpty
    }

    It 'runs the launcher sections in their order, so that the first to record a folder owns it' {
        # Called at the top level, each section inside the block that announces it.
        $calls = @($script:Ast.EndBlock.Statements | Where-Object { $_ -is [System.Management.Automation.Language.PipelineAst] } |
                ForEach-Object { $_.FindAll({ $args[0] -is [System.Management.Automation.Language.CommandAst] }, $true) } |
                Where-Object { $_.GetCommandName() -like 'Find-*Games' } |
                ForEach-Object { $_.GetCommandName() })
        $calls | Should -Be @('Find-SteamGames', 'Find-EpicGames', 'Find-GogGames', 'Find-UbisoftGames', 'Find-EaGames',
            'Find-BattlenetGames', 'Find-XboxGames', 'Find-RockstarGames', 'Find-RiotGames', 'Find-AmazonGames', 'Find-ItchGames',
            'Find-UninstallEntryGames')
    }
}
