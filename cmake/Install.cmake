# What `cmake --install` lays out, and the Debian package CPack makes of it:
#
#   <prefix>/lib/tarvo/          the programs and their libraries, one folder
#                                as in build/bin (the client loads its
#                                libraries from its own folder)
#   <prefix>/bin/                links to the programs: tarvo, tarvo-dw,
#                                tarvoservice and tarvo-upgrade (the updater,
#                                whose file keeps the name "upgrade" that
#                                upgrade packages deliver)
#   <prefix>/share/tarvo/db/     what the console's newdb reads
#   <prefix>/share/tarvo/program/  the shipped files of a program folder
#   <prefix>/share/fontconfig/conf.avail/65-tarvo-faces.conf
#   /etc/fonts/conf.d/65-tarvo-faces.conf, a link to it, only when the
#                                prefix is /usr (the package): a file of the
#                                package, so that dpkg removes only its own
#
# The client writes into its program folder (System.ini, held sales,
# backups), so the installed files are never one: `tarvo-dw folder DIR`
# makes a user's folder from them.

set(TARVO_INSTALL_LIBDIR lib/tarvo)
set(TARVO_INSTALL_DATADIR share/tarvo)
set(TARVO_PROGRAMS tarvo tarvo-dw tarvoservice upgrade)

install(TARGETS ${TARVO_PROGRAMS} RUNTIME DESTINATION ${TARVO_INSTALL_LIBDIR})
# The libraries by their sonames; nothing links against the installed ones.
install(TARGETS rt rt_network rt_opencc delivo brix_public frame bizcore pos repdesign
  LIBRARY DESTINATION ${TARVO_INSTALL_LIBDIR} NAMELINK_SKIP)
foreach(p IN LISTS TARVO_PROGRAMS)
  set(command ${p})
  if(p STREQUAL "upgrade")
    set(command tarvo-upgrade)
  endif()
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(CREATE_LINK ../${TARVO_INSTALL_LIBDIR}/${p} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${command}\" SYMBOLIC)")
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/db/ DESTINATION ${TARVO_INSTALL_DATADIR}/db
  PATTERN CMakeLists.txt EXCLUDE PATTERN README.md EXCLUDE PATTERN gen EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/program/ DESTINATION ${TARVO_INSTALL_DATADIR}/program)
install(FILES ${CMAKE_SOURCE_DIR}/fonts/65-tarvo-faces.conf DESTINATION share/fontconfig/conf.avail)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}/etc/fonts/conf.d\")
    file(CREATE_LINK ../../../usr/share/fontconfig/conf.avail/65-tarvo-faces.conf
      \"\$ENV{DESTDIR}/etc/fonts/conf.d/65-tarvo-faces.conf\" SYMBOLIC)
  endif()")

# The package. Linked libraries are found by dpkg-shlibdeps; those opened
# at their first use (libpq, zint, FreeXL, libxlsxwriter), the platform
# plugins and the fonts the face aliases name are named here, each by the
# package that holds the file this build used.
function(tarvo_debian_package_of var file)
  set(${var} "" PARENT_SCOPE)
  get_filename_component(real "${file}" REALPATH)
  execute_process(COMMAND dpkg-query -S "${real}" OUTPUT_VARIABLE found RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND found MATCHES "^([^:, ]+)")
    set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
  endif()
endfunction()

set(tarvo_depends qt6-qpa-plugins fontconfig fonts-noto-cjk fonts-arphic-ukai fonts-arphic-uming fonts-liberation)
find_library(TARVO_PQ_FILE NAMES pq)
find_library(TARVO_XLSXWRITER_FILE NAMES xlsxwriter)
foreach(f IN ITEMS TARVO_PQ_FILE ZINT_LIBRARY FREEXL_LIBRARY TARVO_XLSXWRITER_FILE)
  if(${f})
    tarvo_debian_package_of(pkg "${${f}}")
    if(pkg)
      list(APPEND tarvo_depends ${pkg})
    endif()
  endif()
endforeach()
list(JOIN tarvo_depends ", " tarvo_depends)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Business suite for trading and retail firms: delivery notes, stock, till")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tarvo developers")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${tarvo_depends}")
# fontconfig's cache, renewed once the face aliases come or go.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/debian/postinst ${CMAKE_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
