#!/usr/bin/env bash
# Creates the Wine prefix of a build folder ($1) once, with the Japanese font mapping,
# then starts one persistent, warmed wineserver. Stop it with `wineserver -k`.
# The tests' prefix has unmanaged windows; `managed` as $2 makes one for a desktop, whose
# window manager then keeps the palette on top and the windows reachable.
set -euo pipefail
managed=N; [ "${2:-}" = "managed" ] && managed=Y
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh" "$1"
log="$1/wine-init.log"
if [ ! -f "$WINEPREFIX/.kirune-ready" ]; then
  timeout 300 wineboot -i >"$log" 2>&1 || true
  # The MS font names fall back to Gothic unless mapped to the IPA fonts.
  { printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    printf '"ＭＳ 明朝"="IPAMincho"\r\n"ＭＳ Ｐ明朝"="IPAPMincho"\r\n'
    printf '"ＭＳ ゴシック"="IPAGothic"\r\n"ＭＳ Ｐゴシック"="IPAPGothic"\r\n'
    # Without a window manager, hiding a managed window waits 2 s for one; unmanaged it does not.
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="%s"\r\n' "$managed"
  } | iconv -f UTF-8 -t UTF-16 >"$1/fonts.reg"
  timeout 120 wine regedit /S "$(winepath -w "$1/fonts.reg" 2>/dev/null)" >>"$log" 2>&1 || true
  timeout 60 wineserver -w || true
  # The caption buttons are drawn with Marlett, which this Wine does not find by itself.
  [ -f /usr/share/wine/fonts/marlett.ttf ] && cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  touch "$WINEPREFIX/.kirune-ready"
fi
timeout 30 wineserver -k >/dev/null 2>&1 || true
timeout 60 wineserver -w >/dev/null 2>&1 || true
wineserver -p
timeout 120 wine cmd /c exit >>"$log" 2>&1 || true
