#!/usr/bin/env bash
# The AppStream metainfo passes appstreamcli without network access; --strict fails on warnings
# and infos too, only pedantic hints pass.
# Usage: validateMetainfo.sh METAINFO
set -euo pipefail
. "$(dirname "$0")/testTools.sh"
need appstreamcli appstream
appstreamcli validate --no-net --strict --explain "$1" || fail "$1 does not validate"
