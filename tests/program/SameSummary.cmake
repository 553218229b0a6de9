# same_summary(WHAT A B KEY...): stops the test naming the first key whose value differs
# between the run summaries A and B (JSON texts).
function(same_summary what a b)
  foreach(key ${ARGN})
    string(JSON va GET "${a}" ${key})
    string(JSON vb GET "${b}" ${key})
    if(NOT va STREQUAL vb)
      message(FATAL_ERROR "${what}: ${key} ${va} against ${vb}\n${a}\n${b}")
    endif()
  endforeach()
endfunction()
