# Targets. Sources are found by folder so that a new class only needs its files.

# The help-desk core: everything of the extension except its three exports.
# Tests link it statically; the extension wraps it as a shared library.
file(GLOB_RECURSE ORV_CORE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/foundation/*.cpp
  ${CMAKE_SOURCE_DIR}/db/*.cpp
  ${CMAKE_SOURCE_DIR}/archive/*.cpp
  ${CMAKE_SOURCE_DIR}/backup/*.cpp
  ${CMAKE_SOURCE_DIR}/runtime/*.cpp
  ${CMAKE_SOURCE_DIR}/pages/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/*.cpp)
list(FILTER ORV_CORE_SOURCES EXCLUDE REGEX "/runtime/Exports\\.cpp$")

add_library(orv_core STATIC ${ORV_CORE_SOURCES})
target_include_directories(orv_core PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(orv_core PUBLIC
  PkgConfig::ODBC PkgConfig::XML2 PkgConfig::XSLT PkgConfig::SODIUM PkgConfig::CURL
  PkgConfig::HUNSPELL PkgConfig::LDAP ZLIB::ZLIB Boost::regex ${PAM_LIB} Threads::Threads ${CMAKE_DL_LIBS})

# Code generated from the table catalogue (schema/) is added to the core there.
add_subdirectory(schema)

# The extension the host loads with dlopen.
if(EXISTS ${CMAKE_SOURCE_DIR}/runtime/Exports.cpp)
  add_library(orvisapi SHARED ${CMAKE_SOURCE_DIR}/runtime/Exports.cpp)
  target_link_libraries(orvisapi PRIVATE -Wl,--whole-archive orv_core -Wl,--no-whole-archive)
  target_link_libraries(orvisapi PRIVATE
    PkgConfig::ODBC PkgConfig::XML2 PkgConfig::XSLT PkgConfig::SODIUM PkgConfig::CURL
    PkgConfig::HUNSPELL PkgConfig::LDAP ZLIB::ZLIB Boost::regex ${PAM_LIB} Threads::Threads ${CMAKE_DL_LIBS})
  set_target_properties(orvisapi PROPERTIES CXX_VISIBILITY_PRESET hidden)
endif()

add_subdirectory(host)
add_subdirectory(sqlext)
if(EXISTS ${CMAKE_SOURCE_DIR}/setup/CMakeLists.txt)
  add_subdirectory(setup)
endif()

enable_testing()
add_subdirectory(tests)
if(ORV_BUILD_BENCH)
  add_subdirectory(bench)
endif()
