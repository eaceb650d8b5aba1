BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
}

Describe 'Printed lines whatever the console code page' {
    BeforeAll {
        $script:Jp = -join [char[]](0x30BC, 0x30EB, 0x30C0)
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives = @('C', 'D')
            Files  = @{
                'D:\Games\Pokémon Arena®\game.exe' = 'x'
                "D:\Games\$($script:Jp)\game.exe" = 'x'
            }
            Registry = @{
                'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Poke' = @{ DisplayName = 'Pokémon Arena®'; Publisher = 'GOG.com'
                    InstallLocation = 'D:\Games\Pokémon Arena®'; UninstallString = 'x.exe' }
                'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Zelda' = @{ DisplayName = "Сталкер $($script:Jp)"
                    Publisher = 'GOG.com'; InstallLocation = "D:\Games\$($script:Jp)"; UninstallString = 'x.exe' }
            }
            Env    = @{ USERPROFILE = 'C:\Users\José' }
        }
        $script:Pc = $pc
    }

    It 'prints titles and paths as UTF-8 when the output writer uses code page <cp>' -TestCases @(
        @{ cp = 850 }, @{ cp = 437 }, @{ cp = 866 }
    ) {
        $scan = Invoke-FixtureScan -Fixture $script:Pc -OutFile 'C:\Users\José\scan.json' -NoClipboard -OemCodePage $cp
        $scan.ExitCode | Should -Be 0
        @($scan.Lines | Where-Object { $_ -like '*Pokémon Arena®*' }).Count | Should -Be 1
        @($scan.Lines | Where-Object { $_ -like "*Сталкер $($script:Jp)*" }).Count | Should -Be 1
        $scan.Lines[-1] | Should -BeExactly 'Saved to C:\Users\José\scan.json. Import it in Stowly.'
        $scan.Lines -join "`n" | Should -Not -Match ([string][char]0xFFFD)
    }
}

Describe 'A PowerShell held to constrained language' {
    It 'stops before any section with a plain message and exit code 1' {
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives = @('C', 'D'); Files = @{ 'D:\SteamLibrary\steamapps\common\Game\g.exe' = 'x' }
        }
        $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard -LanguageMode ConstrainedLanguage
        $scan.ExitCode | Should -Be 1
        $scan.Lines | Should -Be @("Stowly's scanner cannot run here: PowerShell runs in ConstrainedLanguage mode (a policy set by your organisation). Ask your administrator, or scan folders by hand in Stowly.")
        Test-Path -LiteralPath $scan.OutFile | Should -BeFalse
    }
}

Describe 'Slow queries asked once per scan' {
    BeforeAll {
        $un = 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
        $apps = 'C:\Program Files\WindowsApps'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D')
            Packages = @(
                @{ Name = 'Microsoft.GamingApp'; PackageFamilyName = 'Microsoft.GamingApp_8wekyb3d8bbwe'
                    PackageFullName = 'Microsoft.GamingApp_1_x64__8wekyb3d8bbwe'; InstallLocation = "$apps\Microsoft.GamingApp_1_x64__8wekyb3d8bbwe" }
            )
            Registry = @{
                "$un\Diablo" = @{ DisplayName = 'Diablo II'; Publisher = 'Blizzard Entertainment'; InstallLocation = 'D:\Blizz\D2'; UninstallString = 'x.exe' }
                "$un\Steam" = @{ DisplayName = 'Steam'; DisplayIcon = 'C:\Steam\steam.exe'; UninstallString = 'C:\Steam\uninstall.exe' }
            }
            Files    = @{ 'D:\Blizz\D2\d2.exe' = 'x'; 'C:\Steam\steam.exe' = 'x'; "$apps\Microsoft.GamingApp_1_x64__8wekyb3d8bbwe\XboxPcApp.exe" = 'x' }
        }
        $script:Apps = $apps
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    }

    It 'asks Get-AppxPackage once and still finds the Xbox app' {
        @($script:Scan.Calls | Where-Object { $_ -eq 'Get-AppxPackage' }).Count | Should -Be 1
        $script:Scan.Report.launchers.xbox | Should -BeExactly "$($script:Apps)\Microsoft.GamingApp_1_x64__8wekyb3d8bbwe\XboxPcApp.exe"
    }

    It 'lists each uninstall key once and still uses its entries for games and launchers' {
        $listed = @($script:Scan.Calls | Where-Object { $_ -like 'Get-ChildItem *\CurrentVersion\Uninstall' })
        $listed | Should -Be @(
            "Get-ChildItem $un"
            'Get-ChildItem HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
            'Get-ChildItem HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall'
        )
        @(Get-ReportGames $script:Scan.Report | ForEach-Object { $_.path }) | Should -Be @('D:\Blizz\D2')
        $script:Scan.Report.launchers.steam | Should -BeExactly 'C:\Steam\steam.exe'
    }
}

Describe 'Paths and names on a PC in any culture' {
    It 'measures each game on drive I: of a Turkish PC, never the whole drive' {
        $un = 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'tr') -Machine @{
            Drives   = @('C', 'I')
            Culture  = 'tr-TR'
            Registry = [ordered]@{
                "$un\0Drive" = @{ DisplayName = 'Whole Drive'; Publisher = 'Blizzard Entertainment'; InstallLocation = 'I:\'; UninstallString = 'x.exe' }
                "$un\Diablo" = @{ DisplayName = 'Diablo II'; Publisher = 'Blizzard Entertainment'; InstallLocation = 'I:\Blizz\D2'; UninstallString = 'x.exe' }
                "$un\Witcher" = @{ DisplayName = 'Witcher'; Publisher = 'GOG.com'; InstallLocation = 'I:\Old\Witcher'; UninstallString = 'x.exe' }
            }
            Files    = @{ 'I:\Blizz\D2\d2.exe' = @{ Size = 2MB }; 'I:\Old\Witcher\w.exe' = @{ Size = 3MB } }
        }
        $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        @(Get-ReportGames $scan.Report | ForEach-Object { '{0} {1}' -f $_.path, $_.bytes }) | Should -Be @(
            "I:\Blizz\D2 $(2MB)"
            "I:\Old\Witcher $(3MB)"
        )
        $scan.Report.drives.drive | Should -Be @('C:', 'I:')
    }

    It 'keeps two games whose folders differ only in a sharp s or an ignorable character' {
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'de') -Machine @{
            Drives  = @('C', 'D')
            Culture = 'de-DE'
            Files   = @{
                'D:\GOG Games\Straße\a.exe' = 'x'; 'D:\GOG Games\Strasse\b.exe' = 'x'
                ('D:\GOG Games\Co' + [char]0x00AD + 'op\c.exe') = 'x'; 'D:\GOG Games\Coop\d.exe' = 'x'
            }
        }
        $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        [string[]]$names = @(Get-ReportGames $scan.Report | ForEach-Object { $_.name })
        [Array]::Sort($names, [StringComparer]::Ordinal)
        $names | Should -Be @('Coop', ('Co' + [char]0x00AD + 'op'), 'Strasse', 'Straße')
    }
}

Describe 'A host that rejects extended-length paths' {
    BeforeAll {
        . ([scriptblock]::Create((Get-ScannerFunction Ext-Path, Fs-Path, Test-Dir, Test-ExtendedPaths, Get-WalkPath, Get-WalkProblem, Measure-Dir)))
        $script:Game = Join-Path $TestDrive 'game'
        New-Item -ItemType Directory -Force -Path (Join-Path $script:Game 'data') | Out-Null
        [IO.File]::WriteAllBytes((Join-Path $script:Game 'a.bin'), [byte[]]::new(100))
        [IO.File]::WriteAllBytes((Join-Path $script:Game 'data/b.bin'), [byte[]]::new(23))

        # Stands in for .NET's DirectoryInfo as PowerShell ISE's legacy path handling has it, or
        # as Windows has it: the extended form of a folder is that folder.
        function script:New-Object {
            if ([string]$args[0] -eq 'System.IO.DirectoryInfo' -and ([string]$args[1]).StartsWith('\\?\')) {
                if ($script:Rejects) { throw [System.ArgumentException]::new('Illegal characters in path.') }
                if ($script:Denies) { throw [System.UnauthorizedAccessException]::new('Access to the path is denied.') }
                if (-not $script:Unmapped) { $args[1] = ([string]$args[1]).Substring(4) }
            }
            Microsoft.PowerShell.Utility\New-Object @args
        }
    }

    It 'walks with <form> paths when the host <does>' -TestCases @(
        @{ form = 'plain'; does = 'rejects the extended form'; rejects = $true; extended = $false }
        @{ form = 'extended'; does = 'accepts it'; rejects = $false; extended = $true }
    ) {
        param($form, $does, $rejects, $extended)
        $script:Rejects = $rejects
        $onWindows = $true
        $script:extendedPaths = $null
        $m = Measure-Dir $script:Game
        $m.bytes | Should -Be 123
        $m.files | Should -Be 2
        $m.problem | Should -BeNullOrEmpty
        $script:extendedPaths | Should -Be $extended
        Get-WalkPath $script:Game | Should -BeExactly $(if ($extended) { '\\?\' + $script:Game } else { $script:Game })
    }

    It 'names a failure other than access instead of measuring nothing in silence: <when>' -TestCases @(
        @{ when = 'the folder is refused'; rejects = $true; unmapped = $false; problem = 'Illegal characters in path.' }
        @{ when = 'its listing fails'; rejects = $false; unmapped = $true; problem = 'Could not find a part of the path*' }
    ) {
        param($when, $rejects, $unmapped, $problem)
        $script:Rejects = $rejects
        $script:Unmapped = $unmapped
        $onWindows = $true
        $script:extendedPaths = $true
        try { $m = Measure-Dir $script:Game } finally { $script:Unmapped = $false }
        $m.bytes | Should -Be 0
        $m.problem | Should -BeLike $problem
    }

    It 'says nothing of a folder the user may not read' {
        $script:Denies = $true
        $onWindows = $true
        $script:extendedPaths = $true
        try { $m = Measure-Dir $script:Game } finally { $script:Denies = $false }
        $m.bytes | Should -Be 0
        $m.problem | Should -BeNullOrEmpty
    }
}

Describe '32-bit Windows PowerShell on 64-bit Windows' {
    BeforeAll {
        . ([scriptblock]::Create((Get-ScannerFunction Starts-With, With-Slash, Leaf-Name, New-OrderedTable, Get-Reg64SubKey, Get-Reg64, Get-Reg, Get-RegChildren)))
        # The 64-bit view of HKLM, and the provider's (32-bit) view of the same names, which on a
        # 32-bit process are the WOW6432Node keys.
        $script:View64 = @{
            'SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'       = @{ Values = @{}; Subkeys = @('Game64') }
            'SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Game64' = @{ Values = @{ DisplayName = 'Native Game'; '' = 'default text' }; Subkeys = @() }
        }
        function script:Open-Registry64Key([string]$SubKey) {
            $k = $script:View64[$SubKey]
            if (-not $k) { return $null }
            $o = [pscustomobject]@{ Key = $k }
            $o | Add-Member ScriptMethod GetValueNames { @($this.Key.Values.Keys) }
            $o | Add-Member ScriptMethod GetValue { param($n) $this.Key.Values[$n] }
            $o | Add-Member ScriptMethod GetSubKeyNames { @($this.Key.Subkeys) }
            $o | Add-Member ScriptMethod Dispose { }
            $o
        }
        function script:Get-ItemProperty { [pscustomobject]@{ DisplayName = 'seen by the provider'; PSChildName = 'x' } }
        function script:Get-ChildItem { [pscustomobject]@{ PSChildName = 'ProviderKey' } }
        function script:Add-RegistryProblem { }
    }

    It 'reads <path> <how> when wow64 is <wow>' -TestCases @(
        @{ path = 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Game64'; how = 'in the 64-bit view'; wow = $true; name = 'Native Game'; children = @() }
        @{ path = 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'; how = 'in the 64-bit view'; wow = $true; name = $null; children = @('Game64') }
        @{ path = 'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'; how = 'through the provider'; wow = $true; name = 'seen by the provider'; children = @('ProviderKey') }
        @{ path = 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall'; how = 'through the provider'; wow = $true; name = 'seen by the provider'; children = @('ProviderKey') }
        @{ path = 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Game64'; how = 'through the provider'; wow = $false; name = 'seen by the provider'; children = @('ProviderKey') }
        @{ path = 'HKLM:\SOFTWARE\Valve\Steam'; how = 'in the 64-bit view, absent there'; wow = $true; name = $null; children = @() }
    ) {
        param($path, $how, $wow, $name, $children)
        $wow64 = $wow
        $v = Get-Reg $path
        if ($null -eq $name) { $v | Should -BeNullOrEmpty } else { $v.DisplayName | Should -BeExactly $name }
        @(Get-RegChildren $path | ForEach-Object { $_.PSChildName }) | Should -Be $children
    }

    It 'names the unnamed value as the provider does and gives the key''s own name' {
        $wow64 = $true
        $v = Get-Reg 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Game64'
        $v.'(default)' | Should -BeExactly 'default text'
        $v.PSChildName | Should -BeExactly 'Game64'
    }

    It 'probes the 64-bit Program Files that a 32-bit PowerShell names ProgramW6432' {
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives = @('C')
            Env    = @{ ProgramFiles = 'C:\Program Files (x86)'; ProgramW6432 = 'C:\Program Files' }
            Files  = @{ 'C:\Program Files\Epic Games\Fortnite\f.exe' = 'x'; 'C:\Program Files (x86)\Epic Games\Old\o.exe' = 'x' }
        }
        $scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        @(Get-ReportGames $scan.Report | ForEach-Object { $_.path } | Sort-Object) | Should -Be @('C:\Program Files (x86)\Epic Games\Old', 'C:\Program Files\Epic Games\Fortnite')
    }
}
