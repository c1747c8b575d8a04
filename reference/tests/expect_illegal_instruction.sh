#!/bin/sh
# Runs a command that must stop on an illegal instruction (SIGILL): passes
# only then, not on any other failure or on success.
# usage: expect_illegal_instruction.sh COMMAND [ARGS...]
"$@" >/dev/null 2>&1
status=$?
if [ "$status" -eq 132 ]; then
    echo "stopped on an illegal instruction, as expected"
    exit 0
fi
echo "expected a stop on an illegal instruction (status 132), got status $status"
exit 1
