#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary prefix, the prefix moved elsewhere,
# the program started through bin/NewTintora from an unrelated folder, headless, with a photo
# given as a file:// URI as a file manager gives it through the desktop entry. It must find its
# resources in the moved copy, open the selective-colour editor on that very photo, and the
# desktop entry must pass desktop-file-validate.
# Usage: installed_copy_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$(cd "$2" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/tintora-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "installed_copy_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
mv "$work/prefix" "$work/moved"
prefix="$work/moved"

for f in bin/NewTintora share/applications/com.newtintora.app.desktop \
         share/icons/hicolor/scalable/apps/com.newtintora.app.svg \
         share/icons/hicolor/48x48/apps/com.newtintora.app.png \
         share/icons/hicolor/256x256/apps/com.newtintora.app.png \
         share/newtintora/resources/Info.plist \
         share/newtintora/resources/desktop/icons/hicolor/64x64/apps/com.newtintora.app.png; do
  [ -e "$prefix/$f" ] || fail "the installed tree has no $f"
done
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (run scripts/setup)"
desktop-file-validate "$prefix/share/applications/com.newtintora.app.desktop"

version="$("$prefix/bin/NewTintora" --version)"
case "$version" in "NewTintora "[0-9]*) ;; *) fail "--version printed '$version'" ;; esac
status=0
"$prefix/bin/NewTintora" --no-such-option >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a usage error ended with status $status, not 2"

# A photo none of the sample photos is (its own size), under a name a URI escapes.
mkdir -p "$work/elsewhere" "$work/photos"
photo="$work/photos/a photo #1.png"
convert -size 320x200 gradient:'#2060C0-#E0A020' -fill '#C03030' -draw 'circle 160,100 160,40' "$photo"
uri="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$photo")"
cat >"$work/walk.script" <<'SCRIPT'
wait 15
dump-tree editor-tree.json
SCRIPT
cd "$work/elsewhere"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_PICTURES_DIR="$work/no-Pictures" \
  "$prefix/bin/NewTintora" --headless --sandbox "$work/sandbox" --script "$work/walk.script" "$uri" \
  >"$work/out.log" 2>&1 || { tail -20 "$work/out.log" >&2; fail "the installed program failed"; }

grep -qF "$prefix/share/newtintora/resources/" "$work/out.log" ||
  fail "the installed program did not read its own resources"
if grep -qF "$source/resources" "$work/out.log"; then fail "the installed program read the source tree's resources"; fi
grep -q '"TNEditingViewController"' editor-tree.json || fail "the selective-colour editor did not open"
originals=("$work"/sandbox/Documents/*_original.png)
[ "${#originals[@]}" -eq 1 ] && [ -f "${originals[0]}" ] || fail "no project was started for the photo"
# Prepared as a picked photo is: its longer side 2048 pixels.
[ "$(identify -format '%wx%h' "${originals[0]}")" = "2048x1280" ] || fail "the project's photo is not the one given, prepared"
# The stored photo is a JPEG of the given one at that size: near, not equal.
convert "$photo" -resize '2048x1280!' "$work/given-2048.png"
difference="$( (compare -metric RMSE "$work/given-2048.png" "${originals[0]}" null: 2>&1 || true) | sed -n 's/.*(\(.*\))/\1/p')"
python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < 0.05 else 1)" "$difference" ||
  fail "the project's photo differs from the one given (RMSE $difference)"
echo "installed_copy_test: ok ($version)"
