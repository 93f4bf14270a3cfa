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
if(LW_WITH_ASAN)
  target_compile_options(lw_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(lw_warnings INTERFACE -fsanitize=address,undefined)
endif()
