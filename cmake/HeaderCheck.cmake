# Every header compiled on its own, as the first include of a file: one that
# only compiles thanks to an earlier include fails. Built by the test
# test_headers_compile_alone (and by hand: --target tarvo_header_check).
function(tarvo_header_check)
  set(globs)
  foreach(dir IN ITEMS runtime client common frame business pos designer host tray updater tools tests/support)
    list(APPEND globs ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${globs})
  set(srcs)
  foreach(h IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${h}" id)
    set(src ${CMAKE_BINARY_DIR}/header_check/${id}.cpp)
    file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${h}\"\n" @ONLY)
    list(APPEND srcs ${src})
  endforeach()
  add_library(tarvo_header_check OBJECT EXCLUDE_FROM_ALL ${srcs})
  set_target_properties(tarvo_header_check PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_link_libraries(tarvo_header_check PRIVATE tarvo_test_support)
  foreach(lib IN ITEMS delivo frame brix_public bizcore pos repdesign)
    if(TARGET ${lib})
      target_link_libraries(tarvo_header_check PRIVATE ${lib})
    endif()
  endforeach()
  add_test(NAME test_headers_compile_alone
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target tarvo_header_check --parallel 3)
  # The longest test on a cold compiler cache: started first, it runs beside
  # the others instead of alone at the end.
  set_tests_properties(test_headers_compile_alone PROPERTIES TIMEOUT 1800 COST 100000)
endfunction()
