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
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev nlohmann-json3-dev libbrotli-dev brotli
  libwebkit2gtk-4.1-dev libgtk-3-dev libsoup-3.0-dev glib-networking
  xvfb xauth xdotool imagemagick chromium webkit2gtk-driver
  mingw-w64 wine wine64 zip unzip openssl fonts-dejavu-core
  sqlite3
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
