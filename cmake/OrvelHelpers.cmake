# Shared build helpers.

# Capitalise the first letter: "chats" -> "Chats".
function(_orvel_cap out in)
  string(SUBSTRING "${in}" 0 1 first)
  string(SUBSTRING "${in}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(${out} "${first}${rest}" PARENT_SCOPE)
endfunction()

# _orvel_tool_wrapper(<path> <command...>): an executable script at <path> that runs the command
# with the script's own arguments after it.
function(_orvel_tool_wrapper path)
  set(line "exec")
  foreach(word ${ARGN})
    string(APPEND line " \"${word}\"")
  endforeach()
  file(CONFIGURE OUTPUT ${path} @ONLY CONTENT "#!/bin/sh\n${line} \"$@\"\n")
  file(CHMOD ${path} FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
endfunction()

# moc and qmlcachegen through the tool cache (cmake/tool_cache.py), so another build folder or
# clone of the same sources reuses their output instead of running them again
# (ORVEL_TOOL_CACHE=off in the environment runs them every time).
option(ORVEL_TOOL_CACHE "Reuse moc's and qmlcachegen's output across build folders and clones" ON)
# The system's interpreter first: a version manager's shim would cost more than moc itself. It runs
# with -B, so no compiled module is written into the source tree.
find_program(ORVEL_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(ORVEL_PYTHON3 NAMES python3)
set(ORVEL_CACHE_PYTHON "")
if(ORVEL_TOOL_CACHE AND ORVEL_PYTHON3)
  set(ORVEL_CACHE_PYTHON ${ORVEL_PYTHON3})
endif()

# The cached tools key their results on the Qt version too, and tally hits and misses in the build
# folder (scripts/build.sh prints the tally).
set(_orvel_tool_cache_env ORVEL_QT_VERSION=${Qt6_VERSION} ORVEL_TOOL_CACHE_STATS=${PROJECT_BINARY_DIR}/tool-cache-stats)

# qmlcachegen through cmake/qmlcachegen-sorted.sh, so the same QML compiles to the same C++.
if(TARGET Qt6::qmlcachegen)
  get_target_property(_orvel_real_qmlcachegen Qt6::qmlcachegen LOCATION)
  set(ORVEL_QMLCACHEGEN ${CMAKE_BINARY_DIR}/qmlcachegen-sorted)
  if(ORVEL_CACHE_PYTHON)
    _orvel_tool_wrapper(${ORVEL_QMLCACHEGEN} env ${_orvel_tool_cache_env} ${ORVEL_CACHE_PYTHON} -B
                        ${PROJECT_SOURCE_DIR}/cmake/qmlcachegen-cached.py
                        ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${_orvel_real_qmlcachegen})
  else()
    _orvel_tool_wrapper(${ORVEL_QMLCACHEGEN} ${PROJECT_SOURCE_DIR}/cmake/qmlcachegen-sorted.sh ${_orvel_real_qmlcachegen})
  endif()
endif()

if(ORVEL_CACHE_PYTHON AND TARGET Qt6::moc)
  get_target_property(_orvel_real_moc Qt6::moc LOCATION)
  set(ORVEL_MOC ${CMAKE_BINARY_DIR}/moc-cached)
  _orvel_tool_wrapper(${ORVEL_MOC} env ${_orvel_tool_cache_env} ${ORVEL_CACHE_PYTHON} -B
                      ${PROJECT_SOURCE_DIR}/cmake/moc-cached.py
                      ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${_orvel_real_moc})
endif()

# _orvel_targets_under(<out> <folders...>): the targets defined in these folders (relative to the
# source root) and every folder below them.
function(_orvel_targets_under out)
  set(found)
  set(queue)
  foreach(dir ${ARGN})
    list(APPEND queue ${PROJECT_SOURCE_DIR}/${dir})
  endforeach()
  while(queue)
    list(POP_FRONT queue dir)
    get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
    get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
    list(APPEND found ${targets})
    list(APPEND queue ${subdirs})
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# orvel_cache_moc(<folders...>): every target under these folders that runs moc runs it through
# the cache.
function(orvel_cache_moc)
  if(NOT ORVEL_MOC)
    return()
  endif()
  _orvel_targets_under(targets ${ARGN})
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${ORVEL_MOC})
    endif()
  endforeach()
endfunction()

# Headers most of our sources include, precompiled once per area and test program.
set(ORVEL_PCH_HEADERS
  <algorithm> <functional> <memory> <optional> <vector>
  <QObject> <QString> <QStringList> <QVariant> <QVariantMap> <QHash> <QList> <QPointer> <QDateTime>
  <QUrl> <QColor> <QQmlEngine> <QQuickItem> <QtQml/qqmlregistration.h> <QtQml/qqmlprivate.h>
  <QCoroTask> <nlohmann/json.hpp>)
set(ORVEL_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h> <QSignalSpy> <QTemporaryDir>)
# The test programs' own sources are compiled without optimisation: their cost is the compile, not
# the run. The areas, the test support (its backends carry the heavy traffic) and the benchmarks
# keep the build type's flags.
set(ORVEL_TEST_OPTIMIZE "-O0" CACHE STRING "Optimisation flag of the test programs' own sources (empty: the build type's)")

# _orvel_pch(<target> [headers...]): the common headers (and these) precompiled for a target with
# enough sources to repay the header's own compile.
function(_orvel_pch target)
  if(NOT ORVEL_PCH)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  list(LENGTH srcs count)
  if(count LESS 8)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${ORVEL_PCH_HEADERS} ${ARGN})
  if(CCACHE_PROGRAM)
    # Lets ccache's preprocessor mode (generated sources) hash the header instead of giving up.
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# A target's source as an absolute path: relative ones are in its source folder or, generated, in
# its build folder.
function(_orvel_source_path out f src_dir bin_dir)
  if(NOT IS_ABSOLUTE ${f})
    if(EXISTS ${src_dir}/${f})
      set(f ${src_dir}/${f})
    else()
      set(f ${bin_dir}/${f})
    endif()
  endif()
  set(${out} ${f} PARENT_SCOPE)
endfunction()

# Whether a source is generated: it lies in the build folder.
function(_orvel_is_generated out f)
  string(FIND "${f}/" "${PROJECT_BINARY_DIR}/" at)
  if(at EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Batched compiles: a target's sources are compiled several to a generated file, so the headers
# they share are parsed (and the templates they share instantiated) once per batch. Large batches
# make the cheapest cold build; an area keeps two or three, so that it still compiles on two cores
# at once (an area's sources wait for the areas below it). A smaller size rebuilds less after an
# edit. The generated files include their sources by paths relative to themselves, so every clone
# (and the compiler cache) sees the same text.
option(ORVEL_BATCH "Compile each target's sources in batches of several per generated file" ON)
set(ORVEL_BATCH_SIZE 40 CACHE STRING "Sources per batch in the application's areas (0: the whole target)")
set(ORVEL_TEST_BATCH_SIZE 0 CACHE STRING "Sources per batch in the test programs (0: the whole program)")

# orvel_batch(<target> <size> [ALONE files...]): batches the target's .cpp sources, sorted by path,
# including the ones generated from QML; the ALONE files (relative to the target's folder) keep
# their own compile. Size 0 puts them all in one batch.
function(orvel_batch target size)
  cmake_parse_arguments(B "" "" "ALONE" ${ARGN})
  if(NOT ORVEL_BATCH OR size EQUAL 1)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(src_dir ${target} SOURCE_DIR)
  get_target_property(bin_dir ${target} BINARY_DIR)
  set(alone)
  foreach(f ${B_ALONE})
    get_filename_component(f ${f} ABSOLUTE BASE_DIR ${src_dir})
    list(APPEND alone ${f})
  endforeach()
  set(files)
  foreach(f ${srcs})
    # A QML type registration registers its module when its object is linked: it stays on its own,
    # so a program is never handed a second copy of a module along with a neighbour it needed.
    if(NOT f MATCHES "\\.cpp$" OR f MATCHES "_autogen/|/orvel_batch_|_qmltyperegistrations\\.cpp$")
      continue()
    endif()
    _orvel_source_path(f ${f} ${src_dir} ${bin_dir})
    if(f IN_LIST alone)
      continue()
    endif()
    if(EXISTS ${f})
      file(STRINGS ${f} registers REGEX "QQmlModuleRegistration" LIMIT_COUNT 1)
      if(registers)
        continue()
      endif()
    endif()
    list(APPEND files ${f})
  endforeach()
  list(LENGTH files count)
  if(count LESS 2)
    return()
  endif()
  # The program's own sources and those Qt's tools generated go in separate batches: the sanitizer
  # build instruments only the former.
  set(own)
  set(generated)
  foreach(f ${files})
    _orvel_is_generated(is_generated ${f})
    if(is_generated)
      list(APPEND generated ${f})
    else()
      list(APPEND own ${f})
    endif()
  endforeach()
  set(batch_dir ${bin_dir}/orvel_batches)
  set(index 0)
  foreach(kind own generated)
    list(SORT ${kind})
    list(LENGTH ${kind} kind_count)
    if(kind_count EQUAL 0)
      continue()
    endif()
    set(kind_size ${size})
    if(kind_size LESS 1)
      set(kind_size ${kind_count})
    endif()
    set(content "")
    set(in_batch 0)
    foreach(f ${${kind}})
      file(RELATIVE_PATH rel ${batch_dir} ${f})
      string(APPEND content "#include \"${rel}\"\n")
      math(EXPR in_batch "${in_batch} + 1")
      if(in_batch EQUAL kind_size)
        _orvel_write_batch(${target} ${batch_dir} ${index} ${kind} "${content}")
        math(EXPR index "${index} + 1")
        set(content "")
        set(in_batch 0)
      endif()
    endforeach()
    if(in_batch GREATER 0)
      _orvel_write_batch(${target} ${batch_dir} ${index} ${kind} "${content}")
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

function(_orvel_write_batch target dir index kind content)
  set(out ${dir}/orvel_batch_${target}_${index}.cpp)
  # Written only when its text changes, so a new configure rebuilds nothing.
  # GCC takes an included source for a header and warns of its internal types in coroutine frames.
  file(CONFIGURE OUTPUT ${out} CONTENT
       "// Generated: sources compiled together.\n#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n${content}")
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
  if(kind STREQUAL "own")
    set_source_files_properties(${out} TARGET_DIRECTORY ${target} PROPERTIES ORVEL_OWN_SOURCE ON)
  endif()
endfunction()

# orvel_sanitize_own_sources(<folders...>): gives the program's own sources of every target under
# these folders (its hand-written files and the batches of them) the sanitizer options. Sources
# generated by Qt's tools keep the plain options.
function(orvel_sanitize_own_sources)
  _orvel_targets_under(targets ${ARGN})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(srcs ${target} SOURCES)
    get_target_property(src_dir ${target} SOURCE_DIR)
    get_target_property(bin_dir ${target} BINARY_DIR)
    set(own)
    foreach(f ${srcs})
      if(NOT f MATCHES "\\.cpp$" OR f MATCHES "^\\$<")
        continue()
      endif()
      _orvel_source_path(f ${f} ${src_dir} ${bin_dir})
      _orvel_is_generated(is_generated ${f})
      get_source_file_property(batch ${f} TARGET_DIRECTORY ${target} ORVEL_OWN_SOURCE)
      if(batch OR NOT is_generated)
        list(APPEND own ${f})
      endif()
    endforeach()
    if(own)
      set_source_files_properties(${own} TARGET_DIRECTORY ${target} PROPERTIES
                                  COMPILE_OPTIONS "${ORVEL_SANITIZE_COMPILE_OPTIONS}")
    endif()
  endforeach()
endfunction()

# orvel_area(<area> [MANUAL_QML_TYPES] [DEPENDS targets...])
# One static library and one QML module (Orvel.<Area>) per application area.
# C++ sources are every .cpp/.h under app/<area> outside qml/, except the entry points of an
# area's own programs (*_main.cpp); QML files are app/<area>/qml/*.qml.
# Adds to `target` a generated source whose `QString <function>()` in `<namespace>` returns `value`,
# a build setting. Generated rather than passed as a definition: batched sources compile inside files
# that do not carry their members' own properties.
function(orvel_build_setting target header namespace function value)
  if(value MATCHES "\\)orvelsetting\"")
    message(FATAL_ERROR "the build setting of ${function} holds text that cannot be embedded")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT
"// Generated when the build is configured.\n#include \"${header}\"\n\nnamespace ${namespace} {\n\nQString ${function}() { return QString::fromUtf8(R\"orvelsetting(${value})orvelsetting\"); }\n\n}  // namespace ${namespace}\n"
    @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()

function(orvel_area area)
  cmake_parse_arguments(A "MANUAL_QML_TYPES" "" "DEPENDS;RESOURCES;ALONE" ${ARGN})
  # An area that registers its QML types by hand defines qml_register_types_Orvel_<Area>() itself.
  set(type_option "")
  if(A_MANUAL_QML_TYPES)
    set(type_option NO_GENERATE_QMLTYPES)
  endif()
  set(target orvel_${area})
  _orvel_cap(cap ${area})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/qml/")
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  file(GLOB_RECURSE qml_abs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qml/*.qml)
  set(qml_files "")
  foreach(f ${qml_abs})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${f})
    get_filename_component(name ${f} NAME)
    set_source_files_properties(${rel} PROPERTIES QT_RESOURCE_ALIAS ${name})
    list(APPEND qml_files ${rel})
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_stub.cpp)
    file(WRITE ${stub} "// ${area} has no sources yet.\n")
    set(srcs ${stub})
  endif()
  qt_add_library(${target} STATIC ${srcs})
  if(ORVEL_QMLCACHEGEN)
    set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_EXECUTABLE ${ORVEL_QMLCACHEGEN})
  endif()
  qt_add_qml_module(${target}
    URI Orvel.${cap}
    VERSION 1.0
    QML_FILES ${qml_files}
    RESOURCES ${A_RESOURCES}
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Orvel/${cap}
    ${type_option}
  )
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/engine/include)
  target_link_libraries(${target} PUBLIC
    Qt6::Core Qt6::Network Qt6::WebSockets Qt6::Gui Qt6::Qml Qt6::Quick
    QCoro6::Core QCoro6::Network QCoro6::WebSockets QCoro6::Qml
    nlohmann_json::nlohmann_json orvel_engine ${A_DEPENDS})
  _orvel_pch(${target})
  # Deferred to the end of the folder, after the sources generated from QML are known.
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL orvel_batch [[${target}]] [[${ORVEL_BATCH_SIZE}]] ALONE [[${A_ALONE}]])")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _orvel_helpers_without_moc [[${target}]])")
  set_property(GLOBAL APPEND PROPERTY ORVEL_AREAS ${area})
endfunction()

# The targets Qt adds beside a QML module for its resources, compiled QML loader and plugin import
# hold no class for moc and no form: their autogen step would only scan and compile an empty file.
# The resources compile through the compiler cache's preprocessed mode (see the top CMakeLists).
function(_orvel_helpers_without_moc target)
  get_directory_property(targets BUILDSYSTEM_TARGETS)
  foreach(helper ${targets})
    if(helper MATCHES "^${target}(_resources_[0-9]+|_qmlcache|plugin_init)$")
      set_target_properties(${helper} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
    endif()
    if(helper MATCHES "^${target}_resources_[0-9]+$" AND ORVEL_CCACHE_PREPROCESSED_LAUNCHER)
      set_target_properties(${helper} PROPERTIES CXX_COMPILER_LAUNCHER "${ORVEL_CCACHE_PREPROCESSED_LAUNCHER}")
    endif()
  endforeach()
endfunction()

# orvel_test_suite(<name> LIBS ...): one GoogleTest program from every *_test.cpp in this folder.
function(orvel_test_suite name)
  cmake_parse_arguments(A "" "" "LIBS;ENV;ALONE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE orvel_test_support ${A_LIBS} GTest::gmock)
  if(ORVEL_TEST_OPTIMIZE)
    target_compile_options(${name}_tests PRIVATE ${ORVEL_TEST_OPTIMIZE})
  endif()
  _orvel_pch(${name}_tests ${ORVEL_TEST_PCH_HEADERS})
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL orvel_batch [[${name}_tests]] [[${ORVEL_TEST_BATCH_SIZE}]] ALONE [[${A_ALONE}]])")
  add_dependencies(orvel_tests ${name}_tests)
  set(env "QT_QPA_PLATFORM=offscreen;${A_ENV}")
  if(NOT ORVEL_CTEST_PER_FILE)
    include(GoogleTest)
    gtest_discover_tests(${name}_tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${env}" TIMEOUT 120)
    return()
  endif()
  # One process per source file: its suites, found in its TEST lines. A last entry runs whatever
  # no file claimed, so a suite the pattern misses still runs.
  set(claimed)
  foreach(src ${srcs})
    file(STRINGS ${src} lines REGEX "^TEST(_F|_P)?\\( *[A-Za-z0-9_]+ *,")
    set(filter)
    foreach(line ${lines})
      string(REGEX REPLACE "^TEST(_F|_P)?\\( *([A-Za-z0-9_]+) *,.*" "\\2" suite "${line}")
      if(NOT suite IN_LIST claimed)
        list(APPEND claimed ${suite})
        list(APPEND filter "${suite}.*" "*/${suite}.*")
      endif()
    endforeach()
    if(filter)
      get_filename_component(stem ${src} NAME_WE)
      list(JOIN filter ":" joined)
      add_test(NAME ${name}.${stem} COMMAND ${name}_tests --gtest_brief=1 "--gtest_filter=${joined}")
      set_tests_properties(${name}.${stem} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 LABELS ${name})
    endif()
  endforeach()
  set(rest)
  foreach(suite ${claimed})
    list(APPEND rest "${suite}.*" "*/${suite}.*")
  endforeach()
  list(JOIN rest ":" joined)
  add_test(NAME ${name}.unclaimed COMMAND ${name}_tests --gtest_brief=1 "--gtest_filter=-${joined}")
  set_tests_properties(${name}.unclaimed PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 LABELS ${name})
endfunction()

# orvel_check_ladder(<areas lowest first>): fails the configure step when an area links against,
# includes a header of or imports the QML module of an area that is not below it.
function(orvel_check_ladder)
  set(order ${ARGN})
  list(LENGTH order count)
  foreach(area ${order})
    list(FIND order ${area} own)
    set(target orvel_${area})
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS links interface)
      if(lib MATCHES "^orvel_([a-z]+)$")
        list(FIND order ${CMAKE_MATCH_1} other)
        if(other GREATER_EQUAL own)
          message(FATAL_ERROR "area '${area}' links against '${CMAKE_MATCH_1}', which is not below it (${order})")
        endif()
      endif()
    endforeach()
    file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/app/${area}/*.h ${PROJECT_SOURCE_DIR}/app/${area}/*.cpp
         ${PROJECT_SOURCE_DIR}/app/${area}/*.qml)
    foreach(file ${files})
      file(STRINGS ${file} uses REGEX "^(#include \"[a-z]+/|import Orvel\\.[A-Z])")
      foreach(use ${uses})
        if(use MATCHES "^#include \"([a-z]+)/")
          set(used ${CMAKE_MATCH_1})
        elseif(use MATCHES "^import Orvel\\.([A-Z][a-z]+)")
          string(TOLOWER ${CMAKE_MATCH_1} used)
        endif()
        list(FIND order ${used} other)
        if(other GREATER own)
          file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
          message(FATAL_ERROR "${rel} uses area '${used}', which is above '${area}' (${order})")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
