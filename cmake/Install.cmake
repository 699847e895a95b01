# cmake --install: the game and the operator's tools in PREFIX/bin, the media package (all the
# game reads at run time besides the system's fonts) in PREFIX/share/torbelle, the README with
# the docs. The game finds that package from its own folder, so it runs from any folder.
install(TARGETS torbelle torbelle-cabinet torbelle-meters torbelle-config torbelle-sim torbelle-vmz
                torbelle-media torbelle-tables
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/game/data2.vmz DESTINATION ${CMAKE_INSTALL_DATADIR}/torbelle)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
