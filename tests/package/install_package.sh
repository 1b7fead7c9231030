#!/usr/bin/env bash
# The Debian package as a workshop gets it: CPack makes it from the build in
# $1 (version $2, application id $3), apt-get installs it with what it
# depends on, and then, from the PATH: the programs run, the data folder is
# shared by the group quorvane, a member of that group (not root) can write
# there and what it writes stays the group's, the manuals and text files are
# where the installed programs look, the desktop entry and the AppStream
# description pass their validators. The package is purged at the end; the
# data folder and the group stay, as they do for a workshop.
#
# Exit 77 (skipped): not root, no apt-get, or quorvane6 installed already
# (this test does not replace a real installation).
set -euo pipefail
build=$1
version=$2
appid=$3
data="/var/lib/Quorvane 6"

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' quorvane6 2>/dev/null | grep -q 'ok installed'; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v apt-get >/dev/null || skip "no apt-get on this machine"
installed && skip "quorvane6 is installed on this machine already; not replacing it"

work=$(mktemp -d)
chmod 755 "$work" # apt reads the package as its own user
cleanup() {
  if installed; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=300 quorvane6 >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
  rm -f "$data/backup/package-test-$$.fdb" "$data/backup/package-test-$$.fbk" "$data/backup/package-test-$$.old"
}
trap cleanup EXIT

echo "== cpack"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$work/quorvane6_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls -l "$work"; fail "no $deb"; }

# What dpkg-shlibdeps found, and what it cannot see.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6serialport6 libfbclient2 libcups2 firebird3.0-server-core adduser fonts-dejavu-core; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "the package does not depend on $needed"
done
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log"; fail "lintian finds errors or warnings in the package"; }
[ "$(dpkg-deb -f "$deb" Package)" = quorvane6 ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"

# Without the recommended packages: what the package depends on must be
# enough, and on a machine set up by scripts/install-deps nothing is fetched.
echo "== apt-get install"
data_was_there=no
[ -e "$data" ] && data_was_there=yes
# A file from before the package, as root leaves it: when the install makes
# the group, it makes the file the group's.
group_was_there=no
getent group quorvane >/dev/null && group_was_there=yes
before="$data/backup/package-test-$$.old"
mkdir -p "$data/backup"
(umask 022 && echo old >"$before")
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; fail "apt-get install failed"; }
grep -q "sudo adduser USER quorvane" "$work/apt.log" || { cat "$work/apt.log"; fail "postinst did not name the group quorvane"; }
grep -q "sudo adduser USER dialout" "$work/apt.log" || fail "postinst did not name the group dialout"

echo "== the programs on the PATH"
for program in quorvane6 quorvane-db vrk-sim; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
done
# Without a display: a window would end the program on xcb.
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb quorvane6 --version)
[ "$answer" = "Quorvane 6 $version" ] || fail "quorvane6 --version said: $answer"
quorvane-db create "$work/oil.fdb" || fail "quorvane-db create"
[ -s "$work/oil.fdb" ] || fail "quorvane-db made no database"

echo "== the shared data folder"
getent group quorvane >/dev/null || fail "no group quorvane"
for dir in "$data" "$data/settings" "$data/database" "$data/backup" "$data/lock"; do
  [ "$(stat -c '%U:%G %a' "$dir")" = "root:quorvane 2770" ] || fail "$dir is $(stat -c '%U:%G %a' "$dir")"
done
if [ "$group_was_there" = no ]; then
  [ "$(stat -c '%U:%G %a' "$before")" = "root:quorvane 664" ] || fail "$before is $(stat -c '%U:%G %a' "$before")"
fi
rm -f "$before"
[ -s "$data/database/oil.fdb" ] || fail "postinst made no database"
if [ "$data_was_there" = no ]; then
  [ "$(stat -c '%G %a' "$data/database/oil.fdb")" = "quorvane 660" ] \
    || fail "the database is $(stat -c '%G %a' "$data/database/oil.fdb")"
fi

# A member of the group who is not root, with root's umask, as a workshop's
# user runs the programs: it reaches the data and the engine's lock files,
# and the database and the backup it makes there belong to the group and
# stay writable for it (the engine makes databases 0660 by itself; the
# backup's mode comes from the umask).
gid=$(getent group quorvane | cut -d: -f3)
member=(setpriv --reuid=nobody --regid=nogroup --groups="$gid" --inh-caps=-all)
made="$data/backup/package-test-$$"
(umask 022 && HOME="$work" "${member[@]}" quorvane-db create "$made.fdb") \
  || fail "a member of quorvane cannot make a database in $data"
(umask 022 && HOME="$work" "${member[@]}" quorvane-db backup "$made.fdb" "$made.fbk" >/dev/null) \
  || fail "a member of quorvane cannot back up in $data"
for file in "$made.fdb" "$made.fbk"; do
  [ "$(stat -c '%U:%G' "$file")" = "nobody:quorvane" ] || fail "$file is $(stat -c '%U:%G' "$file")"
  [ $(( 0$(stat -c '%a' "$file") & 020 )) -ne 0 ] || fail "$file is not group-writable: $(stat -c '%a' "$file")"
done
rm -f "$made.fdb" "$made.fbk"

echo "== manuals and text files where the installed programs look"
share="$(dirname "$(readlink -f "$(command -v quorvane6)")")/../share/quorvane6"
for language in DE EN; do
  pdf="$share/Quorvane 6 $language.pdf"
  [ "$(head -c 5 "$pdf")" = "%PDF-" ] || fail "no manual $pdf"
  [ -s "$share/texts/$language.txt" ] || fail "no text file $share/texts/$language.txt"
done
quorvane-db create "$work/texts.fdb" --texts "$share/texts" || fail "quorvane-db cannot read the installed text files"

echo "== desktop entry, icon, AppStream"
desktop="/usr/share/applications/$appid.desktop"
metainfo="/usr/share/metainfo/$appid.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log"; fail "appstreamcli validate $metainfo"; }
grep -E '^(E|W):' "$work/appstream.log" && fail "appstreamcli warns about $metainfo"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
command -v "${exec_line%% *}" >/dev/null || fail "Exec=$exec_line is not on the PATH"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for file in scalable/apps/$icon.svg 48x48/apps/$icon.png 256x256/apps/$icon.png; do
  [ -s "/usr/share/icons/hicolor/$file" ] || fail "no icon $file"
done
grep -q "<launchable type=\"desktop-id\">$appid.desktop</launchable>" "$metainfo" || fail "metainfo launches no $appid.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"

echo "== apt-get purge"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=300 quorvane6 >"$work/purge.log" 2>&1 \
  || { cat "$work/purge.log"; fail "apt-get purge failed"; }
[ ! -e /usr/bin/quorvane6 ] || fail "/usr/bin/quorvane6 is still there"
[ -s "$data/database/oil.fdb" ] || fail "the purge took the database with it"
echo "package_install: all checks passed"
