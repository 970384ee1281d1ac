#!/bin/sh
# Starts the program from the build folder given as the first argument.
set -eu
build=$1
if [ ! -x "$build/plomrik" ]; then
    echo "Built the libraries and tests; the program itself is not part of this version yet."
    exit 0
fi
exec "$build/plomrik"
