# Sources are collected by folder so that adding a file needs no build edit.
# Layout files (*.dwo) in a layouts/ folder are compiled in as Qt resources
# under :/layouts/<library>/ and registered by file name when the library loads.

function(tarvo_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(tarvo_layouts target prefix)
  file(GLOB_RECURSE dwos CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*.dwo)
  if(dwos)
    set(aliased)
    foreach(f IN LISTS dwos)
      get_filename_component(n ${f} NAME)
      set_source_files_properties(${f} PROPERTIES QT_RESOURCE_ALIAS ${n})
    endforeach()
    # Stored uncompressed: every layout is read when its library loads, at
    # start-up, and unpacking them all cost more than their size in the file.
    qt_add_resources(${target} "${target}_layouts" PREFIX "/layouts/${prefix}" FILES ${dwos} OPTIONS --no-compress)
  endif()
endfunction()

# The project's shared libraries carry names of their own and a soname:
# libtarvo-<target>.so.<major> (rt::libraryFile gives the same name to the
# code that opens one by name).
set(TARVO_SOVERSION ${PROJECT_VERSION_MAJOR})
function(tarvo_library_file target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME tarvo-${target}
    VERSION ${PROJECT_VERSION} SOVERSION ${TARVO_SOVERSION})
endfunction()

# A client library: every source below the given folders, linked to the
# libraries beneath it in the link order.
function(tarvo_library name)
  cmake_parse_arguments(L "" "" "DIRS;LINKS" ${ARGN})
  if(NOT L_DIRS)
    set(L_DIRS .)
  endif()
  tarvo_sources(srcs ${L_DIRS})
  add_library(${name} SHARED ${srcs} ${CMAKE_SOURCE_DIR}/cmake/library_stub.cpp)
  target_compile_definitions(${name} PRIVATE TARVO_LIBRARY_NAME="${name}")
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC rt ${L_LINKS})
  tarvo_library_file(${name})
  tarvo_layouts(${name} ${name})
endfunction()

# One test executable per tests/**/test_*.cpp, named after its path.
function(tarvo_tests)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*/test_*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*/test_*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*/*/*/test_*.cpp)
  foreach(t IN LISTS tests)
    get_filename_component(dir ${t} DIRECTORY)
    get_filename_component(base ${t} NAME_WE)
    string(REPLACE "/" "_" prefix "${dir}")
    string(REGEX REPLACE "^test_" "" base "${base}")
    set(exe "test_${prefix}_${base}")
    # Extra sources for one test sit beside it as <test>_*.cpp or in a folder of its name.
    file(GLOB extra CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${base}_*.cpp)
    add_executable(${exe} ${t} ${extra})
    target_link_libraries(${exe} PRIVATE tarvo_test_support)
    get_filename_component(top ${dir} NAME)
    # Tests of a client library link it; runtime tests link only rt.
    string(REGEX MATCH "^[^/]+" area "${dir}")
    if(area STREQUAL "client")
      target_link_libraries(${exe} PRIVATE delivo)
    elseif(area STREQUAL "common")
      target_link_libraries(${exe} PRIVATE brix_public)
    elseif(area STREQUAL "frame")
      target_link_libraries(${exe} PRIVATE frame)
    elseif(area STREQUAL "business")
      target_link_libraries(${exe} PRIVATE bizcore)
    elseif(area STREQUAL "pos")
      target_link_libraries(${exe} PRIVATE pos)
    elseif(area STREQUAL "designer")
      target_link_libraries(${exe} PRIVATE repdesign)
    elseif(area STREQUAL "updater")
      # The programs' windows, trusting the build folder's test key.
      target_link_libraries(${exe} PRIVATE upgrade_window updater_test_key)
      add_dependencies(${exe} upgrade upgrade_testkey tarvoservice_testkey tarvo-dw)
    elseif(area STREQUAL "tray")
      target_link_libraries(${exe} PRIVATE tray_window updater_test_key)
      add_dependencies(${exe} tarvoservice_testkey)
    endif()
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVO_SOURCE_DIR=${CMAKE_SOURCE_DIR};TARVO_BINARY_DIR=${CMAKE_BINARY_DIR};LC_ALL=C.UTF-8"
      TIMEOUT 300)
  endforeach()
endfunction()
