# Installing and packaging: every staged edition (cmake/editions.cmake) installs as its own
# component "<package name>" with its program folder under lib/lorvanta-<name>, a launcher
# bin/lorvanta-<name>, its desktop entry, icons and AppStream metadata, so that the editions
# install beside each other; CPack makes one Debian package "lorvanta-<name>" of each.

include(GNUInstallDirs)

# Installs one staged edition's program folder and desktop files as component <package>.
function(lrv_install_edition code dir)
  lrv_edition(${code} E)
  set(component ${E_PACKAGE})
  set(dest lib/lorvanta-${E_PACKAGE})
  set(launcher lorvanta-${E_PACKAGE})
  set(app_id ${E_APP_ID})
  set(title "${E_TITLE}")
  set(language "${E_LANGUAGE}")
  if(E_LEARNER STREQUAL "Spanish")
    set(lang es)
  else()
    set(lang en)
  endif()
  set(generated ${CMAKE_BINARY_DIR}/packaging/${code})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/desktop.${lang}.in ${generated}/${app_id}.desktop
                 @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/metainfo.${lang}.xml.in
                 ${generated}/${app_id}.metainfo.xml @ONLY)

  # A folder that was written back into (a program folder that was run in) must never lose
  # write rights on its files to a new install, nor keep the old read-only ones.
  install(CODE "
    set(_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dest}\")
    if(EXISTS \"\${_dir}\")
      execute_process(COMMAND chmod -R u+w \"\${_dir}\")
    endif()" COMPONENT ${component})

  # A program folder that was run in holds its users' profiles and scores: never shipped.
  install(DIRECTORY "${dir}/" DESTINATION ${dest} USE_SOURCE_PERMISSIONS COMPONENT ${component}
          PATTERN "Users.dat" EXCLUDE
          PATTERN "Users.*.dat" EXCLUDE
          PATTERN "*.partial" EXCLUDE)

  # The launcher: a link, so that the program still finds its folder through its own path.
  install(CODE "
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${_bin}\")
    file(REMOVE \"\${_bin}/${launcher}\")
    file(CREATE_LINK ../${dest}/lorvanta \"\${_bin}/${launcher}\" SYMBOLIC)"
    COMPONENT ${component})

  install(FILES ${generated}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT ${component})
  install(FILES ${generated}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT ${component})
  install(FILES ${CMAKE_SOURCE_DIR}/resources/app/lorvanta.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${app_id}.svg
          COMPONENT ${component})
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}x${size}/lorvanta.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${app_id}.png COMPONENT ${component})
  endforeach()

  # Installed like a system program: the user cannot write the program folder, so the profiles
  # go to the user's own data folder. A package gets the same from root owning its files.
  install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      execute_process(COMMAND chmod -R a-w \"\${CMAKE_INSTALL_PREFIX}/${dest}\")
    endif()" COMPONENT ${component})

  string(TOUPPER ${component} upper)
  if(lang STREQUAL "es")
    set(summary "${title}: curso de idiomas para hispanohablantes")
  else()
    set(summary "${title}: language course for English speakers")
  endif()
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME lorvanta-${E_PACKAGE} PARENT_SCOPE)
  set(CPACK_COMPONENT_${upper}_DESCRIPTION "${summary}" PARENT_SCOPE)
  set(CPACK_COMPONENT_${upper}_DISPLAY_NAME "${title}" PARENT_SCOPE)
  set(LRV_PACKAGE_COMPONENTS ${LRV_PACKAGE_COMPONENTS} ${component} PARENT_SCOPE)
endfunction()

set(LRV_PACKAGE_COMPONENTS)
foreach(code dir IN ZIP_LISTS LRV_STAGED_EDITIONS LRV_STAGED_DIRS)
  lrv_install_edition(${code} ${dir})
endforeach()

set(CPACK_PACKAGE_NAME lorvanta)
set(CPACK_PACKAGE_VENDOR "Lorvanta Learning")
set(CPACK_PACKAGE_CONTACT "Lorvanta Learning <support@lorvanta.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Lorvanta: language course")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL ${LRV_PACKAGE_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.lorvanta.example/")
# Libraries the program and its modules link are found by dpkg-shlibdeps; what it only loads at
# run time (the SVG picture plugin, SDL2 at the first sound, libcurl for the weekly update check,
# the fonts its windows are drawn for) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6svg6, libsdl2-2.0-0, libcurl4, fonts-liberation2, fonts-comic-neue, fonts-dejavu-core")
include(CPack)

if(LORVANTA_TESTS)
  add_test(NAME package.install_and_deb
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/install_test.sh ${CMAKE_BINARY_DIR}
                   ${LRV_STAGED_EDITIONS})
  set_tests_properties(package.install_and_deb PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
endif()
