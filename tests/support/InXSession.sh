#!/usr/bin/env bash
# Runs a command in a fresh X session of its own, for tests whose windows need a display, as Wine
# draws through X; its status is the command's. Usage: InXSession.sh COMMAND...
set -uo pipefail
. "$(dirname "$0")/Checks.sh"
work=$(mktemp -d)
. "$(dirname "$0")/XSession.sh"
"$@"
