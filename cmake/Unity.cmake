# A clean build compiles the libraries and the test executables a batch of files
# at a time: each batch parses the headers and instantiates the templates once,
# which on two cores saves more than the precompiled headers alone.

# vantorel_unity(<target>): compile the target's files in batches when
# VANTOREL_UNITY is on.
function(vantorel_unity target)
  if(VANTOREL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# vantorel_unity_alone(<file>...): files compiled on their own in a batched
# target, because a name at file scope clashes with one of a neighbour's.
function(vantorel_unity_alone)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
