# Cross-builds the Windows programs (64-bit) on Debian with mingw-w64.
#
# The "-posix" compilers are named on purpose: their runtime has the threads
# std::thread and std::mutex need, which the "-win32" variant (the one
# update-alternatives prefers) lacks. Programs are linked statically, so
# they start without the compiler's DLLs beside them. Test programs run
# under Wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TN3_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TN3_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TN3_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TN3_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TN3_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(TN3_WINE NAMES wine)
if(TN3_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TN3_WINE})
endif()
