# Compiler settings shared by the project's targets.

# The warnings the project's own code compiles without; every target links
# this. They become errors only where that is asked for, with
# CMAKE_COMPILE_WARNING_AS_ERROR (the ci preset), so that a newer compiler's
# new warning never breaks a user's build.
add_library(msf_warnings INTERFACE)
target_compile_options(msf_warnings INTERFACE
  -Wall -Wextra
  # GCC 12 at -O3 sees an overlapping copy inside libstdc++'s char_traits.h
  # where std::string concatenation is inlined (GCC bug 105329); no copy
  # there overlaps. Silenced for that compiler alone.
  $<$<AND:$<COMPILE_LANG_AND_ID:CXX,GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)

# Hardening of the filter, each part only where the build's own flags do not
# choose it: a distribution's level of _FORTIFY_SOURCE or of the stack
# protector stays as the distribution set it.
set(msf_build_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
if(CMAKE_BUILD_TYPE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" msf_config)
  string(APPEND msf_build_flags " ${CMAKE_C_FLAGS_${msf_config}} ${CMAKE_CXX_FLAGS_${msf_config}}")
endif()
set(MSF_HARDENING)
if(NOT msf_build_flags MATCHES "_FORTIFY_SOURCE")
  # Fortified calls need the optimizer.
  list(APPEND MSF_HARDENING $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
if(NOT msf_build_flags MATCHES "-f(no-)?stack-protector")
  list(APPEND MSF_HARDENING -fstack-protector-strong)
endif()
