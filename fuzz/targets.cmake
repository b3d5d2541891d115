# Every fuzz target, one line each: its name (harness/<name>.cpp, seeds in
# corpus/<name>/) and the area libraries it links (areas.cmake). The fuzz
# tree builds each line as fuzz_<name>; the main build runs each briefly
# as the test fuzz.<name>.
vexor_fuzz_target(ini_file fuzz_corekit)
vexor_fuzz_target(base64 fuzz_corekit fuzz_qznetwork)
vexor_fuzz_target(url_decode fuzz_corekit)
vexor_fuzz_target(stream_messages fuzz_qznetwork)
vexor_fuzz_target(frame_reassembly fuzz_qznetwork)
vexor_fuzz_target(entry_list fuzz_qznetwork)
# Pictures are decoded within the decoder's memory bound: the target runs
# under 256 MiB, its seeds holding a PNG header that announces 8192 x 8190.
set(VEXOR_FUZZ_RSS_MB_picture 256)
vexor_fuzz_target(picture fuzz_gfx)
vexor_fuzz_target(language_file fuzz_langsel)
vexor_fuzz_target(layout fuzz_directui)
vexor_fuzz_target(media_buffer fuzz_mediabuffer)
vexor_fuzz_target(camera_frames fuzz_camera)
vexor_fuzz_target(rtmp_tags fuzz_rtmp)
vexor_fuzz_target(video_bitstream fuzz_player)
vexor_fuzz_target(api_answers fuzz_apigate)
vexor_fuzz_target(download_list_db fuzz_apigate)
vexor_fuzz_target(device_settings_db fuzz_hublet)
vexor_fuzz_target(netlet_stream fuzz_netlet)
vexor_fuzz_target(push_messages fuzz_netlet)
vexor_fuzz_target(rtp_packets fuzz_netlet)
vexor_fuzz_target(download_records fuzz_netlet)
vexor_fuzz_target(side_index fuzz_netlet)
vexor_fuzz_target(zip_extract fuzz_installer)
vexor_fuzz_target(family_answers fuzz_apigate)
vexor_fuzz_target(rtmp_replies fuzz_rtmp)
vexor_fuzz_target(copy_data fuzz_evhost)
vexor_fuzz_target(update_stage fuzz_patchrun)
vexor_fuzz_target(receipt_detail fuzz_apigate)
