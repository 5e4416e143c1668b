# The DLLs that come with every Windows, as an extended regular expression over
# lower-case names; anything else that yunjie.exe imports would have to ship
# beside it. Sourced by tools/windows-check.sh and tools/release-check.sh.
system_dll='^(kernel32|msvcrt|user32|advapi32|ntdll|shell32|ole32|ws2_32|api-ms-win-.*)\.dll$'
