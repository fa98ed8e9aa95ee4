#!/bin/sh
# The Go module's own checks: formatting, go vet, and its tests.
# Usage: core/check.sh [GO]   (GO: the go program, "go" on the PATH by default)
set -eu
go_bin="${1:-go}"
cd "$(dirname "$0")"
export GOFLAGS="-mod=readonly -buildvcs=false" GOTOOLCHAIN=local
unformatted=$("$(dirname "$(command -v "$go_bin")")/gofmt" -l .)
if [ -n "$unformatted" ]; then
  echo "not gofmt-formatted:" $unformatted >&2
  exit 1
fi
"$go_bin" vet ./...
"$go_bin" test -count=1 ./...
