#pragma once
// The same test sources build twice, plainly and under the sanitizers; the
// suite names differ so both sets register side by side.
#ifdef QZNETCODEC_ASAN
#define CODEC_SUITE(name) QZNetCodecAsan##name
#else
#define CODEC_SUITE(name) QZNetCodec##name
#endif
