BeforeAll {
    Import-Module (Join-Path $PSScriptRoot 'harness/FixturePC.psm1') -Force
}

Describe 'EA app and Origin' {
    BeforeAll {
        $wow = 'HKLM:\SOFTWARE\WOW6432Node'
        $content = 'C:\ProgramData\Origin\LocalContent'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'D', 'E')
            Registry = [ordered]@{
                "$wow\EA Games\Battlefield 1" = @{ 'Install Dir' = 'D:\EA Games\Battlefield 1\'; DisplayName = 'Battlefield™ 1'
                    'Uninstall Program' = '"D:\EA Games\Battlefield 1\__Installer\Cleanup.exe"'; 'Uninstall Arguments' = 'uninstall_game -autologging' }
                "$wow\Electronic Arts\EA Desktop" = @{ InstallLocation = 'C:\Program Files\Electronic Arts\EA Desktop'; DisplayName = 'EA app'
                    'Uninstall Program' = 'C:\x.exe' }
                "$wow\Electronic Arts\The Sims 4" = @{ DisplayName = 'The Sims 4'; 'Uninstall Program' = 'E:\Sims 4\unins.exe' }
                "$wow\Electronic Arts\The Sims 4\1033" = @{ 'Install Dir' = 'E:\Sims 4' }
                "$wow\Origin Games\71000" = @{ InstallDir = 'E:\Origin Titles\Mass'; 'Uninstall Program' = '""E:\Origin Titles\Mass\unins.exe""'; 'Uninstall Arguments' = '' }
                'HKLM:\SOFTWARE\EA Games\Old' = @{ InstallLocation = 'E:\Old Game' }
            }
            Files    = @{
                'D:\EA Games\Battlefield 1\bf1.exe' = 'x'
                'C:\Program Files\Electronic Arts\EA Desktop\EADesktop.exe' = 'x'
                'E:\Sims 4\sims.exe' = 'x'
                'E:\Origin Titles\Mass\mass.exe' = 'x'
                'E:\Old Game\old.exe' = 'x'
                "$content\Dead Space\OFB-EAST109552.mfst" = '?currentstate=kReadyToStart&dipinstallpath=E%3a%5cOrigin%20Titles%5cDead%20Space&id=OFB-EAST:109552&previousstate=kInstalling'
                "$content\Titanfall\Sub\Origin.OFR.50.0001.mfst" = '?dipinstallpath=E%3a%5cOrigin%20Titles%5cTitanfall%5c&id=Origin.OFR.50.0001'
                "$content\NoId\NoId.mfst" = '?currentstate=kReadyToStart&dipinstallpath=E%3a%5cOrigin%20Titles%5cNoId&squid=x'
                "$content\NoPath\NoPath.mfst" = '?currentstate=kReadyToStart&id=Origin.OFR.1'
                'E:\Origin Titles\Dead Space\ds.exe' = 'x'
                'E:\Origin Titles\Dead Space\__Installer\installerdata.xml' = '<DiPManifest />'
                'E:\Origin Titles\Titanfall\tf.exe' = 'x'
                'E:\Origin Titles\Titanfall\__Installer\installerdata.xml' = '<DiPManifest />'
                'E:\Origin Titles\NoId\n.exe' = 'x'
                'E:\Origin Titles\NoId\__Installer\installerdata.xml' = '<DiPManifest />'
                'D:\EA Games\Need For Speed\nfs.exe' = 'x'
                'C:\Program Files (x86)\Origin Games\Peggle\p.exe' = 'x'
            }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
        $script:ByPath = @{}
        foreach ($g in $script:Games) { $script:ByPath[$g.path] = $g }
    }

    It 'records registry keys, manifests and default folders by location; never the EA app''s own folder' {
        @($script:Games | ForEach-Object { "$($_.name) | $($_.path) | $($_.from)" }) | Should -Be @(
            'Battlefield™ 1 | D:\EA Games\Battlefield 1 | registry: EA Games'
            'Need For Speed | D:\EA Games\Need For Speed | default folder'
            'The Sims 4 | E:\Sims 4 | registry: Electronic Arts'
            'Old Game | E:\Old Game | registry: EA Games'
            'Mass | E:\Origin Titles\Mass | registry: Origin Games'
            'Dead Space | E:\Origin Titles\Dead Space | Origin LocalContent .mfst'
            'NoId | E:\Origin Titles\NoId | Origin LocalContent .mfst'
            'Titanfall | E:\Origin Titles\Titanfall | Origin LocalContent .mfst'
            'Peggle | C:\Program Files (x86)\Origin Games\Peggle | default folder'
        )
    }

    It 'quotes the uninstall program once: <case>' -TestCases @(
        @{ case = 'quoted, with arguments'; path = 'D:\EA Games\Battlefield 1'; target = '"D:\EA Games\Battlefield 1\__Installer\Cleanup.exe" uninstall_game -autologging' }
        @{ case = 'unquoted, without arguments'; path = 'E:\Sims 4'; target = '"E:\Sims 4\unins.exe"' }
        @{ case = 'doubly quoted, empty arguments'; path = 'E:\Origin Titles\Mass'; target = '"E:\Origin Titles\Mass\unins.exe"' }
    ) {
        param($case, $path, $target)
        $script:ByPath[$path].uninstall.kind | Should -Be 'cmd'
        $script:ByPath[$path].uninstall.target | Should -BeExactly $target
    }

    It 'gives a registry game without an uninstall program no uninstall record' {
        $script:ByPath['E:\Old Game'].PSObject.Properties.Name | Should -Not -Contain 'uninstall'
    }

    It 'launches manifest games by their escaped offer id: <path>' -TestCases @(
        @{ path = 'E:\Origin Titles\Dead Space'; id = 'OFB-EAST:109552'; target = 'origin2://game/launch?offerIds=OFB-EAST%3A109552&autoDownload=1' }
        @{ path = 'E:\Origin Titles\Titanfall'; id = 'Origin.OFR.50.0001'; target = 'origin2://game/launch?offerIds=Origin.OFR.50.0001&autoDownload=1' }
    ) {
        param($path, $id, $target)
        $script:ByPath[$path].appId | Should -BeExactly $id
        $script:ByPath[$path].launch.kind | Should -Be 'uri'
        $script:ByPath[$path].launch.target | Should -BeExactly $target
    }

    It 'gives a manifest without an id an empty appId and no launch record' {
        $g = $script:ByPath['E:\Origin Titles\NoId']
        $g.PSObject.Properties.Name | Should -Contain 'appId'
        $g.appId | Should -BeExactly ''
        $g.PSObject.Properties.Name | Should -Not -Contain 'launch'
    }
}

Describe 'EA app and Origin records as real PCs write them' {
    BeforeAll {
        $ea = 'HKLM:\SOFTWARE\WOW6432Node\Electronic Arts'
        $content = 'C:\ProgramData\Origin\LocalContent'
        $installed = '<DiPManifest version="4.0"><gameTitles><gameTitle locale="en_US">Battlefield 1</gameTitle></gameTitles></DiPManifest>'
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'E')
            Registry = [ordered]@{
                "$ea\EA Games\Battlefield V" = @{ InstallDir = 'E:\EA\Battlefield V'; DisplayName = 'Battlefield™ V' }
                "$ea\EA Games\Mass Effect" = @{ InstallPath = 'E:\EA\Mass Effect\' }
            }
            Files    = @{
                'E:\EA\Battlefield V\bfv.exe' = 'x'
                'E:\EA\Mass Effect\me.exe' = 'x'
                "$content\BF1\OFB-EAST%3a12345.mfst" = '?currentstate=kReadyToStart&dipInstallPath=&dipinstallpath=E%3a%5cGames%5cBF1&ID=OFB-EAST%3a12345'
                'E:\Games\BF1\__Installer\installerdata.xml' = $installed
                'E:\Games\BF1\bf1.exe' = 'x'
                "$content\Gone\Origin.OFR.50.0002.mfst" = '?dipinstallpath=E%3a%5cGames%5cGone&id=Origin.OFR.50.0002'
                'E:\Games\Gone\saves\slot1.sav' = 'x'
                "$content\Downloading\Origin.OFR.50.0003.mfst" = '?currentstate=kInstalling&dipinstallpath=E%3a%5cGames%5cHalf&id=Origin.OFR.50.0003'
                'E:\Games\Half\data.pak' = 'x'
            }
            # A junction pointing back up must not keep the manifest walk going forever.
            Links    = @{ "$content\BF1\Loop" = $content }
        }
        $script:Scan = Invoke-FixtureScan -Fixture $pc -NoClipboard
        $script:Games = @(Get-ReportGames $script:Scan.Report)
    }

    It 'records each title of a shared registry key as its own game and only finished manifest installs' {
        @($script:Games | ForEach-Object { "$($_.name) | $($_.path) | $($_.from)" }) | Should -Be @(
            'Battlefield™ V | E:\EA\Battlefield V | registry: Electronic Arts'
            'Mass Effect | E:\EA\Mass Effect | registry: Electronic Arts'
            'Battlefield 1 | E:\Games\BF1 | Origin LocalContent .mfst'
        )
    }

    It 'keeps the offer id decoded and encodes it once in the launch address' {
        $g = $script:Games | Where-Object { $_.path -eq 'E:\Games\BF1' }
        $g.appId | Should -BeExactly 'OFB-EAST:12345'
        $g.launch.target | Should -BeExactly 'origin2://game/launch?offerIds=OFB-EAST%3A12345&autoDownload=1'
    }
}

Describe 'EA titles from installer data and older registry layouts' {
    BeforeAll {
        $wow = 'HKLM:\SOFTWARE\WOW6432Node'
        $dip = { param($titles) '<?xml version="1.0" encoding="utf-8"?><DiPManifest version="4.0"><gameTitles>' + $titles + '</gameTitles></DiPManifest>' }
        $bom = [byte[]](@(0xEF, 0xBB, 0xBF) + [Text.Encoding]::UTF8.GetBytes(
            '<game><metadata><localeInfo locale="fr_FR"><title>Mass Effect 2 (FR)</title></localeInfo>' +
            '<localeInfo locale="en_US"><title>Mass Effect™ 2</title></localeInfo></metadata></game>'))
        $pc = New-FixturePC -Path (Join-Path $TestDrive 'pc') -Machine @{
            Drives   = @('C', 'E')
            Registry = [ordered]@{
                "$wow\EA Games\The Sims 2 Ultimate Collection" = @{ 'Install Dir' = 'E:\EA Games\The Sims 2 Ultimate Collection\' }
                "$wow\EA Games\Named" = @{ 'Install Dir' = 'E:\EA Games\Named'; DisplayName = 'Named In The Registry' }
                "$wow\EA Games\Command and Conquer 3" = @{ DisplayName = 'Command & Conquer™ 3 Tiberium Wars'
                    'Uninstall Program' = 'E:\EA Games\CC3\EAUninstall.exe'; 'Uninstall Arguments' = '/x' }
                "$wow\EA Games\Command and Conquer 3\Setup" = @{ 'Install Dir' = 'E:\EA Games\CC3' }
                "$wow\EA Games\Red Alert 3\Setup" = @{ 'Install Dir' = 'E:\EA Games\RA3'; 'Uninstall Program' = 'E:\EA Games\RA3\own.exe' }
                "$wow\EA Games\Red Alert 3" = @{ 'Uninstall Program' = 'E:\EA Games\RA3\parent.exe' }
                "$wow\Electronic Arts\Bundle" = @{ DisplayName = 'Bundle'; 'Uninstall Program' = 'E:\Bundle\unins.exe' }
                "$wow\Electronic Arts\Bundle\Game A" = @{ InstallDir = 'E:\Bundle\A' }
                "$wow\Electronic Arts\Bundle\Game B" = @{ InstallDir = 'E:\Bundle\B' }
                "$wow\Origin Games\71001" = @{ InstallDir = 'E:\Origin Games\ME2' }
                "$wow\Origin Games\71002" = @{ InstallDir = 'E:\Origin Games\Damaged' }
                "$wow\Origin Games\71003" = @{ InstallDir = 'E:\Origin Games\French Only' }
            }
            Files    = @{
                'E:\EA Games\The Sims 2 Ultimate Collection\__Installer\installerdata.xml' = (& $dip (
                    '<gameTitle locale="de_DE">Die Sims 2: Ultimate Collection</gameTitle><gameTitle locale="en_US">The Sims 2: Ultimate Collection</gameTitle>'))
                'E:\EA Games\Named\__Installer\installerdata.xml' = (& $dip '<gameTitle locale="en_US">Named In Its Files</gameTitle>')
                'E:\EA Games\CC3\cnc3.exe' = 'x'
                'E:\EA Games\RA3\ra3.exe' = 'x'
                'E:\Bundle\A\a.exe' = 'x'
                'E:\Bundle\B\b.exe' = 'x'
                'E:\Origin Games\ME2\__Installer\installerdata.xml' = $bom
                'E:\Origin Games\Damaged\__Installer\installerdata.xml' = '<DiPManifest><gameTitles><gameTitle locale="en_US">Cut'
                'E:\Origin Games\French Only\__Installer\installerdata.xml' = (& $dip '<gameTitle locale="fr_FR">Seulement</gameTitle><gameTitle locale="en_US"> </gameTitle>')
            }
        }
        $script:ByPath = @{}
        foreach ($g in @(Get-ReportGames (Invoke-FixtureScan -Fixture $pc -NoClipboard).Report)) { $script:ByPath[$g.path] = $g }
    }

    It 'names <path> <name>: <case>' -TestCases @(
        @{ case = 'no registry name, the installer data''s English title'; path = 'E:\EA Games\The Sims 2 Ultimate Collection'; name = 'The Sims 2: Ultimate Collection' }
        @{ case = 'the registry''s name before the installer data''s'; path = 'E:\EA Games\Named'; name = 'Named In The Registry' }
        @{ case = 'the older layout''s English title, after a byte-order mark'; path = 'E:\Origin Games\ME2'; name = 'Mass Effect™ 2' }
        @{ case = 'installer data that does not parse, the folder'; path = 'E:\Origin Games\Damaged'; name = 'Damaged' }
        @{ case = 'installer data without an English title, the folder'; path = 'E:\Origin Games\French Only'; name = 'French Only' }
        @{ case = 'a folder in a Setup subkey, the title key''s name'; path = 'E:\EA Games\CC3'; name = 'Command & Conquer™ 3 Tiberium Wars' }
        @{ case = 'titles in subkeys of a key with values, their folders'; path = 'E:\Bundle\A'; name = 'A' }
    ) {
        param($case, $path, $name)
        $script:ByPath[$path].name | Should -BeExactly $name
    }

    It 'uninstalls <path> with <target>: <case>' -TestCases @(
        @{ case = 'a Setup subkey without one takes its title key''s'; path = 'E:\EA Games\CC3'; target = '"E:\EA Games\CC3\EAUninstall.exe" /x' }
        @{ case = 'a Setup subkey''s own comes first'; path = 'E:\EA Games\RA3'; target = '"E:\EA Games\RA3\own.exe"' }
    ) {
        param($case, $path, $target)
        $script:ByPath[$path].uninstall.kind | Should -Be 'cmd'
        $script:ByPath[$path].uninstall.target | Should -BeExactly $target
    }

    It 'gives titles that share a key with values none of its uninstaller: <_>' -ForEach @('E:\Bundle\A', 'E:\Bundle\B') {
        $script:ByPath[$_].PSObject.Properties.Name | Should -Not -Contain 'uninstall'
    }
}
