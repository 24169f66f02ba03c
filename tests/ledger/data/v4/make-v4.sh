#!/usr/bin/env bash
# Writes a ledger of schema version 4 from the sheets here with the talvex-calc given (one of that
# version): make-v4.sh TALVEX_CALC LEDGER, LEDGER a new file or an empty PostgreSQL database's URI.
set -euo pipefail
calc=$1
ledger=$2
here=$(cd "$(dirname "$0")" && pwd)
rules=${3:-$here/rules.json}
A=91350100M000100Y43
B=91110108MA01000010
r() { "$calc" roster --ledger "$ledger" "$@" >/dev/null; }
case $ledger in postgres*) r init ;; esac
r company add --tax-id $A --name 甲公司 --city 上海
r company add --tax-id $B --name 乙公司
r import --company $A --month 2024-01 "$here/a-2024-01.csv"
r import --company $A --month 2024-02 "$here/a-2024-02.csv"
r opening --company $B --month 2024-02 "$here/b-opening.csv"
r import --company $B --month 2024-02 "$here/b-2024-02.csv"
r import --company $B --month 2024-02 --kind bonus "$here/b-bonus-2024-02.csv"
r import --company $B --month 2024-02 --kind labour "$here/b-labour-2024-02.csv"
r company set --tax-id $A --housing-fund-rate 7 --rules "$rules"
"$calc" payrun --ledger "$ledger" items --company $A --set "$here/items.csv" >/dev/null
"$calc" payrun --ledger "$ledger" run --company $A --month 2025-01 --rules "$rules" \
  "$here/a-list-2025-01.csv" >/dev/null
case $ledger in postgres*) r grant --company $A clerk1; r grant --company $B clerk2 ;; esac
