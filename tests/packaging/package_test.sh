#!/usr/bin/env bash
# Builds the Debian packages from BUILD_DIR and checks what a user installs: the desktop entry
# is valid, the files sit in the usual places, trovik-cli's package needs no Qt library and the
# desktop program's depends on it and on the Qt 6 runtime, and the packaged trovik-cli runs.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

desktop-file-validate "$source/packaging/trovik.desktop"
cpack -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" || { cat "$work/cpack.log"; exit 1; }
cli=$(ls "$work"/trovik-cli_*.deb)
gui=$(ls "$work"/trovik_*.deb)

# has PACKAGE FILE...: the package holds each file.
has() {
    local deb=$1 contents
    shift
    contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
    for file in "$@"; do
        grep -qx "$file" <<<"$contents" || { echo "missing from $(basename "$deb"): $file"; exit 1; }
    done
}
has "$cli" ./usr/bin/trovik-cli ./usr/share/man/man1/trovik-cli.1 ./usr/libexec/trovik/trovik-sample
has "$gui" ./usr/bin/trovik ./usr/share/applications/trovik.desktop \
    ./usr/share/icons/hicolor/scalable/apps/trovik.svg ./usr/lib/trovik/libtrovik-decoding.so
if dpkg-deb -c "$gui" | awk '{print $6}' | grep -q trovik-cli; then
    echo "the desktop program's package holds trovik-cli's files"; exit 1
fi

cli_depends=$(dpkg-deb -f "$cli" Depends)
grep -q iso-codes <<<"$cli_depends" || { echo "trovik-cli's Depends lacks iso-codes: $cli_depends"; exit 1; }
if grep -qi qt <<<"$cli_depends"; then echo "trovik-cli's package needs Qt: $cli_depends"; exit 1; fi
depends=$(dpkg-deb -f "$gui" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 iso-codes "trovik-cli (= $(dpkg-deb -f "$cli" Version))"; do
    grep -qF "$package" <<<"$depends" || { echo "Depends lacks $package: $depends"; exit 1; }
done

dpkg-deb -x "$cli" "$work/root"
"$work/root/usr/bin/trovik-cli" --version | grep -q '^trovik-cli '
"$work/root/usr/bin/trovik-cli" --help | grep -q -- '--lang'
"$work/root/usr/bin/trovik-cli" --library . --help | grep -q -- '--prefer-audio'
echo "packages ok: $(basename "$cli"), Depends: $cli_depends; $(basename "$gui"), Depends: $depends"
