#!/usr/bin/env bash
# One idempotent step that brings a fresh machine to the point where Stowly builds, runs
# and tests. Both README commands call it first; on a prepared machine it only checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/.deps"
mkdir -p "$deps"

log() { printf 'setup: %s\n' "$*" >&2; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# Debian packages, by the command or file each one brings, so a second run asks apt nothing.
APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev nlohmann-json3-dev libbrotli-dev brotli
  libwebkit2gtk-4.1-dev libgtk-3-dev libsoup-3.0-dev glib-networking
  xvfb xauth xdotool imagemagick chromium webkit2gtk-driver
  mingw-w64 wine wine64 zip unzip openssl fonts-dejavu-core
  sqlite3 libsqlite3-dev
  clang libclang-rt-14-dev nsis desktop-file-utils file
)
missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing Debian packages: ${missing[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${missing[@]}" >&2
fi

# PowerShell 7 as a .NET global tool: the scanner's tests run the real script with it.
export PATH="$HOME/.dotnet/tools:$PATH"
if ! pwsh -NoProfile -Command 'if ($PSVersionTable.PSVersion.ToString() -ne "7.6.9") { exit 1 }' >/dev/null 2>&1; then
  log "installing PowerShell 7.6.9"
  dotnet tool uninstall --global PowerShell >/dev/null 2>&1 || true
  dotnet tool install --global PowerShell --version 7.6.9 >&2
fi

# NuGet packages used outside .NET (Pester, the WebView2 SDK), restored into .deps/nuget.
if [ ! -f "$deps/nuget/pester/5.7.1/tools/Pester.psd1" ] || [ ! -d "$deps/nuget/microsoft.web.webview2" ]; then
  log "restoring NuGet packages"
  mkdir -p "$deps/restore"
  cp "$root/scripts/deps.csproj" "$deps/restore/deps.csproj"
  dotnet restore "$deps/restore/deps.csproj" --packages "$deps/nuget" >&2
fi

# The page's dev tools, exactly as the lock file pins them.
if [ -f "$root/ui/package-lock.json" ]; then
  stamp="$root/ui/node_modules/.stowly-lock"
  if [ ! -f "$stamp" ] || ! cmp -s "$stamp" "$root/ui/package-lock.json"; then
    log "installing npm dev dependencies"
    (cd "$root/ui" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >&2)
    cp "$root/ui/package-lock.json" "$stamp"
  fi
fi

# ---- The Windows lane: Windows PowerShell 7 in a Wine prefix --------------------------------
# A Wine prefix (.deps/wine-powershell/prefix) with the Windows build of PowerShell 7.6.9 on
# the .NET Windows runtimes, installed as C:\Program Files\PowerShell\7\powershell.exe and first
# on the prefix's PATH. The lane copies this prefix's registry for each fixture PC and points
# its drives elsewhere; the prefix itself is left as built. Wine's own powershell.exe is a
# stub that exits 0 and does nothing, so it is removed: no command can fall through to it.
wine_ps="$deps/wine-powershell"
wine_ps_stamp="$wine_ps/prefix/.stowly-powershell-7.6.9-2"
if [ ! -f "$wine_ps_stamp" ]; then
  nuget="$deps/nuget"
  if [ ! -f "$nuget/powershell/7.6.9/tools/net10.0/any/win/pwsh.exe" ] \
      || [ ! -d "$nuget/microsoft.netcore.app.runtime.win-x64/10.0.12" ] \
      || [ ! -d "$nuget/microsoft.windowsdesktop.app.runtime.win-x64/10.0.12" ]; then
    log "restoring Windows PowerShell and the .NET Windows runtimes"
    mkdir -p "$deps/restore-windows"
    cp "$root/scripts/windows-powershell.csproj" "$deps/restore-windows/windows-powershell.csproj"
    dotnet restore "$deps/restore-windows/windows-powershell.csproj" --packages "$nuget" >&2
  fi
  log "building the Wine prefix with Windows PowerShell (about a minute)"
  rm -rf "$wine_ps/prefix.new" "$wine_ps/prefix"
  mkdir -p "$wine_ps"
  (
    export WINEPREFIX="$wine_ps/prefix.new" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
    unset DISPLAY WAYLAND_DISPLAY
    timeout -k 10 600 wineboot --init >/dev/null 2>&1
    timeout -k 10 120 wineserver --wait
    drive_c="$WINEPREFIX/drive_c"
    dotnet_dir="$drive_c/Program Files/dotnet"
    core="$nuget/microsoft.netcore.app.runtime.win-x64/10.0.12/runtimes/win-x64"
    desktop="$nuget/microsoft.windowsdesktop.app.runtime.win-x64/10.0.12/runtimes/win-x64"
    mkdir -p "$dotnet_dir/host/fxr/10.0.12" "$dotnet_dir/shared/Microsoft.NETCore.App/10.0.12" \
      "$dotnet_dir/shared/Microsoft.WindowsDesktop.App/10.0.12" "$drive_c/Program Files/PowerShell/7"
    cp "$core/native/hostfxr.dll" "$dotnet_dir/host/fxr/10.0.12/"
    cp -r "$core/lib/net10.0/." "$core/native/." "$dotnet_dir/shared/Microsoft.NETCore.App/10.0.12/"
    # pwsh names the desktop framework in its runtime configuration and will not start without it.
    cp -r "$desktop/lib/net10.0/." "$desktop/native/." "$dotnet_dir/shared/Microsoft.WindowsDesktop.App/10.0.12/"
    ps_dir="$drive_c/Program Files/PowerShell/7"
    cp -r "$nuget/powershell/7.6.9/tools/net10.0/any/win/." "$ps_dir/"
    cp "$ps_dir/pwsh.exe" "$ps_dir/powershell.exe"
    find "$drive_c/windows" -ipath '*/windowspowershell/v1.0/powershell.exe' -delete
    # Wine links the profile's Desktop, Documents and such to the Unix home; the lane copies
    # this tree for every fixture PC and deletes it afterwards, which must never reach the home.
    find "$drive_c/users" -type l | while IFS= read -r link; do rm "$link" && mkdir "$link"; done
    reg() { timeout -k 10 120 wine reg "$@" >/dev/null 2>&1; }
    reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
    # Without this the runtime's JIT crashes most runs under Wine (a CLR internal error).
    reg add 'HKCU\Environment' /v DOTNET_EnableWriteXorExecute /d 0 /f
    reg add 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH /t REG_EXPAND_SZ \
      /d 'C:\Program Files\PowerShell\7;%SystemRoot%\system32;%SystemRoot%;%SystemRoot%\system32\wbem' /f
    timeout -k 10 120 wine winecfg -v win10 >/dev/null 2>&1
    timeout -k 10 120 wineserver --wait
  )
  if [ ! -f "$wine_ps/prefix.new/drive_c/Program Files/PowerShell/7/powershell.exe" ] \
      || ! grep -q 'DOTNET_EnableWriteXorExecute' "$wine_ps/prefix.new/user.reg"; then
    log "building the Wine prefix failed"
    exit 1
  fi
  touch "$wine_ps/prefix.new/.stowly-powershell-7.6.9-2"
  mv "$wine_ps/prefix.new" "$wine_ps/prefix"
fi
