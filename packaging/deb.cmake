# The Debian package, built by scripts/package: CPack stages the install
# rules under /usr and packs them; dpkg-shlibdeps works out Depends from the
# libraries the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voxa)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "Corvane Voice Meter <meter@corvane.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its X11 platform plugin at run time, so no linked library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# The setup dialog asks for Windows fonts, which fontconfig maps onto
# Liberation; the help page opens through xdg-open; the meter listens to a
# sound server it never starts itself.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, xdg-utils, pulseaudio | pipewire-pulse")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "level meter for a microphone, drawn over a picture")
set(CPACK_PACKAGE_DESCRIPTION [=[
Corvane Voice Meter shows the level of the sound at an audio input as an
animated voice box: three columns of lit segments over a picture of your
choice, the centre column reaching further than the outer two. Streamers,
presenters and podcasters keep it on screen while they speak.

The window can be frameless with see-through parts, stay above other
windows, or sit glued onto another program's window. It listens to a
PulseAudio server, or to PipeWire's pulse service, and needs X11 (or
XWayland).]=])

# Pages a Debian package carries beside the program: the manual page and the
# changelog compressed as policy asks (gzip -9n, no name or time stamp, so the
# package is the same from one build to the next), the copyright as it is.
set(voxa_docs ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(
  OUTPUT ${voxa_docs}/voxa.1.gz ${voxa_docs}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${voxa_docs}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/voxa.1
          ${CMAKE_SOURCE_DIR}/packaging/changelog ${voxa_docs}
  COMMAND gzip -9nf ${voxa_docs}/voxa.1 ${voxa_docs}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/voxa.1 ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(voxa_docs ALL DEPENDS ${voxa_docs}/voxa.1.gz ${voxa_docs}/changelog.gz)
install(FILES ${voxa_docs}/voxa.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${voxa_docs}/changelog.gz packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
