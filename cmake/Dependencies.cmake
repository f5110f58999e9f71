# Every external library the system calls, found once. Add a dependency here, not per target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(CURL REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(Freetype REQUIRED)
find_package(jsoncpp CONFIG REQUIRED)
find_package(tinyxml2 CONFIG REQUIRED)
find_package(utf8cpp CONFIG REQUIRED)
# The library only needs the JNI headers (the VM hands itself over when it loads us); the tests
# and the desktop host start a VM, so they also link libjvm.
set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64 CACHE PATH "OpenJDK 17")
find_package(JNI REQUIRED COMPONENTS JVM)
find_package(Java 17 REQUIRED COMPONENTS Development)
add_library(Zor::JNIHeaders INTERFACE IMPORTED)
set_target_properties(Zor::JNIHeaders PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${JNI_INCLUDE_DIRS}")

pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(LUABITOP REQUIRED IMPORTED_TARGET lua5.1-bitop)
# Only sqlcipher: linking libsqlite3 as well links cleanly and crashes at run time.
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
# Archive sectors: a faster zlib-format decoder where the output size is known.
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
# LZMA sectors: liblzma's raw decoder, bounded by the sector's known size.
pkg_check_modules(LIBLZMA REQUIRED IMPORTED_TARGET liblzma)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET egl glesv2)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
# The encoder only writes the tests' sound fixtures.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
pkg_check_modules(CEGUI REQUIRED CEGUI-0)

find_path(STORMLIB_INCLUDE_DIR StormLib.h REQUIRED)
find_library(STORMLIB_LIBRARY storm REQUIRED)
add_library(Storm::Storm UNKNOWN IMPORTED)
set_target_properties(Storm::Storm PROPERTIES
  IMPORTED_LOCATION ${STORMLIB_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${STORMLIB_INCLUDE_DIR})

find_program(TOLUA_EXECUTABLE NAMES tolua++5.1 REQUIRED)
find_path(TOLUA_INCLUDE_DIR tolua++.h REQUIRED)
find_library(TOLUA_LIBRARY NAMES libtolua++5.1.a tolua++5.1 REQUIRED)
add_library(ToLua::ToLua STATIC IMPORTED)
set_target_properties(ToLua::ToLua PROPERTIES
  IMPORTED_LOCATION ${TOLUA_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${TOLUA_INCLUDE_DIR})

# CEGUI: only its string class; its header is included as a system header (C++17 warnings).
find_library(CEGUIBASE_LIBRARY NAMES CEGUIBase-0 REQUIRED)
add_library(CEGUI::Base UNKNOWN IMPORTED)
set_target_properties(CEGUI::Base PROPERTIES
  IMPORTED_LOCATION ${CEGUIBASE_LIBRARY}
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${CEGUI_INCLUDE_DIRS}"
  INTERFACE_INCLUDE_DIRECTORIES "${CEGUI_INCLUDE_DIRS}")

set(ZOR_DEP_TARGETS
  ToLua::ToLua PkgConfig::LUABITOP PkgConfig::LUA51
  OpenSSL::Crypto PkgConfig::SQLCIPHER Storm::Storm
  ZLIB::ZLIB PkgConfig::LIBDEFLATE PkgConfig::LIBLZMA BZip2::BZip2 CURL::libcurl PNG::PNG JPEG::JPEG TIFF::TIFF Freetype::Freetype
  JsonCpp::JsonCpp tinyxml2::tinyxml2 utf8cpp PkgConfig::TINYXML
  PkgConfig::GLES PkgConfig::VORBISFILE CEGUI::Base Zor::JNIHeaders)

set(ZOR_PC_REQUIRES "lua5.1 lua5.1-bitop libcrypto sqlcipher zlib libdeflate liblzma libcurl libpng libjpeg libtiff-4 freetype2 jsoncpp tinyxml2 tinyxml egl glesv2 vorbisfile CEGUI-0")
