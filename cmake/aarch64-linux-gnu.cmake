# 64-bit ARM Linux, the phone-class target: Debian's cross compiler against the arm64 libraries
# installed beside the host's ones (multiarch, /usr/lib/aarch64-linux-gnu), so the root is the
# host's own / and the library architecture alone picks the arm64 libraries and CMake packages.
# `scripts/deps --arm64` installs what this needs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The triplet wrapper reads only the arm64 .pc files, never the host's.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

# Tests and test discovery run the arm64 programs under user-mode emulation. The interpreter
# and the libraries are found at their multiarch paths, so qemu needs no sysroot of its own.
find_program(GUNSIGHT_QEMU_AARCH64 qemu-aarch64)
if(GUNSIGHT_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${GUNSIGHT_QEMU_AARCH64})
endif()
