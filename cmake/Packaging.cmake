# The Debian packages, as Debian splits such a project: one CPack component
# each, made by `./setup.sh deb` (cpack in the `deb` preset's build folder).
# Each msf_package() call below is one package; the install rules name its
# component. A new package is one more call here and COMPONENT on its
# install rules. Dependencies on shared libraries are computed from the binaries
# by dpkg-shlibdeps (Debian's dpkg-dev); those on other packages are given
# here.
set(CPACK_PACKAGE_NAME manuscript-filter)
set(CPACK_PACKAGE_VENDOR "the manuscript-filter developers")
set(CPACK_PACKAGE_CONTACT
    "manuscript-filter maintainers <maintainers@users.noreply.c-seed-94746f6c.example>")
# Each package's description starts with its own synopsis; CPack would put
# this summary before it unless it is CPack's own default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The packages' files belong to root, directories 0755 and files 0644.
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

set(msf_same_version "(= ${PROJECT_VERSION})")
set(CPACK_COMPONENTS_ALL "")

# msf_package(NAME SECTION SECTION SUMMARY TEXT DESCRIPTION TEXT
#             [DEPENDS PACKAGE...] [ARCHITECTURE all]): one package, its
# copyright file and changelog in its own documentation folder. Each of
# DEPENDS is one Depends entry ("a | b" for either).
function(msf_package name)
  cmake_parse_arguments(PACKAGE "" "SECTION;SUMMARY;DESCRIPTION;ARCHITECTURE" "DEPENDS" ${ARGN})
  string(TOUPPER ${name} upper)
  set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${name} PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${name} PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION ${PACKAGE_SECTION} PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_DESCRIPTION "${PACKAGE_SUMMARY}\n${PACKAGE_DESCRIPTION}" PARENT_SCOPE)
  list(JOIN PACKAGE_DEPENDS ", " depends)
  set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
  if(PACKAGE_ARCHITECTURE)
    set(CPACK_DEBIAN_${upper}_PACKAGE_ARCHITECTURE ${PACKAGE_ARCHITECTURE} PARENT_SCOPE)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name} COMPONENT ${name})
endfunction()

msf_package(manuscript-filter SECTION libs
  SUMMARY "import filter for Lotus Manuscript documents"
  DESCRIPTION "A document-import filter for the Lotus Manuscript word-processor format: a
shared library with C linkage that a document-conversion host loads from its
plugin folder and drives through a fixed set of entry points. Also the
documents' type for the desktop (application/x-lotus-manuscript).")

msf_package(manuscript-filter-dev SECTION libdevel
  SUMMARY "import filter for Lotus Manuscript documents - development files"
  DESCRIPTION "The header of the Lotus Manuscript import filter's entry points and its
pkg-config file, whose plugindir names the folder that hosts load the
filter from."
  DEPENDS "manuscript-filter ${msf_same_version}")

if(TARGET manuscript-convert)
  msf_package(manuscript-convert SECTION text
    SUMMARY "converter of Lotus Manuscript documents to text, HTML and ODT"
    DESCRIPTION "manuscript-convert reads Lotus Manuscript word-processor documents through
the manuscript-filter import filter and writes plain text, HTML, ODT or
flat ODT, or prints every call the filter makes."
    DEPENDS "manuscript-filter ${msf_same_version}")
endif()

if(TARGET manuscript-convert)
  msf_package(manuscript-archive SECTION text ARCHITECTURE all
    SUMMARY "converter of Lotus Manuscript archives over a Dask cluster"
    DESCRIPTION "manuscript-archive converts every Lotus Manuscript document under some
folders over a Dask cluster, one manuscript-convert run for each chunk of
documents on the cluster's workers, and merges their reports into one."
    DEPENDS "manuscript-convert ${msf_same_version}" python3 python3-distributed)
endif()

# The LibreOffice extension runs on the office's Python bridge, which
# dpkg-shlibdeps cannot see, and imports into Writer.
if(TARGET office_extension AND MSF_OFFICE_BUNDLED_DIR)
  msf_package(libreoffice-manuscript-filter SECTION editors ARCHITECTURE all
    SUMMARY "Lotus Manuscript documents in LibreOffice Writer"
    DESCRIPTION "A LibreOffice extension, installed for every user, that opens Lotus
Manuscript word-processor documents in Writer through manuscript-convert,
and a desktop entry that makes Writer the desktop's program for them."
    DEPENDS "manuscript-convert ${msf_same_version}" python3-uno
            libreoffice-script-provider-python "libreoffice-writer | libreoffice-writer-nogui")
  configure_file(${PROJECT_SOURCE_DIR}/office/prerm.in ${PROJECT_BINARY_DIR}/office/prerm @ONLY)
  set(CPACK_DEBIAN_LIBREOFFICE-MANUSCRIPT-FILTER_PACKAGE_CONTROL_EXTRA
      ${PROJECT_BINARY_DIR}/office/prerm)
  # The desktop entry starts LibreOffice's own command, which the package
  # depends on rather than ships.
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME libreoffice-manuscript-filter COMPONENT libreoffice-manuscript-filter)
endif()

include(CPack)
