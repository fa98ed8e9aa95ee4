#!/bin/sh
# Stands in for a core: reports how its configuration file is protected, then exits
# with an error so the report comes back as the start's answer. Called as "-config FILE".
file="$2"
echo "file=$(stat -c %a "$file") dir=$(stat -c %a "$(dirname "$file")") owner=$(stat -c %u "$file")"
exit 1
