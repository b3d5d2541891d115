# One static library per area: only the sources its parsers need, named by
# their path from the repository root, with the include folders they use.
# vexor_fuzz_area(<name> SOURCES <paths...> [INCLUDES <paths...>]
#                 [LIBS <libraries...>])
function(vexor_fuzz_area name)
  cmake_parse_arguments(A "" "" "SOURCES;INCLUDES;LIBS" ${ARGN})
  list(TRANSFORM A_SOURCES PREPEND ${VEXOR_ROOT}/)
  list(TRANSFORM A_INCLUDES PREPEND ${VEXOR_ROOT}/)
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${A_INCLUDES})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
find_package(OpenSSL REQUIRED)

# Helpers of the harnesses themselves.
add_library(fuzz_support INTERFACE)
target_include_directories(fuzz_support INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/support)

vexor_fuzz_area(fuzz_base
  SOURCES
    platform/base/src/text.cpp
    platform/base/src/folders.cpp
    platform/base/src/clock.cpp
    platform/base/src/debug_output.cpp
    platform/base/src/damaged_files.cpp
    platform/base/src/service_settings_path.cpp
    platform/base/src/program_version.cpp
    platform/base/src/locale_language.cpp
    platform/base/src/file_lock.cpp
  INCLUDES platform/base/include
  LIBS Threads::Threads)
# The product's version, as the main tree gives it (cmake/VexorFuzz.cmake).
target_compile_definitions(fuzz_base PUBLIC VEXOR_BUILD_VERSION="${VEXOR_BUILD_VERSION}")

vexor_fuzz_area(fuzz_corekit
  SOURCES
    corekit/src/base64.cpp
    corekit/src/ini_file.cpp
    corekit/src/text_cut.cpp
    corekit/src/url_code.cpp
    corekit/src/log_file.cpp
    corekit/src/common_func.cpp
    corekit/src/local_time.cpp
    corekit/src/thread_id.cpp
    corekit/src/mutex.cpp
    corekit/src/digest_context.cpp
    corekit/src/md5.cpp
    corekit/src/md5_record.cpp
    corekit/src/sha1.cpp
  INCLUDES corekit/include
  LIBS fuzz_base OpenSSL::Crypto)

pkg_check_modules(FUZZ_CURL REQUIRED IMPORTED_TARGET libcurl)
vexor_fuzz_area(fuzz_curltls
  SOURCES platform/curltls/src/tls_policy.cpp
  INCLUDES platform/curltls/include
  LIBS fuzz_base PkgConfig::FUZZ_CURL)

vexor_fuzz_area(fuzz_mediakit
  SOURCES
    src/QZPlayerCore/kit/src/vex_mutex.cpp
    src/QZPlayerCore/kit/src/vex_time.cpp
    src/QZPlayerCore/kit/src/vex_log.cpp
  INCLUDES src/QZPlayerCore/kit/include
  LIBS fuzz_base)

# The device-stream protocol: message decoders, the receive ring, frame
# reassembly and the entry server list (with the simulator's list encoder,
# so a harness can reach the JSON behind the cipher).
vexor_fuzz_area(fuzz_qznetwork
  SOURCES
    src/QZNetwork/codec/byte_stream.cpp
    src/QZNetwork/codec/base64.cpp
    src/QZNetwork/codec/des_variant.cpp
    src/QZNetwork/codec/msg_header.cpp
    src/QZNetwork/codec/wire_types.cpp
    src/QZNetwork/codec/padded_device_id.cpp
    src/QZNetwork/codec/field_codec.cpp
    src/QZNetwork/codec/entry_messages.cpp
    src/QZNetwork/codec/login_messages.cpp
    src/QZNetwork/codec/status_messages.cpp
    src/QZNetwork/codec/frame_messages.cpp
    src/QZNetwork/codec/user_data_messages.cpp
    src/QZNetwork/codec/record_messages.cpp
    src/QZNetwork/codec/key_exchange_messages.cpp
    src/QZNetwork/codec/scramble.cpp
    src/QZNetwork/codec/dh_crypt_lib.cpp
    src/QZNetwork/codec/dh_party.cpp
    src/QZNetwork/codec/key_exchange.cpp
    src/QZNetwork/JWNet/session/session_buffer.cpp
    src/QZNetwork/JWNet/session/session_receiver.cpp
    src/QZNetwork/JWNet/session/stream_traffic_counter.cpp
    src/QZNetwork/JWNet/camera/frame_mgr.cpp
    src/QZNetwork/JWNet/entry/entry_config_parser.cpp
    src/QZNetwork/Network/file_download.cpp
    src/QZNetwork/JWNet/entry/net_settings.cpp
    cloudsim/entry/src/list_cipher.cpp
  INCLUDES src/QZNetwork cloudsim/entry/include
  LIBS fuzz_mediakit fuzz_corekit fuzz_curltls OpenSSL::Crypto PkgConfig::FUZZ_JSONCPP)
# The entry list's cipher, and the simulator's which the entry_list harness
# enciphers with, work bit by bit through fixed tables: the same branches
# for every input, so their coverage tells the fuzzer nothing, while the
# traced comparisons of their bit loops took most of each input's time.
# They keep AddressSanitizer and UndefinedBehaviorSanitizer.
set_source_files_properties(
    ${VEXOR_ROOT}/src/QZNetwork/codec/des_variant.cpp
    ${VEXOR_ROOT}/cloudsim/entry/src/list_cipher.cpp
  PROPERTIES
    COMPILE_OPTIONS "-fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table"
    SKIP_UNITY_BUILD_INCLUSION ON)

# The platform layers under the toolkit: pictures, language files, layouts.
pkg_check_modules(FUZZ_GFX REQUIRED IMPORTED_TARGET cairo pangocairo pangoft2 fontconfig)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(pugixml REQUIRED)

vexor_fuzz_area(fuzz_gfx
  SOURCES
    platform/gfx/src/color.cpp
    platform/gfx/src/surface.cpp
    platform/gfx/src/region.cpp
    platform/gfx/src/draw_context.cpp
    platform/gfx/src/shapes.cpp
    platform/gfx/src/blit.cpp
    platform/gfx/src/font_system.cpp
    platform/gfx/src/text_layout.cpp
    platform/gfx/src/text.cpp
    platform/gfx/src/html_parse.cpp
    platform/gfx/src/html_text.cpp
    platform/gfx/src/codec_jpeg.cpp
    platform/gfx/src/codec_png.cpp
    platform/gfx/src/image_file.cpp
    platform/gfx/src/picture.cpp
    platform/gfx/src/image_descriptor.cpp
    platform/gfx/src/image_cache.cpp
    platform/gfx/src/image_draw.cpp
  INCLUDES platform/gfx/include
  LIBS fuzz_base PkgConfig::FUZZ_GFX JPEG::JPEG m)
# The face the layouts are measured with, as the drawing layer's own build
# names it.
target_compile_definitions(fuzz_gfx PRIVATE VEXGFX_LAYOUT_FONT="/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")

vexor_fuzz_area(fuzz_langsel
  SOURCES
    platform/langsel/src/language_file.cpp
    platform/langsel/src/folder_lookup.cpp
    platform/langsel/src/language_table.cpp
  INCLUDES platform/langsel/include platform/langsel/src
  LIBS fuzz_base)

file(GLOB_RECURSE FUZZ_WIN32_SOURCES CONFIGURE_DEPENDS RELATIVE ${VEXOR_ROOT} ${VEXOR_ROOT}/platform/win32/src/*.cpp)
vexor_fuzz_area(fuzz_win32
  SOURCES ${FUZZ_WIN32_SOURCES}
  INCLUDES platform/win32/include platform/win32/src
  LIBS fuzz_base PNG::PNG ${CMAKE_DL_LIBS})

# The shell services: the edit boxes' clipboard.
file(GLOB FUZZ_SHELL_SOURCES CONFIGURE_DEPENDS RELATIVE ${VEXOR_ROOT} ${VEXOR_ROOT}/platform/shell/src/*.cpp)
vexor_fuzz_area(fuzz_shell
  SOURCES ${FUZZ_SHELL_SOURCES}
  INCLUDES platform/shell/include platform/shell/src
  LIBS fuzz_win32)

file(GLOB FUZZ_DIRECTUI_SOURCES CONFIGURE_DEPENDS RELATIVE ${VEXOR_ROOT} ${VEXOR_ROOT}/platform/directui/src/*.cpp)
vexor_fuzz_area(fuzz_directui
  SOURCES ${FUZZ_DIRECTUI_SOURCES}
  INCLUDES platform/directui/include platform/directui/src
  LIBS fuzz_win32 fuzz_gfx fuzz_langsel fuzz_shell pugixml::pugixml)

# Media: the per-source buffer and the direct camera's framed protocol.
vexor_fuzz_area(fuzz_mediabuffer
  SOURCES
    src/QZMediaBufferManager/src/QZMediaSample.cpp
    src/QZMediaBufferManager/src/CMemPool.cpp
    src/QZMediaBufferManager/src/CNetworkCondition.cpp
    src/QZMediaBufferManager/src/VideoStallStatistics.cpp
    src/QZMediaBufferManager/src/QZMediaBufferManager.cpp
    src/QZMediaBufferManager/src/MediaBufferManagerFactory.cpp
  INCLUDES src/QZMediaApi/include src/QZMediaBufferManager/include src/QZMediaBufferManager/src
  LIBS fuzz_mediakit)

vexor_fuzz_area(fuzz_camera
  SOURCES
    src/QZHlsSource/camera/ipc_tcp/CIpcClient.cpp
    src/QZHlsSource/camera/ipc_tcp/ipc_libtcp.cpp
    src/QZHlsSource/camera/ipc_tcp/ipc_units.cpp
  INCLUDES src/QZHlsSource/camera/ipc_tcp
  LIBS fuzz_mediakit)

# The player core's bitstream parsers: SPS search and sizes, the overlay
# SEI and the bit readers, with the entry its tests' fuzz loop runs.
vexor_fuzz_area(fuzz_player
  SOURCES
    src/QZPlayerCore/core/src/bitstream.cpp
    src/QZPlayerCore/core/src/spsparser.cpp
    src/QZPlayerCore/core/src/sei_overlay.cpp
    src/QZPlayerCore/core/tests/parser_fuzz_entry.cpp
  INCLUDES src/QZPlayerCore/core/include src/QZPlayerCore/core/tests
  LIBS fuzz_mediakit)

# RTMP: the client over the system's RTMP library with its message bounds,
# and the RTMP source's FLV rules.
pkg_check_modules(FUZZ_LIBRTMP REQUIRED IMPORTED_TARGET librtmp)
vexor_fuzz_area(fuzz_rtmp
  SOURCES
    platform/rtmp/src/rtmp_client.cpp
    platform/rtmp/src/message_bounds.cpp
    src/QZHlsSource/rtmp/CQZRtmpSource.cpp
    src/QZHlsSource/src/CQZSourceBase.cpp
    src/QZPlayerCore/kit/src/vex_thread.cpp
    src/QZPlayerCore/kit/src/vex_event.cpp
  INCLUDES platform/rtmp/include src/QZHlsSource/rtmp src/QZHlsSource/src
  LIBS fuzz_mediabuffer PkgConfig::FUZZ_LIBRTMP)
# The RTMP library allocates a message's whole body, at the length its first
# chunk announces, before any of it arrives; under AddressSanitizer a body
# past 128 KiB is a mapping of its own whose shadow is written on every
# allocation and free, and bodies of up to the client's 8 MiB bound took
# about 85 % of rtmp_replies' time (near 500 inputs a second). The fuzz build
# bounds a message at 96 KiB, above rtmp_tags' largest tag: the same bounds
# code, refusing at a smaller size.
target_compile_definitions(fuzz_rtmp PRIVATE VEXOR_RTMP_MAX_MESSAGE_BYTES=98304u)

# apigate: the download list's store and the readers of the service's JSON
# answers. The readers' helpers live beside the request and transfer code
# they serve, so the area is the whole library (its objects link only when
# a target reaches them).
# The handlers, the HTTP transport and the request pool are areas of their
# own, so a harness can be the transport and the pool of the handlers
# (family_handlers).
file(GLOB_RECURSE FUZZ_APIGATE_SOURCES CONFIGURE_DEPENDS RELATIVE ${VEXOR_ROOT} ${VEXOR_ROOT}/apigate/source/*.cpp)
list(REMOVE_ITEM FUZZ_APIGATE_SOURCES apigate/source/transport/http_transport.cpp
  apigate/source/core/thread_pool.cpp)
vexor_fuzz_area(fuzz_apigate_handlers
  SOURCES ${FUZZ_APIGATE_SOURCES} platform/upyun/src/client.cpp platform/upyun/src/signing.cpp
  INCLUDES apigate/include apigate/source platform/upyun/include netlet/include
  LIBS fuzz_corekit fuzz_curltls OpenSSL::Crypto PkgConfig::FUZZ_JSONCPP)
vexor_fuzz_area(fuzz_apigate_transport
  SOURCES apigate/source/transport/http_transport.cpp
  LIBS fuzz_apigate_handlers)
vexor_fuzz_area(fuzz_apigate_pool
  SOURCES apigate/source/core/thread_pool.cpp
  INCLUDES apigate/source
  LIBS fuzz_apigate_handlers)
# The export walk's table of every asynchronous export, with the arguments
# each accepts.
add_library(fuzz_apigate_exports INTERFACE)
target_include_directories(fuzz_apigate_exports INTERFACE ${VEXOR_ROOT}/apigate/tests/pipeline)
# Each of the two calls into the other, so they link as one group.
add_library(fuzz_apigate INTERFACE)
target_link_libraries(fuzz_apigate INTERFACE
  "$<LINK_GROUP:RESCAN,fuzz_apigate_handlers,fuzz_apigate_transport,fuzz_apigate_pool>")

# pc_hublet: its stored files. The hub that names the account's folder
# stays out: a harness supplies GetUserFolder.
vexor_fuzz_area(fuzz_hublet
  SOURCES pc_hublet/source/modules/device/dev_rate_setting.cpp
  INCLUDES pc_hublet/source pc_hublet/include apigate/include
  LIBS fuzz_corekit)

pkg_check_modules(FUZZ_CJSON REQUIRED IMPORTED_TARGET libcjson)
vexor_fuzz_area(fuzz_netlet
  SOURCES
    netlet/source/wire/frame_reader.cpp
    netlet/source/net_text.cpp
    netlet/source/wire/push_message_parser.cpp
    netlet/source/wire/rtp_depacketizer.cpp
    netlet/source/records/download_record_codec.cpp
    netlet/source/records/download_list_file.cpp
    netlet/source/records/side_files.cpp
    netlet/source/records/record_query.cpp
  INCLUDES netlet/include netlet/source
  LIBS fuzz_corekit PkgConfig::FUZZ_CJSON)

# The installer's archive extraction (the update installer unpacks its
# packages with it too).
pkg_check_modules(FUZZ_MINIZIP REQUIRED IMPORTED_TARGET minizip)
vexor_fuzz_area(fuzz_installer
  SOURCES installer/src/zip_extract.cpp
  INCLUDES installer/src
  LIBS fuzz_base PkgConfig::FUZZ_MINIZIP)

# The update installer's staging of a downloaded update (its log stays out:
# a harness gives its own).
vexor_fuzz_area(fuzz_patchrun
  SOURCES patchrun/src/update_stage.cpp patchrun/src/install_journal.cpp
  INCLUDES patchrun/src
  LIBS fuzz_corekit fuzz_installer)

# The event host's window and the copy-data messages it takes from the
# client (the web engine stays out: a harness gives its own).
vexor_fuzz_area(fuzz_evhost
  SOURCES
    evhost/src/event_dlg.cpp
    evhost/src/page_retry.cpp
    evhost/src/portal_pages.cpp
    evhost/src/web_view.cpp
    evhost/src/evhost_log.cpp
    corekit/src/utf16_log.cpp
    installer/src/installer_lang.cpp
  INCLUDES evhost/src installer/src
  LIBS fuzz_directui fuzz_corekit)
