#!/bin/sh
# validate.sh TOOL FILE: the desktop entry or the AppStream metadata checked by the tool the desktop
# itself uses. Clean means the tool passes it and reports nothing at all (no warning, no hint), apart
# from appstreamcli's closing success line. Exit 77 (skipped) when the tool is not installed.
tool=$1
file=$2
if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: skipped"
    exit 77
fi
case $tool in
    desktop-file-validate) out=$(desktop-file-validate "$file" 2>&1) ;;
    # --no-net: the test makes no network requests; the addresses are checked for their form only.
    appstreamcli) out=$(appstreamcli validate --no-net --pedantic --no-color "$file" 2>&1) ;;
    *) echo "unknown validator $tool" >&2; exit 2 ;;
esac
status=$?
printf '%s\n' "$out"
rest=$(printf '%s\n' "$out" | grep -v -e '^$' -e '^. Validation was successful' -e '^Validation was successful')
if [ "$status" -ne 0 ] || [ -n "$rest" ]; then
    echo "FAIL: $tool does not pass $file cleanly (status $status)"
    exit 1
fi
echo "$file: clean"
