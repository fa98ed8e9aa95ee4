#!/bin/sh
# Stands in for a core executable: says where it is and how it was called, then exits.
if [ "$1" = "version" ] || [ "$1" = "-version" ]; then
    echo "$0 fake 1.0 ($1)"
    exit 0
fi
echo "$0 called with: $*"
exit 1
