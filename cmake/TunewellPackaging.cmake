# `cpack -G DEB` in a build folder packages everything that `cmake --install` puts in place.
set(TUNEWELL_PACKAGE_MAINTAINER "Tunewell maintainers <maintainers@users.noreply.c-seed-4feb7968.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME tunewell)
set(CPACK_PACKAGE_VENDOR "Tunewell")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer of the technical data and tags of audio files")
set(CPACK_PACKAGE_DESCRIPTION
    "Tunewell shows one audio file at a time: duration, bit rate with a VBR mark,\n\
sampling rate, channel mode, tag version, title, artist, album, year, track,\n\
composer, genre, encoder, comment, lyrics and the cover picture. It follows\n\
the track of the media player (MPRIS) or the files copied in the file\n\
manager, renames files from their tags and opens them in tag editors.\n\
.\n\
It reads MP3 with ID3v1 and ID3v2 tags, MPEG-4 audio, WAV and AIFF with\n\
readers of its own and never writes into an audio file. The command\n\
tunewell-info prints the same data for a whole library, as text or JSON.")
set(CPACK_PACKAGE_CONTACT "${TUNEWELL_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)

# Installing with DESTDIR keeps CMAKE_INSTALL_PREFIX at /usr while the package is staged, so the
# D-Bus service file names /usr/bin/tunewell rather than the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TUNEWELL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Emoji and symbols in tags are drawn, not shown as empty boxes, where the desktop has no font for them.
if(TUNEWELL_BUILD_APP)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
