# What an installed tree holds, each file in the component of the package
# that ships it (cmake/Packaging.cmake lists the packages): the filter in a
# plugin folder of its own (hosts dlopen it by path, so it has no version
# links) and the documents' type for the desktop; the public header and a
# pkg-config file that names both; manuscript-convert and its man page. The
# LibreOffice extension and its desktop entry are installed by office/.
install(TARGETS manuscript_filter LIBRARY DESTINATION ${MSF_PLUGIN_DIR}
        COMPONENT manuscript-filter)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/manuscript-filter.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT manuscript-filter)
install(FILES ${PROJECT_SOURCE_DIR}/include/manuscript_filter.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/manuscript-filter COMPONENT manuscript-filter-dev)

# The .pc file finds the prefix from its own place, so that a tree works
# wherever it is installed or moved (a DESTDIR tree, or the package's /usr).
set(msf_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH msf_pc_prefix ${CMAKE_INSTALL_PREFIX}/${msf_pc_dir} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" msf_pc_prefix "\${pcfiledir}/${msf_pc_prefix}")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(msf_pc_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(msf_pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/manuscript-filter.pc.in
               ${PROJECT_BINARY_DIR}/manuscript-filter.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/manuscript-filter.pc DESTINATION ${msf_pc_dir}
        COMPONENT manuscript-filter-dev)

# The man page, also read by the test that holds it to --help.
set(MSF_MAN_PAGE ${PROJECT_BINARY_DIR}/doc/manuscript-convert.1)
configure_file(${PROJECT_SOURCE_DIR}/doc/manuscript-convert.1.in ${MSF_MAN_PAGE} @ONLY)
if(TARGET manuscript-convert)
  install(TARGETS manuscript-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT manuscript-convert)
  # Installed compressed, as man pages are; -n leaves out the name and time.
  add_custom_command(OUTPUT ${MSF_MAN_PAGE}.gz
    COMMAND gzip -9nkf ${MSF_MAN_PAGE}
    DEPENDS ${MSF_MAN_PAGE}
    COMMENT "Compressing the man page")
  add_custom_target(msf_man_page ALL DEPENDS ${MSF_MAN_PAGE}.gz)
  install(FILES ${MSF_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT manuscript-convert)
endif()

# The README beside the filter's copyright. The licence's full text goes
# only into an installed tree: a package's copyright file points to Debian's
# copy of it.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT manuscript-filter)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT licence-text)
