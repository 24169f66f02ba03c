#!/usr/bin/env bash
# The Debian package as users get it: made by scripts/package, unpacked with dpkg -x into a scratch
# root, talvex-calc run from there, the modules where the program looks for them, the manual page
# covering every command, both desktop entries validated, and lintian with no error.
#   package_test.sh <source tree> <build folder> <version> <web module> <chart module> <xlsx module>
#                   <payslip module> [<pg module>]
set -euo pipefail
src=$1 build=$2 version=$3
modules=("${@:4}")

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

deb=$(bash "$src/scripts/package" "$build" | tail -n 1)
[ "$(basename "$deb")" = "talvex_${version}_$(dpkg --print-architecture).deb" ] || fail "package named $deb"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version $(dpkg-deb -f "$deb" Version)"
# The dependencies dpkg-shlibdeps found: the Qt libraries of the program and of both modules.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6webenginewidgets6 libqt6charts6; do
  [[ $depends == *"$lib "* ]] || fail "Depends lacks $lib: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"

# Run from the unpacked tree, away from the user's rates.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
out=$("$root/usr/bin/talvex-calc" capitals 1234.56)
[ "$out" = "壹仟贰佰叁拾肆圆伍角陆分" ] || fail "talvex-calc capitals 1234.56 printed '$out'"

# The program loads its modules from ../lib/talvex beside itself.
for m in "${modules[@]}"; do
  [ -f "$root/usr/bin/../lib/talvex/$m" ] || fail "module $m is not in usr/lib/talvex"
done

# talvex-calc finds the XLSX writer module there too.
printf '姓名,证件类型,证件号码,本期收入\n张三,外国护照,E1,9000\n' > "$work/jan.csv"
"$root/usr/bin/talvex-calc" roster --ledger "$work/ledger.sqlite" import --month 2024-01 "$work/jan.csv" \
  || fail "talvex-calc roster import failed"
"$root/usr/bin/talvex-calc" roster --ledger "$work/ledger.sqlite" report --month 2024-01 --format xlsx \
  --output "$work/jan.xlsx" || fail "talvex-calc roster report --format xlsx failed"
[ "$(head -c 2 "$work/jan.xlsx")" = "PK" ] || fail "the XLSX report is not a workbook"

# The manual page has a section for every command the program lists.
page=$(gzip -dc "$root/usr/share/man/man1/talvex-calc.1.gz")
commands=$("$root/usr/bin/talvex-calc" --help | sed -n '/^commands:/,/^$/s/^  \([a-z]\+\) .*/\1/p')
[ -n "$commands" ] || fail "no commands in talvex-calc --help"
for c in $commands; do
  grep -qx "\.SS $c" <<<"$page" || fail "the manual page has no section for $c"
done

for size in 16 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/talvex.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
done

desktop-file-validate "$root/usr/share/applications/talvex.desktop"
# The second entry opens the payroll ledger window alone.
ledger_entry="$root/usr/share/applications/talvex-ledger.desktop"
desktop-file-validate "$ledger_entry"
grep -qx 'Exec=talvex --ledger-window' "$ledger_entry" || fail "talvex-ledger.desktop does not start the ledger window"
grep -qx 'Name=工资台账 (Talvex)' "$ledger_entry" || fail "talvex-ledger.desktop is not named 工资台账 (Talvex)"

# Errors fail; warnings are listed in the output (README explains those that stay).
lintian --fail-on error --display-info "$deb"
echo "package_test: $deb passes"
