# qv_add_test(NAME sources... LIBS libs...): one GoogleTest binary, its cases registered with CTest.
# GUI tests run on Qt's offscreen platform; settings go to a private folder of the build tree.
find_package(GTest REQUIRED)
include(GoogleTest)

# Where the tests keep the movies they make. A second build of the suite (the sanitizer build)
# points this at the first one's folder: the movies are the same, made once.
set(QV_TEST_MOVIES_DIR "${CMAKE_BINARY_DIR}/test-movies" CACHE PATH "Folder of the cached test movies")

function(qv_add_test name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES
            TIMEOUT 300
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config;QV_TEST_MOVIES=${QV_TEST_MOVIES_DIR}")
endfunction()
