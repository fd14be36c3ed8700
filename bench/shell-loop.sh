#!/usr/bin/env bash
# What a user might write instead of vornexgen: a shell loop over the drawings of the working
# directory, printing the same blocks (in the shell's sorted order) into vornex.prg.
dir=$(pwd)
shopt -s nullglob
{
  found=0
  for f in *.[aA][sS][cC]; do
    found=1
    printf 'X: FY\r\nK: N "%s/%s"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: GF\r\nK: ^@\r\n' "$dir" "$f"
  done
  [ "$found" = 1 ] || printf '\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBDasc\xCE\xC4\xBC\xFE\r\n'
  printf 'E : END\r\nE : **** END OF SESSION ****\r\n'
} >vornex.prg
