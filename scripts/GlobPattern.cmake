# file(GLOB) reads "[", "]", "*" and "?" in a pattern as wildcards, in the folder part too, and has no
# escape character: below a folder named "a [b]" a pattern built on the folder's path finds nothing, or
# the files of a neighbour "a b". A character between brackets matches only itself, so the folder's path
# is written with each of them bracketed before a pattern is built on it.

# Sets out to path as a glob pattern that matches that path alone.
function(vantrel_glob_literal out path)
  string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${path}")
  set(${out} "${pattern}" PARENT_SCOPE)
endfunction()
