# Build hardening, as the distribution builds its own packages
# (dpkg-buildflags with hardening=+all; the compiler makes position-
# independent programs by itself): the stack protector, fortified string
# and memory functions, and relocations resolved at load time and then
# read-only (bindnow, relro). The one place these flags are set.
#
# Fortified functions need optimisation: code compiled without it (a Debug
# build, test code, which marks itself VEXOR_UNOPTIMISED) goes without, as
# glibc would only warn there. The fuzz tree is a build of its own
# (cmake/VexorFuzz.cmake) and takes none of this; the sanitized test
# programs' copies of the libraries keep the libraries' flags.
add_compile_options(
  -fstack-protector-strong
  "$<$<AND:$<NOT:$<CONFIG:Debug>>,$<NOT:$<BOOL:$<TARGET_PROPERTY:VEXOR_UNOPTIMISED>>>>:-D_FORTIFY_SOURCE=2>")
add_link_options(LINKER:-z,relro LINKER:-z,now)
