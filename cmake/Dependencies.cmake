# Third-party libraries, all from Debian's packages (scripts/setup installs them).
# Each becomes an imported target named after what it is, for the folders' DEPENDS lists.

pkg_check_modules(OpenAL   REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(Mpg123   REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(Mpeg2    REQUIRED IMPORTED_TARGET libmpeg2)
pkg_check_modules(FFmpeg   REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(Archive  REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(Crypto   REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(Zlib     REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(Ode      REQUIRED IMPORTED_TARGET ode)
pkg_check_modules(Freetype REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(Fontconfig REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(Cairo    REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(X11      REQUIRED IMPORTED_TARGET x11 xxf86vm)
pkg_check_modules(Xrandr   REQUIRED IMPORTED_TARGET xrandr)
pkg_check_modules(GL       REQUIRED IMPORTED_TARGET gl)
pkg_check_modules(Blake2   REQUIRED IMPORTED_TARGET libb2)
pkg_check_modules(Ncurses  REQUIRED IMPORTED_TARGET ncursesw)
find_package(nlohmann_json 3 REQUIRED)   # nlohmann_json::nlohmann_json, the one JSON library
find_package(CLI11 REQUIRED)             # CLI11::CLI11, the tools' one argument parser

# Debian's Irrlicht 1.8 ships no pkg-config file.
find_path(IRRLICHT_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht REQUIRED)
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
add_library(Irrlicht::Irrlicht UNKNOWN IMPORTED)
set_target_properties(Irrlicht::Irrlicht PROPERTIES
  IMPORTED_LOCATION "${IRRLICHT_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${IRRLICHT_INCLUDE_DIR}")

if(TORBELLE_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TORBELLE_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
