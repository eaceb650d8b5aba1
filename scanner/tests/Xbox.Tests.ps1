BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force

    function script:GameConfig([string]$Identity, [string]$DisplayName, [string[]]$ExecutableIds) {
        $exes = ($ExecutableIds | ForEach-Object {
                if ($_) { "    <Executable Name=`"game.exe`" Id=`"$_`" />" } else { '    <Executable Name="game.exe" />' } }) -join "`n"
        $list = if ($ExecutableIds.Count -gt 0) { "  <ExecutableList>`n$exes`n  </ExecutableList>" } else { '' }
        "<?xml version=`"1.0`" encoding=`"utf-8`"?>`n<Game configVersion=`"1`">`n  <Identity Name=`"$Identity`" Publisher=`"CN=Contoso`" Version=`"1.0.0.0`" />`n" +
        "$list`n  <ShellVisuals DefaultDisplayName=`"$DisplayName`" />`n</Game>"
    }
}

Describe 'Xbox / Game Pass' {
    BeforeAll {
        $apps = 'C:\Program Files\WindowsApps'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E')
            Packages = @(
                @{ Name = 'Microsoft.GamingApp'; PackageFamilyName = 'Microsoft.GamingApp_8wekyb3d8bbwe'
                    PackageFullName = 'Microsoft.GamingApp_2408.1001.7.0_x64__8wekyb3d8bbwe'; InstallLocation = "$apps\Microsoft.GamingApp_2408.1001.7.0_x64__8wekyb3d8bbwe" }
                @{ Name = 'Contoso.Forza'; PackageFamilyName = 'Contoso.Forza_8wekyb3d8bbwe'
                    PackageFullName = 'Contoso.Forza_1.2.0.0_x64__8wekyb3d8bbwe'; InstallLocation = 'D:\XboxGames\Forza Horizon\Content' }
                @{ Name = 'Contoso.Halo'; PackageFamilyName = 'Contoso.Halo_8wekyb3d8bbwe'
                    PackageFullName = 'Contoso.Halo_3.0.0.0_x64__8wekyb3d8bbwe'; InstallLocation = "$apps\Contoso.Halo_3.0.0.0_x64__8wekyb3d8bbwe" }
                @{ Name = 'Contoso.Calculator'; PackageFamilyName = 'Contoso.Calculator_x'; PackageFullName = 'Contoso.Calculator_1_x'
                    InstallLocation = "$apps\Contoso.Calculator_1_x" }
            )
            Files    = @{
                "$apps\Microsoft.GamingApp_2408.1001.7.0_x64__8wekyb3d8bbwe\XboxPcApp.exe" = 'x'
                'D:\XboxGames\Forza Horizon\Content\MicrosoftGame.config' = (GameConfig 'Contoso.Forza' 'Forza Horizon 5' @('', 'ForzaApp'))
                'D:\XboxGames\Forza Horizon\Content\forza.exe' = 'x'
                'D:\XboxGames\Halo\Content\MicrosoftGame.config' = (GameConfig 'contoso.halo' 'ms-resource:ApplicationDisplayName' @(''))
                'D:\XboxGames\Tracker\Content\MicrosoftGame.config' = (GameConfig 'Contoso.Tracker' 'Tracker' @())
                'D:\XboxGames\Orphan\Content\MicrosoftGame.config' = (GameConfig 'Contoso.Orphan' 'Orphan Game' @('Main'))
                'D:\XboxGames\Broken\Content\MicrosoftGame.config' = '<Game><Identity Name="Contoso.Broken"><Executable Id="X" DefaultDisplayName="Broken Game"'
                'D:\XboxGames\NoConfig\Content\game.exe' = 'x'
                'E:\Games\XboxGames\Hidden\Content\MicrosoftGame.config' = (GameConfig 'Contoso.Hidden' 'Hidden' @('Game'))
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
        $script:ByPath = @{}
        foreach ($g in $script:Games) { $script:ByPath[$g.path] = $g }
    }

    It 'records installed packages once under their game folder, then the other XboxGames folders with a game' {
        @($script:Games | ForEach-Object { "$($_.name) | $($_.path) | $($_.from)" }) | Should -Be @(
            'Forza Horizon 5 | D:\XboxGames\Forza Horizon | Get-AppxPackage'
            'Broken Game | D:\XboxGames\Broken | XboxGames folder'
            'Halo | D:\XboxGames\Halo | XboxGames folder'
            'Orphan Game | D:\XboxGames\Orphan | XboxGames folder'
        )
        $script:Scan.Report.roots[0].path | Should -BeExactly 'D:\XboxGames'
        $script:Scan.Report.roots[0].from | Should -BeExactly 'default folder'
    }

    It 'launches <path> as <target>' -TestCases @(
        @{ path = 'D:\XboxGames\Forza Horizon'; family = 'Contoso.Forza_8wekyb3d8bbwe'; target = 'Contoso.Forza_8wekyb3d8bbwe!ForzaApp'; full = 'Contoso.Forza_1.2.0.0_x64__8wekyb3d8bbwe' }
        @{ path = 'D:\XboxGames\Halo'; family = 'Contoso.Halo_8wekyb3d8bbwe'; target = 'Contoso.Halo_8wekyb3d8bbwe!Game'; full = 'Contoso.Halo_3.0.0.0_x64__8wekyb3d8bbwe' }
    ) {
        param($path, $family, $target, $full)
        $g = $script:ByPath[$path]
        $g.appId | Should -BeExactly $family
        $g.launch.kind | Should -Be 'aumid'
        $g.launch.target | Should -BeExactly $target
        $g.uninstall.kind | Should -Be 'appx'
        $g.uninstall.target | Should -BeExactly $full
    }

    It 'gives a game whose package is not registered only its identity name' {
        $g = $script:ByPath['D:\XboxGames\Orphan']
        $g.appId | Should -BeExactly 'Contoso.Orphan'
        $g.PSObject.Properties.Name | Should -Not -Contain 'launch'
        $g.PSObject.Properties.Name | Should -Not -Contain 'uninstall'
    }

    It 'records a game whose configuration is no valid XML without extras' {
        $script:ByPath['D:\XboxGames\Broken'].PSObject.Properties.Name | Should -Not -Contain 'appId'
        $script:Scan.StdErr | Should -BeNullOrEmpty
    }

    It 'finds the Xbox app' {
        $script:Scan.Report.launchers.xbox | Should -BeExactly 'C:\Program Files\WindowsApps\Microsoft.GamingApp_2408.1001.7.0_x64__8wekyb3d8bbwe\XboxPcApp.exe'
    }
}

Describe 'Xbox libraries named in .GamingRoot' {
    BeforeAll {
        # "RGBX", a 32-bit value, then NUL-terminated UTF-16 folder paths relative to the drive.
        function GamingRoot([string[]]$Folders) {
            $bytes = [Collections.Generic.List[byte]]::new()
            $bytes.AddRange([Text.Encoding]::ASCII.GetBytes('RGBX'))
            $bytes.AddRange([BitConverter]::GetBytes([int]$Folders.Count))
            foreach ($f in $Folders) { $bytes.AddRange([Text.Encoding]::Unicode.GetBytes($f + [char]0)) }
            , $bytes.ToArray()
        }
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives = @('C', 'D', 'E')
            Files  = @{
                'D:\.GamingRoot' = (GamingRoot @('MyGames'))
                'D:\MyGames\Forza\Content\MicrosoftGame.config' = (GameConfig 'Contoso.Forza' 'Forza Horizon 5' @('Game'))
                'E:\.GamingRoot' = (GamingRoot @('Games\Xbox', 'Second'))
                'E:\Games\Xbox\Halo\Content\MicrosoftGame.config' = (GameConfig 'Contoso.Halo' 'Halo Infinite' @('Game'))
                'E:\Second\Gears\Content\MicrosoftGame.config' = (GameConfig 'Contoso.Gears' 'Gears 5' @('Game'))
                'E:\XboxGames\Starfield\Content\MicrosoftGame.config' = (GameConfig 'Contoso.Starfield' 'Starfield' @('Game'))
                'C:\.GamingRoot' = ([byte[]](0x4E, 0x4F, 0x50, 0x45, 1, 0, 0, 0) + [Text.Encoding]::Unicode.GetBytes("Decoy`0"))
                'C:\Decoy\Fake\Content\MicrosoftGame.config' = (GameConfig 'Contoso.Fake' 'Fake' @('Game'))
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    }

    It 'scans every folder a drive''s .GamingRoot names, and XboxGames, ignoring a file without the signature' {
        @(Get-ReportGames $script:Scan.Report | ForEach-Object { "$($_.name) | $($_.path) | $($_.from)" }) | Should -Be @(
            'Forza Horizon 5 | D:\MyGames\Forza | XboxGames folder'
            'Halo Infinite | E:\Games\Xbox\Halo | XboxGames folder'
            'Gears 5 | E:\Second\Gears | XboxGames folder'
            'Starfield | E:\XboxGames\Starfield | XboxGames folder'
        )
        @($script:Scan.Report.roots | ForEach-Object { "$($_.path) [$($_.from)]" }) | Should -Be @(
            'D:\MyGames [.GamingRoot]'
            'E:\Games\Xbox [.GamingRoot]'
            'E:\Second [.GamingRoot]'
            'E:\XboxGames [default folder]'
        )
    }
}
