# Targets. Sources are found by folder so that a new class only needs its files.

# The help-desk core is built as one static library per layer (cmake/layers.txt, lowest first).
# A layer compiles against a folder of links to the headers it may include (made by
# scripts/check-layers.py), so that an include from a lower layer into a higher one does not
# compile; a layer that still has such an include compiles against the whole tree until it is
# mended, and the "layers" test names the include.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/layers.txt ORV_LAYER_LINES)
set(ORV_LAYERS)
foreach(line IN LISTS ORV_LAYER_LINES)
  string(REGEX REPLACE "#.*" "" line "${line}")
  if(line MATCHES "^[ \t]*$")
    continue()
  endif()
  string(REGEX MATCHALL "[^ \t]+" words "${line}")
  if(line MATCHES "^[ \t]")
    list(APPEND ORV_LAYER_${layer}_FILES ${words})
    continue()
  endif()
  list(POP_FRONT words layer)
  list(APPEND ORV_LAYERS ${layer})
  list(FIND words uses cut)
  if(cut GREATER -1)
    list(SUBLIST words 0 ${cut} words)
  endif()
  set(ORV_LAYER_${layer}_FILES ${words})
endforeach()

# Each source goes to the layer with the longest entry that holds it.
set(ORV_LAYER_FOLDERS)
foreach(layer IN LISTS ORV_LAYERS)
  set(ORV_LAYER_${layer}_SOURCES)
  foreach(entry IN LISTS ORV_LAYER_${layer}_FILES)
    string(REGEX REPLACE "/.*" "" top "${entry}")
    list(APPEND ORV_LAYER_FOLDERS ${top})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES ORV_LAYER_FOLDERS)
set(ORV_LAYER_GLOBS)
foreach(folder IN LISTS ORV_LAYER_FOLDERS)
  list(APPEND ORV_LAYER_GLOBS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h
       ${CMAKE_SOURCE_DIR}/${folder}/*.sql)
endforeach()
file(GLOB_RECURSE ORV_LAYER_ALL_FILES CONFIGURE_DEPENDS ${ORV_LAYER_GLOBS})
foreach(file IN LISTS ORV_LAYER_ALL_FILES)
  if(NOT file MATCHES "\\.(cpp|sql)$" OR file MATCHES "/extension/Exports\\.cpp$")
    continue()
  endif()
  file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${file})
  set(best "")
  set(best_length -1)
  foreach(layer IN LISTS ORV_LAYERS)
    foreach(entry IN LISTS ORV_LAYER_${layer}_FILES)
      string(LENGTH "${entry}" length)
      string(SUBSTRING "${path}" 0 ${length} head)
      if(length GREATER best_length AND
         ((entry MATCHES "/$" AND head STREQUAL entry) OR path STREQUAL entry))
        set(best ${layer})
        set(best_length ${length})
      endif()
    endforeach()
  endforeach()
  if(best AND file MATCHES "\\.sql$")
    list(APPEND ORV_LAYER_${best}_STATEMENTS ${path})
  elseif(best)
    list(APPEND ORV_LAYER_${best}_SOURCES ${file})
  endif()
endforeach()

# A file's statements are SQL in Name.sql beside Name.cpp; its header (generated/<path>/Name.sql.h,
# on the include path of every target) declares them. The statement files are given relative to
# the source folder.
function(orv_statement_headers target)
  foreach(statements IN LISTS ARGN)
    set(header ${CMAKE_BINARY_DIR}/generated/${statements}.h)
    add_custom_command(
      OUTPUT ${header}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/gen-statements.py
              ${CMAKE_SOURCE_DIR}/${statements} ${header}
      DEPENDS ${CMAKE_SOURCE_DIR}/${statements} ${CMAKE_SOURCE_DIR}/scripts/gen-statements.py
              ${CMAKE_SOURCE_DIR}/schema/tables.txt
      COMMENT "Declaring the statements of ${statements}")
    target_sources(${target} PRIVATE ${header})
  endforeach()
endfunction()

# The folders of links each clean layer compiles against.
set(ORV_LAYER_VIEWS ${CMAKE_BINARY_DIR}/layers)
set(ORV_CLEAN_LAYERS)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(Python3_FOUND)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-layers.py
            --views ${ORV_LAYER_VIEWS} ${CMAKE_SOURCE_DIR}
    RESULT_VARIABLE views_result)
  if(views_result EQUAL 0)
    file(STRINGS ${ORV_LAYER_VIEWS}/clean.txt ORV_CLEAN_LAYERS)
  endif()
endif()

# The third-party libraries every layer may use.
add_library(orv_external INTERFACE)
target_include_directories(orv_external INTERFACE ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(orv_external INTERFACE
  PkgConfig::ODBC PkgConfig::SQLITE3 PkgConfig::XML2 PkgConfig::XSLT PkgConfig::SODIUM PkgConfig::CURL
  PkgConfig::HUNSPELL PkgConfig::LDAP PkgConfig::ICU ZLIB::ZLIB Boost::regex ${PAM_LIB} Threads::Threads ${CMAKE_DL_LIBS})

# The links follow the headers at every build, so that a header that starts to include another
# allowed one does not wait for the next configure.
if(ORV_CLEAN_LAYERS)
  add_custom_target(orv_layer_views
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-layers.py
            --views ${ORV_LAYER_VIEWS} ${CMAKE_SOURCE_DIR}
    COMMENT "Linking the headers each layer may include")
endif()

set(ORV_LAYER_LIBRARIES)
foreach(layer IN LISTS ORV_LAYERS)
  if(NOT ORV_LAYER_${layer}_SOURCES)
    continue()
  endif()
  add_library(orv_${layer} STATIC ${ORV_LAYER_${layer}_SOURCES})
  if(layer IN_LIST ORV_CLEAN_LAYERS)
    target_include_directories(orv_${layer} PRIVATE ${ORV_LAYER_VIEWS}/${layer})
    add_dependencies(orv_${layer} orv_layer_views)
  else()
    target_include_directories(orv_${layer} PRIVATE ${CMAKE_SOURCE_DIR})
  endif()
  target_link_libraries(orv_${layer} PUBLIC orv_external)
  orv_statement_headers(orv_${layer} ${ORV_LAYER_${layer}_STATEMENTS})
  list(APPEND ORV_LAYER_LIBRARIES orv_${layer})
endforeach()

# Everything of the extension except its three exports, for the extension, the tests, the setup
# program and the benchmarks. The layers call down only, but one rescanned group keeps the link
# independent of their order.
add_library(orv_core INTERFACE)
target_include_directories(orv_core INTERFACE ${CMAKE_SOURCE_DIR})
list(JOIN ORV_LAYER_LIBRARIES "," ORV_LAYER_GROUP)
target_link_libraries(orv_core INTERFACE "$<LINK_GROUP:RESCAN,${ORV_LAYER_GROUP}>" orv_external)

# Code generated from the table catalogue (schema/) is added to the core there.
add_subdirectory(schema)

# The extension the host loads with dlopen.
if(EXISTS ${CMAKE_SOURCE_DIR}/extension/Exports.cpp)
  add_library(orvisapi SHARED ${CMAKE_SOURCE_DIR}/extension/Exports.cpp)
  target_include_directories(orvisapi PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(orvisapi PRIVATE
    -Wl,--whole-archive ${ORV_LAYER_LIBRARIES} -Wl,--no-whole-archive orv_external)
  set_target_properties(orvisapi PROPERTIES CXX_VISIBILITY_PRESET hidden)
endif()
add_subdirectory(host)
add_subdirectory(sqlext)
if(EXISTS ${CMAKE_SOURCE_DIR}/setup/CMakeLists.txt)
  add_subdirectory(setup)
endif()

enable_testing()
# Fails when a file includes a layer above its own (or two areas of pages/ include each other).
if(Python3_FOUND)
  add_test(NAME layers COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-layers.py
                               ${CMAKE_SOURCE_DIR})
  add_test(NAME layers_check COMMAND ${Python3_EXECUTABLE}
                                     ${CMAKE_SOURCE_DIR}/tests/layers/check_layers_test.py)
  add_test(NAME statement_files COMMAND ${Python3_EXECUTABLE}
                                        ${CMAKE_SOURCE_DIR}/tests/statements/gen_statements_test.py)
  # Fails on columns or parameters bound by hand, or SQL written as C++ strings, anywhere in the
  # product but the statement machinery (db/) and the code the database runs (sqlext/).
  add_test(NAME hand_sql
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-hand-sql.py
                   ${CMAKE_SOURCE_DIR} archive backup domain extension foundation host pages platform
                   runtime setup)
  add_test(NAME hand_sql_check COMMAND ${Python3_EXECUTABLE}
                                       ${CMAKE_SOURCE_DIR}/tests/statements/hand_sql_test.py)
  # Fails on the older ways of throwing, running SQL and reading rows (the files that still do
  # are listed in the script, and the lists only shrink).
  add_test(NAME one_way COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-one-way.py
                                ${CMAKE_SOURCE_DIR})
  # The two commands' package sets, and their wait for a package manager that is busy.
  add_test(NAME install_deps COMMAND ${Python3_EXECUTABLE}
                                     ${CMAKE_SOURCE_DIR}/tests/scripts/install_deps_test.py)
  # The throw-away directory server: a failed start says why and the test command goes on.
  add_test(NAME ldap_temp COMMAND ${Python3_EXECUTABLE}
                                  ${CMAKE_SOURCE_DIR}/tests/scripts/ldap_temp_test.py)
  add_test(NAME one_way_check COMMAND ${Python3_EXECUTABLE}
                                      ${CMAKE_SOURCE_DIR}/tests/statements/one_way_rows_forms_test.py)
endif()
# Fails when a C++ file is not as clang-format leaves it.
add_test(NAME format COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-format.sh)
add_subdirectory(tests)
if(ORV_BUILD_BENCH)
  add_subdirectory(bench)
endif()
