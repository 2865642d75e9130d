#!/bin/sh
# The strip of the package's programs, as Debian strips them: the symbols, and the
# compilers' notes in .comment and .note that a program does not need.
exec strip --remove-section=.comment --remove-section=.note "$@"
