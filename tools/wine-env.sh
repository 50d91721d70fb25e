# Sourced with the build folder as $1: the environment every Wine call of the project uses.
_b=$(cd "$1" && pwd)
if [ ! -d "$_b/locale/ja_JP.UTF-8" ]; then
  mkdir -p "$_b/locale"
  localedef -i ja_JP -f UTF-8 "$_b/locale/ja_JP.UTF-8" >/dev/null 2>&1 || true
fi
export LOCPATH="$_b/locale" LANG=ja_JP.UTF-8
unset LC_ALL
export WINEPREFIX="$_b/wineprefix" WINEARCH=win32
export WINEDEBUG=-all,err+module
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset _b
