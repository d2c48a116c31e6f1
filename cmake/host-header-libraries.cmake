# The command line's libraries CLI11, nlohmann-json and xxHash are header-only, so a cross build
# can use the build machine's Debian packages. Their headers and CMake package files are copied
# into the build folder alone: adding the host's whole include folder would hide the target's C
# library headers behind the host's.
# Where the build machine keeps them: Debian's places unless told otherwise.
set(OSTRAVALE_HOST_INCLUDE_DIR /usr/include
    CACHE PATH "The build machine's folder holding CLI/, nlohmann/ and xxhash.h")
set(OSTRAVALE_HOST_CMAKE_PACKAGE_DIR /usr/share/cmake
    CACHE PATH "The build machine's folder holding the CLI11/ and nlohmann_json/ CMake packages")
set(_host_prefix ${CMAKE_BINARY_DIR}/host-header-libraries)
file(COPY ${OSTRAVALE_HOST_INCLUDE_DIR}/CLI ${OSTRAVALE_HOST_INCLUDE_DIR}/nlohmann
          ${OSTRAVALE_HOST_INCLUDE_DIR}/xxhash.h DESTINATION ${_host_prefix}/include)
file(COPY ${OSTRAVALE_HOST_CMAKE_PACKAGE_DIR}/CLI11 ${OSTRAVALE_HOST_CMAKE_PACKAGE_DIR}/nlohmann_json
     DESTINATION ${_host_prefix}/share/cmake)
# The package files locate the headers relative to themselves, so the copies find the copies.
set(CLI11_DIR ${_host_prefix}/share/cmake/CLI11 CACHE PATH "CLI11 package of the cross build" FORCE)
set(nlohmann_json_DIR ${_host_prefix}/share/cmake/nlohmann_json
    CACHE PATH "nlohmann-json package of the cross build" FORCE)
set(XXHASH_INCLUDE_DIR ${_host_prefix}/include CACHE PATH "xxhash.h of the cross build" FORCE)
unset(_host_prefix)
