# Cross-compiles for Linux on armhf with Debian's cross toolchain (arm-linux-gnueabihf-g++), the
# libraries from Debian's :armhf packages (multiarch, /usr/lib/arm-linux-gnueabihf).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(PKG_CONFIG_EXECUTABLE arm-linux-gnueabihf-pkg-config)

# The tests run under qemu-user, called by name (binfmt may not be registered),
# with the libraries of the multiarch folders, as on the machine itself.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static)
