# cmake -P VelmCheckFiles.cmake <file>...
# Fails when one of the files is missing (a build step's precondition).
set(past_script FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  set(arg "${CMAKE_ARGV${i}}")
  if(past_script)
    if(NOT EXISTS "${arg}")
      message(FATAL_ERROR "missing file: ${arg}")
    endif()
  elseif(arg MATCHES "VelmCheckFiles\\.cmake$")
    set(past_script TRUE)
  endif()
endforeach()
