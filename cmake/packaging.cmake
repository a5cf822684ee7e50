# Installation (GNU layout) and the Debian package built from it by CPack.
include(GNUInstallDirs)

install(TARGETS versekit versekit-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS versekit-sword LIBRARY DESTINATION ${VK_BIBLE_MODULE_DIR})
install(FILES samples/PRACTICE.PAK samples/TUTORIAL.PAK
        DESTINATION ${CMAKE_INSTALL_DATADIR}/versekit/samples)
install(FILES data/bash-completion/versekit-pack
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Debian keeps manual pages and changelogs compressed, reproducibly (no name, no time).
find_program(GZIP gzip REQUIRED)
set(vk_compressed)
foreach(source docs/man/versekit.1 docs/man/versekit-pack.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                     COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${output}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND vk_compressed ${output})
endforeach()
add_custom_target(vk_compressed_docs ALL DEPENDS ${vk_compressed})
install(FILES ${CMAKE_BINARY_DIR}/packaging/versekit.1.gz
              ${CMAKE_BINARY_DIR}/packaging/versekit-pack.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/versekit)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME versekit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Verse Keeper developers <maintainers@versekit.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "learn scripture verses by heart with packs of cards")
# CPack indents each line and writes the empty one as " ."; the summary is the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Verse Keeper is a full-screen 80x25 colour program for the terminal that
helps you memorise Bible verses. Each card holds a reference and up to six
lines of verse; packs of cards are plain files in the current directory.
Drill a pack from reference to verse or from verse to reference, grade
yourself, retest the cards you missed, print a pack, and create and
correct packs in the built-in editor.

The companion command versekit-pack imports packs from text, TSV, CSV and
JSON, exports them, checks and repairs them, and makes cards from Bible
texts installed for the SWORD library.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# utf8proc is opened at run time too, the first time Unicode text is met, which the package's
# shared-library dependencies cannot see; Unicode packs need it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libutf8proc2")
# Printing and tones load their libraries only when used: the program runs without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcups2, libasound2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "sword-text-kjv | sword-text-web | sword-text-sparv, cups")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
