# Installing and packaging: the program folder under lib/lorvanta, a launcher on the PATH, the
# desktop entry, icons and AppStream metadata, and a Debian package built with CPack.

include(GNUInstallDirs)
set(LRV_APP_ID example.lorvanta.German)
set(LRV_PROGRAM_DEST lib/lorvanta)

# A folder that was written back into (a program folder that was run in) must never lose write
# rights on its files to a new install, nor keep the old read-only ones.
install(CODE "
  set(_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${LRV_PROGRAM_DEST}\")
  if(EXISTS \"\${_dir}\")
    execute_process(COMMAND chmod -R u+w \"\${_dir}\")
  endif()")

# A program folder that was run in holds its users' profiles and scores: never shipped.
install(DIRECTORY "${LORVANTA_PROGRAM_DIR}/" DESTINATION ${LRV_PROGRAM_DEST} USE_SOURCE_PERMISSIONS
        PATTERN "Users.dat" EXCLUDE
        PATTERN "Users.*.dat" EXCLUDE
        PATTERN "*.partial" EXCLUDE)

# The launcher: a link, so that the program still finds its folder through its own path.
install(CODE "
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${_bin}\")
  file(REMOVE \"\${_bin}/lorvanta\")
  file(CREATE_LINK ../${LRV_PROGRAM_DEST}/lorvanta \"\${_bin}/lorvanta\" SYMBOLIC)")

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${LRV_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${LRV_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/app/lorvanta.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${LRV_APP_ID}.svg)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}x${size}/lorvanta.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${LRV_APP_ID}.png)
endforeach()

# Installed like a system program: the user cannot write the program folder, so the profiles go
# to the user's own data folder. A package gets the same from root owning its files.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    execute_process(COMMAND chmod -R a-w \"\${CMAKE_INSTALL_PREFIX}/${LRV_PROGRAM_DEST}\")
  endif()")

set(CPACK_PACKAGE_NAME lorvanta-german)
set(CPACK_PACKAGE_VENDOR "Lorvanta Learning")
set(CPACK_PACKAGE_CONTACT "Lorvanta Learning <support@lorvanta.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Lorvanta German: language course for English speakers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.lorvanta.example/")
# Libraries the program and its modules link are found by dpkg-shlibdeps; what it only loads at
# run time (the SVG picture plugin, libcurl for the weekly update check, the fonts its windows
# are drawn for) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6svg6, libcurl4, fonts-liberation2, fonts-comic-neue, fonts-dejavu-core")
include(CPack)

if(LORVANTA_TESTS)
  add_test(NAME package.install_and_deb
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package.install_and_deb PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
endif()
