# The hardening a Debian package build gets from dpkg-buildflags (fortified
# libc calls, the stack protector, format checks, relocations read-only and
# bound at start), for the optimised configurations that are packaged.
# orvane_harden(target) gives it to a library or program of the packages;
# tests and benchmarks are not shipped and keep the plain flags.
# _FORTIFY_SOURCE needs optimisation, and the sanitizer and fuzzer builds
# bring their own instrumentation, so neither takes it.
option(ORVANE_HARDENING "Build optimised configurations with dpkg-buildflags' hardening" ON)
set(ORVANE_HARDENING_COMPILE_OPTIONS)
set(ORVANE_HARDENING_LINK_OPTIONS)

function(orvane_harden target)
    target_compile_options(${target} PRIVATE ${ORVANE_HARDENING_COMPILE_OPTIONS})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL EXECUTABLE)
        target_link_options(${target} PRIVATE ${ORVANE_HARDENING_LINK_OPTIONS})
    endif()
endfunction()

if(NOT ORVANE_HARDENING OR ORVANE_SANITIZE OR ORVANE_TSAN OR ORVANE_BUILD_FUZZERS)
    return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
    message(STATUS "dpkg-buildflags not found: building without hardening flags")
    return()
endif()

# Only the hardening words: optimisation, debug information and prefix maps
# stay with the build type.
function(orvane_hardening_flags kind pattern out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags INCLUDE REGEX "${pattern}")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()
orvane_hardening_flags(CPPFLAGS "^-D_FORTIFY_SOURCE=" cppflags)
orvane_hardening_flags(CXXFLAGS "^-(fstack-protector|fstack-clash-protection|fcf-protection|Wformat|Werror=format)"
    cxxflags)
orvane_hardening_flags(LDFLAGS "^-Wl,-z," ldflags)

set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
foreach(flag IN LISTS cppflags cxxflags)
    list(APPEND ORVANE_HARDENING_COMPILE_OPTIONS "$<${optimised}:${flag}>")
endforeach()
foreach(flag IN LISTS ldflags)
    list(APPEND ORVANE_HARDENING_LINK_OPTIONS "$<${optimised}:${flag}>")
endforeach()
message(STATUS "Hardening of the packaged programs (optimised builds): ${cppflags} ${cxxflags} ${ldflags}")
