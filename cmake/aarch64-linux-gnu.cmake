# Cross-compiles for Linux on arm64 with Debian's cross toolchain (aarch64-linux-gnu-g++), the
# libraries from Debian's :arm64 packages (multiarch, /usr/lib/aarch64-linux-gnu).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config)

# The tests run under qemu-user, called by name (binfmt may not be registered),
# with the libraries of the multiarch folders, as on the machine itself.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
