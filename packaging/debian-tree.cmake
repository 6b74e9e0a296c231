# CPack runs this in the staging tree of the package, before it packs it, to give the files the
# shape Debian gives them: the manual page and the changelog compressed (gzip -9n: the smallest,
# without a time stamp), the program without the compilers' notes that the strip leaves.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*.[1-9]")
file(GLOB_RECURSE changelogs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/*/changelog")
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${status}")
  endif()
endfunction()

foreach(file IN LISTS pages changelogs)
  run(gzip -9n "${file}")
endforeach()
foreach(program IN LISTS programs)
  run(strip --remove-section=.comment --remove-section=.note "${program}")
endforeach()
