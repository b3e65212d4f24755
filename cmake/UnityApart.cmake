# mireva_unity_apart(<source>...): the sources are compiled on their own in a
# unity build, because a helper of theirs local to the file (in an anonymous
# namespace or static) has the name of one in another source of the target.
# Paths are relative to the calling CMakeLists.txt's folder.
function(mireva_unity_apart)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
