# The Debian package: `cpack -G DEB` in a Release build folder.
#
# Library dependencies come from dpkg-shlibdeps; what the programs load or
# call without linking it is declared here by hand: the Qt platform plugins
# the window needs to open at all, Qt's own Russian texts and the desktop's
# opener of mail and documents.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tn3)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chat companion that speaks Russian and learns from you")
set(CPACK_PACKAGE_DESCRIPTION
    "Tararun is a chat companion that talks Russian: it answers from a knowledge\n"
    "base and learns new answers as you correct it. It comes as a desktop window\n"
    "(tn3), a terminal program (tn3-console) and a tool for the authors of\n"
    "knowledge bases (tn3-mind).")
set(CPACK_PACKAGE_CONTACT "Tararun developers <tn3@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The spelling retry reads the Russian dictionary, a data package that
# dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hunspell-ru")
if(TARGET tn3)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "hunspell-ru, qt6-qpa-plugins")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, fonts-dejavu-core")
endif()
include(CPack)
