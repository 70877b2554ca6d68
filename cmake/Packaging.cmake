# A Debian package of the install rules: `cpack -G DEB` in the build folder.
# The dependencies are computed from the binaries by dpkg-shlibdeps (Debian's
# dpkg-dev).
set(CPACK_PACKAGE_NAME manuscript-filter)
set(CPACK_PACKAGE_VENDOR "the manuscript-filter developers")
set(CPACK_PACKAGE_CONTACT
    "manuscript-filter maintainers <maintainers@users.noreply.c-seed-94746f6c.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "import filter for Lotus Manuscript documents, and a converter")
set(CPACK_PACKAGE_DESCRIPTION
    "A document-import filter for the Lotus Manuscript word-processor format: a
shared library with C linkage that a document-conversion host loads and
drives through a fixed set of entry points, with its header and pkg-config
file (whose plugindir names the filter's folder), and manuscript-convert,
which turns the documents into plain text, HTML, ODT or flat ODT.
Licensed under the Mozilla Public License 2.0.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's files belong to root, directories 0755 and files 0644.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian's packages carry a changelog; this one names the version, dated as
# the build (cmake/BuildTime.cmake).
set(MSF_CHANGELOG_DATE
    "${MSF_BUILD_WEEKDAY}, ${MSF_BUILD_DAY} ${MSF_BUILD_MONTH} ${MSF_BUILD_YEAR} ${MSF_BUILD_TIME} +0000")
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/doc/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog)
add_custom_target(msf_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The LibreOffice extension unpacked into the office's bundled extensions
# runs on the office's Python bridge, which dpkg-shlibdeps cannot see.
if(TARGET office_extension AND MSF_OFFICE_BUNDLED_DIR)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3-uno, libreoffice-script-provider-python")
endif()

include(CPack)
