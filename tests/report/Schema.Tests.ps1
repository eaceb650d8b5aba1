# The schema in report/ is the one definition of the scan report: it must be a sound schema,
# accept every golden report, and refuse reports that break the format, so that validating a
# producer's output against it proves something.

BeforeAll {
    $script:Root = [IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../..'))
    $script:SchemaFile = Join-Path $Root 'report/scan-report.schema.json'
    $script:SchemaText = [IO.File]::ReadAllText($SchemaFile)
    $script:Schema = $SchemaText | ConvertFrom-Json -AsHashtable
    $script:Sample = [IO.File]::ReadAllText((Join-Path $Root 'report/golden/sample-pc.json'))

    function Test-Report([string]$Text) {
        Test-Json -Json $Text -Schema $script:SchemaText -ErrorAction SilentlyContinue
    }

    # The sample report with one change: $Change receives the parsed report (hashtables) and
    # edits it in place.
    function Edit-Sample([scriptblock]$Change) {
        $r = $script:Sample | ConvertFrom-Json -AsHashtable -DateKind String
        & $Change $r
        ConvertTo-Json -InputObject $r -Depth 12
    }
    function Get-SampleGame($r, [string]$Client) {
        foreach ($loc in $r.locations) { if ($loc.client -eq $Client) { return $loc.games[0] } }
        throw "no $Client game in the sample"
    }
}

Describe 'the scan report schema' {
    It 'is a valid draft 2020-12 schema' {
        # Test-Json loads the validator; its own meta-schema then checks the schema text.
        $null = Test-Json -Json '{}' -Schema '{}'
        $options = [Json.Schema.EvaluationOptions]::new()
        $options.OutputFormat = [Json.Schema.OutputFormat]::List
        $result = [Json.Schema.MetaSchemas]::Draft202012.Evaluate([Text.Json.Nodes.JsonNode]::Parse($SchemaText), $options)
        $result.IsValid | Should -BeTrue
        $Schema['$schema'] | Should -Be 'https://json-schema.org/draft/2020-12/schema'
    }

    It 'names the same launch kinds in its list and in the shapes of a launch record' {
        $shapes = @($Schema['$defs'].launch.oneOf | ForEach-Object { $_.properties.kind.const })
        ($shapes | Sort-Object) -join ',' | Should -Be (($Schema['$defs'].launchKind.enum | Sort-Object) -join ',')
    }
}

Describe 'golden reports' {
    It '<name> matches the schema' -ForEach @(
        @{ name = 'sample-pc.json' }, @{ name = 'older-scanner.json' }, @{ name = 'no-games.json' }
    ) {
        $text = [IO.File]::ReadAllText((Join-Path $Root "report/golden/$name"))
        $errors = $null
        Test-Json -Json $text -Schema $SchemaText -ErrorAction SilentlyContinue -ErrorVariable errors | Should -BeTrue -Because "$errors"
    }

    It 'the sample PC report shows every launch and uninstall kind and every leftover kind a Windows scan writes' {
        # So that the page's tests that read it meet each record shape at least once. Flatpak
        # apps, prefixes and a Flatpak's data exist only on a Linux machine.
        $linuxOnly = @('flatpak', 'prefix', 'appData')
        $windows = { param($kinds) (@($kinds | Where-Object { $_ -notin $linuxOnly }) | Sort-Object) -join ',' }
        $r = $Sample | ConvertFrom-Json -AsHashtable
        $games = @($r.locations | ForEach-Object { $_.games })
        (@($games | Where-Object launch | ForEach-Object { $_.launch.kind }) | Sort-Object -Unique) -join ',' |
            Should -Be (& $windows $Schema['$defs'].launchKind.enum)
        (@($games | Where-Object uninstall | ForEach-Object { $_.uninstall.kind }) | Sort-Object -Unique) -join ',' |
            Should -Be (& $windows $Schema['$defs'].uninstallKind.enum)
        (@($r.leftovers | ForEach-Object { $_.kind }) | Sort-Object -Unique) -join ',' |
            Should -Be (& $windows $Schema['$defs'].leftoverKind.enum)
    }

    It 'accepts what a Linux scan adds: mount points, removable cards, footprints, Flatpak records, prefixes with saves' {
        $text = Edit-Sample {
            param($r)
            $r.source = 'linux'
            $r.drives = @(
                @{ drive = '/'; label = ''; total = 1000; free = 10 },
                @{ drive = '/run/media/deck/SDCARD'; label = 'SDCARD'; total = 1000; free = 10; removable = $true })
            $g = Get-SampleGame $r 'steam'
            $g.footprint = @(@{ kind = 'protonPrefix'; path = '/home/deck/.local/share/Steam/steamapps/compatdata/10'; bytes = 5; files = 1 })
            $r.locations[0].games += @(@{ name = 'Flat'; path = '/var/lib/flatpak/app/org.example.Game'; bytes = 1; files = 1
                    lastModified = $null; from = 'flatpak'; launch = @{ kind = 'flatpak'; target = 'org.example.Game' }
                    uninstall = @{ kind = 'flatpak'; target = 'org.example.Game' } })
            $r.leftovers += @(@{ client = 'steam'; path = '/home/deck/.local/share/Steam/steamapps/compatdata/20'; kind = 'prefix'
                    bytes = 1; files = 1; from = 'steamapps/compatdata'; saves = @('/home/deck/x/pfx/drive_c/users/steamuser/Documents') })
        }
        Test-Report $text | Should -BeTrue
    }
}

Describe 'broken reports' {
    It 'refuses a report <case>' -ForEach @(
        @{ case = 'without generatedAt'; change = { param($r) $r.Remove('generatedAt') } }
        @{ case = 'whose generatedAt lacks the offset'; change = { param($r) $r.generatedAt = '2027-01-04T12:00:00.0000000' } }
        @{ case = 'from another source'; change = { param($r) $r.source = 'bash' } }
        @{ case = 'with a member it does not define'; change = { param($r) $r.games = @() } }
        @{ case = 'whose locations is one object, not a list'; change = { param($r) $r.locations = $r.locations[0] } }
        @{ case = 'with a location without games'; change = { param($r) $r.locations[0].games = @() } }
        @{ case = 'with an unknown client key'; change = { param($r) $r.locations[0].client = 'origin' } }
        @{ case = 'with a root whose exists is text'; change = { param($r) $r.roots[0].exists = 'true' } }
        @{ case = 'with a drive named without its colon'; change = { param($r) $r.drives[0].drive = 'C' } }
        @{ case = 'with a size written as text'; change = { param($r) $r.drives[0].total = '1099511627776' } }
        @{ case = 'with a negative game size'; change = { param($r) $r.locations[0].games[0].bytes = -1 } }
        @{ case = 'with a game without lastModified'; change = { param($r) $r.locations[0].games[0].Remove('lastModified') } }
        @{ case = 'with a game whose name is empty'; change = { param($r) $r.locations[0].games[0].name = '' } }
        @{ case = 'with a misspelt game member'; change = { param($r) $r.locations[0].games[0].sizeBytes = 1 } }
        @{ case = 'with a declared size of 0'; change = { param($r) $r.locations[0].games[0].declaredBytes = 0 } }
        @{ case = 'with an unknown install state'; change = { param($r) $r.locations[0].games[0].state = 'updating' } }
        @{ case = 'with an unknown launch kind'; change = { param($r) (Get-SampleGame $r 'steam').launch.kind = 'url' } }
        @{ case = 'with arguments on a uri launch'; change = { param($r) (Get-SampleGame $r 'steam').launch.args = '-x' } }
        @{ case = 'with an aumid launch without its application id'; change = { param($r) (Get-SampleGame $r 'xbox').launch.target = 'Contoso.Game_8wekyb3d8bbwe' } }
        @{ case = 'with an unknown uninstall kind'; change = { param($r) (Get-SampleGame $r 'steam').uninstall.kind = 'exec' } }
        @{ case = 'with cover art that names no image'; change = { param($r) $g = @($r.locations | ForEach-Object { $_.games } | Where-Object art)[0]; $g.art = @{} } }
        @{ case = 'with a launcher under an unknown key'; change = { param($r) $r.launchers.other = 'C:\Games\launcher.exe' } }
        @{ case = 'with a launcher that is not an executable'; change = { param($r) $r.launchers.steam = 'C:\Program Files (x86)\Steam' } }
        @{ case = 'with an unknown leftover kind'; change = { param($r) $r.leftovers[0].kind = 'junk' } }
        @{ case = 'with a leftover from an unknown folder kind'; change = { param($r) $r.leftovers[0].from = 'steamapps\music' } }
        @{ case = 'with a drive that is neither a letter nor a mount point'; change = { param($r) $r.drives[0].drive = 'run/media/deck' } }
        @{ case = 'with a drive marked removable: false'; change = { param($r) $r.drives[0].removable = $false } }
        @{ case = 'with an empty footprint'; change = { param($r) (Get-SampleGame $r 'steam').footprint = @() } }
        @{ case = 'with a footprint of an unknown kind'; change = { param($r) (Get-SampleGame $r 'steam').footprint = @(@{ kind = 'saves'; path = '/x'; bytes = 1; files = 1 }) } }
        @{ case = 'with a footprint without its size'; change = { param($r) (Get-SampleGame $r 'steam').footprint = @(@{ kind = 'shaderCache'; path = '/x'; files = 1 }) } }
        @{ case = 'with a Flatpak launch that names no application id'; change = { param($r) (Get-SampleGame $r 'steam').launch = @{ kind = 'flatpak'; target = 'flatpak run x; rm -rf ~' } } }
        @{ case = 'with a prefix whose saves list is empty'; change = { param($r) $r.leftovers[0].kind = 'prefix'; $r.leftovers[0].saves = @() } }
        @{ case = 'with an unreadable entry without its reason'; change = { param($r) $r.unreadable = @(@{ client = 'steam'; path = 'D:\SteamLibrary' }) } }
        @{ case = 'that says whether it was measured in text'; change = { param($r) $r.measured = 'false' } }
    ) {
        $text = Edit-Sample $change
        $text | Should -Not -Be $Sample
        Test-Report $text | Should -BeFalse
    }

    It 'accepts the sample when it is read and written back unchanged' {
        # Guards the table above: a refusal must come from the one change, not from the round trip.
        Test-Report (Edit-Sample { param($r) }) | Should -BeTrue
    }
}
