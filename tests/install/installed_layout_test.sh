#!/usr/bin/env bash
# cmake --install of a build into a temporary prefix: every file an installed Linux program
# needs is there, the pictures the help shows come with it, the installed programs print the
# project's version and find the help under share/, and the menu entry and the metainfo pass
# their validators where those are installed.
#   installed_layout_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"

for file in bin/tralvex bin/tralvex-cli share/tralvex/help/index.html \
    share/applications/org.tralvex.Tralvex.desktop share/metainfo/org.tralvex.Tralvex.metainfo.xml \
    share/icons/hicolor/scalable/apps/tralvex.svg share/man/man1/tralvex-cli.1 lib/udev/rules.d/60-tralvex.rules; do
    [ -f "$prefix/$file" ] || fail "missing $file"
done
for program in bin/tralvex bin/tralvex-cli; do
    [ -x "$prefix/$program" ] || fail "$program is not executable"
done

help=$prefix/share/tralvex/help
while read -r picture; do
    [ -f "$help/$picture" ] || fail "the help shows $picture, which is not installed"
done < <(grep -o 'src="[^"]*"' "$help/index.html" | sed 's/^src="//; s/"$//')

[ "$("$prefix/bin/tralvex" --version)" = "tralvex $version" ] || fail "tralvex --version"
[ "$("$prefix/bin/tralvex-cli" --version)" = "tralvex-cli $version" ] || fail "tralvex-cli --version"
"$prefix/bin/tralvex" --help | grep -qF "$help/index.html" || fail "the installed tralvex does not find its help"
grep -qF "<release version=\"$version\"" "$prefix/share/metainfo/org.tralvex.Tralvex.metainfo.xml" ||
    fail "the metainfo does not name version $version"
grep -qF "Tralvex $version" "$prefix/share/man/man1/tralvex-cli.1" || fail "the manual does not name version $version"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/org.tralvex.Tralvex.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/org.tralvex.Tralvex.metainfo.xml" >/dev/null ||
        fail "appstreamcli validate"
fi
exit $failed
