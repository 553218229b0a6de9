# What `cmake --install` and the packages put on a machine: both programs, the designer
# tables, the desktop entry, icons, metainfo, man pages and the server's systemd unit.
set(CMAKE_INSTALL_DOCDIR share/doc/tovira CACHE PATH "Documentation (share/doc/tovira)")
include(GNUInstallDirs)

# The icon in the theme's sizes, drawn by the game's own painter, and the man pages from the
# programs' --help. They are built with `all` (and so before an install), not with `make play`.
add_executable(tovira-icon app/tovira-icon/main.cpp)
target_link_libraries(tovira-icon PRIVATE tovira_content tovira_engine_sdl)
set(TOVIRA_ICON_SIZES 16 24 32 48 64 128 256 512)
set(TOVIRA_DESKTOP_ID io.github.tovira.Tovira)
set(TOVIRA_GENERATED_DIR ${CMAKE_BINARY_DIR}/desktop)
set(TOVIRA_DESKTOP_OUTPUTS)
foreach(size IN LISTS TOVIRA_ICON_SIZES)
  set(icon ${TOVIRA_GENERATED_DIR}/icons/${size}/${TOVIRA_DESKTOP_ID}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOVIRA_GENERATED_DIR}/icons/${size}
    COMMAND tovira-icon ${size} ${icon}
    DEPENDS tovira-icon VERBATIM)
  list(APPEND TOVIRA_DESKTOP_OUTPUTS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(TOVIRA_PROGRAMS tovira)
if(TOVIRA_BUILD_SERVER)
  list(APPEND TOVIRA_PROGRAMS tovira-server)
endif()
find_program(TOVIRA_HELP2MAN help2man)
if(NOT TOVIRA_HELP2MAN)
  message(STATUS "help2man not found (tools/install-deps build installs it): no man pages")
  set(TOVIRA_MAN_PROGRAMS)
else()
  set(TOVIRA_MAN_PROGRAMS ${TOVIRA_PROGRAMS})
endif()
foreach(program IN LISTS TOVIRA_MAN_PROGRAMS)
  if(program STREQUAL "tovira")
    set(section 6)
    set(summary "a sea action game of three lanes, bombs and bosses")
  else()
    set(section 1)
    set(summary "the online backend of the game Tovira")
  endif()
  set(page ${TOVIRA_GENERATED_DIR}/man/${program}.${section})
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOVIRA_GENERATED_DIR}/man
    # A sanitizer build's leak report at exit would stop the build for nothing.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${TOVIRA_HELP2MAN} --no-info --no-discard-stderr --section=${section} --name=${summary}
            --output=${page} $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} VERBATIM)
  list(APPEND TOVIRA_DESKTOP_OUTPUTS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(tovira_desktop_files ALL DEPENDS ${TOVIRA_DESKTOP_OUTPUTS})

install(TARGETS ${TOVIRA_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The game looks for its tables in ../share/tovira/data beside its binary.
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tovira/data FILES_MATCHING PATTERN "*.json")
install(FILES dist/${TOVIRA_DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${TOVIRA_DESKTOP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES LICENSE CHANGELOG.md README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES server/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.server.md)
if(TOVIRA_BUILD_SERVER)
# The unit names the server where this install puts it, whatever the prefix (a package's
# prefix is only known when it installs).
install(CODE "
  file(READ \"${CMAKE_SOURCE_DIR}/server/tovira-server.service\" unit)
  string(REPLACE \"/usr/local/bin/tovira-server\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tovira-server\" unit \"\${unit}\")
  file(WRITE \"${TOVIRA_GENERATED_DIR}/tovira-server.service\" \"\${unit}\")
")
install(FILES ${TOVIRA_GENERATED_DIR}/tovira-server.service DESTINATION lib/systemd/system)
endif()

# An install (and so a package) does not build the test suites and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_PACKAGE_NAME tovira)
set(CPACK_PACKAGE_VENDOR "The Tovira developers")
set(CPACK_PACKAGE_CONTACT "The Tovira developers <tovira@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sea action game of three lanes, bombs and bosses, with its online server")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The texts need a font with Japanese glyphs; the window needs a GL driver.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk, libgl1-mesa-dri | libgl1")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Steer a ship across three lanes of a stormy sea, sink the fleet and the boss of every stage,\n buy ships with the coins you keep, and share a ranking with every player of a server.\n Includes tovira-server, the online backend, with its systemd unit.")
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
include(CPack)
