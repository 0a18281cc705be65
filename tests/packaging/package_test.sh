#!/usr/bin/env bash
# Builds the Debian package from BUILD_DIR and checks what a user installs: the desktop entry
# is valid, the files sit in the usual places, the dependencies name the Qt 6 runtime, and the
# packaged trovik-cli runs.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

desktop-file-validate "$source/packaging/trovik.desktop"
cpack -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/*.deb)

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/trovik ./usr/bin/trovik-cli ./usr/share/applications/trovik.desktop \
    ./usr/share/icons/hicolor/scalable/apps/trovik.svg ./usr/share/man/man1/trovik-cli.1 \
    ./usr/libexec/trovik/trovik-sample ./usr/lib/trovik/libtrovik-decoding.so; do
    grep -qx "$file" <<<"$contents" || { echo "missing from the package: $file"; exit 1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 iso-codes; do
    grep -q "$package" <<<"$depends" || { echo "Depends lacks $package: $depends"; exit 1; }
done

dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/trovik-cli" --version | grep -q '^trovik-cli '
"$work/root/usr/bin/trovik-cli" --help | grep -q -- '--lang'
echo "package ok: $(basename "$deb"), Depends: $depends"
