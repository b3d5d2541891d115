#include "payload_embedded.h"

// The files are taken in by the assembler (the build names them), so the
// payload costs no compile time however large it grows.
#define INSTALLER_EMBED(symbol, file)                              \
  ".section .rodata\n.balign 16\n.global " symbol "_begin\n.hidden " symbol \
  "_begin\n" symbol "_begin:\n.incbin \"" file "\"\n.global " symbol "_end\n.hidden " symbol "_end\n" symbol "_end:\n.previous\n"

asm(INSTALLER_EMBED("installer_setup_ini", INSTALLER_SETUP_INI_FILE));
asm(INSTALLER_EMBED("installer_vexor_zip", INSTALLER_VEXOR_ZIP_FILE));
asm(INSTALLER_EMBED("installer_system_zip", INSTALLER_SYSTEM_ZIP_FILE));

extern "C" const char installer_setup_ini_begin[], installer_setup_ini_end[];
extern "C" const char installer_vexor_zip_begin[], installer_vexor_zip_end[];
extern "C" const char installer_system_zip_begin[], installer_system_zip_end[];

InstallerResources EmbeddedResources() {
  const auto span = [](const char* begin, const char* end) {
    return std::string_view(begin, static_cast<size_t>(end - begin));
  };
  return {span(installer_setup_ini_begin, installer_setup_ini_end),
          span(installer_vexor_zip_begin, installer_vexor_zip_end),
          span(installer_system_zip_begin, installer_system_zip_end)};
}
