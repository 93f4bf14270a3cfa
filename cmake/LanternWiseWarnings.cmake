# Every target links lw_warnings, so warnings and sanitizers are set in one place.
add_library(lw_warnings INTERFACE)
# Change structs are built with designated initialisers that name only the changed fields.
target_compile_options(lw_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)
# Coroutines in GCC 12 need the flag explicitly.
target_compile_options(lw_warnings INTERFACE -fcoroutines)
# Tracking each variable's location through the optimiser is a quarter of the compile time of
# an optimised source with debug information. Without it the debug information keeps the
# functions and line tables (stack traces, break points); a debugger shows more variables of
# optimised code as "optimized out".
target_compile_options(lw_warnings INTERFACE -fno-var-tracking-assignments)
# In a batch every source is an included file, and GCC takes an anonymous-namespace type used
# by a type of an included file for a header's mistake.
if(LW_UNITY_BUILD)
  target_compile_options(lw_warnings INTERFACE -Wno-subobject-linkage)
endif()
# The default build type's debug information is line tables and function names (-g1, after the
# build type's -g): what stack traces and a debugger's backtraces and break points need. Full
# type and variable information (-g) makes an optimised compile about a third slower and every
# link copy four times as much; -DLW_DEBUG_INFO=-g brings it back for a debugger session.
set(LW_DEBUG_INFO "-g1" CACHE STRING "Debug information option of the RelWithDebInfo build (-g1 or -g)")
target_compile_options(lw_warnings INTERFACE $<$<CONFIG:RelWithDebInfo>:${LW_DEBUG_INFO}>)
if(LW_WITH_ASAN)
  target_compile_options(lw_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(lw_warnings INTERFACE -fsanitize=address,undefined)
endif()
include(LanternWiseHardening)
