BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
}

Describe 'Rockstar' {
    BeforeAll {
        $key = 'HKLM:\SOFTWARE\WOW6432Node\Rockstar Games'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D')
            Registry = [ordered]@{
                "$key\Grand Theft Auto V" = @{ InstallFolder = 'D:\Games\GTAV' }
                "$key\Launcher" = @{ InstallFolder = 'C:\RGL' }
                "$key\Social Club" = @{ InstallFolder = 'C:\SC' }
                "$key\Max Payne 3" = @{ Language = 'en' }
            }
            Files    = @{
                'D:\Games\GTAV\GTA5.exe' = 'x'
                'C:\RGL\Launcher.exe' = 'x'
                'C:\SC\sc.exe' = 'x'
                'D:\Rockstar Games\Red Dead Redemption 2\RDR2.exe' = 'x'
                'D:\Rockstar Games\Launcher\l.exe' = 'x'
                'D:\Rockstar Games\Social Club\s.exe' = 'x'
                'C:\Program Files\Rockstar Games\Rockstar Games Launcher\l.exe' = 'x'
                'C:\Program Files\Rockstar Games\Bully\b.exe' = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
    }

    It 'records registry games except the launcher''s own keys, then the default folders without the launcher folders' {
        @(Get-ReportGames $script:Scan.Report | ForEach-Object { "$($_.name) | $($_.path) | $($_.from)" }) | Should -Be @(
            'GTAV | D:\Games\GTAV | registry: Rockstar Games'
            'Red Dead Redemption 2 | D:\Rockstar Games\Red Dead Redemption 2 | default folder'
            'Bully | C:\Program Files\Rockstar Games\Bully | default folder'
        )
    }

    It 'gives Rockstar games no launch record' {
        Get-ReportGames $script:Scan.Report | ForEach-Object { $_.PSObject.Properties.Name | Should -Not -Contain 'launch' }
    }
}
